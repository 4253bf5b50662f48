// SPDX-License-Identifier: MIT
#include "translation/ImageProbe.h"

#include <cstring>

#include "interface/BitmapLimits.h"

namespace kit {

namespace {

// Bounds-checked reads of little- and big-endian fields: a field past the
// end of the data reads as absent instead of past the buffer.
class Bytes {
public:
	Bytes(const uint8* data, size_t size)
		: fData(data),
		  fSize(size)
	{
	}

	bool Has(size_t offset, size_t length) const
	{
		return offset <= fSize && length <= fSize - offset;
	}
	uint8 U8(size_t offset) const { return fData[offset]; }
	uint16 LE16(size_t offset) const { return uint16(fData[offset] | fData[offset + 1] << 8); }
	uint32 LE32(size_t offset) const
	{
		return uint32(LE16(offset)) | uint32(LE16(offset + 2)) << 16;
	}
	uint16 BE16(size_t offset) const { return uint16(fData[offset] << 8 | fData[offset + 1]); }
	uint32 BE32(size_t offset) const
	{
		return uint32(BE16(offset)) << 16 | uint32(BE16(offset + 2));
	}
	bool Matches(size_t offset, const char* magic) const
	{
		size_t length = std::strlen(magic);
		return Has(offset, length) && std::memcmp(fData + offset, magic, length) == 0;
	}

private:
	const uint8* fData;
	size_t fSize;
};

// Each probe fills width and height, or returns an error text.
typedef const char* (*SizeReader)(const Bytes& bytes, ImageHeader* header);

// Walks BMP run-length data (RLE8, or RLE4 when depth is 4) without
// decoding it. The decoder clips runs, copies and jumps that leave the
// image and shows what remains as if the file were whole, so a stream that
// does any of that is damaged and refused here, as is one cut off before
// its end-of-bitmap mark.
const char* CheckBmpRunLengths(
	const Bytes& b, size_t offset, int64 width, int64 height, uint16 depth)
{
	const char* kOverrun = "BMP run-length data goes outside the image";
	int64 x = 0;
	int64 y = 0;
	for (;;) {
		if (!b.Has(offset, 2))
			return "BMP run-length data truncated";
		uint8 count = b.U8(offset);
		uint8 code = b.U8(offset + 1);
		offset += 2;
		if (count > 0) {
			x += count;
			if (x > width || y >= height)
				return kOverrun;
			continue;
		}
		if (code == 0) {
			x = 0;
			if (++y > height)
				return kOverrun;
			continue;
		}
		if (code == 1)
			return nullptr;
		if (code == 2) {
			if (!b.Has(offset, 2))
				return "BMP run-length data truncated";
			x += b.U8(offset);
			y += b.U8(offset + 1);
			offset += 2;
			if (x > width || y > height)
				return kOverrun;
			continue;
		}
		// A literal run of `code` pixels, padded to a 16-bit boundary.
		size_t bytes = depth == 4 ? (size_t(code) + 1) / 2 : code;
		bytes = (bytes + 1) & ~size_t(1);
		x += code;
		if (x > width || y >= height)
			return kOverrun;
		if (!b.Has(offset, bytes))
			return "BMP run-length data truncated";
		offset += bytes;
	}
}

const char* ReadBmpSize(const Bytes& b, ImageHeader* header)
{
	if (!b.Has(14, 4))
		return "BMP header truncated";
	uint32 infoSize = b.LE32(14);
	int64 width;
	int64 height;
	uint16 depth;
	if (infoSize == 12) {
		// The old OS/2 header keeps the size in 16-bit fields.
		if (!b.Has(18, 8))
			return "BMP header truncated";
		width = b.LE16(18);
		height = b.LE16(20);
		depth = b.LE16(24);
	} else if (infoSize >= 16) {
		if (!b.Has(18, 12))
			return "BMP header truncated";
		width = int32(b.LE32(18));
		height = int32(b.LE32(22)); // negative: rows are stored top-down
		depth = b.LE16(28);
	} else {
		return "BMP info header of unknown size";
	}
	if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 24
		&& depth != 32)
		return "BMP bit depth not supported";
	header->width = width;
	header->height = height < 0 ? -height : height;
	if (!BitmapSizeAllowed(header->width, header->height))
		return nullptr; // refused by the caller, with the size

	// Uncompressed rows have a known size, and the decoder allocates the
	// whole image before it finds the file cut short, so a file far too small
	// for its rows is refused here. Only the rows after the headers are
	// counted, so this never refuses a file the decoder would read.
	if (infoSize >= 20 && !b.Has(30, 4))
		return "BMP header truncated";
	uint32 compression = infoSize >= 20 ? b.LE32(30) : 0;
	if (compression == 1 || compression == 2) {
		if (depth != (compression == 1 ? 8 : 4))
			return "BMP run-length compression does not fit its bit depth";
		return CheckBmpRunLengths(b, b.LE32(10), header->width, header->height, depth);
	}
	bool uncompressed = compression == 0 || compression == 3 || compression == 6;
	if (!uncompressed)
		return nullptr;
	size_t rowBytes = (size_t(width) * depth + 31) / 32 * 4;
	size_t lastRowBytes = (size_t(width) * depth + 7) / 8;
	size_t pixelBytes = rowBytes * size_t(header->height - 1) + lastRowBytes;
	if (!b.Has(14 + size_t(infoSize), pixelBytes))
		return "BMP pixels truncated";
	return nullptr;
}

const char* ReadPngSize(const Bytes& b, ImageHeader* header)
{
	// The first chunk must be IHDR; libpng refuses anything else.
	if (!b.Has(8, 16) || !b.Matches(12, "IHDR"))
		return "PNG header truncated";
	header->width = b.BE32(16);
	header->height = b.BE32(20);

	// libpng allocates a chunk's declared length before reading it, so a
	// 60-byte file whose text chunk claims a gigabyte costs a gigabyte. No
	// chunk can hold more than the file has; one that claims to is refused.
	for (size_t offset = 8; b.Has(offset, 8);) {
		size_t length = b.BE32(offset);
		if (!b.Has(offset + 8, length) || !b.Has(offset + 8 + length, 4))
			return "PNG chunk longer than the file";
		if (b.Matches(offset + 4, "IEND"))
			break;
		offset += 12 + length;
	}
	return nullptr;
}

// The logical screen holds the size of the picture the first frame is drawn
// on; the frames themselves are checked by the translator as it reads them.
const char* ReadGifSize(const Bytes& b, ImageHeader* header)
{
	if (!b.Matches(0, "GIF87a") && !b.Matches(0, "GIF89a"))
		return "GIF of unknown version";
	if (!b.Has(6, 7))
		return "GIF header truncated";
	header->width = b.LE16(6);
	header->height = b.LE16(8);
	return nullptr;
}

bool IsJpegFrameMarker(uint8 marker)
{
	// SOF0..SOF15, except DHT (C4), JPG (C8) and DAC (CC).
	return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Walks the marker segments to the frame header, which holds the size.
const char* ReadJpegSize(const Bytes& b, ImageHeader* header)
{
	size_t offset = 2;
	for (;;) {
		if (!b.Has(offset, 2) || b.U8(offset) != 0xff)
			return "JPEG holds no frame header";
		while (b.Has(offset, 2) && b.U8(offset + 1) == 0xff)
			offset++; // fill bytes
		if (!b.Has(offset, 2))
			return "JPEG holds no frame header";
		uint8 marker = b.U8(offset + 1);
		offset += 2;
		if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
			continue; // markers without a segment
		if (marker == 0xd9 || marker == 0xda)
			return "JPEG holds no frame header";
		if (!b.Has(offset, 2))
			return "JPEG segment truncated";
		uint16 length = b.BE16(offset);
		if (length < 2)
			return "JPEG segment of bad length";
		if (IsJpegFrameMarker(marker)) {
			if (length < 7 || !b.Has(offset, 7))
				return "JPEG frame header truncated";
			header->height = b.BE16(offset + 3);
			header->width = b.BE16(offset + 5);
			return nullptr;
		}
		offset += length;
	}
}

const char* ReadTgaSize(const Bytes& b, ImageHeader* header)
{
	header->width = b.LE16(12);
	header->height = b.LE16(14);
	if (!BitmapSizeAllowed(header->width, header->height))
		return nullptr; // refused by the caller, with the size

	// The decoder shows a cut-off image as if it were whole, so uncompressed
	// pixels must all be there. Run-length packets hold at most 128 pixels
	// each, a header byte and one pixel: fewer bytes than that cannot cover
	// the image, and without this check a 23-byte file would be decoded
	// into a bitmap of hundreds of megabytes of nothing.
	size_t mapBytes = b.U8(1) == 1 ? size_t(b.LE16(5)) * ((b.U8(7) + 7) / 8) : 0;
	size_t pixels = size_t(header->width) * size_t(header->height);
	size_t pixelSize = (b.U8(16) + 7) / 8;
	size_t pixelBytes =
		(b.U8(2) & 8) != 0 ? (pixels + 127) / 128 * (1 + pixelSize) : pixels * pixelSize;
	if (!b.Has(18 + size_t(b.U8(0)) + mapBytes, pixelBytes))
		return "TGA pixels truncated";
	return nullptr;
}

// A TGA file has no signature, so its header is taken for one only when
// every field holds a value the format allows.
bool LooksLikeTga(const Bytes& b)
{
	if (!b.Has(0, 18))
		return false;
	uint8 mapType = b.U8(1);
	uint8 imageType = b.U8(2) & ~8; // bit 3: run-length encoded
	uint8 mapDepth = b.U8(7);
	uint8 depth = b.U8(16);
	uint8 descriptor = b.U8(17);
	if ((descriptor & 0xc0) != 0 || (b.U8(2) & ~0x0b) != 0)
		return false;
	if (mapType == 1) {
		return imageType == 1 && b.LE16(5) > 0 && depth == 8
			&& (mapDepth == 15 || mapDepth == 16 || mapDepth == 24 || mapDepth == 32);
	}
	if (mapType != 0)
		return false;
	if (imageType == 2)
		return depth == 15 || depth == 16 || depth == 24 || depth == 32;
	return imageType == 3 && depth == 8;
}

struct Signature {
	ImageFormat format;
	const char* magic;
	SizeReader readSize;
};

const Signature kSignatures[] = {
	{ImageFormat::PNG, "\x89PNG\r\n\x1a\n", ReadPngSize},
	{ImageFormat::JPEG, "\xff\xd8\xff", ReadJpegSize},
	{ImageFormat::GIF, "GIF8", ReadGifSize},
	{ImageFormat::BMP, "BM", ReadBmpSize},
};

} // namespace

bool ProbeImage(const uint8* data, size_t size, ImageHeader* header, std::string* error)
{
	*header = ImageHeader();
	Bytes bytes(data, size);
	SizeReader readSize = nullptr;
	for (const Signature& signature : kSignatures) {
		if (bytes.Matches(0, signature.magic)) {
			header->format = signature.format;
			readSize = signature.readSize;
			break;
		}
	}
	if (readSize == nullptr && LooksLikeTga(bytes)) {
		header->format = ImageFormat::TGA;
		readSize = ReadTgaSize;
	}
	if (readSize == nullptr) {
		*error = size == 0 ? "empty file" : "not an image format the kit reads";
		return false;
	}

	if (const char* problem = readSize(bytes, header)) {
		*error = problem;
		return false;
	}
	if (!BitmapSizeAllowed(header->width, header->height)) {
		*error = std::string(FormatName(header->format)) + " declares "
			+ std::to_string(header->width) + " x " + std::to_string(header->height)
			+ " pixels, not a size the kit makes";
		return false;
	}
	return true;
}

const char* FormatName(ImageFormat format)
{
	switch (format) {
		case ImageFormat::BMP:
			return "BMP";
		case ImageFormat::PNG:
			return "PNG";
		case ImageFormat::JPEG:
			return "JPEG";
		case ImageFormat::TGA:
			return "TGA";
		case ImageFormat::GIF:
			return "GIF";
		case ImageFormat::Unknown:
			break;
	}
	return "unknown";
}

ImageFormat FormatFromName(const char* name)
{
	for (ImageFormat format : {ImageFormat::BMP, ImageFormat::PNG, ImageFormat::JPEG,
			 ImageFormat::TGA, ImageFormat::GIF}) {
		if (name != nullptr && std::strcmp(name, FormatName(format)) == 0)
			return format;
	}
	return ImageFormat::Unknown;
}

} // namespace kit
