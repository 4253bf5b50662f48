// SPDX-License-Identifier: MIT
// Units and pixels, window policy and keys: the plain tables every layer of
// the kit reads instead of deciding for itself.
#include "interface/WindowPolicy.h"
#include "render/Painter.h"
#include "render/Units.h"
#include "server/Frame.h"
#include "server/Keys.h"

#include <InterfaceDefs.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using kit::Decoration;
using kit::WindowLevel;
using kit::WindowPolicy;

// ---- units and pixels ------------------------------------------------------

struct RoundCase {
	const char* name;
	float units;
	float scale;
	int32 pixel;
};

void PrintTo(const RoundCase& c, std::ostream* out)
{
	*out << c.name;
}

class UnitToPixel : public testing::TestWithParam<RoundCase> {};

// Half a pixel always rounds up, on either side of zero, so a window or view
// moved by whole pixels keeps its shape.
TEST_P(UnitToPixel, RoundsHalfUpWhateverTheSign)
{
	const RoundCase& c = GetParam();
	EXPECT_EQ(kit::UnitToPixel(c.units, c.scale), c.pixel);
}

INSTANTIATE_TEST_SUITE_P(Units, UnitToPixel,
	testing::Values(RoundCase{"WholeUnit", 3, 1, 3},
		RoundCase{"HalfPixelAtOneAndAHalf", 1, 1.5f, 2}, // 1.5 → 2
		RoundCase{"NegativeHalfPixel", -1, 1.5f, -1}, // -1.5 → -1, not -2
		RoundCase{"NegativeWindowEdge", -3, 1.5f, -4}, // -4.5 → -4
		RoundCase{"NegativeBelowHalf", -2, 1.5f, -3}, // -3.0 → -3
		RoundCase{"FarOutsideIsClamped", -1e30f, 2, -(1 << 30)}),
	[](const testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

// A window's pixel size counts both edges of its frame: (0, 0, 320, 65) is
// 321 × 66 units, and at 1.5 it is the rounded product, never less than a pixel.
TEST(Units, WindowPixelSizeCountsBothEdges)
{
	EXPECT_EQ(kit::ExtentToPixels(320, 1), 321);
	EXPECT_EQ(kit::ExtentToPixels(65, 1), 66);
	EXPECT_EQ(kit::ExtentToPixels(320, 1.5f), 482); // 481.5
	EXPECT_EQ(kit::ExtentToPixels(65, 2), 132);
	EXPECT_EQ(kit::ExtentToPixels(0, 0.25f), 1);
	// And back: the inclusive width in units a pixel extent stands for.
	EXPECT_EQ(kit::PixelsToExtent(321, 1), 320);
	EXPECT_EQ(kit::PixelsToExtent(132, 2), 65);
}

// The rasteriser puts a rectangle's edges on the pixels the units module's
// rule names, at a fractional scale and left of the origin too: unit column x
// starts at pixel UnitToPixel(x), so a rectangle ends before its right
// edge's next column starts.
TEST(Units, PainterFillsExactlyThePixelsTheUnitsModuleNames)
{
	const float scale = 1.5f;
	std::vector<uint32> pixels(60 * 60, 0);
	kit::PixelBuffer buffer{pixels.data(), 60, 60, 60};
	kit::Painter painter(buffer, scale);
	painter.SetOrigin(BPoint(20, 20));
	const BRect rect(-7, -5, 3, 4); // in units, around the origin
	painter.FillRect(rect, make_color(255, 0, 0));

	const BRect placed = rect.OffsetByCopy(20, 20);
	const int32 left = kit::UnitToPixel(placed.left, scale);
	const int32 top = kit::UnitToPixel(placed.top, scale);
	const int32 right = kit::UnitToPixel(placed.right + 1, scale); // exclusive
	const int32 bottom = kit::UnitToPixel(placed.bottom + 1, scale);
	for (int32 y = 0; y < 60; y++) {
		for (int32 x = 0; x < 60; x++) {
			const bool inside = x >= left && x < right && y >= top && y < bottom;
			ASSERT_EQ(pixels[y * 60 + x] != 0, inside) << "pixel " << x << "," << y;
		}
	}
}

struct CoverCase {
	const char* name;
	BRect clip; // units, in a window of 40 × 30 units
	float scale;
	kit::PixelRect pixels;
};

void PrintTo(const CoverCase& c, std::ostream* out)
{
	*out << c.name;
}

const CoverCase kCoverCases[] = {
	{"WholeUnits", BRect(10, 20, 29, 24), 1, {10, 20, 20, 5}},
	{"DoubledAtTwo", BRect(10, 20, 29, 24), 2, {20, 40, 40, 10}},
	// Three units from unit 1: pixels 2 to 6 at 1.5, not the 4.5 rounded
	// up from the width alone.
	{"EdgesRoundedOnTheirOwnAtOneAndAHalf", BRect(1, 1, 3, 3), 1.5f, {2, 2, 4, 4}},
	{"HalfUnitsAtTwo", BRect(2.5f, 0, 3.5f, 0), 2, {5, 0, 4, 2}},
	{"WholeWindowAtOneAndAHalf", BRect(0, 0, 39, 29), 1.5f, {0, 0, 60, 45}},
	{"PastTheWindowIsCut", BRect(30, 25, 60, 50), 2, {60, 50, 20, 10}},
};

class DamagedPixels : public testing::TestWithParam<CoverCase> {};

// What a window sends on after a redraw: the pixels of the redrawn units, and
// nothing that was not drawn. It must hold every pixel a painter clipped to
// those units writes, or the screen keeps stale pixels where it changed.
TEST_P(DamagedPixels, AreExactlyThePixelsThePainterMayWrite)
{
	const CoverCase& c = GetParam();
	const int32 width = kit::ExtentToPixels(39, c.scale);
	const int32 height = kit::ExtentToPixels(29, c.scale);
	const kit::PixelRect damage =
		kit::ClampedTo(kit::CoveredPixels(c.clip, c.scale), width, height);
	EXPECT_EQ(damage.x, c.pixels.x);
	EXPECT_EQ(damage.y, c.pixels.y);
	EXPECT_EQ(damage.width, c.pixels.width);
	EXPECT_EQ(damage.height, c.pixels.height);

	std::vector<uint32> pixels(size_t(width) * size_t(height), 0);
	kit::PixelBuffer buffer{pixels.data(), width, height, width};
	kit::Painter painter(buffer, c.scale);
	painter.SetClip(c.clip);
	painter.FillRect(BRect(-10, -10, 100, 100), make_color(255, 0, 0));
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			const bool inside = x >= damage.x && x < damage.x + damage.width && y >= damage.y
				&& y < damage.y + damage.height;
			ASSERT_EQ(pixels[size_t(y) * size_t(width) + size_t(x)] != 0, inside)
				<< "pixel " << x << "," << y;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Clips, DamagedPixels, testing::ValuesIn(kCoverCases),
	[](const testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// Damage of frames the screen never got adds up; a frame's damage outside the
// frame is cut off, and none at all stays none.
TEST(Units, DamageAddsUpAndStaysWithinTheFrame)
{
	const kit::PixelRect a{10, 10, 5, 5}, b{30, 2, 10, 4}, none{0, 0, 0, 0};
	const kit::PixelRect both = kit::UnionOf(a, b);
	EXPECT_EQ(both.x, 10);
	EXPECT_EQ(both.y, 2);
	EXPECT_EQ(both.width, 30);
	EXPECT_EQ(both.height, 13);
	const kit::PixelRect alone = kit::UnionOf(none, a);
	EXPECT_EQ(alone.x, 10);
	EXPECT_EQ(alone.width, 5);
	EXPECT_TRUE(kit::IsEmpty(kit::UnionOf(none, none)));

	const kit::PixelRect whole = kit::ClampedTo(kit::kWholeFrame, 64, 48);
	EXPECT_EQ(whole.x, 0);
	EXPECT_EQ(whole.width, 64);
	EXPECT_EQ(whole.height, 48);
	EXPECT_TRUE(kit::IsEmpty(kit::ClampedTo(kit::PixelRect{70, 0, 10, 10}, 64, 48)));
	EXPECT_TRUE(kit::IsEmpty(kit::ClampedTo(kit::PixelRect{-20, -20, 10, 10}, 64, 48)));
}

// ---- window policy ---------------------------------------------------------

struct PolicyCase {
	const char* name;
	window_type type;
	uint32 flags;
	bool modal, closable, movable, resizableH, resizableV, zoomable;
	Decoration decoration;
	WindowLevel level;
};

void PrintTo(const PolicyCase& c, std::ostream* out)
{
	*out << c.name;
}

class Policy : public testing::TestWithParam<PolicyCase> {};

TEST_P(Policy, FollowsTheWindowsTypeAndFlags)
{
	const PolicyCase& c = GetParam();
	const WindowPolicy p = kit::PolicyFor(c.type, c.flags);
	EXPECT_EQ(p.modal, c.modal);
	EXPECT_EQ(p.closable, c.closable);
	EXPECT_EQ(p.movable, c.movable);
	EXPECT_EQ(p.resizableH, c.resizableH);
	EXPECT_EQ(p.resizableV, c.resizableV);
	EXPECT_EQ(p.zoomable, c.zoomable);
	EXPECT_EQ(p.decoration, c.decoration);
	EXPECT_EQ(p.level, c.level);
}

const uint32 kAlertFlags = B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE;

INSTANTIATE_TEST_SUITE_P(Windows, Policy,
	testing::Values(PolicyCase{"Document", B_DOCUMENT_WINDOW, 0, false, true, true, true, true,
						true, Decoration::kDocument, WindowLevel::kNormal},
		PolicyCase{"Titled", B_TITLED_WINDOW, 0, false, true, true, true, true, true,
			Decoration::kTitled, WindowLevel::kNormal},
		// A modal window keeps its size whatever its flags say.
		PolicyCase{"ModalAlert", B_MODAL_WINDOW, kAlertFlags, true, false, true, false, false,
			false, Decoration::kModal, WindowLevel::kModal},
		PolicyCase{"ModalWithoutFlags", B_MODAL_WINDOW, 0, true, true, true, false, false, true,
			Decoration::kModal, WindowLevel::kModal},
		PolicyCase{"OnlyWidthFixed", B_TITLED_WINDOW, B_NOT_H_RESIZABLE, false, true, true, false,
			true, true, Decoration::kTitled, WindowLevel::kNormal},
		PolicyCase{"OnlyHeightFixed", B_TITLED_WINDOW, B_NOT_V_RESIZABLE, false, true, true, true,
			false, true, Decoration::kTitled, WindowLevel::kNormal},
		PolicyCase{"Fixed", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_MOVABLE, false, true, false,
			false, false, true, Decoration::kTitled, WindowLevel::kNormal},
		PolicyCase{"Bordered", B_BORDERED_WINDOW, B_NOT_CLOSABLE, false, false, true, true, true,
			true, Decoration::kBordered, WindowLevel::kNormal},
		PolicyCase{"Floating", B_FLOATING_WINDOW, B_NOT_ZOOMABLE, false, true, true, true, true,
			false, Decoration::kTitled, WindowLevel::kFloating}),
	[](const testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

// ---- keys ------------------------------------------------------------------

struct KeyCase {
	const char* name;
	uint32 keysym;
	std::string bytes;
	int32 code;
};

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

INSTANTIATE_TEST_SUITE_P(Keysyms, Keys,
	testing::Values(KeyCase{"Tab", kit::keys::kXkTab, std::string(1, B_TAB), 0x26},
		KeyCase{"Return", kit::keys::kXkReturn, std::string(1, B_ENTER), 0x47},
		KeyCase{"KeypadEnter", kit::keys::kXkKeypadEnter, std::string(1, B_ENTER), 0x5b},
		KeyCase{"Space", ' ', " ", 0x5e},
		KeyCase{"Escape", kit::keys::kXkEscape, std::string(1, B_ESCAPE), 0x01},
		KeyCase{"Left", kit::keys::kXkLeft, std::string(1, B_LEFT_ARROW), 0x61},
		KeyCase{"PageDown", kit::keys::kXkPageDown, "\x0c", 0x36},
		KeyCase{"LetterA", 'a', "a", 0x3c}, KeyCase{"ShiftedA", 'A', "A", 0x3c},
		KeyCase{"ExclamationIsOnKeyOne", '!', "!", 0x12}, KeyCase{"Backslash", '\\', "\\", 0x33},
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
	EXPECT_EQ(KeysymNamed("Nonsense"), 0u);
}

} // namespace
