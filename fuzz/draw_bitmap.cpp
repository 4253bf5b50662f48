// SPDX-License-Identifier: MIT
// Fuzz target: a decoded image drawn the way a view draws it, through
// kit::Painter::DrawPixels, into a buffer of any size with any scale, origin,
// clip, source and destination rectangles. The first kHeaderBytes bytes
// choose the geometry; the rest is the image file.
//
// Besides the sanitizers' checks, the buffer's rows carry a guard band past
// their last pixel and the buffer has a guard row after its last row: no
// drawing may change either, nor anything outside the clip.

#include <Bitmap.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "DecodedBitmap.h"
#include "interface/BitmapPixels.h"
#include "render/Painter.h"
#include "translation/ImageProbe.h"

namespace {

constexpr size_t kHeaderBytes = 32;
constexpr int32 kMaxBufferSide = 600;
constexpr int32 kGuardColumns = 3;
constexpr uint32 kGuard = 0x5a5a5a5au;
constexpr uint32 kBackground = 0x12345678u;

// Geometry flags (byte 5).
constexpr uint8 kHugeCoordinates = 1; // rectangles in thousands of units
constexpr uint8 kOddCoordinates = 2; // NaN, infinities, inverted rectangles
constexpr uint8 kWholeSource = 4; // the bitmap's bounds, as views draw
constexpr uint8 kClip = 8; // a clip inside the buffer
constexpr uint8 kRawFallback = 16; // not an image: raw pixels instead
constexpr uint8 kAlpha = 32; // the raw bitmap is B_RGBA32

class Reader {
public:
	Reader(const uint8* data)
		: fData(data)
	{
	}
	uint8 U8() { return fData[fAt++]; }
	int16 S16()
	{
		int16 v = int16(fData[fAt] | fData[fAt + 1] << 8);
		fAt += 2;
		return v;
	}
	uint16 U16() { return uint16(S16()); }

private:
	const uint8* fData;
	size_t fAt = 0;
};

float Coordinate(int16 raw, uint8 flags)
{
	if ((flags & kOddCoordinates) != 0) {
		switch (raw & 7) {
			case 0:
				return std::numeric_limits<float>::quiet_NaN();
			case 1:
				return std::numeric_limits<float>::infinity();
			case 2:
				return -std::numeric_limits<float>::infinity();
			case 3:
				return std::numeric_limits<float>::max();
			default:
				break;
		}
	}
	float value = raw / 4.0f; // quarter units: fractional edges too
	return (flags & kHugeCoordinates) != 0 ? value * 1000.0f : value;
}

BRect ReadRect(Reader& in, uint8 flags)
{
	float l = Coordinate(in.S16(), flags), t = Coordinate(in.S16(), flags);
	float r = Coordinate(in.S16(), flags), b = Coordinate(in.S16(), flags);
	return BRect(l, t, r, b);
}

BBitmap* Decode(const uint8* data, size_t size)
{
	std::vector<uint8> bytes(data, data + size);
	kit::ImageHeader header;
	std::string error;
	if (!kit::ProbeImage(bytes.data(), bytes.size(), &header, &error))
		return nullptr;
	// As in decode_image: larger images cost time, not new branches.
	if (header.width * header.height > (4 << 20))
		return nullptr;
	return tvk::DecodeToBitmap(bytes, header.format, &error);
}

// Bytes that are no image still make a small bitmap, so that the
// rasteriser is exercised on every input, blended ones too.
BBitmap* RawBitmap(const uint8* data, size_t size, uint8 flags)
{
	if (size < 2)
		return nullptr;
	int32 width = data[0] % 16 + 1;
	int32 height = data[1] % 16 + 1;
	auto bitmap = std::make_unique<BBitmap>(
		BRect(0, 0, width - 1, height - 1), (flags & kAlpha) != 0 ? B_RGBA32 : B_RGB32);
	if (!bitmap->IsValid())
		return nullptr;
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 i = 0; i < bitmap->BitsLength(); i++)
		bits[i] = size > 2 ? data[2 + size_t(i) % (size - 2)] : 0;
	return bitmap.release();
}

[[noreturn]] void Fail(const char* what, int32 x, int32 y)
{
	std::fprintf(stderr, "%s at pixel (%d, %d)\n", what, int(x), int(y));
	std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < kHeaderBytes)
		return 0;
	Reader in(data);
	int32 width = in.U16() % kMaxBufferSide + 1;
	int32 height = in.U16() % kMaxBufferSide + 1;
	static const float kScales[] = {1, 2, 1.5f, 3, 0.5f, 1.25f, 4, 0.75f};
	float scale = kScales[in.U8() % 8];
	uint8 flags = in.U8();
	BRect destination = ReadRect(in, flags);
	BRect source = ReadRect(in, flags);
	BRect clip = ReadRect(in, flags & ~kOddCoordinates);
	BPoint origin(in.S16() / 4.0f, 0);
	origin.y = origin.x / 2;

	const uint8* image = data + kHeaderBytes;
	size_t imageSize = size - kHeaderBytes;
	std::unique_ptr<BBitmap> bitmap(Decode(image, imageSize));
	if (bitmap == nullptr && (flags & kRawFallback) != 0)
		bitmap.reset(RawBitmap(image, imageSize, flags));
	if (bitmap == nullptr)
		return 0;
	if ((flags & kWholeSource) != 0)
		source = bitmap->Bounds();

	int32 stride = width + kGuardColumns;
	std::vector<uint32> pixels(size_t(stride) * (height + 1), kGuard);
	for (int32 y = 0; y < height; y++)
		std::fill_n(pixels.data() + size_t(y) * stride, width, kBackground);
	kit::PixelBuffer buffer;
	buffer.pixels = pixels.data();
	buffer.width = width;
	buffer.height = height;
	buffer.stride = stride;

	kit::Painter painter(buffer, scale);
	painter.SetOrigin(origin);
	if ((flags & kClip) != 0)
		painter.SetClip(clip);
	painter.DrawPixels(kit::PixelsOf(bitmap.get()), source, destination);

	// Pixels a clip of whole units leaves out, checked only for integral
	// clips where the pixel edges are unambiguous.
	bool checkClip = (flags & kClip) != 0 && scale == 1
		&& clip
			== BRect(std::floor(clip.left), std::floor(clip.top), std::floor(clip.right),
				std::floor(clip.bottom));
	for (int32 y = 0; y <= height; y++) {
		for (int32 x = 0; x < stride; x++) {
			uint32 p = pixels[size_t(y) * stride + x];
			if (y == height || x >= width) {
				if (p != kGuard)
					Fail("drawn outside the buffer", x, y);
				continue;
			}
			if (checkClip && p != kBackground && !clip.Contains(BPoint(x, y)))
				Fail("drawn outside the clip", x, y);
		}
	}
	return 0;
}
