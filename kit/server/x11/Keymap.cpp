// SPDX-License-Identifier: MIT
#include "server/x11/Keymap.h"

#include "server/Keys.h"
#include "support/Modules.h"

// The XKB protocol header names a member "explicit", which C++ reserves.
#define explicit explicitComponents
#include <xcb/xkb.h>
#undef explicit

#include <cstdio>
#include <cstdlib>

namespace kit {
namespace x11 {

namespace {

const uint32 kNoSymbol = 0;

// The head every XKB event shares.
struct XkbEventHead {
	uint8_t responseType;
	uint8_t xkbType;
	uint16_t sequence;
	xcb_timestamp_t time;
	uint8_t deviceId;
};

// A letter's two cases, for the Latin letters that have them.
bool CasePair(uint32 keysym, uint32* lower, uint32* upper)
{
	if ((keysym >= 'a' && keysym <= 'z') || (keysym >= 0xe0 && keysym <= 0xfe && keysym != 0xf7)) {
		*lower = keysym;
		*upper = keysym - 0x20;
		return true;
	}
	if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= 0xc0 && keysym <= 0xde && keysym != 0xd7)) {
		*lower = keysym + 0x20;
		*upper = keysym;
		return true;
	}
	return false;
}

} // namespace

Keymap::Keymap() = default;

Keymap::~Keymap() = default;

// Nothing of XKB's is asked for before the first key: the keymap module,
// which XKB's events are selected through, and xkbcommon and xcb-xkb with
// it, are first loaded, and their pages first held, then.
bool Keymap::Open(xcb_connection_t* connection)
{
	fConnection = connection;
	fStale = true;
	return true;
}

void Keymap::Refresh()
{
	fStale = false;
	// A keymap that cannot be read leaves the one before in use; with none
	// before, the core protocol's mapping serves.
	if (!LoadXkbKeymap() && !UsesXkb())
		LoadCoreMapping();
}

bool Keymap::LoadXkbKeymap()
{
	if (fModule == nullptr) {
		if (fNoModule)
			return false;
		std::string error;
		auto make =
			ModuleFunction<MakeKeymapFunction>(kKeymapModuleFile, kKeymapMakeSymbol, &error);
		if (make == nullptr) {
			// Said once: the keys go on through the core mapping.
			fNoModule = true;
			fprintf(stderr, "keyboard layouts are off, keys type the core key mapping: %s\n",
				error.c_str());
			return false;
		}
		fModule.reset(make());
		fXkbEvent = fModule->Listen(fConnection);
		if (fXkbEvent == 0) {
			// No XKB on this server: the core mapping serves from now on.
			fModule.reset();
			fNoModule = true;
			return false;
		}
	}
	if (!fModule->Read(fConnection))
		return false;
	fDevice = fModule->Device();
	return true;
}

bool Keymap::Adopt(std::unique_ptr<KeymapModule> keymap)
{
	if (keymap == nullptr || !keymap->Loaded())
		return false;
	fModule = std::move(keymap);
	fDevice = fModule->Device();
	return true;
}

void Keymap::UpdateState(uint32 baseModifiers, uint32 latchedModifiers, uint32 lockedModifiers,
	int32 baseGroup, int32 latchedGroup, int32 lockedGroup)
{
	if (fModule != nullptr) {
		fModule->UpdateState(
			baseModifiers, latchedModifiers, lockedModifiers, baseGroup, latchedGroup, lockedGroup);
	}
}

void Keymap::HandleXkbEvent(const xcb_generic_event_t* event)
{
	// Before the first read the core keyboard's number is not known, and
	// the keymap is to be read anyway.
	const auto* head = reinterpret_cast<const XkbEventHead*>(event);
	if (fDevice < 0 || head->deviceId != uint8_t(fDevice))
		return;
	switch (head->xkbType) {
		// Read anew at the next key: a setxkbmap sends several of these,
		// and a keyboard nobody types on needs none of them.
		case XCB_XKB_NEW_KEYBOARD_NOTIFY:
		case XCB_XKB_MAP_NOTIFY:
			fStale = true;
			break;
		case XCB_XKB_STATE_NOTIFY:
		{
			const auto* notify = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
			UpdateState(notify->baseMods, notify->latchedMods, notify->lockedMods,
				notify->baseGroup, notify->latchedGroup, notify->lockedGroup);
			break;
		}
		default:
			break;
	}
}

void Keymap::HandleMappingNotify()
{
	// With XKB, its own MapNotify says the same, with the whole keymap;
	// before the first key, the keymap is read at that key.
	if (fXkbEvent == 0 && !fStale)
		LoadCoreMapping();
}

void Keymap::LoadCoreMapping()
{
	const xcb_setup_t* setup = xcb_get_setup(fConnection);
	const int count = int(setup->max_keycode) - int(setup->min_keycode) + 1;
	xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(fConnection,
		xcb_get_keyboard_mapping(fConnection, setup->min_keycode, uint8(count)), nullptr);
	if (mapping == nullptr)
		return;
	const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
	const int length = xcb_get_keyboard_mapping_keysyms_length(mapping);
	fFirst = setup->min_keycode;
	fPerKey = mapping->keysyms_per_keycode;
	fKeysyms.assign(keysyms, keysyms + length);
	free(mapping);
}

uint32 Keymap::Keysym(xcb_keycode_t key, uint16 state)
{
	if (fStale) {
		Refresh();
		// The state just read is the keyboard's now, which may be past this
		// key (a shift pressed after it, which the server has already
		// seen): this key types in its own state, its modifiers and group.
		// The state read stays for the keys after it, which XKB's
		// StateNotify keeps up from here on; a modifier pressed before its
		// events were first asked for (the Shift of a program's first key)
		// is in it and in no StateNotify.
		if (UsesXkb())
			return fModule->KeysymWith(key, state & 0xff, (state >> 13) & 3);
	}
	if (UsesXkb())
		return fModule->Keysym(key);
	if (fPerKey <= 0 || key < fFirst)
		return 0;
	const size_t at = size_t(key - fFirst) * size_t(fPerKey);
	if (at + size_t(fPerKey) > fKeysyms.size())
		return 0;
	return Choose(fKeysyms.data() + at, fPerKey, state);
}

uint32 Keymap::Choose(const uint32* keysyms, int count, uint16 state)
{
	auto column = [&](int i) { return i < count ? keysyms[i] : kNoSymbol; };
	// Groups past the second, and a group the key has nothing in, fall
	// back to the first.
	const int group = (state >> 13) & 3;
	int base = group % 2 == 1 ? 2 : 0;
	if (base == 2 && column(2) == kNoSymbol && column(3) == kNoSymbol)
		base = 0;
	uint32 first = column(base);
	uint32 second = column(base + 1);
	if (first == kNoSymbol && second == kNoSymbol)
		return 0;
	const bool shift = (state & keys::kXShiftMask) != 0;
	const bool capsLock = (state & keys::kXLockMask) != 0;
	uint32 lower, upper;
	if (second == kNoSymbol) {
		// One keysym: a letter has its cases on the two levels.
		if (!CasePair(first, &lower, &upper))
			return first;
		first = lower;
		second = upper;
	}
	// A letter's case: shift, or caps lock, but not both.
	if (CasePair(first, &lower, &upper) && first == lower && second == upper)
		return shift != capsLock ? upper : lower;
	return shift ? second : first;
}

} // namespace x11
} // namespace kit
