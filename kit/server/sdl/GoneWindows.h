// SPDX-License-Identifier: MIT
// Xlib's default error handler ends the process for any error, and SDL
// hands it errors that only say a window went away under it:
// - SDL wakes the thread waiting in SDL_WaitEvent by sending an X event to
//   one of its windows over a second connection. When the kit destroys that
//   window meanwhile, the server answers the late wakeup with BadWindow.
// - After moving or sizing a window, SDL asks for the window's parent and
//   then where that parent is. Under a window manager the parent is the
//   manager's frame, which the manager destroys whenever it lets go of the
//   window (at a hide, for one); asked for in between, it is BadWindow.
#ifndef KIT_SERVER_SDL_GONE_WINDOWS_H
#define KIT_SERVER_SDL_GONE_WINDOWS_H

namespace kit {

// Lets those errors pass: BadWindow (or BadDrawable) for a SendEvent or for
// a question about a window (its attributes, geometry, place in the tree,
// or a point translated from it). Every other X error still goes to the
// handler that was there before. Call before SDL_Init: SDL then keeps this
// handler as the one it chains to and puts back when it closes its
// connections, which is when the last late wakeups are read.
// Does nothing when libX11 is not loaded (SDL links it where it has X11).
void TolerateGoneSdlWindows();

} // namespace kit

#endif
