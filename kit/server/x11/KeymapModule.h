// SPDX-License-Identifier: MIT
// The server's keymap through XKB, read by xkbcommon-x11 in a module of its
// own (keymap/, libkit-x11-keymap.so) that the X11 backend loads at the first
// key, so that a program nobody has typed in yet maps neither xkbcommon nor
// its keymap's pages.
#ifndef KIT_SERVER_X11_KEYMAP_MODULE_H
#define KIT_SERVER_X11_KEYMAP_MODULE_H

#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <string>

namespace kit {
namespace x11 {

class KeymapModule {
public:
	virtual ~KeymapModule() = default;

	// Turns XKB on for the connection and asks for its events about the
	// keymap and the keyboard's state, before any keymap is read so that no
	// change after it goes unheard: the code XKB's events come with, 0 when
	// the server has no XKB.
	virtual uint8 Listen(xcb_connection_t* connection) = 0;
	// Reads the core keyboard's keymap and state from the server; false,
	// and the ones before kept, when either cannot be had.
	virtual bool Read(xcb_connection_t* connection) = 0;
	// Whether there is a keymap to type with.
	virtual bool Loaded() const = 0;
	// The core keyboard's number, which XKB's events carry; -1 before a read.
	virtual int32 Device() const = 0;
	// The state as XKB reports it: modifiers pressed, latched and locked,
	// and the group likewise.
	virtual void UpdateState(uint32 baseModifiers, uint32 latchedModifiers, uint32 lockedModifiers,
		int32 baseGroup, int32 latchedGroup, int32 lockedGroup) = 0;
	// The keysym the key types in the state now; 0 for none.
	virtual uint32 Keysym(xcb_keycode_t key) const = 0;
	// The keysym the key types with these modifiers and this group, the
	// state now left as it is; 0 for none.
	virtual uint32 KeysymWith(xcb_keycode_t key, uint32 modifiers, int32 group) const = 0;
	// The characters a keysym names where the kit's key table has none.
	virtual std::string Text(uint32 /*keysym*/) const { return std::string(); }
	// A pressed key's keysym through the compose table (dead keys): itself,
	// or 0 while a sequence goes on, with `composed` filled when it ends.
	virtual uint32 Compose(uint32 keysym, std::string* /*composed*/) { return keysym; }
};

constexpr const char* kKeymapModuleFile = "libkit-x11-keymap.so";
constexpr const char* kKeymapMakeSymbol = "kit_make_x11_keymap";
// The module's one entry: a keymap that has read nothing yet.
using MakeKeymapFunction = KeymapModule* (*)();

} // namespace x11
} // namespace kit

#endif
