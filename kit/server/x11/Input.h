// SPDX-License-Identifier: MIT
// The X server's keyboard and pointer as the kit's input events: keys
// through the server's keymap, buttons and their clicks counted, the
// modifiers and buttons held, focus gained and lost. Server thread.
#ifndef KIT_SERVER_X11_INPUT_H
#define KIT_SERVER_X11_INPUT_H

#include "server/Clicks.h"
#include "server/InputEvent.h"
#include "server/x11/Globals.h"
#include "server/x11/Keymap.h"

#include <Point.h>

#include <xcb/xcb.h>

namespace kit {
namespace x11 {

class Window;

class Input {
public:
	explicit Input(const Globals& globals)
		: fGlobals(globals)
	{
	}

	// False when the server gives no keymap at all.
	bool Open(xcb_connection_t* connection) { return fKeymap.Open(connection); }
	Keymap& Keys() { return fKeymap; }

	// Each for the window the event is for, null where it is none of ours
	// (the buttons held are counted all the same).
	void Button(Window* window, const xcb_button_press_event_t* event, bool pressed);
	void Motion(Window* window, const xcb_motion_notify_event_t* event) const;
	void Key(Window* window, const xcb_key_press_event_t* event, bool pressed);
	void Focus(Window* window, const xcb_focus_in_event_t* event, bool in) const;

private:
	void Send(const Window& window, const InputEvent& event) const;
	BPoint Where(int16 x, int16 y) const;

	const Globals& fGlobals;
	Keymap fKeymap;
	uint32 fButtons = 0;
	ClickCounter fClicks;
};

} // namespace x11
} // namespace kit

#endif
