// SPDX-License-Identifier: MIT
// Units and pixels: the one rounding rule that the rasteriser, the windows'
// sizes and the damage they send all follow.
#include "render/Painter.h"
#include "render/Units.h"
#include "server/Frame.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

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

} // namespace
