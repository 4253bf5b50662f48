// SPDX-License-Identifier: MIT
// The X11 backend's pure parts: how a frame is split into requests the X
// server takes, the scale a desktop's resources ask for, what a window tells
// the window manager about its size and place, and which keysym a key types.

#include "server/x11/Bands.h"
#include "server/x11/Keyboard.h"
#include "server/x11/Resources.h"
#include "server/x11/SizeHints.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon.h>

#include <string>
#include <vector>

using namespace kit;
using namespace kit::x11;

namespace {

struct BandCase {
	const char* name;
	int32 width, top, height;
	uint64 maximumBytes;
	int32 rowsPerBand;  // all but the last
};

const BandCase kBandCases[] = {
	// 256 kB without BIG-REQUESTS: 63 rows of 1024 pixels fit (4 kB each,
	// with the request's header).
	{"PlainRequests", 1024, 0, 768, 262140, 63},
	{"BigRequestsTakeItWhole", 1024, 0, 768, 16777212, 768},
	{"ExactFitWithHeader", 10, 0, 7, kPutImageHeaderBytes + 3 * 40, 3},
	{"OneByteShortOfTwoRows", 10, 0, 7, kPutImageHeaderBytes + 2 * 40 - 1, 1},
	{"ExposedRowsOnly", 500, 120, 80, 262140, 80},
	{"RowWiderThanARequest", 100000, 0, 3, 262140, 1},
};

class BandSplitting : public testing::TestWithParam<BandCase> {};

} // namespace

// The bands cover the rows once, in order, each within the limit (but for
// a row that cannot fit at all).
TEST_P(BandSplitting, CoversEveryRowOnceWithinTheLimit)
{
	const BandCase& c = GetParam();
	const std::vector<Band> bands = SplitIntoBands(c.width, c.top, c.height, c.maximumBytes);
	ASSERT_FALSE(bands.empty());
	int32 next = c.top;
	for (size_t i = 0; i < bands.size(); i++) {
		SCOPED_TRACE("band " + std::to_string(i));
		EXPECT_EQ(bands[i].top, next);
		EXPECT_GT(bands[i].rows, 0);
		if (i + 1 < bands.size()) {
			EXPECT_EQ(bands[i].rows, c.rowsPerBand);
		}
		const uint64 bytes = kPutImageHeaderBytes + uint64(bands[i].rows) * uint64(c.width) * 4;
		if (bands[i].rows > 1) {
			EXPECT_LE(bytes, c.maximumBytes);
		}
		next += bands[i].rows;
	}
	EXPECT_EQ(next, c.top + c.height);
}

INSTANTIATE_TEST_SUITE_P(Frames, BandSplitting, testing::ValuesIn(kBandCases),
	[](const testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

TEST(BandSplitting, NothingToSendMakesNoBands)
{
	EXPECT_TRUE(SplitIntoBands(0, 0, 10, 262140).empty());
	EXPECT_TRUE(SplitIntoBands(10, 0, 0, 262140).empty());
	EXPECT_TRUE(SplitIntoBands(10, 0, -3, 262140).empty());
}

namespace {

struct DpiCase {
	const char* name;
	const char* database;
	double dpi;
	float scale;
};

const DpiCase kDpiCases[] = {
	{"None", "", 0, 1},
	{"Standard", "Xft.dpi:\t96\n", 96, 1},
	{"Double", "Xcursor.size:\t24\nXft.dpi:\t192\nXft.antialias:\t1\n", 192, 2},
	{"OneAndAHalfRoundsUp", "Xft.dpi: 144\n", 144, 2},
	{"JustAboveStandard", "Xft.dpi:\t120\n", 120, 1},
	{"Triple", "Xft.dpi:288", 288, 3},
	{"SpacesAndCarriageReturn", "  Xft.dpi  :  192 \r\n", 192, 2},
	{"LastSettingWins", "Xft.dpi:\t96\nXft.dpi:\t192\n", 192, 2},
	{"OtherNamesAreNotIt", "Xft.dpiX:\t192\nXft.dpi.extra:\t192\n*dpi:\t192\n", 0, 1},
	{"NotANumber", "Xft.dpi:\tlarge\n", 0, 1},
	{"TrailingGarbage", "Xft.dpi:\t192dpi\n", 0, 1},
	{"Negative", "Xft.dpi:\t-192\n", 0, 1},
	{"Absurd", "Xft.dpi:\t1e9\n", 1e9, 16},
	{"NoColon", "Xft.dpi 192\n", 0, 1},
	{"ValueStopsAtItsLine", "Xft.dpi:\n192\n", 0, 1},
	{"EmptyLinesAround", "\n\nXft.dpi:\t192\n\n", 192, 2},
	{"LaterBadSettingClears", "Xft.dpi:\t192\nXft.dpi:\tlarge\n", 0, 1},
	{"NameOnLastLineWithoutValue", "Xft.dpi:\t192\nXft.dpi:", 0, 1},
};

class DesktopScale : public testing::TestWithParam<DpiCase> {};

} // namespace

TEST_P(DesktopScale, FollowsXftDpi)
{
	const DpiCase& c = GetParam();
	EXPECT_DOUBLE_EQ(DpiFromResources(c.database), c.dpi);
	EXPECT_FLOAT_EQ(ScaleForDpi(DpiFromResources(c.database)), c.scale);
}

INSTANTIATE_TEST_SUITE_P(Resources, DesktopScale, testing::ValuesIn(kDpiCases),
	[](const testing::TestParamInfo<DpiCase>& info) { return std::string(info.param.name); });

namespace {

struct HintsCase {
	const char* name;
	bool resizableH, resizableV;
	uint32 minimumWidth, maximumWidth, minimumHeight, maximumHeight;
};

const HintsCase kHintsCases[] = {
	{"Fixed", false, false, 310, 310, 120, 120},
	{"Resizable", true, true, 1, SizeHints::kLargest, 1, SizeHints::kLargest},
	{"WidthOnly", true, false, 1, SizeHints::kLargest, 120, 120},
	{"HeightOnly", false, true, 310, 310, 1, SizeHints::kLargest},
};

class NormalHints : public testing::TestWithParam<HintsCase> {};

} // namespace

// The place is the user's and the gravity static, whatever the window; the
// sizes follow the axes the user may change.
TEST_P(NormalHints, PlaceTheContentAndFixWhatCannotBeResized)
{
	const HintsCase& c = GetParam();
	WindowPolicy policy;
	policy.resizableH = c.resizableH;
	policy.resizableV = c.resizableV;
	const SizeHints hints = NormalHintsFor(PixelRect{50, 120, 310, 120}, policy);
	const uint32 flags = hints[SizeHints::kFlags];
	for (uint32 flag : {uint32(SizeHints::kUserPosition), uint32(SizeHints::kProgramPosition),
			uint32(SizeHints::kMinimumSize), uint32(SizeHints::kMaximumSize),
			uint32(SizeHints::kWindowGravity)})
		EXPECT_NE(flags & flag, 0u) << "flag " << flag;
	EXPECT_EQ(hints[SizeHints::kGravity], SizeHints::kStaticGravity);
	EXPECT_EQ(hints[SizeHints::kX], 50u);
	EXPECT_EQ(hints[SizeHints::kY], 120u);
	EXPECT_EQ(hints[SizeHints::kMinimumWidth], c.minimumWidth);
	EXPECT_EQ(hints[SizeHints::kMaximumWidth], c.maximumWidth);
	EXPECT_EQ(hints[SizeHints::kMinimumHeight], c.minimumHeight);
	EXPECT_EQ(hints[SizeHints::kMaximumHeight], c.maximumHeight);
	// No increments, aspects or base size: the window manager is free there.
	for (auto word : {SizeHints::kWidthIncrement, SizeHints::kHeightIncrement,
			SizeHints::kMinimumAspectX, SizeHints::kMaximumAspectY, SizeHints::kBaseWidth})
		EXPECT_EQ(hints[word], 0u);
}

INSTANTIATE_TEST_SUITE_P(Policies, NormalHints, testing::ValuesIn(kHintsCases),
	[](const testing::TestParamInfo<HintsCase>& info) { return std::string(info.param.name); });

namespace {

const uint16 kShift = 1 << 0, kLock = 1 << 1, kSecondGroup = 1 << 13;

struct KeyCase {
	const char* name;
	std::vector<uint32> keysyms;  // the key's columns in the server's mapping
	uint16 state;
	uint32 typed;
};

// Keysyms as a US and a German layout map them (group 1, and a Cyrillic
// group 2 where one is set).
const KeyCase kKeyCases[] = {
	{"Letter", {'a', 'A'}, 0, 'a'},
	{"ShiftedLetter", {'a', 'A'}, kShift, 'A'},
	{"CapsLockLetter", {'a', 'A'}, kLock, 'A'},
	{"ShiftUndoesCapsLock", {'a', 'A'}, kShift | kLock, 'a'},
	{"LetterGivenOnce", {'q', 0}, kShift, 'Q'},
	{"UpperLetterGivenOnce", {'Q', 0}, 0, 'q'},
	{"Digit", {'1', '!'}, 0, '1'},
	{"ShiftedDigit", {'1', '!'}, kShift, '!'},
	{"CapsLockLeavesDigits", {'1', '!'}, kLock, '1'},
	{"GermanDigitSeven", {'7', '/', '7', '/'}, kShift, '/'},
	{"NamedKey", {0xff09, 0xfe20}, 0, 0xff09},
	{"NamedKeyWithShift", {0xff0d, 0}, kShift, 0xff0d},
	{"SecondGroup", {'d', 'D', 0x6c4, 0x6e4}, kSecondGroup, 0x6c4},
	{"SecondGroupShifted", {'d', 'D', 0x6c4, 0x6e4}, kSecondGroup | kShift, 0x6e4},
	{"EmptySecondGroupFallsBack", {0xff1b, 0, 0, 0}, kSecondGroup, 0xff1b},
	{"ThirdGroupIsTheFirst", {'z', 'Z', 0x6d1, 0x6f1}, 2 << 13, 'z'},
	{"NoKeysym", {0, 0}, 0, 0},
	{"NoColumns", {}, 0, 0},
	{"OneColumn", {'m'}, kShift, 'M'},
};

class KeysymChoice : public testing::TestWithParam<KeyCase> {};

} // namespace

TEST_P(KeysymChoice, FollowsShiftCapsLockAndTheGroup)
{
	const KeyCase& c = GetParam();
	EXPECT_EQ(Keyboard::Choose(c.keysyms.data(), int(c.keysyms.size()), c.state), c.typed);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeysymChoice, testing::ValuesIn(kKeyCases),
	[](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

namespace {

// Keys by their evdev key codes, as an X server numbers them.
const xcb_keycode_t kKeyY = 29, kKeyZ = 52;

struct XkbStateCase {
	const char* name;
	uint32 baseModifiers, lockedModifiers;
	int32 lockedGroup;
	xcb_keycode_t key;
	uint32 typed;
};

// A keyboard with a US and a German layout, in the states XKB reports.
const uint32 kShiftModifier = 1 << 0, kLockModifier = 1 << 1;
const XkbStateCase kXkbStateCases[] = {
	{"FirstLayout", 0, 0, 0, kKeyY, 'y'},
	{"FirstLayoutOtherKey", 0, 0, 0, kKeyZ, 'z'},
	{"SecondLayout", 0, 0, 1, kKeyY, 'z'},
	{"SecondLayoutOtherKey", 0, 0, 1, kKeyZ, 'y'},
	{"ShiftHeld", kShiftModifier, 0, 0, kKeyY, 'Y'},
	{"ShiftHeldSecondLayout", kShiftModifier, 0, 1, kKeyY, 'Z'},
	{"CapsLocked", 0, kLockModifier, 0, kKeyZ, 'Z'},
	{"ShiftUndoesCapsLock", kShiftModifier, kLockModifier, 1, kKeyZ, 'y'},
	{"GroupPastTheLastWraps", 0, 0, 2, kKeyY, 'y'},
};

class XkbKeyboardState : public testing::TestWithParam<XkbStateCase> {};

} // namespace

// A keymap as the server would give it, compiled here from its names, and
// the state XKB's StateNotify says: the key types what that layout and
// those modifiers make of it.
TEST_P(XkbKeyboardState, KeysFollowTheReportedGroupAndModifiers)
{
	const XkbStateCase& c = GetParam();
	xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
	ASSERT_NE(context, nullptr);
	const xkb_rule_names names = {"evdev", "pc105", "us,de", "", ""};
	xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
	xkb_context_unref(context);
	ASSERT_NE(keymap, nullptr) << "no us,de keymap from the XKB data";
	Keyboard keyboard;
	ASSERT_TRUE(keyboard.Adopt(keymap, xkb_state_new(keymap)));
	ASSERT_TRUE(keyboard.UsesXkb());
	keyboard.UpdateState(c.baseModifiers, 0, c.lockedModifiers, 0, 0, c.lockedGroup);
	// The key event's own state is not what counts: XKB's is.
	EXPECT_EQ(keyboard.Keysym(c.key, 0), c.typed);
}

INSTANTIATE_TEST_SUITE_P(UsAndGerman, XkbKeyboardState, testing::ValuesIn(kXkbStateCases),
	[](const testing::TestParamInfo<XkbStateCase>& info) { return std::string(info.param.name); });

TEST(XkbKeyboardState, NothingAdoptedWithoutBothKeymapAndState)
{
	Keyboard keyboard;
	EXPECT_FALSE(keyboard.Adopt(nullptr, nullptr));
	EXPECT_FALSE(keyboard.UsesXkb());
	EXPECT_EQ(keyboard.Keysym(kKeyY, 0), 0u);
}
