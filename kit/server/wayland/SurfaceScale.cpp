// SPDX-License-Identifier: MIT
#include "server/wayland/SurfaceScale.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace wayland {

// Converts between drawn pixels and surface units in integer 120ths, rounding so that a surface
// sized by ToSurface holds at least the pixels asked for.
uint32 PreferredScale(
	int32 outputScale, int32 modeWidth, int32 logicalWidth, bool fractionalOffered)
{
	const uint32 whole = uint32(std::max(1, outputScale)) * kScaleDenominator;
	if (!fractionalOffered || modeWidth <= 0 || logicalWidth <= 0)
		return whole;
	// Adding half the divisor rounds to nearest: 2880 pixels over 1920 units give 180.
	const int64 ratio = (int64(modeWidth) * kScaleDenominator + logicalWidth / 2) / logicalWidth;
	return uint32(std::clamp<int64>(ratio, kScaleDenominator, 16 * kScaleDenominator));
}

SurfaceScale::SurfaceScale(uint32 scale, bool viewporter)
	: fScale(std::clamp<uint32>(scale, kScaleDenominator, 16 * kScaleDenominator))
{
	if (!viewporter)
		fScale -= fScale % kScaleDenominator;
}

int32 SurfaceScale::CursorScale() const
{
	return int32((fScale + kScaleDenominator - 1) / kScaleDenominator);
}

int32 SurfaceScale::ToSurface(int32 pixels) const
{
	if (pixels <= 0)
		return 0;
	// The least s with ToPixels(s) >= pixels: s * scale + 60 >= pixels * 120.
	const int64 needed = int64(pixels) * kScaleDenominator - kScaleDenominator / 2;
	// At scale 180, 4 pixels need (420 + 179) / 180 = 3 units, which ToPixels shows at 5; 2 units
	// would show only 3.
	return int32((needed + fScale - 1) / fScale);
}

int32 SurfaceScale::ToPixels(int32 surface) const
{
	if (surface <= 0)
		return 0;
	return int32((int64(surface) * fScale + kScaleDenominator / 2) / kScaleDenominator);
}

int32 SurfaceScale::ToPixel(double surface) const
{
	return int32(std::floor(surface * fScale / kScaleDenominator));
}

} // namespace wayland
} // namespace kit
