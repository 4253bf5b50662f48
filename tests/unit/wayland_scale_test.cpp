// SPDX-License-Identifier: MIT
// How big a Wayland window's buffer and surface are for the pixels the kit
// draws, at whole and fractional scales: each buffer pixel must land on one
// pixel of the output (a buffer a pixel too wide is resampled, and blurred),
// and the surface must not be a coordinate larger than the window.
#include <gtest/gtest.h>

#include "render/Units.h"
#include "server/wayland/SurfaceScale.h"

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
		int32 pixels;  // drawn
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
		SCOPED_TRACE(testing::Message() << "scale " << c.scale << "/120"
			<< (c.viewporter ? "" : " without a viewporter") << ", " << c.pixels << " pixels");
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

// At any scale the surface is the least that shows every drawn pixel.
TEST(WaylandSurfaceScale, SurfaceIsTheLeastThatHoldsThePixels)
{
	for (uint32 numerator : {k1_0, k1_25, k1_5, k1_75, k2_0, 360u}) {
		const SurfaceScale scale(numerator, true);
		for (int32 pixels = 1; pixels <= 700; pixels++) {
			const int32 surface = scale.ToSurface(pixels);
			ASSERT_GE(scale.ToPixels(surface), pixels) << numerator << "/120, " << pixels;
			ASSERT_LT(scale.ToPixels(surface - 1), pixels) << numerator << "/120, " << pixels;
		}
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
		{k1_0, 10.7, 10}, {k1_5, 10.0, 15}, {k1_5, 10.6, 15}, {k1_5, 10.7, 16},
		{k1_25, 3.99, 4}, {k2_0, 0.5, 1}, {k2_0, 0.49, 0},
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
		EXPECT_EQ(PreferredScale(c.outputScale, c.modeWidth, c.logicalWidth,
			c.fractionalOffered), c.scale)
			<< "scale " << c.outputScale << ", " << c.modeWidth << " pixels shown as "
			<< c.logicalWidth << (c.fractionalOffered ? ", fractions offered" : "");
	}
}
