// SPDX-License-Identifier: MIT
// Units and pixels, for the rasteriser and the display server alike. A unit
// is `scale` pixels; unit column x starts at pixel Round(x * scale), so a
// content rectangle [left, right] (inclusive) is Round((right - left + 1) *
// scale) pixels wide.
#ifndef KIT_RENDER_UNITS_H
#define KIT_RENDER_UNITS_H

#include <GraphicsDefs.h>
#include <Rect.h>

#include <algorithm>
#include <cmath>

namespace kit {

struct PixelRect {
	int32 x = 0;
	int32 y = 0;
	int32 width = 0;
	int32 height = 0;
};

// Pixel positions are kept far inside int32, so that sums and products of
// two of them cannot overflow, whatever units a caller passes.
constexpr double kPixelLimit = 1 << 30;

// The one rounding rule: half up, so that an edge lands on the same pixel
// whatever its sign (a window left of the screen, a view scrolled away).
inline int32 RoundToPixel(double value)
{
	if (!(value > -kPixelLimit))
		return static_cast<int32>(-kPixelLimit);
	if (!(value < kPixelLimit))
		return static_cast<int32>(kPixelLimit);
	return static_cast<int32>(std::floor(value + 0.5));
}

inline int32 UnitToPixel(float units, float scale)
{
	return RoundToPixel(double(units) * scale);
}

// The pixel size of `units + 1` units: the extent of an inclusive BRect side.
inline int32 ExtentToPixels(float units, float scale)
{
	return std::max<int32>(1, UnitToPixel(units + 1, scale));
}

inline PixelRect ToPixels(BRect r, float scale)
{
	return {UnitToPixel(r.left, scale), UnitToPixel(r.top, scale), ExtentToPixels(r.Width(), scale),
		ExtentToPixels(r.Height(), scale)};
}

// The pixels of the units rectangle `r` (inclusive sides): unit column x
// covers [UnitToPixel(x), UnitToPixel(x + 1)), so these are the pixels a
// painter clipped to `r` may write, at any scale.
inline PixelRect CoveredPixels(BRect r, float scale)
{
	const int32 left = RoundToPixel(double(r.left) * scale);
	const int32 top = RoundToPixel(double(r.top) * scale);
	const int32 right = RoundToPixel((double(r.right) + 1) * scale);
	const int32 bottom = RoundToPixel((double(r.bottom) + 1) * scale);
	return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// A pixel position back in units; whole units as the BeOS coordinate system has.
inline float PixelToUnit(int32 pixels, float scale)
{
	return std::floor(float(pixels) / scale);
}

// A pixel extent back to an inclusive width in units (as BRect::Width()).
inline float PixelsToExtent(int32 pixels, float scale)
{
	return std::max(0.0f, std::floor(float(pixels) / scale) - 1);
}

inline uint32 PackColor(rgb_color c)
{
	return 0xff000000u | (uint32(c.red) << 16) | (uint32(c.green) << 8) | uint32(c.blue);
}

inline rgb_color UnpackColor(uint32 p)
{
	return make_color(uint8(p >> 16), uint8(p >> 8), uint8(p), 255);
}

} // namespace kit

#endif
