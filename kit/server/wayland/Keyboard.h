// SPDX-License-Identifier: MIT
// The compositor's keyboard through xkbcommon: its keymap, the keysym each
// key gives in the current state, and the modifiers in X terms, so that the
// kit's one key table (server/Keys.h) turns them into what programs see.
// The keymap comes as the program starts; compiling it takes milliseconds
// and some hundred kilobytes, so that waits for the first key, modifier or
// pointer event that needs it, which comes after the first window shows.
#ifndef KIT_SERVER_WAYLAND_KEYBOARD_H
#define KIT_SERVER_WAYLAND_KEYBOARD_H

#include <SupportDefs.h>

#include <memory>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace kit {

class XkbCompose;
namespace wayland {

class Keyboard {
public:
	Keyboard();
	~Keyboard();
	Keyboard(const Keyboard&) = delete;
	Keyboard& operator=(const Keyboard&) = delete;

	// From wl_keyboard.keymap; takes the descriptor.
	void SetKeymap(int fd, uint32 size);
	void SetModifiers(uint32 depressed, uint32 latched, uint32 locked, uint32 group);
	void SetRepeat(int32 rate, int32 delay)
	{
		fRate = rate;
		fDelay = delay;
	}

	// The keysym of an evdev key code in the current state; 0 without a keymap.
	uint32 Keysym(uint32 key) const;
	// The characters a keysym names where the kit's key table has none.
	std::string Text(uint32 keysym) const;
	// A pressed key's keysym through the compose table (dead keys): itself,
	// or 0 while a sequence goes on, with `composed` filled when it ends.
	uint32 Compose(uint32 keysym, std::string* composed);
	bool Repeats(uint32 key) const;
	// Shift, Lock, Control, Mod1 (Alt), Mod4 (Super) as X state bits.
	uint32 XState() const;

	int32 RepeatRate() const { return fRate; } // keys a second; 0 for none
	int32 RepeatDelay() const { return fDelay; } // milliseconds

private:
	// The keymap, compiled from the text the compositor sent if not yet.
	bool Ready() const;

	mutable void* fText = nullptr; // the keymap's text, not compiled yet
	uint32 fTextSize = 0;
	uint32 fModifiers[4] = {}; // depressed, latched, locked, group
	mutable xkb_context* fContext = nullptr;
	mutable xkb_keymap* fKeymap = nullptr;
	mutable xkb_state* fState = nullptr;
	int32 fRate = 25;
	int32 fDelay = 600;
	std::unique_ptr<XkbCompose> fCompose;
};

} // namespace wayland
} // namespace kit

#endif
