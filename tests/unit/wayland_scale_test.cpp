// SPDX-License-Identifier: MIT
// How big a Wayland window's buffer and surface are for the pixels the kit
// draws, at whole and fractional scales: each buffer pixel must land on one
// pixel of the output (a buffer a pixel too wide is resampled, and blurred),
// the surface must not be a coordinate larger than the window, and text is
// drawn at the size the output shows it at.
#include <gtest/gtest.h>

#include "render/Painter.h"
#include "render/Units.h"
#include "server/wayland/SurfaceScale.h"

#include <vector>

using kit::wayland::PreferredScale;
using kit::wayland::SurfaceScale;

namespace {

// Scales in 120ths, as the compositor sends them.
constexpr uint32 k1_0 = 120;
constexpr uint32 k1_25 = 150;
constexpr uint32 k1_5 = 180;
constexpr uint32 k1_75 = 210;
constexpr uint32 k2_0 = 240;

} // namespace

TEST(WaylandSurfaceScale, SizesTheBufferAndTheSurfaceForTheDrawnPixels)
{
	struct Case {
		uint32 scale;
		bool viewporter;
		int32 pixels; // drawn
		int32 surface;
		int32 buffer;
		int32 bufferScale;
		bool viewport;
	};
	const Case cases[] = {
		{k1_0, true, 151, 151, 151, 1, false},
		{k1_0, false, 1, 1, 1, 1, false},
		// 101 units at 1.25 are 126 pixels (126.25 rounded).
		{k1_25, true, 126, 101, 126, 1, true},
		// One pixel more needs a coordinate more, which the compositor shows
		// at 128 (127.5 rounds away from zero): one clear column.
		{k1_25, true, 127, 102, 128, 1, true},
		// 101 units at 1.5 are 152 pixels (151.5 rounded up).
		{k1_5, true, 152, 101, 152, 1, true},
		{k1_5, true, 151, 101, 152, 1, true},
		{k1_5, true, 150, 100, 150, 1, true},
		{k1_5, true, 3, 2, 3, 1, true},
		{k1_75, true, 177, 101, 177, 1, true},
		// A whole scale of 2 shows pairs of pixels: an odd size is padded.
		{k2_0, true, 151, 76, 152, 2, false},
		{k2_0, false, 150, 75, 150, 2, false},
		// No viewport, no fractional scale: the whole one below it.
		{k1_5, false, 151, 151, 151, 1, false},
		{270, false, 151, 76, 152, 2, false},
		{k1_5, true, 0, 0, 0, 1, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message()
			<< "scale " << c.scale << "/120" << (c.viewporter ? "" : " without a viewporter")
			<< ", " << c.pixels << " pixels");
		const SurfaceScale scale(c.scale, c.viewporter);
		EXPECT_EQ(scale.ToSurface(c.pixels), c.surface);
		EXPECT_EQ(scale.BufferExtent(c.pixels), c.buffer);
		EXPECT_EQ(scale.BufferScale(), c.bufferScale);
		EXPECT_EQ(scale.UsesViewport(), c.viewport);
	}
}

// Drawn at the compositor's own scale, a window of N units is a surface of
// N coordinates whose buffer holds exactly the drawn pixels, at any size.
TEST(WaylandSurfaceScale, AtTheOutputsScaleUnitsAreSurfaceCoordinatesAndNothingIsPadded)
{
	for (uint32 numerator : {k1_0, 144u, k1_25, k1_5, k1_75, k2_0, 300u}) {
		const SurfaceScale scale(numerator, true);
		for (int32 units = 1; units <= 700; units++) {
			const int32 pixels = kit::ExtentToPixels(float(units - 1), scale.Factor());
			ASSERT_EQ(scale.ToSurface(pixels), units) << numerator << "/120, " << units;
			ASSERT_EQ(scale.BufferExtent(pixels), pixels) << numerator << "/120, " << units;
		}
	}
}

// At any scale the surface is the least that shows every drawn pixel, and
// the viewport's destination the window gives its buffer (the surface that
// buffer needs) is that same surface: the compositor shows the buffer one
// pixel to one pixel.
TEST(WaylandSurfaceScale, SurfaceIsTheLeastThatHoldsThePixels)
{
	for (uint32 numerator : {k1_0, k1_25, k1_5, k1_75, k2_0, 360u}) {
		const SurfaceScale scale(numerator, true);
		for (int32 pixels = 1; pixels <= 700; pixels++) {
			const int32 surface = scale.ToSurface(pixels);
			ASSERT_GE(scale.ToPixels(surface), pixels) << numerator << "/120, " << pixels;
			ASSERT_LT(scale.ToPixels(surface - 1), pixels) << numerator << "/120, " << pixels;
			const int32 buffer = scale.BufferExtent(pixels);
			ASSERT_EQ(scale.ToSurface(buffer), surface) << numerator << "/120, " << pixels;
			ASSERT_EQ(scale.ToPixels(scale.ToSurface(buffer)), buffer)
				<< numerator << "/120, " << pixels;
		}
	}
}

namespace {

// A white canvas with a line of black text drawn into it.
std::vector<uint32> DrawText(int32 width, int32 height, float scale, BPoint baseline, float size)
{
	std::vector<uint32> pixels(size_t(width) * size_t(height), 0xffffffffu);
	kit::Painter painter(kit::PixelBuffer{pixels.data(), width, height, width}, scale);
	painter.DrawString("Tolvanek CheckBFS", baseline, rgb_color{0, 0, 0, 255}, size);
	return pixels;
}

// The rows holding ink.
int32 InkRows(const std::vector<uint32>& pixels, int32 width)
{
	int32 rows = 0;
	for (size_t row = 0; row < pixels.size() / size_t(width); row++) {
		for (int32 x = 0; x < width; x++) {
			if (pixels[row * size_t(width) + size_t(x)] != 0xffffffffu) {
				rows++;
				break;
			}
		}
	}
	return rows;
}

} // namespace

// At the compositor's fractional scale the kit draws at that scale, and its
// text is rasterised at the size it is shown at: 12-point text at 1.5 is
// the very pixels of 18-pixel text, not 12-pixel text stretched.
TEST(WaylandSurfaceScale, TextIsRasterisedAtTheRealPixelSize)
{
	constexpr int32 kWidth = 400;
	constexpr int32 kHeight = 80;
	const int32 whole = InkRows(DrawText(kWidth, kHeight, 1, BPoint(4, 19), 12), kWidth);
	ASSERT_GT(whole, 8);
	struct Case {
		uint32 scale;
		float pixelSize;
	};
	const Case cases[] = {{k1_25, 15}, {k1_5, 18}, {k1_75, 21}};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "scale " << c.scale << "/120");
		const float factor = SurfaceScale(c.scale, true).Factor();
		ASSERT_FLOAT_EQ(12 * factor, c.pixelSize);
		// Unit column 4 starts at pixel 4 x factor; the baseline, the bottom
		// of unit row 19, at pixel row 20 x factor - 1.
		const std::vector<uint32> scaled = DrawText(kWidth, kHeight, factor, BPoint(4, 19), 12);
		const std::vector<uint32> real =
			DrawText(kWidth, kHeight, 1, BPoint(4 * factor, 20 * factor - 1), c.pixelSize);
		EXPECT_TRUE(scaled == real);
		EXPECT_NEAR(double(InkRows(scaled, kWidth)) / whole, factor, 0.15);
	}
}

TEST(WaylandSurfaceScale, PointerCoordinatesFallOnTheBufferPixelUnderThem)
{
	struct Case {
		uint32 scale;
		double surface;
		int32 pixel;
	};
	const Case cases[] = {
		{k1_0, 10.7, 10},
		{k1_5, 10.0, 15},
		{k1_5, 10.6, 15},
		{k1_5, 10.7, 16},
		{k1_25, 3.99, 4},
		{k2_0, 0.5, 1},
		{k2_0, 0.49, 0},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(SurfaceScale(c.scale, true).ToPixel(c.surface), c.pixel)
			<< c.scale << "/120 at " << c.surface;
	}
}

// Before any window is shown, the scale comes from the output: its whole
// scale, or the ratio of its pixels to its logical size where the
// compositor scales by fractions.
TEST(WaylandSurfaceScale, PreferredScaleComesFromTheOutput)
{
	struct Case {
		int32 outputScale;
		int32 modeWidth;
		int32 logicalWidth;
		bool fractionalOffered;
		uint32 scale;
	};
	const Case cases[] = {
		{1, 1024, 0, false, k1_0},
		{2, 2048, 1024, false, k2_0},
		{0, 1024, 0, false, k1_0},
		{2, 1536, 1024, true, k1_5},
		{2, 1280, 1024, true, k1_25},
		{1, 1920, 1280, true, k1_5},
		{2, 2048, 1024, true, k2_0},
		{3, 1000, 0, true, 360},
		{1, 800, 1024, true, k1_0},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(PreferredScale(c.outputScale, c.modeWidth, c.logicalWidth, c.fractionalOffered),
			c.scale)
			<< "scale " << c.outputScale << ", " << c.modeWidth << " pixels shown as "
			<< c.logicalWidth << (c.fractionalOffered ? ", fractions offered" : "");
	}
}
