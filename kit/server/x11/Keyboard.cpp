// SPDX-License-Identifier: MIT
#include "server/x11/Keyboard.h"

#include "server/Keys.h"

// The XKB protocol header names a member "explicit", which C++ reserves.
#define explicit explicitComponents
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

namespace kit {
namespace x11 {

namespace {

const uint32 kNoSymbol = 0;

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

bool Keyboard::Open(xcb_connection_t* connection)
{
	fConnection = connection;
	// With XKB on, the state of key events carries the group in bits 13-14.
	xcb_xkb_use_extension_reply_t* xkb = xcb_xkb_use_extension_reply(connection,
		xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
	free(xkb);
	Reload();
	return !fKeysyms.empty();
}

void Keyboard::Reload()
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

uint32 Keyboard::Keysym(xcb_keycode_t key, uint16 state) const
{
	if (fPerKey <= 0 || key < fFirst)
		return 0;
	const size_t at = size_t(key - fFirst) * size_t(fPerKey);
	if (at + size_t(fPerKey) > fKeysyms.size())
		return 0;
	return Choose(fKeysyms.data() + at, fPerKey, state);
}

uint32 Keyboard::Choose(const uint32* keysyms, int count, uint16 state)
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
