// SPDX-License-Identifier: MIT
// Input for a window, or a change the host made to it, in the kit's units.
#ifndef KIT_SERVER_INPUT_EVENT_H
#define KIT_SERVER_INPUT_EVENT_H

#include <Point.h>

#include <string>

namespace kit {

struct InputEvent {
	enum Kind {
		kMouseDown,
		kMouseUp,
		kMouseMoved,
		kKeyDown,
		kKeyUp,
		kResized, // width/height: new content size in units (as BRect::Width())
		kMoved, // position: new content left-top in screen units
		kCloseRequested, // the close box, the window manager's close, automation
		kActivated, // active
		kExposed, // the host lost the pixels: present again
		kMessage, // automation: a plain message with code `what` for the window
		kMouseWheel // wheelX/wheelY: notches (one = 1), down and right positive
	};
	Kind kind = kMouseMoved;
	BPoint where; // mouse: in window content units
	uint32 buttons = 0; // B_PRIMARY_MOUSE_BUTTON ...
	int32 clicks = 1;
	uint32 modifiers = 0; // B_SHIFT_KEY ...
	std::string bytes; // keys: the UTF-8 of the key (B_TAB, B_ENTER, B_SPACE, 'a' ...)
	int32 key = 0; // keys: the BeOS key code, 0 when unknown
	float width = 0;
	float height = 0;
	BPoint position;
	bool active = false;
	uint32 what = 0;
	float wheelX = 0;
	float wheelY = 0;
	// Given by the display server when it records the event for the window:
	// the window says when it has handled it (DisplayServer::HandledInput).
	// 0 for an event the window turns into no message.
	uint64 serial = 0;
};

} // namespace kit

#endif
