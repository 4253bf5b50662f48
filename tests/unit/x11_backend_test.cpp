// SPDX-License-Identifier: MIT
// The X11 backend's pure parts: how a frame is split into requests the X
// server takes, the scale a desktop's resources ask for, what a window tells
// the window manager about its size and place and what it may not do, which
// keysym a key types, and which monitor a centred window goes to.

#include "interface/WindowPolicy.h"
#include "server/x11/Bands.h"
#include "server/x11/Keymap.h"
#include "server/x11/Monitors.h"
#include "server/x11/MotifHints.h"
#include "server/x11/ResourceDatabase.h"
#include "server/x11/SizeHints.h"
#include "server/x11/keymap/XkbKeymap.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>
#include <vector>

using namespace kit;
using namespace kit::x11;

namespace {

struct BandCase {
	const char* name;
	int32 width, top, height;
	uint64 maximumBytes;
	int32 rowsPerBand; // all but the last
	int32 maximumRows = 0;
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
	// The damaged columns of rows 300 to 999 of a wide frame: each row a
	// piece of its own on the way to the socket, so no more of them a band
	// than writev takes.
	{"DamagedColumnsWithBigRequests", 40, 300, 700, 16777212, kMaximumRowsPerBand,
		kMaximumRowsPerBand},
	{"DamagedColumnsInPlainRequests", 100, 10, 1000, 262140, kMaximumRowsPerBand,
		kMaximumRowsPerBand},
	{"DamagedColumnsWiderThanTheRowLimitNeeds", 1000, 10, 100, 262140, 65, kMaximumRowsPerBand},
};

class BandSplitting : public testing::TestWithParam<BandCase> {};

} // namespace

// The bands cover the rows once, in order, each within the limit (but for
// a row that cannot fit at all).
TEST_P(BandSplitting, CoversEveryRowOnceWithinTheLimit)
{
	const BandCase& c = GetParam();
	const std::vector<Band> bands =
		SplitIntoBands(c.width, c.top, c.height, c.maximumBytes, c.maximumRows);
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
		if (c.maximumRows > 0) {
			EXPECT_LE(bands[i].rows, c.maximumRows);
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

const uint32 kResize = MotifHints::kResize, kMove = MotifHints::kMove,
			 kMinimize = MotifHints::kMinimize, kMaximize = MotifHints::kMaximize,
			 kClose = MotifHints::kClose;

struct FunctionsCase {
	const char* name;
	window_type type;
	uint32 flags;
	bool given; // false: the window manager's defaults, every function
	uint32 functions; // when given
};

void PrintTo(const FunctionsCase& c, std::ostream* out)
{
	*out << c.name;
}

const FunctionsCase kFunctionsCases[] = {
	{"DocumentWindowKeepsEveryFunction", B_DOCUMENT_WINDOW, 0, false, 0},
	{"TitledWindowKeepsEveryFunction", B_TITLED_WINDOW, 0, false, 0},
	{"AlertMovesOnly", B_MODAL_WINDOW,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE, true, kMove},
	{"ModalWindowKeepsItsSize", B_MODAL_WINDOW, 0, true, kMove | kMinimize | kClose},
	{"NotClosable", B_TITLED_WINDOW, B_NOT_CLOSABLE, true, kResize | kMove | kMinimize | kMaximize},
	{"NotMovable", B_TITLED_WINDOW, B_NOT_MOVABLE, true, kResize | kMinimize | kMaximize | kClose},
	{"NotMinimizable", B_DOCUMENT_WINDOW, B_NOT_MINIMIZABLE, true,
		kResize | kMove | kMaximize | kClose},
	{"NotZoomable", B_DOCUMENT_WINDOW, B_NOT_ZOOMABLE, true, kResize | kMove | kMinimize | kClose},
	{"FixedSizeIsNeitherResizedNorMaximised", B_TITLED_WINDOW, B_NOT_RESIZABLE, true,
		kMove | kMinimize | kClose},
	{"OneAxisStillResizesAndMaximises", B_TITLED_WINDOW, B_NOT_H_RESIZABLE, false, 0},
	{"BothAxesFixedOneByOne", B_TITLED_WINDOW, B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE, true,
		kMove | kMinimize | kClose},
	{"FloatingNotZoomableNorMovable", B_FLOATING_WINDOW, B_NOT_ZOOMABLE | B_NOT_MOVABLE, true,
		kResize | kMinimize | kClose},
};

class WindowManagerFunctions : public testing::TestWithParam<FunctionsCase> {};

} // namespace

// The window manager hears of what a window's flags forbid, as a list of
// what is left; a window that forbids nothing says nothing. No decorations
// are asked for: every window of these types has the window manager's frame.
TEST_P(WindowManagerFunctions, FollowTheWindowsFlags)
{
	const FunctionsCase& c = GetParam();
	const MotifHints hints = MotifHintsFor(kit::PolicyFor(c.type, c.flags));
	EXPECT_EQ(hints[MotifHints::kFlags], c.given ? uint32(MotifHints::kFunctionsGiven) : 0u);
	EXPECT_EQ(hints[MotifHints::kFunctions], c.functions);
	EXPECT_EQ(hints[MotifHints::kDecorations], 0u);
	EXPECT_EQ(hints.Empty(), !c.given);
	// Never the "all" bit, beside which the others would mean the opposite.
	EXPECT_EQ(hints[MotifHints::kFunctions] & 1u, 0u);
}

INSTANTIATE_TEST_SUITE_P(Flags, WindowManagerFunctions, testing::ValuesIn(kFunctionsCases),
	[](const testing::TestParamInfo<FunctionsCase>& info) { return std::string(info.param.name); });

// A window without any frame asks for no decorations, and still says what
// it may not do.
TEST(WindowManagerFunctions, UndecoratedWindowAsksForNoDecorations)
{
	WindowPolicy policy;
	policy.decoration = Decoration::kNone;
	MotifHints hints = MotifHintsFor(policy);
	EXPECT_EQ(hints[MotifHints::kFlags], uint32(MotifHints::kDecorationsGiven));
	EXPECT_EQ(hints[MotifHints::kDecorations], 0u);

	policy.closable = false;
	hints = MotifHintsFor(policy);
	EXPECT_EQ(hints[MotifHints::kFlags],
		uint32(MotifHints::kDecorationsGiven | MotifHints::kFunctionsGiven));
	EXPECT_EQ(hints[MotifHints::kFunctions], kResize | kMove | kMinimize | kMaximize);
	EXPECT_EQ(hints[MotifHints::kDecorations], 0u);
}

namespace {

const uint16 kShift = 1 << 0, kLock = 1 << 1, kSecondGroup = 1 << 13;

struct KeyCase {
	const char* name;
	std::vector<uint32> keysyms; // the key's columns in the server's mapping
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
	EXPECT_EQ(Keymap::Choose(c.keysyms.data(), int(c.keysyms.size()), c.state), c.typed);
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
	auto read = std::make_unique<XkbKeymap>();
	ASSERT_TRUE(read->Adopt(keymap, xkb_state_new(keymap)));
	Keymap keyboard;
	ASSERT_TRUE(keyboard.Adopt(std::move(read)));
	ASSERT_TRUE(keyboard.UsesXkb());
	keyboard.UpdateState(c.baseModifiers, 0, c.lockedModifiers, 0, 0, c.lockedGroup);
	// The key event's own state is not what counts: XKB's is.
	EXPECT_EQ(keyboard.Keysym(c.key, 0), c.typed);
}

INSTANTIATE_TEST_SUITE_P(UsAndGerman, XkbKeyboardState, testing::ValuesIn(kXkbStateCases),
	[](const testing::TestParamInfo<XkbStateCase>& info) { return std::string(info.param.name); });

TEST(XkbKeyboardState, NothingAdoptedWithoutBothKeymapAndState)
{
	auto nothing = std::make_unique<XkbKeymap>();
	EXPECT_FALSE(nothing->Adopt(nullptr, nullptr));
	Keymap keyboard;
	EXPECT_FALSE(keyboard.Adopt(nullptr));
	EXPECT_FALSE(keyboard.Adopt(std::move(nothing)));
	EXPECT_FALSE(keyboard.UsesXkb());
	EXPECT_EQ(keyboard.Keysym(kKeyY, 0), 0u);
}

namespace {

struct MonitorCase {
	const char* name;
	std::vector<Monitor> monitors;
	Pointer pointer;
	PixelRect area;
};

// A 2048 × 768 screen, as `xrandr --setmonitor` splits one.
const PixelRect kWide{0, 0, 2048, 768};
const Monitor kLeft{{0, 0, 1024, 768}, false};
const Monitor kRight{{1024, 0, 1024, 768}, false};
const Monitor kLeftPrimary{{0, 0, 1024, 768}, true};
const Monitor kRightPrimary{{1024, 0, 1024, 768}, true};

const MonitorCase kMonitorCases[] = {
	{"NoMonitorsTheWholeScreen", {}, {500, 300, true}, kWide},
	{"OneMonitor", {{{0, 0, 2048, 768}, true}}, {1500, 10, true}, kWide},
	{"PointerOnTheFirst", {kLeft, kRight}, {500, 300, true}, kLeft.rect},
	{"PointerOnTheSecond", {kLeft, kRight}, {1500, 300, true}, kRight.rect},
	{"PointerOnTheSecondsLeftEdge", {kLeft, kRight}, {1024, 0, true}, kRight.rect},
	{"PointerOnTheFirstsRightEdge", {kLeft, kRight}, {1023, 767, true}, kLeft.rect},
	{"PointerOnTheLastPixel", {kLeft, kRight}, {2047, 767, true}, kRight.rect},
	{"PointerOnTheSecondNotThePrimary", {kLeftPrimary, kRight}, {1500, 300, true}, kRight.rect},
	{"PointerOnAnotherScreenThePrimary", {kLeft, kRightPrimary}, {10, 10, false}, kRight.rect},
	{"PointerOnAnotherScreenNoPrimaryTheFirst", {kLeft, kRight}, {1500, 10, false}, kLeft.rect},
	{"PointerInAGapTheNearest", {{{0, 0, 900, 768}, true}, {{1100, 0, 948, 768}, false}},
		{1050, 300, true}, {1100, 0, 948, 768}},
	{"PointerBelowShorterMonitorsTheNearest",
		{{{0, 0, 1024, 600}, false}, {{1024, 0, 1024, 400}, false}}, {1030, 700, true},
		{0, 0, 1024, 600}},
	{"OverlappingMonitorsThePrimary", {{{0, 0, 2048, 768}, false}, kRightPrimary},
		{1500, 300, true}, kRight.rect},
	{"MonitorOffTheScreenIsNoPlace", {kLeft, {{2048, 0, 1024, 768}, true}}, {2040, 300, true},
		kLeft.rect},
	{"OnlyMonitorsOffTheScreenTheWholeScreen", {{{3000, 0, 1024, 768}, false}}, {1500, 300, true},
		kWide},
	{"EmptyMonitorIsNoPlace", {{{1024, 0, 0, 768}, true}, kLeft}, {1024, 300, true}, kLeft.rect},
	{"MonitorPartlyOffTheScreenItsVisiblePart", {kLeft, {{1024, -100, 1500, 968}, false}},
		{1500, 300, true}, kRight.rect},
};

class MonitorChoice : public testing::TestWithParam<MonitorCase> {};

void PrintTo(const MonitorCase& c, std::ostream* out)
{
	*out << c.name;
}

} // namespace

TEST_P(MonitorChoice, CentredWindowsGoWhereTheUserIs)
{
	const MonitorCase& c = GetParam();
	const PixelRect area = PlacementArea(c.monitors, kWide, c.pointer);
	EXPECT_EQ(area.x, c.area.x);
	EXPECT_EQ(area.y, c.area.y);
	EXPECT_EQ(area.width, c.area.width);
	EXPECT_EQ(area.height, c.area.height);
}

INSTANTIATE_TEST_SUITE_P(Screens, MonitorChoice, testing::ValuesIn(kMonitorCases),
	[](const testing::TestParamInfo<MonitorCase>& info) { return std::string(info.param.name); });

// In units, as the screen's frame: inclusive edges, at the display's scale.
TEST(MonitorChoice, AreaIsGivenInUnits)
{
	const BRect one = AreaFrame(kRight.rect, 1);
	EXPECT_EQ(one, BRect(1024, 0, 2047, 767));
	const BRect two = AreaFrame(kRight.rect, 2);
	EXPECT_EQ(two, BRect(512, 0, 1023, 383));
}

namespace {

struct CentringCase {
	const char* name;
	std::vector<Monitor> monitors;
	PixelRect screen;
	Pointer pointer;
	float scale;
	float width, height; // the window's frame: Width() and Height()
	BPoint origin;
};

// The welcome alert's frame: 310 pixels wide, 100 high.
const float kAlertW = 309, kAlertH = 99;
const PixelRect kOneScreen{0, 0, 1024, 768};

const CentringCase kCentringCases[] = {
	{"OneMonitor", {{kOneScreen, true}}, kOneScreen, {900, 700, true}, 1, kAlertW, kAlertH,
		BPoint(357, 334)},
	{"NoMonitorListTheScreen", {}, kOneScreen, {900, 700, true}, 1, kAlertW, kAlertH,
		BPoint(357, 334)},
	{"PointerOnTheSecond", {kLeft, kRight}, kWide, {1500, 300, true}, 1, kAlertW, kAlertH,
		BPoint(1381, 334)},
	{"PointerOnTheFirst", {kLeft, kRight}, kWide, {20, 700, true}, 1, kAlertW, kAlertH,
		BPoint(357, 334)},
	{"PointerOutsideAllTheNearest", {{{0, 0, 1024, 600}, false}, {{1024, 0, 1024, 400}, false}},
		kWide, {1500, 700, true}, 1, kAlertW, kAlertH, BPoint(1381, 150)},
	{"PointerOnAnotherScreenThePrimary", {kLeft, kRightPrimary}, kWide, {10, 10, false}, 1, kAlertW,
		kAlertH, BPoint(1381, 334)},
	// The screen's origin is (0, 0): a monitor reaching left of it or
	// above it is centred on its part on the screen.
	{"MonitorWithANegativeOrigin", {{{-512, -100, 1024, 868}, false}, {{512, 0, 512, 768}, false}},
		kOneScreen, {100, 100, true}, 1, kAlertW, kAlertH, BPoint(101, 334)},
	{"MonitorWhollyLeftOfTheScreenIsNoPlace",
		{{{-1024, 0, 1024, 768}, true}, {{0, 0, 1024, 768}, false}}, kOneScreen, {0, 0, true}, 1,
		kAlertW, kAlertH, BPoint(357, 334)},
	// Too large for its monitor, a window reaches past it on both sides,
	// to the left of the screen's origin on the first.
	{"LargerThanItsMonitor", {{{0, 0, 256, 768}, false}, {{256, 0, 768, 768}, false}}, kOneScreen,
		{10, 10, true}, 1, 310, kAlertH, BPoint(-28, 334)},
	{"DoubleScaleInUnits", {kLeft, kRight}, kWide, {1500, 300, true}, 2, kAlertW, kAlertH,
		BPoint(613, 142)},
};

class CentredAlert : public testing::TestWithParam<CentringCase> {};

void PrintTo(const CentringCase& c, std::ostream* out)
{
	*out << c.name;
}

} // namespace

TEST_P(CentredAlert, LandsInTheMiddleOfTheMonitorTheUserIsAt)
{
	const CentringCase& c = GetParam();
	const BPoint origin =
		CentredOrigin(c.monitors, c.screen, c.pointer, c.scale, c.width, c.height);
	EXPECT_EQ(origin.x, c.origin.x);
	EXPECT_EQ(origin.y, c.origin.y);
}

INSTANTIATE_TEST_SUITE_P(Screens, CentredAlert, testing::ValuesIn(kCentringCases),
	[](const testing::TestParamInfo<CentringCase>& info) { return std::string(info.param.name); });
