// SPDX-License-Identifier: MIT
// The X server's keyboard as the core protocol maps it: the keysyms of each
// key, for each group (layout) and shift level, fetched once and again when
// the mapping changes (setxkbmap, xmodmap), so that a key's keysym is the one
// the user's layout gives it, a layout changed while the program runs
// included. The XKB extension is only switched on, so that key events carry
// the layout group the user has chosen.
//
// (The keymap could come through xkbcommon-x11 instead, at several round
// trips at start-up; its reading of the server's names also trips
// AddressSanitizer's strict string checks in a way the kit cannot avoid.)
#ifndef KIT_SERVER_X11_KEYBOARD_H
#define KIT_SERVER_X11_KEYBOARD_H

#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <vector>

namespace kit {
namespace x11 {

class Keyboard {
public:
	// Fetches the mapping; false when the server would not give it.
	bool Open(xcb_connection_t* connection);
	// After a MappingNotify for the keyboard.
	void Reload();

	// The keysym the key types with the modifiers and group of a key event's
	// state; 0 for none.
	uint32 Keysym(xcb_keycode_t key, uint16 state) const;

	// The choice among one key's keysyms (the core protocol's columns: group
	// 1 unshifted and shifted, group 2 likewise), for the event's state.
	static uint32 Choose(const uint32* keysyms, int count, uint16 state);

private:
	xcb_connection_t* fConnection = nullptr;
	xcb_keycode_t fFirst = 0;
	int fPerKey = 0;
	std::vector<uint32> fKeysyms;
};

} // namespace x11
} // namespace kit

#endif
