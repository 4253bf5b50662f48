// SPDX-License-Identifier: MIT
// SDL wakes the thread waiting in SDL_WaitEvent by sending an X event to one
// of its windows over a second connection. When the kit destroys that window
// meanwhile, the X server answers the late wakeup with BadWindow, and Xlib's
// default error handler would end the process for it.
#ifndef KIT_SERVER_SDL_LATE_WAKEUPS_H
#define KIT_SERVER_SDL_LATE_WAKEUPS_H

namespace kit {

// Lets that one error (BadWindow for a SendEvent) pass; every other X error
// still goes to the handler that was there before. Call before SDL_Init:
// SDL then keeps this handler as the one it chains to and puts back when it
// closes its connections, which is when the last late wakeups are read.
// Does nothing when libX11 is not loaded (SDL links it where it has X11).
void TolerateLateSdlWakeups();

} // namespace kit

#endif
