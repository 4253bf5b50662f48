// SPDX-License-Identifier: MIT
#include "server/Keys.h"

#include <InterfaceDefs.h>

#include <strings.h>

namespace kit {
namespace keys {

namespace {

// Turns X keysyms into the bytes, key code and modifiers BeOS programs expect, and finds a keysym
// by its name. Two constant tables drive it: kNamedKeys for keys with a byte of their own, Space
// among them, and kRows for the US character keys. BytesFor and KeyCodeFor ask kNamedKeys first
// and treat a keysym as a character only when it has no entry there. No state is kept between
// calls, so they can come in any order.
struct NamedKey {
	const char* name; // as automation names it; null for a second keysym of a key
	uint32 keysym;
	char byte;
	int32 code; // BeOS key code
};

// Named stops at the first row with a keysym, so rows that share one, as Enter and Return do, must
// agree in byte and code.
const NamedKey kNamedKeys[] = {
	{"Tab", kXkTab, B_TAB, 0x26},
	{nullptr, kXkLeftTab, B_TAB, 0x26},
	{"Enter", kXkReturn, B_ENTER, 0x47},
	{"Return", kXkReturn, B_RETURN, 0x47},
	{nullptr, kXkKeypadEnter, B_ENTER, 0x5b},
	{"Space", ' ', B_SPACE, 0x5e},
	{"Escape", kXkEscape, B_ESCAPE, 0x01},
	{"Backspace", kXkBackSpace, B_BACKSPACE, 0x1e},
	{"Delete", kXkDelete, B_DELETE, 0x34},
	{"Left", kXkLeft, B_LEFT_ARROW, 0x61},
	{"Right", kXkRight, B_RIGHT_ARROW, 0x63},
	{"Up", kXkUp, B_UP_ARROW, 0x57},
	{"Down", kXkDown, B_DOWN_ARROW, 0x62},
	{"Home", kXkHome, B_HOME, 0x20},
	{"End", kXkEnd, B_END, 0x35},
	{"Insert", kXkInsert, B_INSERT, 0x1f},
	{"PageUp", kXkPageUp, B_PAGE_UP, 0x21},
	{"PageDown", kXkPageDown, B_PAGE_DOWN, 0x36},
	{"F1", kXkF1, B_FUNCTION_KEY, B_F1_KEY},
	{"F2", kXkF1 + 1, B_FUNCTION_KEY, B_F2_KEY},
	{"F3", kXkF1 + 2, B_FUNCTION_KEY, B_F3_KEY},
	{"F4", kXkF1 + 3, B_FUNCTION_KEY, B_F4_KEY},
	{"F5", kXkF1 + 4, B_FUNCTION_KEY, B_F5_KEY},
	{"F6", kXkF1 + 5, B_FUNCTION_KEY, B_F6_KEY},
	{"F7", kXkF1 + 6, B_FUNCTION_KEY, B_F7_KEY},
	{"F8", kXkF1 + 7, B_FUNCTION_KEY, B_F8_KEY},
	{"F9", kXkF1 + 8, B_FUNCTION_KEY, B_F9_KEY},
	{"F10", kXkF1 + 9, B_FUNCTION_KEY, B_F10_KEY},
	{"F11", kXkF1 + 10, B_FUNCTION_KEY, B_F11_KEY},
	{"F12", kXkF1 + 11, B_FUNCTION_KEY, B_F12_KEY},
};

// The US keyboard's rows of character keys, unshifted and shifted, with
// the key code of each row's first key; codes run on along a row.
struct KeyRow {
	// Both strings must be equally long: loops end at one string's terminator and use the same
	// index in the other.
	const char* plain;
	const char* shifted;
	int32 firstCode;
};

const KeyRow kRows[] = {
	{"`1234567890-=", "~!@#$%^&*()_+", 0x11},
	{"qwertyuiop[]\\", "QWERTYUIOP{}|", 0x27},
	{"asdfghjkl;'", "ASDFGHJKL:\"", 0x3c},
	{"zxcvbnm,./", "ZXCVBNM<>?", 0x4c},
};

const NamedKey* Named(uint32 keysym)
{
	for (const NamedKey& key : kNamedKeys) {
		if (key.keysym == keysym)
			return &key;
	}
	return nullptr;
}

bool IsCharacter(uint32 keysym)
{
	// Space (0x20) is left out because kNamedKeys has it.
	return keysym > 0x20 && keysym < 0x7f;
}

} // namespace

std::string BytesFor(uint32 keysym)
{
	if (const NamedKey* key = Named(keysym))
		return std::string(1, key->byte);
	if (IsCharacter(keysym))
		return std::string(1, char(keysym));
	// Latin-1 keysyms are their code points; others name theirs plus 0x1000000.
	uint32 codePoint = 0;
	// 0x80 to 0x9f are control codes, so they fall through and give no bytes.
	if (keysym >= 0xa0 && keysym <= 0xff)
		codePoint = keysym;
	else if (keysym >= 0x10000a0 && keysym <= 0x110ffff)
		codePoint = keysym - 0x1000000;
	// Surrogates are not characters and have no valid UTF-8 form.
	if (codePoint == 0 || (codePoint >= 0xd800 && codePoint <= 0xdfff))
		return std::string();
	std::string text;
	// The lead byte carries the top bits, each later byte six more: 0xe9 gives c3 a9, and keysym
	// 0x10020ac (code point 0x20ac) gives e2 82 ac.
	if (codePoint < 0x800) {
		text += char(0xc0 | (codePoint >> 6));
	} else if (codePoint < 0x10000) {
		text += char(0xe0 | (codePoint >> 12));
		text += char(0x80 | ((codePoint >> 6) & 0x3f));
	} else {
		text += char(0xf0 | (codePoint >> 18));
		text += char(0x80 | ((codePoint >> 12) & 0x3f));
		text += char(0x80 | ((codePoint >> 6) & 0x3f));
	}
	text += char(0x80 | (codePoint & 0x3f));
	return text;
}

int32 KeyCodeFor(uint32 keysym)
{
	if (const NamedKey* key = Named(keysym))
		return key->code;
	if (!IsCharacter(keysym))
		return 0;
	for (const KeyRow& row : kRows) {
		for (int32 i = 0; row.plain[i] != '\0'; i++) {
			// Either character finds the same key: '5' and '%' are both at index 5 of the first
			// row, so both give 0x11 + 5 = 0x16.
			if (uint32(row.plain[i]) == keysym || uint32(row.shifted[i]) == keysym)
				return row.firstCode + i;
		}
	}
	return 0;
}

uint32 ModifiersFor(uint32 xState)
{
	uint32 modifiers = 0;
	if (xState & kXShiftMask)
		modifiers |= B_SHIFT_KEY;
	if (xState & kXControlMask)
		modifiers |= B_CONTROL_KEY;
	if (xState & kXMod1Mask)
		modifiers |= B_COMMAND_KEY;
	if (xState & kXMod4Mask)
		modifiers |= B_OPTION_KEY;
	if (xState & kXLockMask)
		modifiers |= B_CAPS_LOCK;
	return modifiers;
}

uint32 Shifted(uint32 keysym)
{
	for (const KeyRow& row : kRows) {
		for (int32 i = 0; row.plain[i] != '\0'; i++) {
			// Only the plain side is compared, so a keysym that is shifted already, such as 'A' or
			// '%', comes back unchanged.
			if (uint32(row.plain[i]) == keysym)
				return uint32(row.shifted[i]);
		}
	}
	return keysym;
}

bool NeedsShift(char c)
{
	for (const KeyRow& row : kRows) {
		for (int32 i = 0; row.shifted[i] != '\0'; i++) {
			if (row.shifted[i] == c)
				return true;
		}
	}
	return false;
}

uint32 KeysymNamed(const std::string& name)
{
	for (const NamedKey& key : kNamedKeys) {
		// Rows without a name must be skipped before strcasecmp, which cannot take null.
		if (key.name != nullptr && strcasecmp(key.name, name.c_str()) == 0)
			return key.keysym;
	}
	return 0;
}

const char* KeyNames()
{
	return "Tab, Enter, Space, Escape, Backspace, Delete, Left, Right, Up, Down, Home, End, "
		   "Insert, PageUp, PageDown, F1 … F12";
}

} // namespace keys
} // namespace kit
