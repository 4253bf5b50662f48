// SPDX-License-Identifier: MIT
// The desktop's busy cursor ("watch" in the cursor theme, as X resources
// and XCURSOR_THEME choose it, else the core cursor font's), made at its
// first use and named through XFixes, as theme cursors are, so that tools
// reading the pointer's cursor can tell.
#ifndef KIT_SERVER_X11_BUSY_CURSOR_H
#define KIT_SERVER_X11_BUSY_CURSOR_H

#include <xcb/xcb.h>

namespace kit {
namespace x11 {

class BusyCursor {
public:
	// The cursor; XCB_CURSOR_NONE when none could be made.
	xcb_cursor_t Get(xcb_connection_t* connection, const xcb_screen_t* screen);
	void Free(xcb_connection_t* connection);

private:
	xcb_cursor_t fCursor = XCB_CURSOR_NONE;
	bool fTried = false;
};

} // namespace x11
} // namespace kit

#endif
