// SPDX-License-Identifier: MIT
#include <Bitmap.h>

#include <cmath>
#include <cstdlib>

#include "interface/BitmapLimits.h"

namespace {

// Pixel columns (or rows) that the inclusive edges a..b cover, or 0 when
// they cover none or more than the kit allows. Edges are rounded up the way
// a rectangle's integer width is, so 0..69 covers 70 columns.
int64 PixelSpan(float a, float b)
{
	if (!std::isfinite(a) || !std::isfinite(b) || b < a)
		return 0;
	double span = std::ceil(double(b) - double(a)) + 1;
	if (span > double(kit::kMaxBitmapSide))
		return 0;
	return int64(span);
}

bool KnownSpace(color_space space)
{
	return space == B_RGB32 || space == B_RGBA32;
}

} // namespace

// Views drawing into a bitmap are not supported, and memory is always one
// contiguous block, so the last two arguments change nothing.
BBitmap::BBitmap(BRect bounds, color_space space, bool, bool)
	: fBounds(bounds),
	  fSpace(space),
	  fBytesPerRow(0),
	  fBits(nullptr)
{
	int64 width = PixelSpan(bounds.left, bounds.right);
	int64 height = PixelSpan(bounds.top, bounds.bottom);
	if (!KnownSpace(space) || !kit::BitmapSizeAllowed(width, height))
		return;

	// calloc: the pixels start transparent black, and large bitmaps get
	// zero pages lazily instead of being written twice.
	size_t length = size_t(width * height * kit::kBitmapBytesPerPixel);
	fBits = static_cast<uint8*>(std::calloc(length, 1));
	if (fBits == nullptr)
		return;
	fBytesPerRow = int32(width * kit::kBitmapBytesPerPixel);
}

BBitmap::~BBitmap()
{
	std::free(fBits);
}

status_t BBitmap::InitCheck() const
{
	if (fBits != nullptr)
		return B_OK;
	int64 width = PixelSpan(fBounds.left, fBounds.right);
	int64 height = PixelSpan(fBounds.top, fBounds.bottom);
	if (!KnownSpace(fSpace) || !kit::BitmapSizeAllowed(width, height))
		return B_BAD_VALUE;
	return B_NO_MEMORY;
}

bool BBitmap::IsValid() const
{
	return fBits != nullptr;
}

BRect BBitmap::Bounds() const
{
	return fBounds;
}

color_space BBitmap::ColorSpace() const
{
	return fSpace;
}

void* BBitmap::Bits() const
{
	return fBits;
}

int32 BBitmap::BitsLength() const
{
	if (fBits == nullptr)
		return 0;
	return fBytesPerRow * int32(PixelSpan(fBounds.top, fBounds.bottom));
}

int32 BBitmap::BytesPerRow() const
{
	return fBytesPerRow;
}
