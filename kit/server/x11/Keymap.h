// SPDX-License-Identifier: MIT
// The X server's keymap, as the user's layout types: the keymap and the
// keyboard's state (modifiers, layout group) from the XKB extension through
// the keymap module (KeymapModule.h), loaded and read when a key first needs
// it and read again after XKB says the keymap changed, the state kept up to
// date by XKB's own events, so that a layout changed while the program runs
// (setxkbmap, a layout switch key) takes effect at the next key. A server without XKB, or a kit whose keymap
// module cannot be loaded, gets the core protocol's mapping instead, with the
// group and shift level read from each key event's state.
#ifndef KIT_SERVER_X11_KEYMAP_H
#define KIT_SERVER_X11_KEYMAP_H

#include <SupportDefs.h>

#include "server/x11/KeymapModule.h"

#include <xcb/xcb.h>

#include <memory>
#include <vector>

namespace kit {
namespace x11 {

class Keymap {
public:
	Keymap();
	~Keymap();
	Keymap(const Keymap&) = delete;
	Keymap& operator=(const Keymap&) = delete;

	// Readies the keymap for the first key, which reads it: through XKB
	// (its events asked for then), or the core mapping without it.
	bool Open(xcb_connection_t* connection);

	// Whether the keys come through XKB (else the core mapping).
	bool UsesXkb() const { return fModule != nullptr && fModule->Loaded(); }
	// The code every XKB event comes with; 0 without XKB, and before the
	// first key.
	uint8 XkbEventCode() const { return fXkbEvent; }
	// An event with that code: a new keymap or a change of state.
	void HandleXkbEvent(const xcb_generic_event_t* event);
	// A core MappingNotify for the keyboard.
	void HandleMappingNotify();

	// The keysym the key types now (the keymap read first where it changed
	// since); with the core mapping, with the modifiers and group of the
	// key event's state. 0 for none.
	uint32 Keysym(xcb_keycode_t key, uint16 state);
	// Through XKB's keymap module (KeymapModule::Text, ::Compose); without
	// it, nothing more and no sequences.
	std::string Text(uint32 keysym) const
	{
		return UsesXkb() ? fModule->Text(keysym) : std::string();
	}
	uint32 Compose(uint32 keysym, std::string* composed)
	{
		return UsesXkb() ? fModule->Compose(keysym, composed) : keysym;
	}

	// Types with a keymap read already, in place of the one before; false,
	// and nothing taken, when there is none or it has read nothing.
	bool Adopt(std::unique_ptr<KeymapModule> keymap);
	// The state as XKB reports it: modifiers pressed, latched and locked,
	// and the group likewise.
	void UpdateState(uint32 baseModifiers, uint32 latchedModifiers, uint32 lockedModifiers,
		int32 baseGroup, int32 latchedGroup, int32 lockedGroup);

	// The choice among one key's keysyms (the core protocol's columns: group
	// 1 unshifted and shifted, group 2 likewise), for the event's state.
	static uint32 Choose(const uint32* keysyms, int count, uint16 state);

private:
	bool LoadXkbKeymap();
	void LoadCoreMapping();
	void Refresh();

	xcb_connection_t* fConnection = nullptr;
	std::unique_ptr<KeymapModule> fModule;
	bool fNoModule = false; // the keymap module could not be loaded
	int32 fDevice = -1;
	uint8 fXkbEvent = 0;
	bool fStale = false; // the keymap is to be read before the next key

	xcb_keycode_t fFirst = 0;
	int fPerKey = 0;
	std::vector<uint32> fKeysyms;
};

} // namespace x11
} // namespace kit

#endif
