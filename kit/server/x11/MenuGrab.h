// SPDX-License-Identifier: MIT
// A menu's hold on the pointer and the keyboard. While a menu window is
// shown, the first one takes both, so that a press anywhere on the screen,
// in another program too, reaches the menu (which closes on it) and the keys
// go to the menu whichever window has the focus. It lets go when that
// window is hidden or destroyed, and when the connection closes.
#ifndef KIT_SERVER_X11_MENU_GRAB_H
#define KIT_SERVER_X11_MENU_GRAB_H

#include <SupportDefs.h>

#include <xcb/xcb.h>

namespace kit {
namespace x11 {

class MenuGrab {
public:
	explicit MenuGrab(xcb_connection_t* connection)
		: fConnection(connection)
	{
	}

	// The window of kit window `id` has just been mapped; a second menu,
	// opened from the first, leaves the grab where it is.
	void Take(int32 id, xcb_window_t window);
	// Whatever `id` held, it lets go of.
	void Release(int32 id);
	int32 Holder() const { return fHolder; }
	// After events came: a grab the server refused while another client
	// held one (a window manager holds the pointer while it handles the
	// click that opened the menu) is asked for again.
	void Retry();

private:
	bool Grab();

	xcb_connection_t* fConnection;
	int32 fHolder = 0;
	xcb_window_t fWindow = 0;
	bool fPointer = false;
	bool fKeyboard = false;
};

} // namespace x11
} // namespace kit

#endif
