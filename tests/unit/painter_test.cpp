// SPDX-License-Identifier: MIT
// The rasteriser: which pixels each primitive touches, at scale 1 and 2, and
// that nothing is ever written outside the clip or the buffer.
// ctest-label: threads
#include <Bitmap.h>
#include <Rect.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "interface/BitmapPixels.h"
#include "render/Painter.h"

using kit::Painter;
using kit::PixelBuffer;

namespace {

// Painted() counts whatever differs from this opaque white, so a primitive drawn in pure white
// would look as if it had painted nothing.
constexpr uint32 kPaper = 0xffffffff;
constexpr uint32 kGuard = 0x12345678;
constexpr int32 kGuardPixels = 8; // beyond the buffer's right and bottom edges

const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};
const rgb_color kBlack = {0, 0, 0, 255};

// Packs the channels as 0xAARRGGBB and sets alpha to full whatever the colour holds, so kRed
// becomes 0xffff0000.
uint32 Word(rgb_color c)
{
	return 0xff000000u | (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue;
}

// Inclusive bounds of a set of pixels and how many there are. The edges start inverted so that the
// first pixel sets all four through min and max; until then Width() and Height() are large
// negative numbers, so check Empty() or count first.
struct Box {
	int32 left = 1 << 30;
	int32 top = 1 << 30;
	int32 right = -1;
	int32 bottom = -1;
	int32 count = 0;

	bool Empty() const { return count == 0; }
	int32 Width() const { return right - left + 1; }
	int32 Height() const { return bottom - top + 1; }
};

// A white buffer inside a larger block of memory whose surplus columns and
// rows hold a guard pattern, so that any write past the buffer is seen.
class Canvas {
public:
	// Canvas(200, 100) gets a stride of 208 and 108 rows. The whole block starts as guard and only
	// the first 200 words of the first 100 rows become paper. A write just left of column 0 lands
	// in the guard that ends the row above, except in row 0.
	Canvas(int32 width, int32 height)
		: fWidth(width),
		  fHeight(height),
		  fStride(width + kGuardPixels),
		  fPixels(static_cast<size_t>(fStride) * (height + kGuardPixels), kGuard)
	{
		for (int32 y = 0; y < height; y++)
			std::fill_n(&fPixels[static_cast<size_t>(y) * fStride], width, kPaper);
	}

	// Hands out a raw pointer into fPixels, so the canvas must outlive the painter that uses it.
	// The stride is wider than the width, and a painter that confused the two would slant its rows
	// and reach the guard.
	PixelBuffer Buffer() { return PixelBuffer{fPixels.data(), fWidth, fHeight, fStride}; }
	// Nothing is checked here: x may run up to fStride - 1, which GuardIntact() needs to read the
	// surplus columns.
	uint32 At(int32 x, int32 y) const { return fPixels[static_cast<size_t>(y) * fStride + x]; }

	bool GuardIntact() const
	{
		for (int32 y = 0; y < fHeight + kGuardPixels; y++) {
			for (int32 x = 0; x < fStride; x++) {
				if ((x >= fWidth || y >= fHeight) && At(x, y) != kGuard)
					return false;
			}
		}
		return true;
	}

	// The pixels for which `match` holds, inside the buffer.
	template <typename Match>
	Box Find(Match match) const
	{
		// Bounds and count are gathered independently, so comparing count with Width() * Height()
		// tells a solid block from one with holes.
		Box box;
		for (int32 y = 0; y < fHeight; y++) {
			for (int32 x = 0; x < fWidth; x++) {
				if (!match(At(x, y)))
					continue;
				box.left = std::min(box.left, x);
				box.top = std::min(box.top, y);
				box.right = std::max(box.right, x);
				box.bottom = std::max(box.bottom, y);
				box.count++;
			}
		}
		return box;
	}

	Box Painted() const
	{
		return Find([](uint32 p) { return p != kPaper; });
	}
	Box Exactly(uint32 word) const
	{
		return Find([word](uint32 p) { return p == word; });
	}

private:
	int32 fWidth;
	int32 fHeight;
	// Must stay declared before fPixels: members are initialised in declaration order and the size
	// of fPixels is worked out from fStride.
	int32 fStride;
	std::vector<uint32> fPixels;
};

// A bitmap whose pixels are given row by row as 0xAARRGGBB words.
std::unique_ptr<BBitmap> MakeBitmap(
	int32 width, int32 height, color_space space, const std::vector<uint32>& words)
{
	// BRect edges are inclusive, so a bitmap of `width` pixels ends at width - 1. The caller must
	// pass at least width * height words and a colour space of four bytes per pixel.
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), space);
	// EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
	// function returns the bitmap.
	EXPECT_TRUE(bitmap->IsValid());
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	// Rows are copied one by one because the bitmap's rows may be longer than width * 4 bytes.
	for (int32 y = 0; y < height; y++)
		std::memcpy(bits + y * bitmap->BytesPerRow(), &words[y * width], width * 4);
	return bitmap;
}

} // namespace

// ---- rectangles -----------------------------------------------------------

struct FillCase {
	const char* name;
	float scale;
	BRect rect;
	int32 left, top, width, height; // expected pixels
};

// gtest finds this overload by argument lookup and prints the case's name in failures instead of
// its raw bytes.
void PrintTo(const FillCase& c, std::ostream* out)
{
	*out << c.name;
}

class FillRectEdges : public testing::TestWithParam<FillCase> {};

TEST_P(FillRectEdges, CoversBothEdgesInclusively)
{
	const FillCase& c = GetParam();
	Canvas canvas(200, 100);
	Painter painter(canvas.Buffer(), c.scale);
	painter.FillRect(c.rect, kRed);

	// Only the exact colour counts, so an edge pixel that was merely blended would make the box or
	// the count come up short.
	Box box = canvas.Exactly(Word(kRed));
	EXPECT_EQ(box.left, c.left);
	EXPECT_EQ(box.top, c.top);
	EXPECT_EQ(box.Width(), c.width);
	EXPECT_EQ(box.Height(), c.height);
	// The bounds alone would also match an outline or a fill with gaps; the count proves each
	// pixel was set.
	EXPECT_EQ(box.count, c.width * c.height);
	EXPECT_TRUE(canvas.GuardIntact());
}

// A rectangle covers pixels from left * scale up to, but not including, (right + 1) * scale. For
// 0..70 at scale 2 that is 71 * 2 = 142 columns; for the single unit 5 it is columns 10 and 11;
// for 0..9 at scale 1.5 it is 10 * 1.5 = 15.
INSTANTIATE_TEST_SUITE_P(Painter, FillRectEdges,
	testing::Values(FillCase{"Box", 1, BRect(0, 0, 70, 30), 0, 0, 71, 31},
		FillCase{"BoxAtScale2", 2, BRect(0, 0, 70, 30), 0, 0, 142, 62},
		FillCase{"OnePixel", 1, BRect(5, 7, 5, 7), 5, 7, 1, 1},
		FillCase{"OnePixelAtScale2", 2, BRect(5, 7, 5, 7), 10, 14, 2, 2},
		FillCase{"BoxAtScale1_5", 1.5f, BRect(0, 0, 9, 9), 0, 0, 15, 15}),
	[](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST(Painter, InvalidRectPaintsNothing)
{
	Canvas canvas(50, 50);
	Painter painter(canvas.Buffer(), 1);
	// With right one less than left, right - left + 1 gives zero columns. The default BRect is
	// invalid as well.
	painter.FillRect(BRect(10, 10, 9, 20), kRed);
	painter.FillRect(BRect(), kRed);
	EXPECT_TRUE(canvas.Painted().Empty());
}

TEST(Painter, OriginShiftsAndClipLimitsEveryWrite)
{
	Canvas canvas(100, 60);
	Painter painter(canvas.Buffer(), 2);
	painter.SetOrigin(BPoint(10, 5));
	// The clip is in buffer units and is not moved by the origin: its left edge 12 ends up at
	// pixel 24, not at (12 + 10) * 2.
	painter.SetClip(BRect(12, 6, 20, 20));
	painter.FillRect(BRect(0, 0, 30, 30), kRed); // buffer units 10..40

	Box box = canvas.Painted();
	EXPECT_EQ(box.left, 24);
	EXPECT_EQ(box.top, 12);
	EXPECT_EQ(box.right, 41);
	EXPECT_EQ(box.bottom, 41);
	// The clip lies wholly inside the shifted fill, so it alone sets the result: units 12..20 give
	// 9 * 2 = 18 columns and units 6..20 give 15 * 2 = 30 rows.
	EXPECT_EQ(box.count, 18 * 30);
}

TEST(Painter, ClipIsIntersectedWithTheBuffer)
{
	Canvas canvas(40, 30);
	Painter painter(canvas.Buffer(), 1);
	painter.SetClip(BRect(-100, -100, 1000, 1000));
	// Clip() reports the part of the request that lies on the buffer, again with inclusive edges:
	// 40 by 30 pixels end at 39 and 29.
	EXPECT_EQ(painter.Clip(), BRect(0, 0, 39, 29));
	// The negative origin makes the later shapes begin left of and above the buffer too; the
	// string, for one, starts at column 10 - 20 = -10.
	painter.SetOrigin(BPoint(-20, -20));
	painter.FillRect(BRect(-1000, -1000, 100000, 100000), kRed);
	painter.FillEllipse(BRect(-50, -50, 200, 200), kBlue);
	painter.StrokeLine(BPoint(-500, -300), BPoint(900, 700), kBlack);
	painter.StrokeEllipse(BRect(0, 0, 90, 90), kBlack);
	painter.DrawString("Wide text that runs far beyond the right edge", BPoint(10, 40), kBlack, 30);
	// The first fill already covers all 1200 pixels, and nothing drawn over it is white. The calls
	// after it matter for the guard check below.
	EXPECT_EQ(canvas.Painted().count, 40 * 30);
	EXPECT_TRUE(canvas.GuardIntact());
}

TEST(Painter, StrokeRectTouchesOnlyTheEdgeUnits)
{
	// Whole scales only, so that int32(scale) is exact and the expected pixels can be written as
	// multiples of s.
	for (float scale : {1.0f, 2.0f}) {
		SCOPED_TRACE(scale);
		Canvas canvas(100, 100);
		Painter painter(canvas.Buffer(), scale);
		painter.StrokeRect(BRect(2, 3, 20, 15), kRed);
		int32 s = int32(scale);
		Box box = canvas.Painted();
		EXPECT_EQ(box.left, 2 * s);
		EXPECT_EQ(box.top, 3 * s);
		EXPECT_EQ(box.right, 21 * s - 1);
		EXPECT_EQ(box.bottom, 16 * s - 1);
		// The edges are one unit thick all round; inside stays untouched.
		EXPECT_EQ(canvas.At(2 * s + s - 1, 9 * s), Word(kRed));
		// Unit 3 is the first column inside the left edge, and unit 4 below is the first row
		// inside the top one. Probing the pixels on both sides of the border catches a stroke that
		// is a pixel too thick or too thin.
		EXPECT_EQ(canvas.At(3 * s, 9 * s), kPaper);
		EXPECT_EQ(canvas.At(10 * s, 4 * s - 1), Word(kRed));
		EXPECT_EQ(canvas.At(10 * s, 4 * s), kPaper);
		EXPECT_EQ(canvas.At(20 * s - 1, 14 * s), kPaper);
		// The outer box is 19 by 13 units and the inside 17 by 11, so the edge has 247 - 187 = 60
		// units: 60 pixels at scale 1 and 240 at scale 2.
		EXPECT_EQ(box.count, (19 * 13 - 17 * 11) * s * s);
	}
}

// ---- lines ----------------------------------------------------------------

struct LineCase {
	const char* name;
	BPoint a;
	BPoint b;
};

void PrintTo(const LineCase& c, std::ostream* out)
{
	*out << c.name;
}

class StrokeLineEnds : public testing::TestWithParam<LineCase> {};

// Checks the first and last pixel of each end unit, then that the bounds are exactly those of the
// two ends, so the line neither stops short nor overshoots.
TEST_P(StrokeLineEnds, DrawsBothEndsAndStaysInItsBox)
{
	const LineCase& c = GetParam();
	for (float scale : {1.0f, 2.0f}) {
		SCOPED_TRACE(scale);
		Canvas canvas(120, 120);
		Painter painter(canvas.Buffer(), scale);
		painter.StrokeLine(c.a, c.b, kRed);
		int32 s = int32(scale);
		uint32 red = Word(kRed);
		EXPECT_EQ(canvas.At(int32(c.a.x) * s, int32(c.a.y) * s), red);
		EXPECT_EQ(canvas.At(int32(c.b.x) * s, int32(c.b.y) * s), red);
		EXPECT_EQ(canvas.At(int32(c.a.x) * s + s - 1, int32(c.a.y) * s + s - 1), red);
		EXPECT_EQ(canvas.At(int32(c.b.x) * s + s - 1, int32(c.b.y) * s + s - 1), red);

		Box box = canvas.Painted();
		EXPECT_EQ(box.left, int32(std::min(c.a.x, c.b.x)) * s);
		EXPECT_EQ(box.top, int32(std::min(c.a.y, c.b.y)) * s);
		EXPECT_EQ(box.right, int32(std::max(c.a.x, c.b.x) + 1) * s - 1);
		EXPECT_EQ(box.bottom, int32(std::max(c.a.y, c.b.y) + 1) * s - 1);
		if (scale == 1) {
			// One pixel per step along the longer axis: no gaps, no clumps.
			int32 steps = int32(std::max(std::abs(c.b.x - c.a.x), std::abs(c.b.y - c.a.y)));
			// The shallow case moves 49 across and 7 down, so it must leave 50 pixels; the point
			// has no steps and leaves one. At scale 2 each unit is several pixels, so the sum
			// holds at scale 1 only.
			EXPECT_EQ(box.count, steps + 1);
		}
	}
}

// The cases run in both directions along each axis and with either axis the longer, since a line
// routine usually treats these separately. The point is the case where a division by the length
// would fail.
INSTANTIATE_TEST_SUITE_P(Painter, StrokeLineEnds,
	testing::Values(LineCase{"Horizontal", BPoint(5, 10), BPoint(40, 10)},
		LineCase{"HorizontalBackwards", BPoint(40, 10), BPoint(5, 10)},
		LineCase{"Vertical", BPoint(7, 50), BPoint(7, 3)},
		LineCase{"Diagonal", BPoint(2, 2), BPoint(30, 30)},
		LineCase{"AntiDiagonal", BPoint(30, 2), BPoint(2, 30)},
		LineCase{"Shallow", BPoint(1, 20), BPoint(50, 27)},
		LineCase{"Steep", BPoint(40, 50), BPoint(33, 1)},
		LineCase{"Point", BPoint(9, 9), BPoint(9, 9)}),
	[](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// ---- ellipses -------------------------------------------------------------

TEST(Painter, FillEllipseFillsItsBoxButNotTheCorners)
{
	for (float scale : {1.0f, 2.0f}) {
		SCOPED_TRACE(scale);
		Canvas canvas(100, 100);
		Painter painter(canvas.Buffer(), scale);
		// The box is 32 by 22 units, from 10 up to 42 and 32 exclusive. Its centre is therefore
		// unit (26, 21), which must be filled, while the ellipse still touches all four sides.
		painter.FillEllipse(BRect(10, 10, 41, 31), kBlue);
		int32 s = int32(scale);
		Box box = canvas.Painted();
		EXPECT_EQ(box.left, 10 * s);
		EXPECT_EQ(box.top, 10 * s);
		EXPECT_EQ(box.right, 42 * s - 1);
		EXPECT_EQ(box.bottom, 32 * s - 1);
		EXPECT_EQ(canvas.At(26 * s, 21 * s), Word(kBlue));
		EXPECT_EQ(canvas.At(10 * s, 10 * s), kPaper);
		EXPECT_EQ(canvas.At(42 * s - 1, 32 * s - 1), kPaper);
	}
}

TEST(Painter, StrokeEllipseLeavesTheMiddleAlone)
{
	Canvas canvas(100, 100);
	Painter painter(canvas.Buffer(), 2);
	// Units 10..40 become pixels 20..81, so the centre is at 51, and row 51 is where the outline
	// is widest.
	painter.StrokeEllipse(BRect(10, 10, 40, 40), kBlue);
	Box box = canvas.Painted();
	EXPECT_EQ(box.left, 20);
	EXPECT_EQ(box.right, 81);
	EXPECT_EQ(canvas.At(51, 51), kPaper);
	// One unit (two pixels) thick at the widest point.
	EXPECT_EQ(canvas.At(20, 51), Word(kBlue));
	EXPECT_EQ(canvas.At(21, 51), Word(kBlue));
	// Pixel 22 is left unchecked, which leaves room for a softly blended inner edge.
	EXPECT_EQ(canvas.At(23, 51), kPaper);
}

// ---- text -----------------------------------------------------------------

namespace {

// Pixels that text in red over white leaves: pure red blended over white
// keeps the red channel full and green equal to blue.
bool RedInk(uint32 p)
{
	// For example, half coverage gives about 0xffff8080. White itself also has full red and equal
	// green and blue, so it has to be ruled out separately.
	uint32 r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
	return p != kPaper && r == 255 && g == b;
}

bool AnyInk(uint32 p)
{
	return p != kPaper;
}

} // namespace

TEST(PainterText, InkIsTheTextColourInsideTheTextBox)
{
	Canvas canvas(200, 60);
	Painter painter(canvas.Buffer(), 1);
	const char* text = "Hxgj CheckBFS";
	painter.DrawString(text, BPoint(20, 30), kRed, 10);

	Box ink = canvas.Painted();
	// An empty canvas would make the next comparison pass as zero equals zero, so the test stops
	// here.
	ASSERT_FALSE(ink.Empty());
	EXPECT_EQ(canvas.Find(RedInk).count, ink.count) << "ink not blended in the text colour";
	// Blue falls from 255 towards 0 as red covers a pixel; below 56 the cover is at least 200 /
	// 255, about 78 per cent.
	Box solid = canvas.Find([](uint32 p) { return RedInk(p) && (p & 0xff) < 56; });
	EXPECT_FALSE(solid.Empty()) << "no pixel even nearly covered";

	float width = kit::StringWidth(text, 10);
	kit::FontHeight height = kit::GetFontHeight(10);
	// The limits allow a pixel or two around the measured box, because smoothed edges spill into
	// neighbouring pixels.
	EXPECT_GE(ink.left, 19);
	EXPECT_LE(ink.right, 20 + int32(width) + 1);
	EXPECT_GE(ink.top, 30 - int32(height.ascent) - 2);
	EXPECT_LE(ink.bottom, 30 + int32(height.descent) + 1);
	// Letters without descenders sit on the baseline row itself.
	Canvas flat(200, 60);
	Painter(flat.Buffer(), 1).DrawString("HEH", BPoint(20, 30), kRed, 10);
	// The y passed to DrawString names the last row that letters such as H fill, not the row
	// beneath them.
	EXPECT_EQ(flat.Painted().bottom, 30);
}

TEST(PainterText, StringWidthCentresText)
{
	Canvas canvas(321, 40);
	Painter painter(canvas.Buffer(), 1);
	const char* text = "Check Boot File System for errors";
	float width = kit::StringWidth(text, 10);
	EXPECT_GT(width, 100);
	EXPECT_LT(width, 200);
	// An odd canvas width puts the centre at 160.5, between whole columns, so the start is usually
	// a fraction.
	painter.DrawString(text, BPoint((321 - width) / 2, 20), kBlack, 10);
	Box ink = canvas.Painted();
	// `right` is inclusive, so the ink ends at right + 1; without that the middle would be half a
	// pixel too far left.
	float middle = (ink.left + ink.right + 1) / 2.0f;
	EXPECT_NEAR(middle, 321 / 2.0f, 2.0f);
	EXPECT_NEAR(ink.Width(), width, 3.0f);
}

TEST(PainterText, WidthAndHeightFollowTheSize)
{
	EXPECT_EQ(kit::StringWidth("", 10), 0);
	// Widths add up letter by letter and grow in step with the size, so advances are not rounded
	// to whole pixels and no pair is drawn closer where c meets a.
	EXPECT_NEAR(kit::StringWidth("abcabc", 10), 2 * kit::StringWidth("abc", 10), 0.01);
	EXPECT_NEAR(kit::StringWidth("abc", 20), 2 * kit::StringWidth("abc", 10), 0.01);
	EXPECT_GT(kit::StringWidth("Bold", 12, true), kit::StringWidth("Bold", 12, false));
	kit::FontHeight h = kit::GetFontHeight(10);
	EXPECT_GT(h.ascent, 6);
	EXPECT_GT(h.descent, 1);
	EXPECT_LT(h.ascent + h.descent, 14);
}

TEST(PainterText, AcuteAccentRendersAboveTheLetters)
{
	Canvas canvas(100, 40);
	Painter painter(canvas.Buffer(), 1);
	// The two bytes are the UTF-8 form of U+00B4, one character. Its ink must end above row 21,
	// with the baseline at 25.
	painter.DrawString("\xC2\xB4", BPoint(10, 25), kBlack, 12);
	Box ink = canvas.Painted();
	ASSERT_FALSE(ink.Empty());
	EXPECT_LT(ink.bottom, 25 - 4) << "an accent hangs high, not on the baseline";
	EXPECT_GT(kit::StringWidth("don\xC2\xB4t", 10), kit::StringWidth("dont", 10));
}

TEST(PainterText, MalformedUtf8DrawsTheRestAndReadsNoFurther)
{
	// The first literal is split because a hex escape takes in every hex digit that follows, and b
	// is one. The cases are a byte UTF-8 never uses, sequences of two, three and four bytes cut
	// short, a surrogate, an overlong form and stray continuation bytes.
	const char* cases[] = {"a\xFF"
						   "b",
		"\xC3", "x\xE2\x82", "\xF0\x9F\x98", "\xED\xA0\x80", "\xC0\xAF", "\x80\x80"};
	for (const char* text : cases) {
		SCOPED_TRACE(text);
		Canvas canvas(100, 40);
		Painter painter(canvas.Buffer(), 1);
		// Copy to the heap so that a read past the end is caught.
		std::vector<char> heap(text, text + std::strlen(text) + 1);
		painter.DrawString(heap.data(), BPoint(10, 25), kBlack, 12);
		// What a bad byte should measure is left open; the width just must not be negative.
		EXPECT_GE(kit::StringWidth(heap.data(), 12), 0);
		EXPECT_TRUE(canvas.GuardIntact());
	}
	Canvas canvas(100, 40);
	Painter(canvas.Buffer(), 1)
		.DrawString("a\xFF"
					"b",
			BPoint(10, 25), kBlack, 12);
	EXPECT_GT(canvas.Painted().Width(), 10) << "letters around the bad byte still draw";
}

TEST(PainterText, ScaleTwoRendersAtDoubleSize)
{
	Canvas small(200, 60);
	Painter(small.Buffer(), 1).DrawString("Tolvanek", BPoint(5, 30), kBlack, 12);
	// The canvas doubles along with the scale, so both renders have the same room in units.
	Canvas large(400, 120);
	Painter(large.Buffer(), 2).DrawString("Tolvanek", BPoint(5, 30), kBlack, 12);
	Box one = small.Painted();
	Box two = large.Painted();
	// Heights are whole pixels, so the ratio is rarely exactly 2: 9 rows against 19, say, give
	// 2.11.
	EXPECT_NEAR(double(two.Height()) / one.Height(), 2.0, 0.25);
	EXPECT_NEAR(double(two.Width()) / one.Width(), 2.0, 0.15);
	// Rendered at the larger size, not magnified: stems are as sharp, so a
	// good share of the ink is fully covered at both scales.
	double sharpOne = double(small.Exactly(Word(kBlack)).count) / one.count;
	// The share of painted pixels that are fully black. Magnifying the small render smoothly would
	// widen the grey fringes and lower it.
	double sharpTwo = double(large.Exactly(Word(kBlack)).count) / two.count;
	EXPECT_GT(sharpTwo, sharpOne * 0.8);
	// Twice the size both ways gives four times the ink; a fifth more is allowed.
	EXPECT_LT(two.count, one.count * 4 * 1.2);
}

TEST(PainterText, ClipCutsText)
{
	Canvas canvas(200, 60);
	Painter painter(canvas.Buffer(), 1);
	painter.SetClip(BRect(0, 0, 30, 59));
	painter.DrawString("MMMMMMMMMM", BPoint(10, 30), kBlack, 12);
	Box ink = canvas.Find(AnyInk);
	ASSERT_FALSE(ink.Empty());
	EXPECT_LE(ink.right, 30);
	// Ink close to the clip edge shows that a letter crossing it is cut and not left out whole.
	// The few columns of slack allow for the gap between two letters.
	EXPECT_GE(ink.right, 26);
}

TEST(PainterText, WindowThreadsDrawTextAtOnce)
{
	// Every thread asks for sizes nobody has used yet, so the font caches
	// fill while others read them; each result must match a lone render.
	const float sizes[] = {9.5f, 11.5f, 13.5f, 17.5f};
	const char* text = "Tolvanek \xC2\xB4 CheckBFS";
	// Each call has its own painter and its own pixels, so threads share only what lies behind
	// Painter. Odd rounds use the other font style, and all 20 rounds paint over each other, so
	// one wrong round can change the final pixels.
	auto render = [text](float size, std::vector<uint32>& out) {
		out.assign(160 * 40, kPaper);
		Painter painter(PixelBuffer{out.data(), 160, 40, 160}, 1);
		for (int32 round = 0; round < 20; round++)
			painter.DrawString(text, BPoint(2, 28), kBlack, size, round % 2 == 1);
	};
	// Sized before any thread starts: the threads hold references to the elements, which growing
	// the vector would leave dangling.
	std::vector<std::vector<uint32>> results(8);
	std::vector<std::thread> threads;
	// Eight threads share four sizes, so threads i and i + 4 ask for the same glyphs at about the
	// same time.
	for (size_t i = 0; i < results.size(); i++)
		threads.emplace_back(render, sizes[i % 4], std::ref(results[i]));
	// Joining is what makes it valid to read the results afterwards.
	for (std::thread& thread : threads)
		thread.join();
	for (size_t i = 0; i < results.size(); i++) {
		std::vector<uint32> alone;
		render(sizes[i % 4], alone);
		EXPECT_EQ(results[i], alone) << "thread " << i;
	}
}

TEST(PainterTextDeathTest, WithoutAnyFontTextDrawsNothingAndWarnsOnce)
{
	// A fresh process whose fontconfig knows no font directory at all; it
	// reports through its exit code what it drew and what it wrote to stderr.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Runs in the child process. Exit code 10 means no temporary file, 11 that something was drawn
	// or measured, 12 that stderr did not get exactly one line, and 13 that the line had the wrong
	// text.
	auto drawWithoutFonts = [] {
		// A writable array, because mkstemp puts the name it chose in place of the X's.
		char path[] = "/tmp/tvk-no-fonts-XXXXXX";
		int fd = mkstemp(path);
		if (fd < 0)
			std::exit(10);
		FILE* config = fdopen(fd, "w");
		fputs("<?xml version=\"1.0\"?><fontconfig></fontconfig>\n", config);
		fclose(config);
		// Has to be set before the first text call, since fontconfig reads it when it loads its
		// configuration. The threadsafe style starts the test program afresh, so no earlier test
		// has loaded fonts in this process.
		setenv("FONTCONFIG_FILE", path, 1);

		FILE* log = tmpfile();
		// Stderr is swapped at descriptor level, so output from C libraries is caught too, and the
		// saved copy lets it be put back.
		int savedStderr = dup(2);
		dup2(fileno(log), 2);
		Canvas canvas(100, 40);
		Painter painter(canvas.Buffer(), 1);
		painter.DrawString("Hello", BPoint(5, 20), kBlack, 12);
		// The second string, in the other style, must not bring a second warning, and neither must
		// measuring below.
		painter.DrawString("again", BPoint(5, 30), kBlack, 12, true);
		float width = kit::StringWidth("Hello", 12);
		// Flushed while descriptor 2 still points at the log; anything buffered would otherwise go
		// to the real stderr.
		fflush(stderr);
		dup2(savedStderr, 2);
		unlink(path);

		char text[512] = {};
		rewind(log);
		size_t length = fread(text, 1, sizeof(text) - 1, log);
		std::string written(text, length);
		if (!canvas.Painted().Empty() || width != 0)
			std::exit(11);
		if (std::count(written.begin(), written.end(), '\n') != 1)
			std::exit(12);
		if (written.find("text will not be drawn") == std::string::npos)
			std::exit(13);
		// The death test expects the process to end here; returning from the lambda would count as
		// a failure.
		std::exit(0);
	};
	EXPECT_EXIT(drawWithoutFonts(), testing::ExitedWithCode(0), "");
}

// ---- bitmaps --------------------------------------------------------------

namespace {

// Row by row: red and green on top, blue and yellow below, so a colour's index is row * 2 +
// column.
constexpr uint32 kQuadrant[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00};

std::unique_ptr<BBitmap> FourColours(color_space space = B_RGB32)
{
	return MakeBitmap(2, 2, space, {kQuadrant[0], kQuadrant[1], kQuadrant[2], kQuadrant[3]});
}

} // namespace

class DrawBitmapQuadrants : public testing::TestWithParam<float> {};

TEST_P(DrawBitmapQuadrants, EachColourFillsItsQuadrantExactly)
{
	float scale = GetParam();
	int32 s = int32(scale);
	Canvas canvas(321 * s, 66 * s);
	Painter painter(canvas.Buffer(), scale);
	auto bitmap = FourColours();
	// The destination is 70 by 34 units, so each source pixel fills 35 by 17. The columns change
	// at 251 + 35 = 286 and the rows at 17.
	painter.DrawPixels(kit::PixelsOf(bitmap.get()), bitmap->Bounds(), BRect(251, 0, 320, 33));

	for (int32 y = 0; y < 66 * s; y++) {
		for (int32 x = 0; x < 321 * s; x++) {
			uint32 expected = kPaper;
			if (x >= 251 * s && y < 34 * s) {
				int32 column = x < 286 * s ? 0 : 1;
				int32 row = y < 17 * s ? 0 : 1;
				expected = kQuadrant[row * 2 + column];
			}
			// ASSERT stops at the first wrong pixel; EXPECT could report many thousands.
			ASSERT_EQ(canvas.At(x, y), expected) << "at " << x << "," << y;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Painter, DrawBitmapQuadrants, testing::Values(1.0f, 2.0f),
	[](const testing::TestParamInfo<float>& info) {
		return "Scale" + std::to_string(int(info.param));
	});

TEST(PainterBitmap, HugeDestinationDrawsOnlyTheVisiblePart)
{
	Canvas canvas(100, 80);
	Painter painter(canvas.Buffer(), 1);
	auto bitmap = FourColours();
	// Each source pixel covers 50000 by 50000, so the canvas sees only the first. The full
	// destination has 10^10 pixels, more than 32 bits can count.
	painter.DrawPixels(kit::PixelsOf(bitmap.get()), bitmap->Bounds(), BRect(0, 0, 99999, 99999));
	EXPECT_EQ(canvas.Exactly(kQuadrant[0]).count, 100 * 80);

	// Now the far corner of the destination is at (50, 40). Pixels up to there take the last
	// source pixel, and (51, 41) keeps the red of the first draw.
	painter.DrawPixels(
		kit::PixelsOf(bitmap.get()), bitmap->Bounds(), BRect(-99950, -99960, 50, 40));
	EXPECT_EQ(canvas.At(50, 40), kQuadrant[3]);
	EXPECT_EQ(canvas.At(49, 39), kQuadrant[3]);
	EXPECT_EQ(canvas.At(51, 41), kQuadrant[0]);
	EXPECT_TRUE(canvas.GuardIntact());
}

TEST(PainterBitmap, SourceSubRectangleIsWhatGetsScaled)
{
	// Sixteen different greys, from black to 0xf0 in each channel. None equals the paper, so
	// Painted() sees them all.
	std::vector<uint32> words(16);
	for (int32 i = 0; i < 16; i++)
		words[i] = 0xff000000u | uint32(i * 0x101010);
	auto bitmap = MakeBitmap(4, 4, B_RGB32, words);
	Canvas canvas(40, 40);
	Painter painter(canvas.Buffer(), 1);
	// Source pixels 1 and 2 are spread over ten, five each: destination 0..4 reads index 1 and
	// 5..9 reads index 2, in both directions.
	painter.DrawPixels(kit::PixelsOf(bitmap.get()), BRect(1, 1, 2, 2), BRect(0, 0, 9, 9));
	EXPECT_EQ(canvas.At(0, 0), words[1 * 4 + 1]);
	EXPECT_EQ(canvas.At(9, 0), words[1 * 4 + 2]);
	EXPECT_EQ(canvas.At(0, 9), words[2 * 4 + 1]);
	EXPECT_EQ(canvas.At(9, 9), words[2 * 4 + 2]);
	EXPECT_EQ(canvas.At(4, 4), words[1 * 4 + 1]);
	EXPECT_EQ(canvas.At(5, 5), words[2 * 4 + 2]);
	EXPECT_EQ(canvas.Painted().count, 100);
}

TEST(PainterBitmap, SourceOutsideTheBitmapIsClampedToItsEdges)
{
	auto bitmap = FourColours();
	Canvas canvas(40, 40);
	Painter painter(canvas.Buffer(), 1);
	// Source and destination are both 22 wide, so column x reads source x - 10. Columns 0..10 give
	// 0 or less and clamp to 0; columns 11..21 give 1 or more and clamp to 1.
	painter.DrawPixels(kit::PixelsOf(bitmap.get()), BRect(-10, -10, 11, 11), BRect(0, 0, 21, 21));
	EXPECT_EQ(canvas.At(0, 0), kQuadrant[0]);
	EXPECT_EQ(canvas.At(21, 0), kQuadrant[1]);
	EXPECT_EQ(canvas.At(0, 21), kQuadrant[2]);
	EXPECT_EQ(canvas.At(21, 21), kQuadrant[3]);
	EXPECT_EQ(canvas.Painted().count, 22 * 22);
}

TEST(PainterBitmap, OriginAndClipApply)
{
	auto bitmap = FourColours();
	Canvas canvas(60, 60);
	Painter painter(canvas.Buffer(), 1);
	painter.SetOrigin(BPoint(10, 10));
	painter.SetClip(BRect(15, 15, 59, 59));
	// The origin moves the destination to 10..29, and the colours still meet at 20. The clip hides
	// the first five rows and columns without shifting or rescaling the rest.
	painter.DrawPixels(kit::PixelsOf(bitmap.get()), bitmap->Bounds(), BRect(0, 0, 19, 19));
	Box box = canvas.Painted();
	EXPECT_EQ(box.left, 15);
	EXPECT_EQ(box.top, 15);
	EXPECT_EQ(box.right, 29);
	EXPECT_EQ(box.bottom, 29);
	EXPECT_EQ(canvas.At(19, 19), kQuadrant[0]);
	EXPECT_EQ(canvas.At(20, 20), kQuadrant[3]);
}

TEST(PainterBitmap, AlphaIsBlendedAndRgb32IsCopied)
{
	struct Case {
		color_space space;
		uint32 pixel;
		uint32 expected; // over white
	};
	// Alpha 0x80 is 128, so black over white leaves 255 * 127 / 255 = 127, or 0x7f. Alpha 0x40
	// leaves 191, or 0xbf, of the white in green and blue. For B_RGB32 the top byte is ignored and
	// written as 0xff.
	const Case cases[] = {
		{B_RGBA32, 0x00000000, kPaper},
		{B_RGBA32, 0xff102030, 0xff102030},
		{B_RGBA32, 0x80000000, 0xff7f7f7f},
		{B_RGBA32, 0x40ff0000, 0xffffbfbf},
		{B_RGB32, 0x00102030, 0xff102030},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
		auto bitmap = MakeBitmap(1, 1, c.space, {c.pixel});
		Canvas canvas(10, 10);
		Painter(canvas.Buffer(), 1)
			.DrawPixels(kit::PixelsOf(bitmap.get()), bitmap->Bounds(), BRect(2, 2, 4, 4));
		EXPECT_EQ(canvas.At(3, 3), c.expected);
		EXPECT_EQ(canvas.At(1, 1), kPaper);
	}
}

TEST(PainterBitmap, NothingToDrawIsHarmless)
{
	Canvas canvas(20, 20);
	Painter painter(canvas.Buffer(), 1);
	// Each call has a single thing wrong with it, so each reason to draw nothing is tried alone:
	// no bitmap, an invalid bitmap, an inverted source and an inverted destination.
	painter.DrawPixels(kit::PixelsOf(nullptr), BRect(0, 0, 1, 1), BRect(0, 0, 9, 9));
	BBitmap invalid(BRect(0, 0, -1, -1), B_RGB32);
	painter.DrawPixels(kit::PixelsOf(&invalid), BRect(0, 0, 1, 1), BRect(0, 0, 9, 9));
	auto bitmap = FourColours();
	painter.DrawPixels(kit::PixelsOf(bitmap.get()), BRect(1, 1, 0, 0), BRect(0, 0, 9, 9));
	painter.DrawPixels(kit::PixelsOf(bitmap.get()), bitmap->Bounds(), BRect(9, 9, 0, 0));
	EXPECT_TRUE(canvas.Painted().Empty());
}
