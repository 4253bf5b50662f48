// SPDX-License-Identifier: MIT
// A BBitmap as the rasteriser paints from it.
#ifndef KIT_INTERFACE_BITMAP_PIXELS_H
#define KIT_INTERFACE_BITMAP_PIXELS_H

#include <Bitmap.h>

#include "render/Painter.h"

namespace kit {

// Empty (nothing is painted) for a bitmap that is missing, not valid, or of
// a colour space the rasteriser does not paint.
inline PixelSource PixelsOf(const BBitmap* bitmap)
{
	PixelSource pixels;
	if (bitmap == nullptr || !bitmap->IsValid() || bitmap->Bits() == nullptr)
		return pixels;
	const color_space space = bitmap->ColorSpace();
	if (space != B_RGB32 && space != B_RGBA32)
		return pixels;
	pixels.bits = static_cast<const uint8*>(bitmap->Bits());
	pixels.bytesPerRow = bitmap->BytesPerRow();
	pixels.bounds = bitmap->Bounds();
	pixels.alpha = space == B_RGBA32;
	return pixels;
}

} // namespace kit

#endif
