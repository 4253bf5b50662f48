// SPDX-License-Identifier: MIT
// The key table every backend's events go through: X keysyms to the bytes,
// key codes and modifiers BeOS programs get.
#include "server/Keys.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the key tables in both directions. Rows of the parameterised test pair a keysym with the
// bytes it types and the code of its key, and a separate test covers modifier masks, shifted
// characters and lookup by name. The rows share no state, so covering another key takes just one
// more row.
struct KeyCase {
	const char* name;
	uint32 keysym;
	std::string bytes;
	int32 code;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing row by its name instead
// of its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out)
{
	*out << c.name;
}

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, KeysymGivesTheBytesAndKeyCodeBeOSPrograms)
{
	const KeyCase& c = GetParam();
	EXPECT_EQ(kit::keys::BytesFor(c.keysym), c.bytes);
	EXPECT_EQ(kit::keys::KeyCodeFor(c.keysym), c.code);
}

// A key code stands for a place on the keyboard, not a character: 'a' and 'A' both give 0x3c. The
// row names end up in the test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Keysyms, Keys,
	testing::Values(KeyCase{"Tab", kit::keys::kXkTab, std::string(1, B_TAB), 0x26},
		KeyCase{"ShiftTab", kit::keys::kXkLeftTab, std::string(1, B_TAB), 0x26},
		KeyCase{"Return", kit::keys::kXkReturn, std::string(1, B_ENTER), 0x47},
		KeyCase{"KeypadEnter", kit::keys::kXkKeypadEnter, std::string(1, B_ENTER), 0x5b},
		KeyCase{"Space", ' ', " ", 0x5e},
		KeyCase{"Escape", kit::keys::kXkEscape, std::string(1, B_ESCAPE), 0x01},
		KeyCase{"Left", kit::keys::kXkLeft, std::string(1, B_LEFT_ARROW), 0x61},
		KeyCase{"PageDown", kit::keys::kXkPageDown, "\x0c", 0x36},
		KeyCase{"LetterA", 'a', "a", 0x3c}, KeyCase{"ShiftedA", 'A', "A", 0x3c},
		KeyCase{"ExclamationIsOnKeyOne", '!', "!", 0x12}, KeyCase{"Backslash", '\\', "\\", 0x33},
		KeyCase{"F1", kit::keys::kXkF1, std::string(1, B_FUNCTION_KEY), B_F1_KEY},
		KeyCase{"F10", 0xffc7, std::string(1, B_FUNCTION_KEY), B_F10_KEY},
		KeyCase{"F12", 0xffc9, std::string(1, B_FUNCTION_KEY), B_F12_KEY},
		KeyCase{"ShiftAloneTypesNothing", 0xffe1, "", 0}),
	[](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(Keys, ModifiersAndShiftFollowAUsKeyboard)
{
	using namespace kit::keys;
	EXPECT_EQ(ModifiersFor(kXShiftMask | kXControlMask), uint32(B_SHIFT_KEY | B_CONTROL_KEY));
	EXPECT_EQ(ModifiersFor(kXMod1Mask), uint32(B_COMMAND_KEY));
	EXPECT_EQ(ModifiersFor(kXMod4Mask | kXLockMask), uint32(B_OPTION_KEY | B_CAPS_LOCK));
	EXPECT_EQ(Shifted('1'), uint32('!'));
	EXPECT_EQ(Shifted('z'), uint32('Z'));
	EXPECT_EQ(Shifted('/'), uint32('?'));
	EXPECT_TRUE(NeedsShift('?'));
	EXPECT_TRUE(NeedsShift('Q'));
	EXPECT_FALSE(NeedsShift('q'));
	EXPECT_EQ(KeysymNamed("pageup"), uint32(kXkPageUp));
	EXPECT_EQ(KeysymNamed("f10"), uint32(0xffc7));
	// Zero is the answer for a name the table does not have.
	EXPECT_EQ(KeysymNamed("Nonsense"), 0u);
}

} // namespace
