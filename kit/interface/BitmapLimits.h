// SPDX-License-Identifier: MIT
// The largest bitmap the kit makes. Every bitmap is 4 bytes a pixel, and both
// BBitmap and the image loader refuse anything bigger, so that a corrupt or
// hostile image header cannot make the kit ask for gigabytes.
#ifndef KIT_BITMAP_LIMITS_H
#define KIT_BITMAP_LIMITS_H

#include <SupportDefs.h>

namespace kit {

constexpr int64 kMaxBitmapSide = 16384; // pixels, either way
constexpr int64 kMaxBitmapBytes = int64(256) << 20; // pixel memory
constexpr int64 kBitmapBytesPerPixel = 4;

// Whether a bitmap of width x height pixels is one the kit makes.
constexpr bool BitmapSizeAllowed(int64 width, int64 height)
{
	return width >= 1 && height >= 1 && width <= kMaxBitmapSide && height <= kMaxBitmapSide
		&& width * height * kBitmapBytesPerPixel <= kMaxBitmapBytes;
}

} // namespace kit

#endif
