// SPDX-License-Identifier: MIT
// What a window_type and its flags mean for a window, decided in one place.
#ifndef KIT_INTERFACE_WINDOW_POLICY_H
#define KIT_INTERFACE_WINDOW_POLICY_H

#include <Window.h>

#include "server/WindowDescription.h"

namespace kit {

// The kit's own type for the windows menus open in; no program's window has it.
const window_type kMenuWindowType = window_type(31);

WindowPolicy PolicyFor(window_type type, uint32 flags);

} // namespace kit

#endif
