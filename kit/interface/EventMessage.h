// SPDX-License-Identifier: MIT
// How the server's events reach a window: as the BMessages BeOS programs
// know (B_MOUSE_DOWN, B_KEY_DOWN, B_WINDOW_RESIZED …), made in this one place.
#ifndef KIT_INTERFACE_EVENT_MESSAGE_H
#define KIT_INTERFACE_EVENT_MESSAGE_H

#include <Message.h>

#include "server/InputEvent.h"

namespace kit {

// False for an event that is no message for the window (an exposure: the
// server shows the last frame again by itself).
bool MessageForEvent(const InputEvent& event, BMessage* message);

} // namespace kit

#endif
