// SPDX-License-Identifier: MIT
// The translator's decoding code, run in the fuzzer's own process, with the
// pixels written into a BBitmap as the program would end up with them.
#ifndef TVK_FUZZ_DECODED_BITMAP_H
#define TVK_FUZZ_DECODED_BITMAP_H

#include <Bitmap.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "translation/translator/ImageDecoder.h"

namespace tvk {

class BitmapTarget : public kit::PixelTarget {
public:
	uint8* Allocate(int32 width, int32 height, size_t* bytesPerRow) override
	{
		if (fBitmap != nullptr)
			return nullptr; // the decoder asks once
		fBitmap.reset(
			new (std::nothrow) BBitmap(BRect(0, 0, float(width - 1), float(height - 1)), B_RGB32));
		if (fBitmap == nullptr || !fBitmap->IsValid())
			return nullptr;
		*bytesPerRow = size_t(fBitmap->BytesPerRow());
		return static_cast<uint8*>(fBitmap->Bits());
	}

	BBitmap* Release() { return fBitmap.release(); }

private:
	std::unique_ptr<BBitmap> fBitmap;
};

inline BBitmap* DecodeToBitmap(
	const std::vector<uint8>& bytes, kit::ImageFormat format, std::string* error)
{
	BitmapTarget target;
	if (!kit::DecodeImage(bytes.data(), bytes.size(), format, &target, error))
		return nullptr;
	return target.Release();
}

} // namespace tvk

#endif
