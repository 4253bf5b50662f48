// SPDX-License-Identifier: MIT
// Keys as BeOS programs see them, from the X keysyms every backend can name:
// the bytes of B_KEY_DOWN, the keyboard's key code and the modifiers. One
// table for the host's keyboard, whatever the backend, and for injected keys.
#ifndef KIT_SERVER_KEYS_H
#define KIT_SERVER_KEYS_H

#include <SupportDefs.h>

#include <string>

namespace kit {
namespace keys {

// The X protocol's keysyms for the keys that are not characters. Latin-1
// characters are their own keysyms (0x20 … 0x7e).
enum : uint32 {
	kXkLeftTab = 0xfe20, // ISO_Left_Tab: what Shift+Tab gives on most layouts
	kXkBackSpace = 0xff08,
	kXkTab = 0xff09,
	kXkReturn = 0xff0d,
	kXkEscape = 0xff1b,
	kXkHome = 0xff50,
	kXkLeft = 0xff51,
	kXkUp = 0xff52,
	kXkRight = 0xff53,
	kXkDown = 0xff54,
	kXkPageUp = 0xff55,
	kXkPageDown = 0xff56,
	kXkEnd = 0xff57,
	kXkInsert = 0xff63,
	kXkKeypadEnter = 0xff8d,
	kXkF1 = 0xffbe, // F2 … F12 follow it
	kXkDelete = 0xffff
};

// X's modifier state bits, as in a key or button event.
enum : uint32 {
	kXShiftMask = 1 << 0,
	kXLockMask = 1 << 1,
	kXControlMask = 1 << 2,
	kXMod1Mask = 1 << 3, // Alt
	kXMod4Mask = 1 << 6 // Super
};

// The bytes a key types: for a named key its BeOS byte, for a character
// keysym the character as UTF-8 (as resolved for the shift level already;
// ASCII, Latin-1 and the Unicode keysyms), empty for a key that types
// nothing or one only the keymap can name.
std::string BytesFor(uint32 keysym);

// The BeOS key code of the key that carries the keysym on a US keyboard,
// 0 for one it has none for.
int32 KeyCodeFor(uint32 keysym);

// B_SHIFT_KEY … from an X modifier state. Alt is the Command key, where
// BeOS keyboards have it; Super is Option.
uint32 ModifiersFor(uint32 xState);

// For hosts that report the unshifted key: the keysym that shift (or caps
// lock for letters) makes of it on a US keyboard.
uint32 Shifted(uint32 keysym);
// Whether typing the character takes shift on a US keyboard.
bool NeedsShift(char c);

// A key by the name automation gives it ("Tab", "PageUp" …, any case);
// 0 for none.
uint32 KeysymNamed(const std::string& name);
// The names KeysymNamed knows, for messages.
const char* KeyNames();

} // namespace keys
} // namespace kit

#endif
