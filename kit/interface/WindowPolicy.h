// SPDX-License-Identifier: MIT
// What a window_type and its flags mean for a window, decided in one place.
#ifndef KIT_INTERFACE_WINDOW_POLICY_H
#define KIT_INTERFACE_WINDOW_POLICY_H

#include <Window.h>

#include "server/WindowDescription.h"

namespace kit {

WindowPolicy PolicyFor(window_type type, uint32 flags);

} // namespace kit

#endif
