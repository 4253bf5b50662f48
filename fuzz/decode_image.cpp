// SPDX-License-Identifier: MIT
// Fuzz target: an image file's bytes through the kit's loader, exactly as
// BTranslationUtils::GetBitmap takes them once read: the program's probe,
// then the translator's decoding.
// Whatever the bytes, the result is a valid B_RGB32 bitmap within the kit's
// size limits, or no bitmap and a reason.

#include <Bitmap.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DecodedBitmap.h"
#include "interface/BitmapLimits.h"
#include "translation/ImageProbe.h"

// Images the kit accepts may declare up to 64 Mpixels in a few bytes, and
// decoding one takes most of a second and half a gigabyte; at that rate the
// fuzzer would mostly wait. The branches are the same at a smaller size, so
// larger ones are left to peak_rss, which measures them one by one.
constexpr int64 kFuzzMaxPixels = 4 << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::vector<uint8> bytes(data, data + size);
	kit::ImageHeader header;
	std::string error;
	if (!kit::ProbeImage(bytes.data(), bytes.size(), &header, &error)) {
		if (error.empty())
			std::abort(); // a refusal always says why
		return 0;
	}
	if (header.width * header.height > kFuzzMaxPixels)
		return 0;
	std::unique_ptr<BBitmap> bitmap(tvk::DecodeToBitmap(bytes, header.format, &error));
	if (bitmap == nullptr) {
		if (error.empty())
			std::abort();
		return 0;
	}
	BRect bounds = bitmap->Bounds();
	int64 width = bounds.IntegerWidth() + 1;
	int64 height = bounds.IntegerHeight() + 1;
	if (!bitmap->IsValid() || bitmap->ColorSpace() != B_RGB32
		|| !kit::BitmapSizeAllowed(width, height) || bitmap->BytesPerRow() < width * 4
		|| bitmap->BitsLength() < bitmap->BytesPerRow() * height) {
		std::fprintf(stderr, "decoded an invalid bitmap\n");
		std::abort();
	}
	// Every pixel is readable and opaque: touch them all.
	const uint8* row = static_cast<const uint8*>(bitmap->Bits());
	uint32 all = 0xffffffffu;
	for (int64 y = 0; y < height; y++, row += bitmap->BytesPerRow()) {
		const uint32* pixel = reinterpret_cast<const uint32*>(row);
		for (int64 x = 0; x < width; x++)
			all &= pixel[x];
	}
	if ((all & 0xff000000u) != 0xff000000u) {
		std::fprintf(stderr, "decoded a pixel that is not opaque\n");
		std::abort();
	}
	return 0;
}
