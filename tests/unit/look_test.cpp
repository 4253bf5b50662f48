// SPDX-License-Identifier: MIT
// The BeOS look: ui colours, tints, and the pixels a button, a box border, an
// alert panel and a window decoration leave.
//
// With TVK_LOOK_GALLERY set to a folder, LookGallery also saves PNGs of each
// piece there (look-*.png), to look at by eye.
#include <InterfaceDefs.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "look/Look.h"
#include "look/Palette.h"
#include "render/Painter.h"
#include "render/Units.h"
#include "support/LauncherTitles.h"

using kit::Painter;
using kit::PixelBuffer;
namespace look = kit::look;

namespace {

// Luminance() of this blue is 105 ((3000 + 5900 + 1650) / 100) and of the panel grey 216. The
// thresholds in the tests below are read against these two, so a change of either colour means
// checking those thresholds again.
const rgb_color kLauncherBlue = {100, 100, 150, 255};
const rgb_color kPanelGrey = {216, 216, 216, 255};

// Packs a colour as 0xffRRGGBB, the form in which the tests compare pixels: kPanelGrey becomes
// 0xffd8d8d8. The colour's own alpha is dropped and 0xff put in its place, so two colours that
// differ only in alpha give the same word.
uint32 Word(rgb_color c)
{
	return 0xff000000u | (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue;
}

// Undoes Word() for the three colour channels; the top byte of the word is ignored.
rgb_color Color(uint32 word)
{
	return make_color((word >> 16) & 0xff, (word >> 8) & 0xff, word & 0xff);
}

// Brightness from 0 to 255 in whole numbers, rounded down. The weights add up to 100, so a grey
// gives its own level: 216 stays 216. The navigation blue (0, 0, 229) comes to just 25, so a test
// that counts "dark" units counts a focus line too.
int32 Luminance(uint32 word)
{
	rgb_color c = Color(word);
	return (c.red * 30 + c.green * 59 + c.blue * 11) / 100;
}

bool Grey(uint32 word)
{
	rgb_color c = Color(word);
	return c.red == c.green && c.green == c.blue;
}

// A buffer in units at a scale, filled with one colour. At a fractional
// scale unit x covers the pixels from Round(x * scale) up to the next unit's,
// as in a window: at 1.5, two pixels and one by turns.
class Canvas {
public:
	// The members are set up in the order they are declared, not the order written here, and
	// fPainter takes the address of fPixels' memory. fPixels therefore has to stay declared before
	// fPainter, and after the width and height that size it. An 80 by 40 canvas at 1.5 holds 120
	// by 60 pixels.
	Canvas(int32 widthUnits, int32 heightUnits, rgb_color fill, float scale = 1)
		: fScale(scale),
		  fWidth(kit::UnitToPixel(float(widthUnits), scale)),
		  fHeight(kit::UnitToPixel(float(heightUnits), scale)),
		  fPixels(size_t(fWidth) * fHeight, Word(fill)),
		  fPainter(PixelBuffer{fPixels.data(), fWidth, fHeight, fWidth}, scale)
	{
	}

	// Moving keeps the pixel memory (and so the painter's view of it) intact.
	Canvas(Canvas&&) = default;
	// A copied vector would have memory of its own while the copied painter still pointed at the
	// first canvas's pixels, so copying is ruled out. Functions that return a Canvas rely on the
	// move above.
	Canvas(const Canvas&) = delete;
	Canvas& operator=(const Canvas&) = delete;

	Painter& P() { return fPainter; }
	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	// Takes pixels, not units, with no range check: x and y must lie within Width() and Height().
	// The cast to size_t comes before the multiplication so that the index isn't worked out in 32
	// bits.
	uint32 Pixel(int32 x, int32 y) const { return fPixels[size_t(y) * fWidth + x]; }
	// The top-left pixel of a unit.
	uint32 At(int32 x, int32 y) const
	{
		// At scale 1.5 unit 1 starts at pixel 2 and unit 2 at pixel 3. A unit's other pixels
		// aren't looked at here; tests that care about them go through Pixel().
		return Pixel(kit::UnitToPixel(float(x), fScale), kit::UnitToPixel(float(y), fScale));
	}
	const std::vector<uint32>& Pixels() const { return fPixels; }

	// Units of the area (inclusive) for which `match` holds for the unit's
	// top-left pixel.
	template <typename Match>
	int32 Count(BRect area, Match match) const
	{
		// Both edges count, so BRect(0, 0, 70, 30) visits 71 * 31 units, and a rectangle whose
		// right is left of its left gives 0. The area has to lie on the canvas, since At() doesn't
		// check. The result is in units at every scale, which lets one threshold serve scales 1
		// and 2 alike.
		int32 count = 0;
		for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
			for (int32 x = int32(area.left); x <= int32(area.right); x++)
				count += match(At(x, y)) ? 1 : 0;
		}
		return count;
	}

	// Writes the canvas at its full pixel size, without alpha. Returns false when the file can't
	// be opened, when libpng reports an error, or when closing the file fails.
	bool SavePng(const std::string& path) const;

private:
	float fScale;
	int32 fWidth;
	int32 fHeight;
	std::vector<uint32> fPixels;
	Painter fPainter;
};

bool Canvas::SavePng(const std::string& path) const
{
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr)
		return false;
	// With no error handlers given, libpng reports a fatal error by jumping to the point set with
	// setjmp on this struct.
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
	// The order of the two conditions matters: info is non-null only if png is, so png_jmpbuf() is
	// never applied to a null png. setjmp gives 0 on the first pass; a later libpng error comes
	// back to this line with another value and runs the clean-up below.
	if (info == nullptr || setjmp(png_jmpbuf(png))) {
		// Also reached when png or info couldn't be created; the call accepts pointers to null for
		// both.
		png_destroy_write_struct(&png, &info);
		fclose(file);
		return false;
	}
	png_init_io(png, file);
	png_set_IHDR(png, info, fWidth, fHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	// Three bytes a pixel, reused for each row: a canvas 120 pixels wide needs 360 bytes.
	std::vector<png_byte> row(size_t(fWidth) * 3);
	for (int32 y = 0; y < fHeight; y++) {
		for (int32 x = 0; x < fWidth; x++) {
			rgb_color c = Color(Pixel(x, y));
			row[x * 3] = c.red;
			row[x * 3 + 1] = c.green;
			row[x * 3 + 2] = c.blue;
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	// Buffered bytes may not reach the disk until the file is closed, so a full disk can first
	// show up here and has to count as a failure.
	return fclose(file) == 0;
}

} // namespace

// ---- colours --------------------------------------------------------------

TEST(LookColors, TintColorLightensAndDarkensInProportion)
{
	struct Case {
		rgb_color color;
		float tint;
		rgb_color expected;
	};
	// Tints above 1 scale a channel towards 0 and those below 1 move it towards 255, rounding to
	// the nearest whole number. At 1.5 a channel keeps half: 255 gives 127.5, rounded to 128. At
	// 0.5 it goes halfway to 255: 10 gives 132.5, rounded to 133. The last two rows have alphas of
	// 128 and 77 to pin down that alpha passes through unchanged.
	const Case cases[] = {
		{kPanelGrey, B_NO_TINT, kPanelGrey},
		{kPanelGrey, B_DARKEN_MAX_TINT, {0, 0, 0, 255}},
		{kPanelGrey, B_LIGHTEN_MAX_TINT, {255, 255, 255, 255}},
		{kPanelGrey, B_DARKEN_1_TINT, {184, 184, 184, 255}},
		{kPanelGrey, B_DARKEN_2_TINT, {152, 152, 152, 255}},
		{kPanelGrey, B_LIGHTEN_2_TINT, {240, 240, 240, 255}},
		{kLauncherBlue, B_DARKEN_2_TINT, {71, 71, 106, 255}},
		{kLauncherBlue, B_LIGHTEN_2_TINT, {195, 195, 215, 255}},
		{{10, 200, 255, 128}, 1.5f, {5, 100, 128, 128}},
		{{10, 200, 255, 77}, 0.5f, {133, 228, 255, 77}},
	};
	for (const Case& c : cases) {
		rgb_color got = tint_color(c.color, c.tint);
		// The channels are bytes, which a stream would print as characters; the casts to int make
		// the message show numbers.
		EXPECT_EQ(got, c.expected)
			<< "tint " << c.tint << " of " << int(c.color.red) << "," << int(c.color.green) << ","
			<< int(c.color.blue) << " gave " << int(got.red) << "," << int(got.green) << ","
			<< int(got.blue) << "," << int(got.alpha);
	}
}

TEST(LookColors, UiColorsAreTheClassicOnes)
{
	struct Case {
		color_which which;
		rgb_color expected;
	};
	const Case cases[] = {
		{B_PANEL_BACKGROUND_COLOR, {216, 216, 216, 255}},
		{B_PANEL_TEXT_COLOR, {0, 0, 0, 255}},
		{B_KEYBOARD_NAVIGATION_COLOR, {0, 0, 229, 255}},
		{B_WINDOW_TAB_COLOR, {255, 203, 0, 255}},
		{B_DESKTOP_COLOR, {51, 102, 152, 255}},
		{B_CONTROL_TEXT_COLOR, {0, 0, 0, 255}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ui_color(c.which), c.expected) << "colour " << c.which;
	// Two ways to ask for the same colour. The window tests fill their canvases with
	// DesktopColor(), so a difference between the two would make "unpainted" mean something else
	// there.
	EXPECT_EQ(look::DesktopColor(), ui_color(B_DESKTOP_COLOR));
}

// ---- buttons --------------------------------------------------------------

namespace {

// Edges are inclusive, so this is 71 by 31 units: the last column is 70, the last row 30 and the
// middle (35, 15). The coordinates in the button tests are derived from these.
const BRect kButton(0, 0, 70, 30);

// The canvas leaves nine columns to the right of the button and nine rows below it, where paint
// outside the bounds would show. The parent colour handed to DrawButton is the canvas's own fill,
// so corners left to the parent compare equal to it.
Canvas ButtonCanvas(uint32 state, const char* label = "CheckBFS", float scale = 1)
{
	Canvas canvas(80, 40, kLauncherBlue, scale);
	look::DrawButton(canvas.P(), kButton, label, state, kLauncherBlue);
	return canvas;
}

// Units in the label's area markedly darker or lighter than `face`.
int32 LabelUnits(const Canvas& canvas, BRect area, uint32 face)
{
	// The difference is taken without its sign, so the count works for dark letters on a light
	// face and for light letters on a dark one. On a face of 120, units below 30 or above 210
	// count.
	return canvas.Count(
		area, [face](uint32 p) { return std::abs(Luminance(p) - Luminance(face)) > 90; });
}

} // namespace

TEST(LookButton, FrameBevelFaceAndLabel)
{
	Canvas canvas = ButtonCanvas(0);
	uint32 background = Word(kLauncherBlue);
	// Corners stay the parent's colour, for a slightly rounded frame.
	EXPECT_EQ(canvas.At(0, 0), background);
	// Opposite corner to the one above; together they show that the rounding isn't confined to the
	// top left.
	EXPECT_EQ(canvas.At(70, 30), background);
	EXPECT_EQ(canvas.At(71, 15), background) << "painted outside its bounds";

	// The middle of each side, away from the corners. Grey() is needed besides the range: the
	// parent's blue has a luminance of 105, which lies within 80 to 130, so brightness alone
	// couldn't tell a frame from no frame.
	for (BPoint frame : {BPoint(35, 0), BPoint(0, 15), BPoint(70, 15), BPoint(35, 30)}) {
		uint32 p = canvas.At(int32(frame.x), int32(frame.y));
		EXPECT_TRUE(Grey(p) && Luminance(p) >= 80 && Luminance(p) <= 130)
			<< "frame at " << frame.x << "," << frame.y << " is " << std::hex << p;
	}
	// (5, 5) lies inside the frame and bevel and outside the label, which makes it the sample
	// point for the bare face here and in the tests below.
	uint32 face = canvas.At(5, 5);
	EXPECT_TRUE(Grey(face) && Luminance(face) >= 220 && Luminance(face) < 255);
	EXPECT_EQ(canvas.At(35, 1), 0xffffffffu) << "highlight on top";
	EXPECT_EQ(canvas.At(1, 15), 0xffffffffu) << "highlight on the left";
	// The light comes from the top left: rows and columns next to the frame are white there and at
	// least 31 levels darker than the face on the other two sides.
	EXPECT_LT(Luminance(canvas.At(35, 29)), Luminance(face) - 30) << "shadow at the bottom";
	EXPECT_LT(Luminance(canvas.At(69, 15)), Luminance(face) - 30) << "shadow on the right";

	// A dark label around the middle, and none of it near the edges.
	EXPECT_GT(canvas.Count(BRect(12, 9, 58, 21), [](uint32 p) { return Luminance(p) < 90; }), 20);
	// Starts at 3 to leave out the frame and bevel, whose dark units would otherwise be counted as
	// label.
	EXPECT_EQ(canvas.Count(BRect(3, 3, 67, 6), [](uint32 p) { return Luminance(p) < 150; }), 0);
}

TEST(LookButton, LabelIsCentred)
{
	Canvas canvas = ButtonCanvas(0, "OK");
	// The extremes start beyond any real value, so the first dark unit sets all four. If nothing
	// dark is found, left stays 1000 and right -1, and the ASSERT_GE after the loops ends the test
	// before a meaningless centre is worked out.
	int32 left = 1000, right = -1, top = 1000, bottom = -1;
	// Rows 3 to 27 and columns 3 to 67 are symmetric about the button's middle (15 and 35) and
	// keep clear of the frame and the bevel's shadow, which would stretch the measured box.
	for (int32 y = 3; y <= 27; y++) {
		for (int32 x = 3; x <= 67; x++) {
			if (Luminance(canvas.At(x, y)) >= 128)
				continue;
			left = std::min(left, x);
			right = std::max(right, x);
			top = std::min(top, y);
			bottom = std::max(bottom, y);
		}
	}
	ASSERT_GE(right, left);
	// Compares the middle of the ink with the middle of the button: ink from 28 to 42 gives 35.0.
	// The slack is there because letters don't fill their advance width or line height evenly;
	// height varies more, hence 2.0 below.
	EXPECT_NEAR((left + right) / 2.0, 35, 1.5);
	EXPECT_NEAR((top + bottom) / 2.0, 15, 2.0);
}

TEST(LookButton, PressedFaceIsClearlyDarkerAndLabelStaysReadable)
{
	Canvas normal = ButtonCanvas(0);
	Canvas pressed = ButtonCanvas(look::kButtonPressed);
	uint32 face = pressed.At(5, 5);
	// Compared with the normal face instead of a fixed level, so the test asks for a visible
	// change (more than 40 levels) and not for one exact grey.
	EXPECT_LT(Luminance(face), Luminance(normal.At(5, 5)) - 40);
	EXPECT_GT(LabelUnits(pressed, BRect(12, 9, 58, 22), face), 20);
	// The bevel turns around: darker than the face on top.
	EXPECT_LT(Luminance(pressed.At(35, 1)), Luminance(face));
	// The lower edge is now the lighter one, the reverse of the shadow that an unpressed button
	// has in this row.
	EXPECT_GT(Luminance(pressed.At(35, 29)), Luminance(face));
}

TEST(LookButton, DefaultButtonHasAHeavyFrameAroundAnInsetFace)
{
	Canvas plain = ButtonCanvas(0);
	Canvas canvas = ButtonCanvas(look::kButtonDefault);
	// The width of the heavy ring in units. The loop checks that many columns from the left edge
	// and rows from the bottom edge, and the checks after it look for the ordinary button moved
	// inwards by the same amount.
	int32 inset = int32(look::kDefaultButtonInset);
	EXPECT_EQ(canvas.At(0, 0), Word(kLauncherBlue));
	for (int32 i = 0; i < inset; i++) {
		EXPECT_LT(Luminance(canvas.At(i, 15)), 170) << "ring column " << i;
		EXPECT_LT(Luminance(canvas.At(35, 30 - i)), 170) << "ring row " << 30 - i;
	}
	// The face's own frame and highlight sit `inset` further in.
	EXPECT_EQ(canvas.At(inset, 15), plain.At(0, 15));
	// Matches column 1 of a plain button, its white highlight, moved in by the ring.
	EXPECT_EQ(canvas.At(inset + 1, 15), 0xffffffffu);
	EXPECT_EQ(canvas.At(inset + 4, inset + 4), plain.At(5, 5));
	// A plain button has its highlight in column 1. Here that column belongs to the ring, so
	// finding the same colour would mean the ring was only one unit wide.
	EXPECT_NE(canvas.At(1, 15), plain.At(1, 15));
}

TEST(LookButton, FocusUnderlinesTheLabelInNavigationBlue)
{
	uint32 blue = Word(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
	// An exact match, without tolerance: the line must be drawn in the pure colour, since blended
	// shades wouldn't be counted.
	auto isBlue = [blue](uint32 p) { return p == blue; };
	for (float scale : {1.0f, 2.0f}) {
		SCOPED_TRACE(scale);
		Canvas focused = ButtonCanvas(look::kButtonFocused, "CheckBFS", scale);
		Canvas unfocused = ButtonCanvas(0, "CheckBFS", scale);
		EXPECT_EQ(unfocused.Count(kButton, isBlue), 0);
		EXPECT_GT(focused.Count(kButton, isBlue), 25) << "one line as wide as the label";
		// Rows 0 to 17 reach past the button's middle row, 15, so a line struck through the label
		// would be caught here.
		EXPECT_EQ(focused.Count(BRect(0, 0, 70, 17), isBlue), 0) << "under, not over the label";
	}
}

TEST(LookButton, DisabledLabelIsGreyedOut)
{
	Canvas normal = ButtonCanvas(0);
	Canvas disabled = ButtonCanvas(look::kButtonDisabled);
	// Gives the darkest unit in the label's area, starting from 255, the highest luminance there
	// is. Taking the minimum makes the two limits below independent of how many units the letters
	// cover.
	auto darkest = [](const Canvas& c) {
		int32 lowest = 255;
		for (int32 y = 9; y <= 21; y++)
			for (int32 x = 12; x <= 58; x++)
				lowest = std::min(lowest, Luminance(c.At(x, y)));
		return lowest;
	};
	EXPECT_GT(darkest(disabled), darkest(normal) + 60);
	// The upper limit to the check before it: greyed text must be over 60 levels lighter than
	// normal text, yet over 30 darker than the face it stands on.
	EXPECT_LT(darkest(disabled), Luminance(disabled.At(5, 5)) - 30) << "still legible";
}

// ---- check boxes and radio buttons ----------------------------------------

namespace {

// 100 by 20 units. With the mark 12 units high this leaves four rows above it and four below,
// which is where the expected frame (1, 4, 12, 15) gets its top and bottom.
const BRect kToggle(0, 0, 99, 19);

enum class Toggle { kCheckBox, kRadioButton };

struct ToggleCase {
	Toggle kind;
	float scale;
};

// GoogleTest finds this by argument lookup, so it has to live in the same namespace as ToggleCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const ToggleCase& c, std::ostream* out)
{
	*out << (c.kind == Toggle::kCheckBox ? "check box" : "radio button") << " at " << c.scale;
}

class ToggleLook : public ::testing::TestWithParam<ToggleCase> {
protected:
	// Draws the kind and scale of the current test parameter, so each TEST_P body runs unchanged
	// for check boxes and radio buttons. The canvas is ten columns wider and four rows taller than
	// kToggle, to show paint that leaves the bounds.
	Canvas Draw(uint32 state, const char* label = "Wrap lines")
	{
		Canvas canvas(110, 24, kPanelGrey, GetParam().scale);
		if (GetParam().kind == Toggle::kCheckBox)
			look::DrawCheckBox(canvas.P(), kToggle, label, state);
		else
			look::DrawRadioButton(canvas.P(), kToggle, label, state);
		return canvas;
	}

	// Every pixel of the mark's middle, where the cross meets or the dot sits.
	static std::vector<uint32> Middle(const Canvas& canvas)
	{
		// For the mark (1, 4, 12, 15) these are columns 6 and 7 and rows 9 and 10, the four units
		// around its centre at (6.5, 9.5). One pixel is taken from each.
		BRect mark = look::ToggleMarkFrame(kToggle);
		std::vector<uint32> pixels;
		for (int32 y = int32(mark.top) + 5; y <= int32(mark.top) + 6; y++)
			for (int32 x = int32(mark.left) + 5; x <= int32(mark.left) + 6; x++)
				pixels.push_back(canvas.At(x, y));
		return pixels;
	}
};

} // namespace

TEST_P(ToggleLook, OffIsAnEmptyWellAndOnHasADarkMarkInIt)
{
	Canvas off = Draw(0);
	Canvas on = Draw(look::kToggleOn);
	BRect mark = look::ToggleMarkFrame(kToggle);
	EXPECT_EQ(mark, BRect(1, 4, 12, 15)) << "12 units, centred on the bounds";
	for (uint32 p : Middle(off))
		EXPECT_EQ(p, 0xffffffffu) << "a white well";
	for (uint32 p : Middle(on))
		EXPECT_LT(Luminance(p), 60) << "the mark";
	// The well is sunk: darker at its top-left edge than the panel, and the
	// mark stays inside it.
	EXPECT_LT(Luminance(off.At(int32(mark.left) + 6, int32(mark.top) + 1)), 130);
	// Columns 0 to 13 of the four rows above the mark: still bare panel with the mark on.
	EXPECT_EQ(on.Count(BRect(0, 0, 13, 3), [](uint32 p) { return p != Word(kPanelGrey); }), 0);
	// Off and on differ only inside the well.
	BRect well = mark.InsetByCopy(2, 2);
	// The well is (3, 6, 10, 13), and units in it may differ. The label lies outside it, so this
	// also shows that switching on leaves the text alone. An ASSERT stops at the first difference
	// instead of reporting up to 2000 of them.
	for (int32 y = 0; y < 20; y++) {
		for (int32 x = 0; x < 100; x++) {
			if (well.Contains(BPoint(x, y)))
				continue;
			ASSERT_EQ(off.At(x, y), on.At(x, y)) << x << "," << y;
		}
	}
}

TEST_P(ToggleLook, LabelStandsRightOfTheMarkAndNothingOutsideTheBounds)
{
	Canvas canvas = Draw(look::kToggleOn);
	auto dark = [](uint32 p) { return Luminance(p) < 90; };
	EXPECT_GT(canvas.Count(BRect(look::kToggleLabelLeft, 3, 80, 17), dark), 20);
	// The gap between the mark, which ends at column 12, and the start of the label: no ink from
	// either may stray into it.
	EXPECT_EQ(canvas.Count(BRect(13, 0, look::kToggleLabelLeft - 1, 19), dark), 0);
	EXPECT_EQ(
		canvas.Count(BRect(100, 0, 109, 23), [](uint32 p) { return p != Word(kPanelGrey); }), 0);
	EXPECT_EQ(
		canvas.Count(BRect(0, 20, 109, 23), [](uint32 p) { return p != Word(kPanelGrey); }), 0);
}

TEST_P(ToggleLook, PressedDarkensTheWellAndDisabledGreysEverything)
{
	Canvas normal = Draw(look::kToggleOn);
	// Pressed without kToggleOn, so the well has no mark and its shade can be read anywhere
	// inside.
	Canvas pressed = Draw(look::kTogglePressed);
	Canvas disabled = Draw(look::kToggleOn | look::kToggleDisabled);
	BRect mark = look::ToggleMarkFrame(kToggle);
	// For the mark (1, 4, 12, 15) this is (4, 9), one unit in from the well's left edge. A cross
	// between the well's corners passes column 4 at rows 7 and 12, and the dot sits around the
	// centre, so neither kind of mark covers this unit.
	int32 x = int32(mark.left) + 3, y = int32(mark.top) + 5; // clear of the mark
	EXPECT_LT(Luminance(pressed.At(x, y)), 230);
	EXPECT_EQ(disabled.At(x, y), Word(kPanelGrey)) << "a disabled well is the panel's";
	for (uint32 p : Middle(disabled))
		EXPECT_GT(Luminance(p), 100) << "the mark greyed";
	// The darkest unit of the label, as a measure of its ink. Normal text must go below 60 and
	// disabled text stay above 100, so the two ranges can't meet.
	auto darkest = [](const Canvas& c) {
		int32 lowest = 255;
		for (int32 y = 3; y <= 17; y++)
			for (int32 x = int32(look::kToggleLabelLeft); x <= 80; x++)
				lowest = std::min(lowest, Luminance(c.At(x, y)));
		return lowest;
	};
	EXPECT_LT(darkest(normal), 60);
	EXPECT_GT(darkest(disabled), 100);
}

TEST_P(ToggleLook, FocusUnderlinesTheLabelInNavigationBlue)
{
	uint32 blue = Word(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
	auto isBlue = [blue](uint32 p) { return p == blue; };
	Canvas focused = Draw(look::kToggleFocused);
	EXPECT_EQ(Draw(0).Count(kToggle, isBlue), 0);
	// The expected length comes from the same font size that the label is meant to use, rounded to
	// whole units because the comparison below counts units.
	int32 width = int32(std::round(kit::StringWidth("Wrap lines", look::kPlainFontSize)));
	// One row of blue as wide as the label, starting at it, below the mark's
	// middle where the text's baseline is.
	int32 row = -1;
	// Stops at the first row from the top that has any blue. Without one, row stays -1 and the
	// check that it is greater than 10 fails.
	for (int32 y = 0; y < 20 && row < 0; y++) {
		if (focused.Count(BRect(0, y, 99, y), isBlue) > 0)
			row = y;
	}
	EXPECT_GT(row, 10);
	// The right edge is inclusive, hence the - 1: a width of 50 runs from the label's left to 49
	// units further.
	BRect line(look::kToggleLabelLeft, row, look::kToggleLabelLeft + width - 1, row);
	EXPECT_EQ(focused.Count(line, isBlue), width);
	// The line alone already has `width` blue units. The same total over the whole toggle means
	// there is no second row and no blue around the mark.
	EXPECT_EQ(focused.Count(kToggle, isBlue), width) << "nothing else blue";
}

// Both kinds at all three scales, so each TEST_P above runs six times. 1.5 is the scale where
// units differ in pixel size.
INSTANTIATE_TEST_SUITE_P(Look, ToggleLook,
	::testing::Values(ToggleCase{Toggle::kCheckBox, 1}, ToggleCase{Toggle::kCheckBox, 1.5f},
		ToggleCase{Toggle::kCheckBox, 2}, ToggleCase{Toggle::kRadioButton, 1},
		ToggleCase{Toggle::kRadioButton, 1.5f}, ToggleCase{Toggle::kRadioButton, 2}));

TEST(LookToggle, ACheckBoxIsCrossedAndARadioButtonRound)
{
	// 20 by 20 units are enough although kToggle is wider: the mark ends at column 12 and row 15,
	// and a null label leaves nothing to draw beside it.
	Canvas box(20, 20, kPanelGrey);
	Canvas radio(20, 20, kPanelGrey);
	look::DrawCheckBox(box.P(), kToggle, nullptr, look::kToggleOn);
	look::DrawRadioButton(radio.P(), kToggle, nullptr, look::kToggleOn);
	BRect mark = look::ToggleMarkFrame(kToggle);
	BRect well = mark.InsetByCopy(2, 2);
	auto dark = [](uint32 p) { return Luminance(p) < 60; };
	// The cross reaches the well's four corners; the dot none of them.
	for (BPoint corner : {well.LeftTop(), well.RightTop(), well.LeftBottom(), well.RightBottom()}) {
		// Three by three units around the corner, cut down to the well by the & below. At the top
		// left, (2, 5, 4, 7) becomes (3, 6, 4, 7). Without the cut the dark ring around the well
		// would be counted as part of the mark.
		BRect near(corner.x - 1, corner.y - 1, corner.x + 1, corner.y + 1);
		EXPECT_GT(box.Count(near & well, dark), 0) << corner.x << "," << corner.y;
		EXPECT_EQ(radio.Count(near & well, dark), 0) << corner.x << "," << corner.y;
	}
	// The radio button's corners are the panel's: it is round.
	EXPECT_EQ(radio.At(int32(mark.left), int32(mark.top)), Word(kPanelGrey));
	EXPECT_NE(box.At(int32(mark.left), int32(mark.top)), Word(kPanelGrey));
}

// Where a unit is no whole pixel (1.5: two pixels, then one), the rings and
// the dot of a radio button stay concentric: its pixels mirror about the
// middle of the mark, wherever the button stands on the pixel grid.
TEST(LookToggle, ARadioButtonsRingsStayConcentricAtEveryScale)
{
	for (float scale : {1.0f, 1.5f, 2.0f}) {
		for (float shift : {0.0f, 1.0f}) {
			SCOPED_TRACE(testing::Message() << "scale " << scale << ", shifted by " << shift);
			Canvas canvas(20, 20, kPanelGrey, scale);
			// Moves the button by one whole unit, which at 1.5 changes where it falls on the pixel
			// grid: the mark's left edge goes from pixel 2, the start of a one-pixel unit, to
			// pixel 3, the start of a two-pixel one.
			canvas.P().SetOrigin(BPoint(shift, shift));
			look::DrawRadioButton(canvas.P(), kToggle, nullptr, look::kToggleOn);
			BRect mark = look::ToggleMarkFrame(kToggle).OffsetByCopy(shift, shift);
			const int32 left = kit::UnitToPixel(mark.left, scale);
			// The last pixel of the last unit, found as the one before the next unit's first. At
			// 1.5 without a shift the mark covers pixels 2 to 19, and with a shift of one 3 to 20:
			// 18 pixels either way.
			const int32 right = kit::UnitToPixel(mark.right + 1, scale) - 1;
			const int32 top = kit::UnitToPixel(mark.top, scale);
			const int32 bottom = kit::UnitToPixel(mark.bottom + 1, scale) - 1;
			int32 uneven = 0;
			for (int32 y = top; y <= bottom; y++) {
				for (int32 x = left; x <= right; x++) {
					uint32 p = canvas.Pixel(x, y);
					// left + right - x is the mirrored column: with 2 and 19 as edges, 2 pairs
					// with 19 and 10 with 11. A mismatch is counted from both of its sides, which
					// does no harm as the total must be 0.
					uneven += p != canvas.Pixel(left + right - x, y) ? 1 : 0;
					uneven += p != canvas.Pixel(x, top + bottom - y) ? 1 : 0;
				}
			}
			EXPECT_EQ(uneven, 0);
			// Shadow, frame, well and dot, from the edge in along the middle row.
			const int32 middle = (top + bottom) / 2;
			// Collects the colours met along the row, a run of equal pixels counting once. Going
			// only as far as the middle keeps the rings from being met again on the way out. A
			// blended pixel between two rings would be a fifth entry and fail the test.
			std::vector<uint32> seen;
			for (int32 x = left; x <= (left + right) / 2; x++) {
				if (seen.empty() || seen.back() != canvas.Pixel(x, middle))
					seen.push_back(canvas.Pixel(x, middle));
			}
			EXPECT_EQ(seen.size(), 4u);
		}
	}
}

// ---- sliders and status bars -------------------------------------------------

namespace {

const BRect kSlider(0, 0, 199, 59);

// The least a slider can be: no texts, marks, fill or state. The values are given by position, so
// they must follow the order of SliderFace's fields; tests then set by name what they need.
look::SliderFace PlainSlider(float position)
{
	return look::SliderFace{nullptr, nullptr, nullptr, nullptr, position, 0, 0, false,
		look::kSliderBarColor, nullptr, look::kSliderBarThickness, 0};
}

// Ten columns to the right of the slider and four rows below it stay free on the canvas.
Canvas SliderCanvas(const look::SliderFace& face, float scale = 1)
{
	Canvas canvas(210, 64, kPanelGrey, scale);
	look::DrawSlider(canvas.P(), kSlider, face);
	return canvas;
}

// The columns of a row whose pixel is the thumb's face.
std::vector<int32> FaceColumns(const Canvas& canvas, int32 row)
{
	// Comes out in rising order, so front() and back() are the thumb's left and right limits in
	// this row. It is empty if the row misses the thumb.
	std::vector<int32> columns;
	for (int32 x = 0; x < 200; x++) {
		if (canvas.At(x, row) == Word(kit::look::palette::kButtonFace))
			columns.push_back(x);
	}
	return columns;
}

} // namespace

TEST(LookSlider, TheThumbRunsFromTheBarsLeftToItsRightWithThePosition)
{
	for (float scale : {1.0f, 1.5f, 2.0f}) {
		SCOPED_TRACE(scale);
		look::SliderFace face = PlainSlider(0);
		look::SliderLayout layout = look::LayoutSlider(kSlider, face);
		EXPECT_EQ(layout.thumbRow.top, 0) << "no label line, no room for one";
		// Seven rows into the thumb's band, a row that crosses its face.
		int32 row = int32(layout.thumbRow.top) + 7;
		// Below any column, so the first position passes the "further right than before" check.
		float previous = -1;
		for (float position : {0.0f, 0.25f, 0.5f, 1.0f}) {
			face.position = position;
			std::vector<int32> columns = FaceColumns(SliderCanvas(face, scale), row);
			ASSERT_FALSE(columns.empty()) << position;
			float centre = (columns.front() + columns.back()) / 2.0f;
			// The position runs between the two extreme centres, not between the ends of the bar.
			// With centres at 10 and 190, a position of 0.25 would be expected at 55.
			float expected =
				layout.firstCentre + position * (layout.lastCentre - layout.firstCentre);
			EXPECT_NEAR(centre, expected, 1.0) << position;
			EXPECT_GT(centre, previous);
			previous = centre;
		}
		// At both extremes the centre keeps at least four units from the bar's end, so the thumb
		// doesn't hang over it.
		EXPECT_GE(layout.firstCentre, layout.bar.left + 4) << "the thumb stays on the bar";
		EXPECT_LE(layout.lastCentre, layout.bar.right - 4);
	}
}

TEST(LookSlider, FillLeftOfTheThumbOnlyWhenAskedAndFocusInTheGroove)
{
	rgb_color fill = {60, 120, 200, 255};
	look::SliderFace face = PlainSlider(0.5f);
	look::SliderLayout layout = look::LayoutSlider(kSlider, face);
	// The cast takes in the sum, so the halving is a whole-number division and gives a whole row.
	int32 barRow = int32(layout.bar.top + layout.bar.bottom) / 2;
	auto isFill = [&](uint32 p) { return p == Word(fill); };
	EXPECT_EQ(SliderCanvas(face).Count(kSlider, isFill), 0);
	// The face holds a pointer to the colour, not the colour, so `fill` has to outlive each
	// drawing made from this face.
	face.fillColor = &fill;
	Canvas filled = SliderCanvas(face);
	BRect thumb = look::SliderThumbFrame(layout, face);
	// From the bar's left to the thumb there are thumb.left - bar.left units. More than that less
	// three must be filled, which leaves up to two for the groove's own edge.
	EXPECT_GT(filled.Count(BRect(layout.bar.left, barRow, thumb.left - 1, barRow), isFill),
		int32(thumb.left - layout.bar.left) - 3);
	EXPECT_EQ(filled.Count(BRect(thumb.right + 1, 0, 199, 59), isFill), 0);

	uint32 blue = Word(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
	auto isBlue = [blue](uint32 p) { return p == blue; };
	// The same face, still filled but without focus. It shows that the fill isn't mistaken for
	// navigation blue, so what is counted next comes from the focus alone.
	EXPECT_EQ(SliderCanvas(face).Count(kSlider, isBlue), 0);
	face.state = look::kSliderFocused;
	Canvas focused = SliderCanvas(face);
	EXPECT_GT(focused.Count(thumb, isBlue), 5);
	EXPECT_EQ(focused.Count(kSlider, isBlue), focused.Count(thumb, isBlue)) << "only the thumb";
}

TEST(LookSlider, LinesAndMarksTakeRoomOnlyWhenThereAndAsManyMarksAsAsked)
{
	look::SliderFace face = PlainSlider(0);
	face.label = "Time";
	face.minLabel = "0";
	face.maxLabel = "9";
	face.marks = look::kMarksAbove | look::kMarksBelow;
	face.markCount = 5;
	look::SliderLayout layout = look::LayoutSlider(kSlider, face);
	ASSERT_TRUE(layout.labelLine.IsValid());
	ASSERT_TRUE(layout.limitLine.IsValid());
	// Four rows more than the label line takes: that space is where the upper marks go. The next
	// check asks the same for the marks below.
	EXPECT_GT(layout.thumbRow.top, layout.labelLine.bottom + 4) << "label line and marks above";
	EXPECT_GT(layout.limitLine.top, layout.thumbRow.bottom + 4) << "marks below, then limits";
	float height = 0;
	// Null for the width, as only the height is compared.
	look::PreferredSliderSize(face, nullptr, &height);
	// The slider's bounds start at row 0, so the bottom of its last line equals the height in
	// BRect terms, which is one less than the number of rows.
	EXPECT_EQ(height, layout.limitLine.bottom);

	Canvas canvas = SliderCanvas(face);
	// The marks are recognised by this exact shade. Each adds one unit to a row that crosses it,
	// so the number of matching units is the number of marks.
	uint32 shadow = Word(tint_color(kPanelGrey, B_DARKEN_2_TINT));
	// Two rows outside the thumb's band on either side: far enough to miss the thumb, near enough
	// to cut through the marks.
	for (int32 row : {int32(layout.thumbRow.top) - 2, int32(layout.thumbRow.bottom) + 2}) {
		int32 marks = canvas.Count(BRect(0, row, 199, row), [&](uint32 p) { return p == shadow; });
		EXPECT_EQ(marks, 5) << "row " << row;
	}
	// The label at the left of its line, the limits at both ends of theirs.
	auto dark = [](uint32 p) { return Luminance(p) < 90; };
	BRect labels = layout.labelLine;
	EXPECT_GT(canvas.Count(BRect(0, labels.top, 30, labels.bottom), dark), 5);
	EXPECT_EQ(canvas.Count(BRect(100, labels.top, 199, labels.bottom), dark), 0);
	BRect limits = layout.limitLine;
	EXPECT_GT(canvas.Count(BRect(0, limits.top, 10, limits.bottom), dark), 3);
	// The last eleven columns, the mirror image of the range checked for the lower limit.
	EXPECT_GT(canvas.Count(BRect(189, limits.top, 199, limits.bottom), dark), 3);
}

TEST(LookStatusBar, TheBarFillsInProportionAndNeverPastItsEnds)
{
	BRect bounds(0, 0, 149, 29);
	BRect bar = look::StatusBarFrame(bounds, look::kStatusBarHeight);
	BRect well = bar.InsetByCopy(2, 2);
	rgb_color blue = look::kStatusBarColor;
	auto isBar = [&](uint32 p) { return p == Word(blue); };
	struct Case {
		float fraction;
		int32 columns;
	};
	// Width() is right minus left, one less than the number of columns. A well from 2 to 147 has a
	// Width() of 145 and 146 columns, so half of it is 73.
	int32 width = int32(well.Width()) + 1;
	// Fractions outside 0 to 1 are held at the nearer end, so -3 draws an empty bar and 7 a full
	// one. A NaN, for which every ordinary comparison is false, must come out as empty too.
	const Case cases[] = {
		{0, 0}, {0.5f, width / 2}, {1, width}, {-3, 0}, {7, width}, {std::nanf(""), 0}};
	for (float scale : {1.0f, 1.5f, 2.0f}) {
		for (const Case& c : cases) {
			SCOPED_TRACE(testing::Message() << c.fraction << " at scale " << scale);
			Canvas canvas(160, 40, kPanelGrey, scale);
			look::DrawStatusBar(canvas.P(), bounds,
				{"Scanning", nullptr, nullptr, nullptr, c.fraction, blue, look::kStatusBarHeight});
			int32 row = int32(well.top + well.bottom) / 2;
			EXPECT_NEAR(canvas.Count(BRect(0, row, 159, row), isBar), c.columns, 1);
			// The rows above the bar hold the text line; no fill may reach them, nor the columns
			// beyond the bounds checked next.
			EXPECT_EQ(canvas.Count(BRect(0, 0, 159, bar.top - 1), isBar), 0);
			EXPECT_EQ(canvas.Count(BRect(bounds.right + 1, 0, 159, 39), isBar), 0);
			// In pixels: the fill and the white after it meet with nothing
			// between, and both fill the well from top to bottom.
			const int32 y = kit::UnitToPixel(float(row), scale);
			const int32 wellLeft = kit::UnitToPixel(well.left, scale);
			const int32 wellRight = kit::UnitToPixel(well.right + 1, scale) - 1;
			// Goes pixel by pixel because At() would skip the second pixel of a wide unit at 1.5.
			// A half-blended or unpainted pixel where the fill ends is neither of the two colours
			// and stops the test.
			for (int32 x = wellLeft; x <= wellRight; x++) {
				uint32 p = canvas.Pixel(x, y);
				ASSERT_TRUE(p == Word(blue) || p == 0xffffffffu) << "pixel " << x;
			}
			// The well's rightmost column over its full height: fill when the bar is full, white
			// otherwise. A row left out at top or bottom by rounding would show the frame's or the
			// panel's colour.
			for (int32 py = kit::UnitToPixel(well.top, scale);
				 py < kit::UnitToPixel(well.bottom + 1, scale); py++) {
				uint32 p = canvas.Pixel(wellRight, py);
				ASSERT_TRUE(p == Word(blue) || p == 0xffffffffu) << "row " << py;
			}
		}
	}
}

TEST(LookStatusBar, TextOnTheLeftTrailingTextOnTheRight)
{
	BRect bounds(0, 0, 199, 29);
	Canvas left(210, 40, kPanelGrey);
	Canvas right(210, 40, kPanelGrey);
	// Two canvases, one with just the leading texts and one with just the trailing ones, so ink in
	// either half can be put down to one pair.
	look::DrawStatusBar(left.P(), bounds,
		{"Label", "text", nullptr, nullptr, 0, look::kStatusBarColor, look::kStatusBarHeight});
	look::DrawStatusBar(right.P(), bounds,
		{nullptr, nullptr, "trail", "end", 0, look::kStatusBarColor, look::kStatusBarHeight});
	BRect bar = look::StatusBarFrame(bounds, look::kStatusBarHeight);
	kit::FontHeight font = kit::GetFontHeight(look::kPlainFontSize);
	EXPECT_GT(bar.top, std::ceil(font.ascent + font.descent)) << "below a whole line of text";
	auto dark = [](uint32 p) { return Luminance(p) < 90; };
	EXPECT_GT(left.Count(BRect(0, 0, 60, bar.top - 1), dark), 20);
	EXPECT_EQ(left.Count(BRect(100, 0, 199, bar.top - 1), dark), 0);
	EXPECT_GT(right.Count(BRect(150, 0, 199, bar.top - 1), dark), 20);
	EXPECT_EQ(right.Count(BRect(0, 0, 100, bar.top - 1), dark), 0);
	// The last three columns of the bounds must contain ink: the text ends at the right edge and
	// not a margin away from it.
	EXPECT_GT(right.Count(BRect(197, 0, 199, bar.top - 1), dark), 0) << "flush right";
}

// ---- box borders ----------------------------------------------------------

struct BorderCase {
	// Also becomes part of the test's name through the lambda at the instantiation below, so it
	// must be unique there and made of letters, digits or underscores.
	const char* name;
	rgb_color viewColor;
	float scale;
};

void PrintTo(const BorderCase& c, std::ostream* out)
{
	*out << c.name;
}

class FancyBorder : public testing::TestWithParam<BorderCase> {};

TEST_P(FancyBorder, IsAGrooveOfAShadowAndAHighlightLine)
{
	const BorderCase& c = GetParam();
	// Nine columns to the right of the box and seven rows below it stay free for the checks at the
	// end.
	Canvas canvas(190, 35, c.viewColor, c.scale);
	const BRect box(0, 0, 180, 27);
	look::DrawBoxBorder(canvas.P(), box, B_FANCY_BORDER, c.viewColor);
	uint32 view = Word(c.viewColor);
	// One sample of each line, taken away from the corners. The loops then require the same two
	// colours all the way round.
	uint32 shadow = canvas.At(10, 0);
	uint32 highlight = canvas.At(10, 1);
	EXPECT_NE(shadow, view);
	EXPECT_NE(highlight, view);
	// Measured against the view's own colour, so one rule serves both backgrounds: on the panel
	// grey of 216 the shadow must be below 191 and the highlight above 231.
	EXPECT_LT(Luminance(shadow), Luminance(view) - 25);
	EXPECT_GT(Luminance(highlight), Luminance(view) + 15);

	// The border amounts to two outlines of the same size, the shadow from (0, 0) to (179, 26) and
	// the highlight one unit further right and down, from (1, 1) to (180, 27). Columns 2 to 178
	// leave out the places at the corners where the two cross.
	for (int32 x = 2; x <= 178; x++) {
		ASSERT_EQ(canvas.At(x, 0), shadow) << "top, x " << x;
		ASSERT_EQ(canvas.At(x, 1), highlight) << "top, x " << x;
		ASSERT_EQ(canvas.At(x, 2), view) << "inside, x " << x;
		ASSERT_EQ(canvas.At(x, 26), shadow) << "bottom, x " << x;
		ASSERT_EQ(canvas.At(x, 27), highlight) << "bottom, x " << x;
	}
	for (int32 y = 2; y <= 25; y++) {
		ASSERT_EQ(canvas.At(0, y), shadow) << "left, y " << y;
		ASSERT_EQ(canvas.At(1, y), highlight) << "left, y " << y;
		ASSERT_EQ(canvas.At(2, y), view) << "inside, y " << y;
		ASSERT_EQ(canvas.At(179, y), shadow) << "right, y " << y;
		ASSERT_EQ(canvas.At(180, y), highlight) << "right, y " << y;
	}
	EXPECT_EQ(canvas.At(180, 0), view) << "the shadow stops one short of the right edge";
	EXPECT_EQ(canvas.At(0, 27), view) << "the highlight starts one in from the left";
	EXPECT_EQ(canvas.Count(BRect(181, 0, 189, 34), [view](uint32 p) { return p != view; }), 0);
	EXPECT_EQ(canvas.Count(BRect(0, 28, 189, 34), [view](uint32 p) { return p != view; }), 0);
}

INSTANTIATE_TEST_SUITE_P(Look, FancyBorder,
	testing::Values(BorderCase{"OnBlue", kLauncherBlue, 1}, BorderCase{"OnGrey", kPanelGrey, 1},
		BorderCase{"OnBlueAtScale2", kLauncherBlue, 2}),
	[](const testing::TestParamInfo<BorderCase>& info) { return std::string(info.param.name); });

TEST(LookBox, PlainBorderIsOneDarkerLineAndNoBorderIsNothing)
{
	Canvas plain(60, 40, kPanelGrey);
	look::DrawBoxBorder(plain.P(), BRect(0, 0, 50, 30), B_PLAIN_BORDER, kPanelGrey);
	uint32 view = Word(kPanelGrey);
	uint32 line = plain.At(25, 0);
	EXPECT_LT(Luminance(line), Luminance(view) - 25);
	// The corner (0, 0) belongs to the line too.
	for (BPoint edge : {BPoint(0, 15), BPoint(50, 15), BPoint(25, 30), BPoint(0, 0)})
		EXPECT_EQ(plain.At(int32(edge.x), int32(edge.y)), line);
	// All units inside the line keep the view's colour: the border draws no second line and fills
	// nothing.
	EXPECT_EQ(plain.Count(BRect(1, 1, 49, 29), [view](uint32 p) { return p != view; }), 0);

	Canvas none(60, 40, kPanelGrey);
	look::DrawBoxBorder(none.P(), BRect(0, 0, 50, 30), B_NO_BORDER, kPanelGrey);
	EXPECT_EQ(none.Count(BRect(0, 0, 59, 39), [view](uint32 p) { return p != view; }), 0);
}

TEST(LookBox, ALabelBreaksTheTopLineAtTheLeftAndTheLineRunsThroughItsMiddle)
{
	BRect bounds(0, 0, 149, 59);
	Canvas plain(160, 70, kPanelGrey);
	Canvas labelled(160, 70, kPanelGrey);
	look::DrawBoxBorder(plain.P(), bounds, B_FANCY_BORDER, kPanelGrey);
	look::DrawBoxBorder(labelled.P(), bounds, B_FANCY_BORDER, kPanelGrey, "Slider");
	// How far the label pushes the top line down, in whole units for use as a row number.
	int32 rise = int32(look::BoxLabelRise("Slider"));
	EXPECT_GT(rise, 3);
	// A null label and an empty one are treated alike: no rise, so the border keeps to the top row
	// of its bounds.
	EXPECT_EQ(look::BoxLabelRise(nullptr), 0);
	EXPECT_EQ(look::BoxLabelRise(""), 0);
	uint32 shadow = Word(tint_color(kPanelGrey, B_DARKEN_2_TINT));
	// Without a label the top line is the bounds' top row; with one it is
	// `rise` lower, and the sides and bottom stay where they were.
	EXPECT_EQ(plain.At(100, 0), shadow);
	EXPECT_EQ(labelled.At(100, 0), Word(kPanelGrey));
	EXPECT_EQ(labelled.At(100, rise), shadow);
	EXPECT_EQ(labelled.At(0, 40), plain.At(0, 40));
	// Row 58 and not 59: at the bottom the groove's shadow lies one row above its highlight.
	EXPECT_EQ(labelled.At(75, 58), plain.At(75, 58));
	// The line breaks where the label stands: dark text there, no line.
	int32 width = int32(std::ceil(kit::StringWidth("Slider", look::kBoldFontSize, true)));
	// The label's height is taken as twice the rise, so that the line at row `rise` would run
	// through its middle: with a rise of 6, rows 0 to 12. The width is rounded up to keep the last
	// letter's edge inside.
	BRect label(8, 0, 8 + width, 2 * rise);
	EXPECT_GT(labelled.Count(label, [](uint32 p) { return Luminance(p) < 90; }), 20);
	EXPECT_EQ(labelled.Count(BRect(label.left, rise, label.right, rise),
				  [&](uint32 p) { return p == shadow; }),
		0);
	EXPECT_EQ(labelled.At(int32(label.right) + 8, rise), shadow) << "the line goes on after it";
}

// ---- alerts ---------------------------------------------------------------

namespace {

const BRect kAlert(0, 0, 309, 79);
// 32 by 32 units. In the icon test any difference from an alert without an icon must fall inside
// it.
const BRect kIconArea(18, 6, 49, 37);

Canvas AlertCanvas(alert_type type)
{
	// Black is neither the stripe's colour nor the panel's, so a unit the background left
	// unpainted would be missing from both counts in the test below.
	Canvas canvas(310, 80, {0, 0, 0, 255});
	look::DrawAlertBackground(canvas.P(), kAlert, type);
	return canvas;
}

} // namespace

TEST(LookAlert, PanelWithADarkerStripeOnTheLeft)
{
	Canvas canvas = AlertCanvas(B_EMPTY_ALERT);
	uint32 stripe = Word(tint_color(kPanelGrey, B_DARKEN_1_TINT));
	uint32 panel = Word(kPanelGrey);
	int32 width = int32(look::kAlertStripeWidth);
	// The count has to equal the full area, which makes this a check of each unit in the stripe;
	// the panel's count next covers all the rest of the alert.
	EXPECT_EQ(canvas.Count(BRect(0, 0, width - 1, 79), [stripe](uint32 p) { return p == stripe; }),
		width * 80);
	EXPECT_EQ(canvas.Count(BRect(width, 0, 309, 79), [panel](uint32 p) { return p == panel; }),
		(310 - width) * 80);
}

TEST(LookAlert, EachTypeHasItsOwnIconAndEmptyHasNone)
{
	const alert_type types[] = {B_INFO_ALERT, B_IDEA_ALERT, B_WARNING_ALERT, B_STOP_ALERT};
	// The baseline: whatever differs from it belongs to the icon, without having to know the
	// icon's colours.
	Canvas empty = AlertCanvas(B_EMPTY_ALERT);
	std::vector<Canvas> icons;
	for (alert_type type : types) {
		icons.push_back(AlertCanvas(type));
		// Valid until the next push_back, which may move the canvases to new memory, so it is
		// taken anew for each type.
		const Canvas& canvas = icons.back();
		int32 changed = 0;
		for (int32 y = 0; y < 80; y++) {
			for (int32 x = 0; x < 310; x++) {
				bool differs = canvas.At(x, y) != empty.At(x, y);
				changed += differs ? 1 : 0;
				if (differs) {
					EXPECT_TRUE(kIconArea.Contains(BPoint(x, y)))
						<< "type " << type << " at " << x << "," << y;
				}
			}
		}
		// Of the icon area's 1024 units more than 300 must change, so a few stray dots don't pass
		// for an icon.
		EXPECT_GT(changed, 300) << "type " << type;
	}
	// Compares each pair once: four icons make six pairs. The whole pixel buffers are compared, so
	// one differing pixel is enough.
	for (size_t a = 0; a < icons.size(); a++) {
		for (size_t b = a + 1; b < icons.size(); b++)
			EXPECT_NE(icons[a].Pixels(), icons[b].Pixels()) << types[a] << " vs " << types[b];
	}
	// The info icon: a white bubble with a blue letter.
	const Canvas& info = icons[0];
	EXPECT_GT(info.Count(kIconArea, [](uint32 p) { return p == 0xffffffffu; }), 150);
	EXPECT_GT(info.Count(kIconArea,
				  [](uint32 p) {
					  // Strong blue with little red leaves out the white bubble, whose red is 255,
					  // and greys, whose channels are equal.
					  rgb_color c = Color(p);
					  return c.blue > 150 && c.red < 80;
				  }),
		30);
}

// ---- window decorations ---------------------------------------------------

namespace {

using kit::Decoration;
constexpr Decoration kTitled = Decoration::kTitled;
constexpr Decoration kModal = Decoration::kModal;
constexpr Decoration kDocument = Decoration::kDocument;
constexpr Decoration kBordered = Decoration::kBordered;

// 321 by 66 units, placed so that the 450 by 220 canvas has room for the border all round, for a
// tab above, and for desktop beyond both.
const BRect kContent(50, 120, 370, 185);
const char* const kTitle = tvk::kLauncherTitle;

// The most a decoration may cover: its border all round and, with a tab, the
// tab's rows above it (no wider than the border).
BRect DecorationBounds(Decoration type)
{
	if (type == Decoration::kNone)
		return kContent;
	float border = type == kBordered ? 1 : look::kWindowBorder;
	// A negative inset makes the rectangle larger. With a border of 5 and a tab of 20, a titled
	// window's frame would be (45, 95, 375, 190).
	BRect frame = kContent.InsetByCopy(-border, -border);
	if (type == kTitled || type == kDocument)
		frame.top -= look::kTabHeight;
	return frame;
}

Canvas DecorationCanvas(Decoration type, bool active, float scale = 1, const char* title = kTitle)
{
	// Filled with the desktop colour, which the tests then read as "nothing painted here".
	Canvas canvas(450, 220, look::DesktopColor(), scale);
	look::DrawWindowDecoration(canvas.P(), kContent, title, type, active);
	return canvas;
}

bool TabYellow(uint32 p)
{
	return p == Word(ui_color(B_WINDOW_TAB_COLOR));
}

} // namespace

TEST(LookWindow, TitledWindowsHaveAYellowTabAboveTheBorder)
{
	for (Decoration type : {kTitled, kDocument}) {
		for (float scale : {1.0f, 2.0f}) {
			SCOPED_TRACE(testing::Message() << "decoration " << int(type) << " scale " << scale);
			Canvas canvas = DecorationCanvas(type, true, scale);
			BRect frame = DecorationBounds(type);
			float border = look::kWindowBorder;
			// These four checks hold the helper's rectangle to the border and tab sizes, so the
			// ranges built from it below can be relied on.
			EXPECT_EQ(frame.top, kContent.top - border - look::kTabHeight);
			EXPECT_EQ(frame.left, kContent.left - border);
			EXPECT_EQ(frame.right, kContent.right + border);
			EXPECT_EQ(frame.bottom, kContent.bottom + border);

			// From the frame's top down to the last row before the border, over the window's full
			// width, because the tab's own width depends on the title.
			BRect tabRows(frame.left, frame.top, frame.right, kContent.top - border - 1);
			EXPECT_GT(canvas.Count(tabRows, TabYellow), 200);
			EXPECT_EQ(canvas.Count(BRect(0, kContent.top - border, 449, 219), TabYellow), 0);
			// The tab holds the title in dark ink.
			EXPECT_GT(canvas.Count(tabRows, [](uint32 p) { return Luminance(p) < 60; }), 30);
			// It is as wide as its title needs, not as the window.
			EXPECT_EQ(canvas.At(int32(frame.right) - 2, int32(frame.top) + 5),
				Word(look::DesktopColor()));
			// Border rows and columns are painted all round.
			EXPECT_NE(canvas.At(int32(kContent.left - border), 150), Word(look::DesktopColor()));
			EXPECT_NE(canvas.At(int32(kContent.right + border), 150), Word(look::DesktopColor()));
			EXPECT_NE(canvas.At(200, int32(kContent.bottom + border)), Word(look::DesktopColor()));
			// One row past the border is desktop again, so the border is no thicker than
			// kWindowBorder.
			EXPECT_EQ(
				canvas.At(200, int32(kContent.bottom + border + 1)), Word(look::DesktopColor()));
		}
	}
}

TEST(LookWindow, DecorationNeverPaintsTheContent)
{
	// For kNone the bounds are the content itself, so the two checks together require that nothing
	// is drawn at all.
	for (Decoration type : {kTitled, kModal, kDocument, kBordered, Decoration::kNone}) {
		SCOPED_TRACE(int(type));
		Canvas canvas = DecorationCanvas(type, true);
		uint32 desktop = Word(look::DesktopColor());
		EXPECT_EQ(canvas.Count(kContent, [desktop](uint32 p) { return p != desktop; }), 0);
		BRect frame = DecorationBounds(type);
		int32 outside = 0;
		for (int32 y = 0; y < 220; y++)
			for (int32 x = 0; x < 450; x++)
				outside += !frame.Contains(BPoint(x, y)) && canvas.At(x, y) != desktop;
		EXPECT_EQ(outside, 0);
	}
}

TEST(LookWindow, ModalWindowHasABorderButNoTab)
{
	Canvas canvas = DecorationCanvas(kModal, true);
	BRect frame = DecorationBounds(kModal);
	EXPECT_EQ(frame, kContent.InsetByCopy(-look::kWindowBorder, -look::kWindowBorder));
	EXPECT_EQ(canvas.Count(BRect(0, 0, 449, 219), TabYellow), 0);
	uint32 desktop = Word(look::DesktopColor());
	// The rows where a titled window would have its tab, checked for any paint, not just for
	// yellow.
	EXPECT_EQ(
		canvas.Count(BRect(0, 0, 449, frame.top - 1), [desktop](uint32 p) { return p != desktop; }),
		0);
	EXPECT_NE(canvas.At(int32(frame.left), 150), desktop);
}

TEST(LookWindow, InactiveTabIsPalerAndLongerTitlesWidenTheTab)
{
	Canvas inactive = DecorationCanvas(kTitled, false);
	BRect frame = DecorationBounds(kTitled);
	BRect tabRows(frame.left, frame.top, frame.right, kContent.top - look::kWindowBorder - 1);
	EXPECT_EQ(inactive.Count(tabRows, TabYellow), 0);
	EXPECT_GT(inactive.Count(tabRows,
				  [](uint32 p) {
					  rgb_color c = Color(p);
					  return Grey(p) && c.red > 200;
				  }),
		200);

	// Gives the rightmost yellow column of the tab. Row 105 is 15 rows above the content, a row
	// that has to fall within the tab. Letters that interrupt the yellow don't matter, as the last
	// match wins; without any the result is -1.
	auto tabRight = [](const char* title) {
		Canvas canvas = DecorationCanvas(kTitled, true, 1, title);
		int32 right = -1;
		for (int32 x = 0; x < 450; x++) {
			if (TabYellow(canvas.At(x, 105)))
				right = x;
		}
		return right;
	};
	EXPECT_LT(tabRight("A"), tabRight("A considerably longer title"));
	// However long the title, the tab ends at the window's right border at the latest.
	EXPECT_LE(tabRight("A title far too long to fit on the tab of such a small window at all"),
		int32(kContent.right + look::kWindowBorder));
}

// ---- gallery --------------------------------------------------------------

namespace {

void DrawLauncherContent(Painter& p, BPoint at)
{
	// Added to, not replaced, so the drawing can be placed relative to an origin already set. The
	// old origin has to be put back at the end, because callers go on drawing on the same painter
	// in their own coordinates.
	BPoint saved = p.Origin();
	p.SetOrigin(saved + at);
	p.FillRect(BRect(0, 0, 320, 65), kLauncherBlue);
	look::DrawButton(p, BRect(0, 0, 70, 30), "CheckBFS", look::kButtonFocused, kLauncherBlue);
	look::DrawButton(p, BRect(0, 35, 70, 65), "BootMan", 0, kLauncherBlue);
	const char* lines[] = {"Check Boot File System for errors", "Manage the boot menu"};
	for (int32 i = 0; i < 2; i++) {
		// The second box is 35 rows below the first, in step with the two buttons: rows 1 to 28,
		// then 36 to 63.
		BRect box(70, 1 + 35 * i, 250, 28 + 35 * i);
		look::DrawBoxBorder(p, box, B_FANCY_BORDER, kLauncherBlue);
		float width = kit::StringWidth(lines[i], 10);
		p.DrawString(lines[i], BPoint(box.left + (box.Width() + 1 - width) / 2, box.top + 17),
			make_color(255, 255, 255), 10);
	}
	p.FillRect(BRect(251, 0, 320, 33), make_color(250, 250, 250));
	p.SetOrigin(saved);
}

void DrawAlert(Painter& p, BPoint at, alert_type type, const char* text, const char* button)
{
	BPoint saved = p.Origin();
	p.SetOrigin(saved + at);
	BRect bounds(0, 0, 309, 79);
	// Must come first: it covers the whole of the bounds and would paint over the text and the
	// button.
	look::DrawAlertBackground(p, bounds, type);
	p.DrawString(text, BPoint(look::kAlertTextLeft, 20), make_color(0, 0, 0), 10);
	BRect buttonFrame(229, 46, 301, 71);
	look::DrawButton(p, buttonFrame, button, look::kButtonDefault, kPanelGrey);
	p.SetOrigin(saved);
}

} // namespace

TEST(LookGallery, SavesPngsWhenAsked)
{
	const char* folder = std::getenv("TVK_LOOK_GALLERY");
	// Unset and empty are treated alike: the test is reported as skipped, not as failed or passed.
	if (folder == nullptr || folder[0] == '\0')
		GTEST_SKIP() << "set TVK_LOOK_GALLERY to a folder to save the look's PNGs";
	std::string dir(folder);

	for (float scale : {1.0f, 1.5f, 2.0f}) {
		// Keeps the three scales from overwriting each other's files. Comparing floats with == is
		// fine here, as the values are the loop's own literals and are represented exactly.
		std::string suffix = scale == 1 ? "" : scale == 2 ? "@2x" : "@1.5x";
		Canvas buttons(330, 45, kLauncherBlue, scale);
		const uint32 states[] = {0, look::kButtonPressed, look::kButtonDefault,
			look::kButtonFocused, look::kButtonDisabled};
		for (int32 i = 0; i < 5; i++) {
			// Steps of 65 for buttons 61 units wide; the fifth runs from 265 to 325 and still
			// leaves a margin on the 330 wide canvas.
			float left = 5 + i * 65;
			look::DrawButton(buttons.P(), BRect(left, 7, left + 60, 37),
				i == 3 ? "Focus" : "CheckBFS", states[i], kLauncherBlue);
		}
		// fopen doesn't create folders, so a TVK_LOOK_GALLERY that doesn't exist makes this fail.
		EXPECT_TRUE(buttons.SavePng(dir + "/look-buttons" + suffix + ".png"));

		Canvas toggles(330, 50, kPanelGrey, scale);
		// Runs in step with toggleLabels below: entry i of one describes entry i of the other, and
		// the loop expects five of each.
		const uint32 toggleStates[] = {0, look::kToggleOn, look::kTogglePressed,
			look::kToggleFocused | look::kToggleOn, look::kToggleDisabled | look::kToggleOn};
		const char* toggleLabels[] = {"Off", "On", "Pressed", "Focus", "Disabled"};
		for (int32 i = 0; i < 5; i++) {
			float left = 5 + i * 65;
			look::DrawCheckBox(
				toggles.P(), BRect(left, 5, left + 60, 20), toggleLabels[i], toggleStates[i]);
			look::DrawRadioButton(
				toggles.P(), BRect(left, 27, left + 60, 42), toggleLabels[i], toggleStates[i]);
		}
		EXPECT_TRUE(toggles.SavePng(dir + "/look-toggles" + suffix + ".png"));

		Canvas bars(330, 170, kPanelGrey, scale);
		rgb_color fill = {60, 120, 200, 255};
		look::SliderFace slider{"Time to boot", "5 s", nullptr, nullptr, 0.3f, 0, 0, false,
			look::kSliderBarColor, nullptr, look::kSliderBarThickness, 0};
		look::DrawSlider(bars.P(), BRect(5, 5, 155, 45), slider);
		// The same face is changed and drawn again, so each slider keeps whatever the one before
		// it had set: the marks, limits and fill given here also appear on the triangle and the
		// disabled slider.
		slider.state = look::kSliderFocused;
		slider.marks = look::kMarksAbove | look::kMarksBelow;
		slider.markCount = 5;
		slider.minLabel = "0 s";
		slider.maxLabel = "Never";
		slider.fillColor = &fill;
		look::DrawSlider(bars.P(), BRect(170, 5, 320, 75), slider);
		slider.triangleThumb = true;
		slider.state = 0;
		look::DrawSlider(bars.P(), BRect(5, 60, 155, 120), slider);
		slider.state = look::kSliderDisabled;
		slider.triangleThumb = false;
		look::DrawSlider(bars.P(), BRect(170, 80, 320, 140), slider);
		look::DrawStatusBar(bars.P(), BRect(5, 130, 155, 160),
			{"Scanning:", "/boot/home", "42", "of 100", 0.42f, look::kStatusBarColor,
				look::kStatusBarHeight});
		EXPECT_TRUE(bars.SavePng(dir + "/look-bars" + suffix + ".png"));

		// The launcher's 321 by 66 units with a margin of five on each side.
		Canvas box(331, 76, kLauncherBlue, scale);
		DrawLauncherContent(box.P(), BPoint(5, 5));
		EXPECT_TRUE(box.SavePng(dir + "/look-box" + suffix + ".png"));

		// Room for two by two alerts of 310 by 80: columns 5 to 314 and 325 to 634, rows 5 to 84
		// and 95 to 174.
		Canvas alerts(640, 180, kPanelGrey, scale);
		DrawAlert(alerts.P(), BPoint(5, 5), B_INFO_ALERT, "Welcome to Tolvanek!", "Continue");
		DrawAlert(alerts.P(), BPoint(325, 5), B_IDEA_ALERT, "An idea.", "OK");
		// The two escapes are the UTF-8 bytes of an acute accent used as an apostrophe. The t can
		// follow directly because it isn't a hexadecimal digit and so ends the escape.
		DrawAlert(alerts.P(), BPoint(5, 95), B_WARNING_ALERT, "Don\xC2\xB4t do that.", "Cancel");
		DrawAlert(alerts.P(), BPoint(325, 95), B_STOP_ALERT, "Stop.", "Quit");
		EXPECT_TRUE(alerts.SavePng(dir + "/look-alert" + suffix + ".png"));

		Canvas screen(640, 300, look::DesktopColor(), scale);
		// The same size as the launcher content, 321 by 66, so that drawing it at the left top
		// fills the window exactly.
		BRect content(50, 40, 370, 105);
		look::DrawWindowDecoration(screen.P(), content, kTitle, kDocument, true);
		DrawLauncherContent(screen.P(), content.LeftTop());
		BRect modal(400, 60, 600, 140);
		look::DrawWindowDecoration(screen.P(), modal, "", kModal, true);
		// A decoration leaves the content alone, so without this fill the desktop would show
		// through inside the border. The inactive window below needs its own for the same reason.
		screen.P().FillRect(modal, kPanelGrey);
		BRect inactive(60, 170, 300, 270);
		look::DrawWindowDecoration(screen.P(), inactive, "Inactive window", kTitled, false);
		screen.P().FillRect(inactive, make_color(255, 255, 255));
		EXPECT_TRUE(screen.SavePng(dir + "/look-window" + suffix + ".png"));
	}
}
