// SPDX-License-Identifier: MIT
// The look of scroll bars, scroll view borders and list items: where the
// parts of a bar lie for a value, and the pixels each state leaves, at the
// scales the kit draws at.
#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "look/Look.h"
#include "look/Palette.h"
#include "render/Font.h"
#include "render/Painter.h"

using kit::Painter;
using kit::PixelBuffer;
namespace look = kit::look;
namespace palette = kit::look::palette;

namespace {

// Marks what nothing has painted. Its luminance is 181 / 100 = 1, so an unpainted unit fails a
// check that an area is no darker than some grey.
const rgb_color kFill = {1, 2, 3, 255};

uint32 Word(rgb_color c)
{
	return 0xff000000u | (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue;
}

// Whole-number weights that add up to 100, so black gives 0 and white 255.
int32 Luminance(uint32 word)
{
	return (int32((word >> 16) & 0xff) * 30 + int32((word >> 8) & 0xff) * 59
			   + int32(word & 0xff) * 11)
		/ 100;
}

// A buffer of units at a scale.
class Canvas {
public:
	// Sizes are rounded up so that the last unit has its pixels: 115 units at 1.5 are 172.5 and
	// take 173.
	Canvas(int32 widthUnits, int32 heightUnits, float scale)
		: fScale(scale),
		  fWidth(int32(std::ceil(widthUnits * scale))),
		  fHeight(int32(std::ceil(heightUnits * scale))),
		  fPixels(size_t(fWidth) * fHeight, Word(kFill)),
		  fPainter(PixelBuffer{fPixels.data(), fWidth, fHeight, fWidth}, scale)
	{
	}

	Painter& P() { return fPainter; }
	// The pixel in the middle of a unit.
	uint32 At(float x, float y) const
	{
		// Sampling the middle avoids pixels that two units share. At scale 1.5 unit 1 begins at
		// 1.5, inside pixel 1, which unit 0 also covers; its middle is 2.25, in pixel 2.
		const int32 px = int32((x + 0.5f) * fScale);
		const int32 py = int32((y + 0.5f) * fScale);
		return fPixels[size_t(py) * fWidth + px];
	}
	// The darkest pixel in the units of `area`.
	int32 Darkest(BRect area) const
	{
		// Looks at one pixel per unit, both edges of the area included. An invalid area is never
		// sampled and gives 255.
		int32 darkest = 255;
		for (float y = area.top; y <= area.bottom; y++) {
			for (float x = area.left; x <= area.right; x++)
				darkest = std::min(darkest, Luminance(At(x, y)));
		}
		return darkest;
	}

private:
	float fScale;
	int32 fWidth;
	int32 fHeight;
	// Must be declared before fPainter, which is given a pointer to these pixels when it is built.
	std::vector<uint32> fPixels;
	Painter fPainter;
};

const float kScales[] = {1, 1.5f, 2};

struct LayoutCase {
	const char* name;
	bool vertical;
	float value;
	float proportion;
	// Counted from the start of the whole bar, so it includes the 15 units of the first arrow.
	float knobStart; // along the bar
	float knobLength;
};

void PrintTo(const LayoutCase& c, std::ostream* out)
{
	*out << c.name;
}

class ScrollBarLayout : public ::testing::TestWithParam<LayoutCase> {};

// A bar 15 units across and 115 long: arrows of 15, a track of 85 between.
TEST_P(ScrollBarLayout, TheKnobSitsWhereTheValueSays)
{
	const LayoutCase& c = GetParam();
	const BRect bounds = c.vertical ? BRect(0, 0, 14, 114) : BRect(0, 0, 114, 14);
	const look::ScrollBarParts parts =
		look::LayOutScrollBar(bounds, c.vertical, 0, 100, c.value, c.proportion);
	const BRect track = c.vertical ? BRect(0, 15, 14, 99) : BRect(15, 0, 99, 14);
	EXPECT_EQ(parts.track, track);
	EXPECT_EQ(parts.decrement, c.vertical ? BRect(0, 0, 14, 14) : BRect(0, 0, 14, 14));
	EXPECT_EQ(parts.increment, c.vertical ? BRect(0, 100, 14, 114) : BRect(100, 0, 114, 14));
	const float start = c.vertical ? parts.knob.top : parts.knob.left;
	// Edges are inclusive, so the length in units is one more than Height() or Width().
	const float length = c.vertical ? parts.knob.Height() + 1 : parts.knob.Width() + 1;
	EXPECT_EQ(start, c.knobStart);
	EXPECT_EQ(length, c.knobLength);
	// The way back: a knob start turned into a value must give the value it was laid out for. With
	// a knob as long as the track there is no travel to divide by, and 0 is expected.
	EXPECT_EQ(look::ScrollBarValueAt(parts, c.vertical, 0, 100, start), c.value);
}

// Half of the 85 units of track is 42.5, rounded to 43, which leaves 42 of travel, so the end is
// 15 + 42 = 57. Very small proportions stop at a knob of 15, which leaves 70: half way is 15 + 35,
// the end 15 + 70 = 85.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarLayout,
	::testing::Values(LayoutCase{"AtTheStart", true, 0, 0.5f, 15, 43},
		LayoutCase{"AtTheEnd", true, 100, 0.5f, 57, 43},
		LayoutCase{"HalfWay", true, 50, 0.0f, 15 + 35, 15},
		LayoutCase{"TinyProportionKeepsAKnobToHold", false, 100, 0.01f, 85, 15},
		LayoutCase{"WholeProportion", false, 0, 1.0f, 15, 85}),
	[](const auto& info) { return std::string(info.param.name); });

TEST(ScrollBarLayout, NothingToScrollHasNoKnob)
{
	const look::ScrollBarParts parts = look::LayOutScrollBar(BRect(0, 0, 14, 99), true, 0, 0, 0, 1);
	EXPECT_FALSE(parts.knob.IsValid());
	EXPECT_TRUE(parts.track.IsValid());
	// The bar is 41 units long and the arrows take 30; the 11 left cannot hold the shortest knob
	// of 15.
	const look::ScrollBarParts tiny = look::LayOutScrollBar(BRect(0, 0, 14, 40), true, 0, 10, 0, 1);
	EXPECT_FALSE(tiny.knob.IsValid()) << "a track too short for a knob";
}

class ScrollBarPixels : public ::testing::TestWithParam<float> {};

// Grey track, raised knob with grip lines at the value, black arrows; with
// nothing to scroll, a flat track and grey arrows.
TEST_P(ScrollBarPixels, TrackKnobAndArrows)
{
	const float scale = GetParam();
	for (bool vertical : {true, false}) {
		SCOPED_TRACE(vertical ? "vertical" : "horizontal");
		const BRect bounds = vertical ? BRect(0, 0, 14, 114) : BRect(0, 0, 114, 14);
		for (float value : {0.0f, 100.0f}) {
			// Square, so that the same canvas size suits both directions.
			Canvas canvas(115, 115, scale);
			const look::ScrollBarParts parts =
				look::LayOutScrollBar(bounds, vertical, 0, 100, value, 0.3f);
			look::DrawScrollBar(canvas.P(), bounds, vertical, parts, 0);
			// Across the bar, along it.
			auto at = [&](float across, float along) {
				// Swaps the coordinates for a horizontal bar, so one set of expectations serves
				// both.
				return vertical ? canvas.At(across, along) : canvas.At(along, across);
			};
			EXPECT_EQ(at(0, 50), Word(palette::kScrollBarFrame));
			EXPECT_EQ(at(14, 50), Word(palette::kScrollBarFrame));
			// The inset skips the button's frame and bevel, leaving the part where the arrow is
			// drawn.
			EXPECT_LT(canvas.Darkest(parts.decrement.InsetByCopy(3, 3)), 30);
			EXPECT_LT(canvas.Darkest(parts.increment.InsetByCopy(3, 3)), 30);
			const float knobStart = vertical ? parts.knob.top : parts.knob.left;
			const float knobEnd = vertical ? parts.knob.bottom : parts.knob.right;
			EXPECT_EQ(at(4, knobStart + 3), Word(palette::kScrollBarFace)) << value;
			// Grip ridges: a shadow line with a highlight next to it.
			const float middle = std::floor((knobStart + knobEnd) / 2);
			EXPECT_EQ(at(7, middle - 1), Word(palette::kScrollBarShadow));
			EXPECT_EQ(at(7, middle), Word(palette::kWhite));
			// The track on the side the knob is not.
			const float free = value == 0 ? knobEnd + 10 : knobStart - 10;
			// Ten units past the knob when it is at the start, ten before it when it is at the
			// end, so the probe stays on bare track.
			EXPECT_EQ(at(7, free), Word(palette::kScrollBarTrack)) << value;
		}
		Canvas flat(115, 115, scale);
		const look::ScrollBarParts none = look::LayOutScrollBar(bounds, vertical, 0, 0, 0, 0);
		look::DrawScrollBar(flat.P(), bounds, vertical, none, 0);
		const BRect middle = vertical ? BRect(7, 50, 7, 50) : BRect(50, 7, 50, 7);
		EXPECT_EQ(flat.At(middle.left, middle.top), Word(palette::kScrollBarDisabledTrack));
		EXPECT_GE(flat.Darkest(none.decrement.InsetByCopy(3, 3)), 100) << "black arrows";
	}
}

TEST_P(ScrollBarPixels, APressedArrowIsSunk)
{
	const float scale = GetParam();
	const BRect bounds(0, 0, 14, 114);
	Canvas canvas(15, 115, scale);
	const look::ScrollBarParts parts = look::LayOutScrollBar(bounds, true, 0, 100, 0, 0.3f);
	look::DrawScrollBar(canvas.P(), bounds, true, parts, look::kScrollBarIncrementPressed);
	// Just inside the second arrow button, clear of the arrow itself. The first button, probed
	// next at the same offset, must stay raised.
	EXPECT_EQ(canvas.At(2, 102), Word(palette::kScrollBarPressedFace));
	EXPECT_EQ(canvas.At(2, 2), Word(palette::kScrollBarFace));
}

TEST_P(ScrollBarPixels, ScrollViewBorderShowsTheFocus)
{
	const float scale = GetParam();
	struct {
		border_style style;
		bool focused;
		// A fancy border is two units wide with its line in the inner one; a plain border is the
		// line alone.
		float x; // where its frame line is
		rgb_color line;
	} const cases[] = {
		{B_FANCY_BORDER, false, 1, palette::kScrollBarFrame},
		{B_FANCY_BORDER, true, 1, palette::kKeyboardNavigation},
		{B_PLAIN_BORDER, false, 0, palette::kScrollBarFrame},
		{B_PLAIN_BORDER, true, 0, palette::kKeyboardNavigation},
	};
	for (const auto& c : cases) {
		Canvas canvas(40, 40, scale);
		look::DrawScrollViewBorder(canvas.P(), BRect(0, 0, 39, 39), c.style, c.focused);
		EXPECT_EQ(canvas.At(c.x, 20), Word(c.line)) << c.style << c.focused;
		EXPECT_EQ(canvas.At(20, 20), Word(kFill)) << "the border paints inside";
	}
	// Asked for with focus on, to show that focus alone draws nothing without a border.
	Canvas none(40, 40, scale);
	look::DrawScrollViewBorder(none.P(), BRect(0, 0, 39, 39), B_NO_BORDER, true);
	EXPECT_EQ(none.At(0, 20), Word(kFill));
	EXPECT_EQ(look::ScrollViewBorderWidth(B_FANCY_BORDER), 2);
	EXPECT_EQ(look::ScrollViewBorderWidth(B_PLAIN_BORDER), 1);
	EXPECT_EQ(look::ScrollViewBorderWidth(B_NO_BORDER), 0);
}

// A string item: the selection colour behind a selected one, the list's
// behind the others; black text, grey when disabled.
TEST_P(ScrollBarPixels, StringItems)
{
	const float scale = GetParam();
	const rgb_color white = look::ListBackgroundColor();
	EXPECT_EQ(Word(white), Word(palette::kWhite));
	struct {
		bool selected;
		bool enabled;
		rgb_color background;
		// Limits on the luminance of the darkest text pixel: near black when enabled, and between
		// 100 and 170 when disabled, so grey text must be neither black nor too faint.
		int32 darkestAtMost;
		int32 darkestAtLeast;
	} const cases[] = {
		{false, true, white, 40, 0},
		{true, true, palette::kListSelection, 40, 0},
		{false, false, white, 170, 100},
	};
	for (const auto& c : cases) {
		Canvas canvas(100, 14, scale);
		look::DrawStringItem(canvas.P(), BRect(0, 0, 99, 13), "Mailbox", c.selected, c.enabled,
			white, look::kPlainFontSize, kit::Font::Get(false));
		// Opposite corners, away from the text, show that the background fills the whole item.
		EXPECT_EQ(canvas.At(1, 1), Word(c.background)) << c.selected;
		EXPECT_EQ(canvas.At(98, 12), Word(c.background));
		const int32 darkest = canvas.Darkest(BRect(4, 0, 60, 13));
		EXPECT_LE(darkest, c.darkestAtMost) << c.selected << c.enabled;
		EXPECT_GE(darkest, c.darkestAtLeast) << c.selected << c.enabled;
	}
}

INSTANTIATE_TEST_SUITE_P(
	Scales, ScrollBarPixels, ::testing::ValuesIn(kScales), [](const auto& info) {
		// Names go by position, so they must keep the order of kScales.
		return info.index == 0 ? "One" : info.index == 1 ? "OneAndAHalf" : "Two";
	});

} // namespace
