// SPDX-License-Identifier: MIT
// The program's icon as the window manager takes it (_NET_WM_ICON): for each
// size, its width and height, then its pixels as 0xAARRGGBB words, row by
// row. Drawn from the packaging's icon when the kit is built, so a window
// shows the same picture as the menu entry.
#ifndef KIT_SERVER_X11_WINDOW_ICON_H
#define KIT_SERVER_X11_WINDOW_ICON_H

#include <SupportDefs.h>

#include <cstddef>

namespace kit {
namespace x11 {

extern const uint32 kWindowIcon[];
extern const size_t kWindowIconWords;

} // namespace x11
} // namespace kit

#endif
