// SPDX-License-Identifier: MIT
#include "translation/translator/ImageDecoder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gif_lib.h>
#include <png.h>

#include "interface/BitmapLimits.h"

namespace kit {

namespace {

// SDL_image keeps its codec state (which libraries are set up) in unguarded
// globals, so decoding is done by one thread at a time.
std::mutex sDecodeLock;

struct SurfaceDeleter {
	void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
typedef std::unique_ptr<SDL_Surface, SurfaceDeleter> SurfacePtr;

// Each format goes straight to its own decoder: the content was already
// recognised, so SDL_image need not guess again (and cannot guess TGA).
SDL_Surface* Decode(SDL_RWops* source, ImageFormat format)
{
	switch (format) {
		case ImageFormat::BMP:
			return IMG_LoadBMP_RW(source);
		case ImageFormat::JPEG:
			if ((IMG_Init(IMG_INIT_JPG) & IMG_INIT_JPG) == 0)
				return nullptr;
			return IMG_LoadJPG_RW(source);
		case ImageFormat::TGA:
			return IMG_LoadTGA_RW(source);
		case ImageFormat::PNG:
			if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
				return nullptr;
			return IMG_LoadPNG_RW(source);
		case ImageFormat::GIF:
		case ImageFormat::Unknown:
			break;
	}
	SDL_SetError("no decoder for this format");
	return nullptr;
}

std::string SdlError(const char* what)
{
	const char* detail = SDL_GetError();
	if (detail == nullptr || detail[0] == '\0')
		return what;
	return std::string(what) + ": " + detail;
}

SurfacePtr DecodeSurface(const uint8* data, size_t size, ImageFormat format, std::string* error)
{
	SDL_ClearError();
	if (size > size_t(INT_MAX)) {
		*error = "image too large for the decoder";
		return nullptr;
	}
	SDL_RWops* source = SDL_RWFromConstMem(data, int(size));
	if (source == nullptr) {
		*error = SdlError("cannot read image memory");
		return nullptr;
	}
	SurfacePtr decoded(Decode(source, format));
	SDL_RWclose(source);
	if (decoded == nullptr) {
		*error = SdlError((std::string("cannot decode ") + FormatName(format)).c_str());
		return nullptr;
	}
	if (!BitmapSizeAllowed(decoded->w, decoded->h)) {
		*error = "decoded image is larger than the kit's bitmaps";
		return nullptr;
	}
	return decoded;
}

// B_RGB32 ignores alpha, so any the image had is dropped and every pixel is
// made opaque; transparent pixels keep whatever colour they stored.
void MakeOpaque(uint8* pixels, int64 width, int64 height, size_t bytesPerRow)
{
	for (int64 y = 0; y < height; y++) {
		uint32* pixel = reinterpret_cast<uint32*>(pixels + size_t(y) * bytesPerRow);
		for (int64 x = 0; x < width; x++)
			pixel[x] |= 0xff000000u;
	}
}

// Converts the decoded pixels straight into the target's memory, so that an
// image at the size limit costs the decoder's surface and the target, not a
// third, converted copy in between. ARGB8888 is one 0xAARRGGBB word a pixel
// in host order: B_RGB32's layout.
bool ConvertInto(SDL_Surface* decoded, PixelTarget* target, std::string* error)
{
	size_t bytesPerRow = 0;
	uint8* pixels = target->Allocate(decoded->w, decoded->h, &bytesPerRow);
	if (pixels == nullptr || bytesPerRow > size_t(INT_MAX)) {
		*error = "out of memory for the pixels";
		return false;
	}
	SurfacePtr converted(SDL_CreateRGBSurfaceWithFormatFrom(
		pixels, decoded->w, decoded->h, 32, int(bytesPerRow), SDL_PIXELFORMAT_ARGB8888));
	if (converted == nullptr) {
		*error = SdlError("cannot convert image to 32 bits");
		return false;
	}
	// A copy, not a composition: no blending and no transparent colour.
	SDL_SetSurfaceBlendMode(decoded, SDL_BLENDMODE_NONE);
	SDL_SetColorKey(decoded, SDL_FALSE, 0);
	if (SDL_BlitSurface(decoded, nullptr, converted.get(), nullptr) != 0) {
		*error = SdlError("cannot convert image to 32 bits");
		return false;
	}
	MakeOpaque(pixels, decoded->w, decoded->h, bytesPerRow);
	return true;
}

// A progressive JPEG is decoded a scan at a time, and each scan goes over
// its component's whole frame again (up to 64 coefficients a block), so a
// small file that repeats a scan thousands of times costs seconds: 25 ms a
// scan at 8192 x 8192, whose whole decode takes 0.8 s. An encoder's
// progression has about ten scans (libjpeg's own: 10 for colour, 6 for
// grey). So the scans a file may have are bounded by its frame's size, the
// largest frame the kit decodes getting 12, and for any frame by a few
// hundred, which bounds the cost of a scan's own set-up on small frames.
constexpr int64 kJpegScanPixelBudget = int64(12) * 8192 * 8192;
constexpr int64 kMaxJpegScans = 256;

bool IsJpegFrameMarker(uint8 marker)
{
	return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Every scan libjpeg reads starts with the bytes FF DA, and every frame
// header with FF and its marker, so counting those pairs over the whole
// file (and taking the largest frame any of them declares) bounds what it
// can read, whatever the segments say; a pair inside metadata can only
// make the bound tighter.
bool JpegScansAllowed(const uint8* data, size_t size, std::string* error)
{
	int64 scans = 0;
	int64 pixels = 1;
	const uint8* end = data + size;
	for (const uint8* at = data; at + 1 < end; at++) {
		at = static_cast<const uint8*>(std::memchr(at, 0xff, size_t(end - 1 - at)));
		if (at == nullptr)
			break;
		if (at[1] == 0xda)
			scans++;
		else if (IsJpegFrameMarker(at[1]) && end - at >= 9)
			pixels = std::max(pixels, int64(at[5] << 8 | at[6]) * int64(at[7] << 8 | at[8]));
	}
	int64 allowed = std::min(kMaxJpegScans, std::max<int64>(1, kJpegScanPixelBudget / pixels));
	if (scans > allowed) {
		*error = "JPEG has " + std::to_string(scans) + " scans, more than the "
			+ std::to_string(allowed) + " its size allows";
		return false;
	}
	return true;
}

bool DecodeWithSdl(
	const uint8* data, size_t size, ImageFormat format, PixelTarget* target, std::string* error)
{
	if (format == ImageFormat::JPEG && !JpegScansAllowed(data, size, error))
		return false;
	std::lock_guard<std::mutex> lock(sDecodeLock);
	SurfacePtr surface = DecodeSurface(data, size, format, error);
	return surface != nullptr && ConvertInto(surface.get(), target, error);
}

// libpng's simplified reader (1.6.39) scrambles the rows of an interlaced
// 16-bit image as it scales it to 8 bits, so such a file goes to SDL_image
// instead. The probe made sure the file starts with its IHDR chunk.
bool IsInterlaced16BitPng(const uint8* data, size_t size)
{
	return size > 28 && data[24] == 16 && data[28] == 1;
}

// PNG goes through libpng's own simplified reader where it can, not
// SDL_image's, which applies no gamma and prints libpng's warnings. The
// reader writes B_RGB32's memory layout straight into the target.
bool DecodePng(const uint8* data, size_t size, PixelTarget* target, std::string* error)
{
	png_image image;
	std::memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&image, data, size)) {
		*error = std::string("cannot decode PNG: ") + image.message;
		return false;
	}
	if (!BitmapSizeAllowed(image.width, image.height)) {
		png_image_free(&image);
		*error = "PNG is larger than the kit's bitmaps";
		return false;
	}
	size_t bytesPerRow = 0;
	uint8* pixels = target->Allocate(int32(image.width), int32(image.height), &bytesPerRow);
	if (pixels == nullptr || bytesPerRow > size_t(INT_MAX)) {
		png_image_free(&image);
		*error = "out of memory for the pixels";
		return false;
	}
	image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
	if (!png_image_finish_read(&image, nullptr, pixels, png_int_32(bytesPerRow), nullptr)) {
		*error = std::string("cannot decode PNG: ") + image.message;
		return false;
	}
	MakeOpaque(pixels, image.width, image.height, bytesPerRow);
	return true;
}

// --- GIF: the first frame, drawn on the logical screen -----------------------

struct GifSource {
	const uint8* data;
	size_t size;
	size_t offset;
};

int ReadGifBytes(GifFileType* gif, GifByteType* into, int length)
{
	GifSource* source = static_cast<GifSource*>(gif->UserData);
	size_t left = source->size - source->offset;
	size_t count = length < 0 ? 0 : std::min(left, size_t(length));
	std::memcpy(into, source->data + source->offset, count);
	source->offset += count;
	return int(count);
}

struct GifCloser {
	void operator()(GifFileType* gif) const
	{
		int ignored;
		DGifCloseFile(gif, &ignored);
	}
};

std::string GifError(int code)
{
	const char* text = GifErrorString(code);
	return std::string("cannot decode GIF: ") + (text != nullptr ? text : "damaged file");
}

uint32 GifColour(const ColorMapObject* map, int index)
{
	if (map == nullptr || index < 0 || index >= map->ColorCount)
		return 0xff000000u;
	const GifColorType& c = map->Colors[index];
	return 0xff000000u | uint32(c.Red) << 16 | uint32(c.Green) << 8 | uint32(c.Blue);
}

// The rows of an interlaced frame come in four passes; each pass's rows in
// order, every pass starting over from the top.
std::vector<int> GifRowOrder(int height, bool interlaced)
{
	std::vector<int> rows;
	rows.reserve(size_t(height));
	if (!interlaced) {
		for (int y = 0; y < height; y++)
			rows.push_back(y);
		return rows;
	}
	const int start[4] = {0, 4, 2, 1};
	const int step[4] = {8, 8, 4, 2};
	for (int pass = 0; pass < 4; pass++) {
		for (int y = start[pass]; y < height; y += step[pass])
			rows.push_back(y);
	}
	return rows;
}

// Reads an extension block, noting the transparent colour a graphics
// control extension names for the frame after it.
bool ReadGifExtension(GifFileType* gif, int* transparent, std::string* error)
{
	int function = 0;
	GifByteType* block = nullptr;
	if (DGifGetExtension(gif, &function, &block) == GIF_ERROR) {
		*error = GifError(gif->Error);
		return false;
	}
	if (function == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4
		&& (block[1] & 1) != 0)
		*transparent = block[4];
	while (block != nullptr) {
		if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
			*error = GifError(gif->Error);
			return false;
		}
	}
	return true;
}

// Draws the frame whose descriptor was just read onto the logical screen,
// at the frame's own place on it. What the frame does not cover, or covers
// with its transparent colour, shows the screen's background.
bool DrawGifFrame(GifFileType* gif, int transparent, PixelTarget* target, std::string* error)
{
	const int width = gif->SWidth;
	const int height = gif->SHeight;
	const GifImageDesc& frame = gif->Image;
	if (!BitmapSizeAllowed(frame.Width, frame.Height)) {
		*error = "GIF frame is larger than the kit's bitmaps";
		return false;
	}
	const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
	if (map == nullptr) {
		*error = "GIF frame has no colours";
		return false;
	}
	size_t bytesPerRow = 0;
	uint8* pixels = target->Allocate(width, height, &bytesPerRow);
	if (pixels == nullptr) {
		*error = "out of memory for the pixels";
		return false;
	}
	uint32 background = GifColour(gif->SColorMap, gif->SBackGroundColor);
	for (int y = 0; y < height; y++) {
		uint32* row = reinterpret_cast<uint32*>(pixels + size_t(y) * bytesPerRow);
		for (int x = 0; x < width; x++)
			row[x] = background;
	}
	std::vector<GifPixelType> line(size_t(frame.Width));
	for (int y : GifRowOrder(frame.Height, frame.Interlace)) {
		if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) {
			*error = GifError(gif->Error);
			return false;
		}
		int64 screenY = int64(frame.Top) + y;
		if (screenY >= height)
			continue;
		uint32* row = reinterpret_cast<uint32*>(pixels + size_t(screenY) * bytesPerRow);
		for (int x = 0; x < frame.Width; x++) {
			int64 screenX = int64(frame.Left) + x;
			if (screenX < width && line[size_t(x)] != transparent)
				row[screenX] = GifColour(map, line[size_t(x)]);
		}
	}
	return true;
}

// A frame with damaged data is refused whole: giflib stops at the first bad
// code, and showing the rows before it would be showing half a picture.
bool DecodeGif(const uint8* data, size_t size, PixelTarget* target, std::string* error)
{
	GifSource source = {data, size, 0};
	int code = D_GIF_SUCCEEDED;
	std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadGifBytes, &code));
	if (gif == nullptr) {
		*error = GifError(code);
		return false;
	}
	if (!BitmapSizeAllowed(gif->SWidth, gif->SHeight)) {
		*error = "GIF is larger than the kit's bitmaps";
		return false;
	}

	int transparent = -1;
	for (;;) {
		GifRecordType record;
		if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
			*error = GifError(gif->Error);
			return false;
		}
		if (record == TERMINATE_RECORD_TYPE) {
			*error = "GIF holds no image";
			return false;
		}
		if (record == EXTENSION_RECORD_TYPE) {
			if (!ReadGifExtension(gif.get(), &transparent, error))
				return false;
			continue;
		}
		if (record != IMAGE_DESC_RECORD_TYPE)
			continue;
		if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
			*error = GifError(gif->Error);
			return false;
		}
		return DrawGifFrame(gif.get(), transparent, target, error);
	}
}

// A BMP of one pixel, decoded and converted once before any real image so
// that SDL builds its lazily made tables (CPU features, blitters) while it
// may still look at the system.
const uint8 kWarmUpBmp[] = {
	'B',
	'M',
	58,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	54,
	0,
	0,
	0,
	40,
	0,
	0,
	0,
	1,
	0,
	0,
	0,
	1,
	0,
	0,
	0,
	1,
	0,
	24,
	0,
	0,
	0,
	0,
	0,
	4,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0,
	0x10,
	0x20,
	0x30,
	0,
};

class DiscardTarget : public PixelTarget {
public:
	uint8* Allocate(int32 width, int32 height, size_t* bytesPerRow) override
	{
		*bytesPerRow = size_t(width) * 4;
		fPixels.assign(*bytesPerRow * size_t(height), 0);
		return fPixels.data();
	}

private:
	std::vector<uint8> fPixels;
};

} // namespace

void PrepareDecoders()
{
	IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
	DiscardTarget target;
	std::string error;
	DecodeWithSdl(kWarmUpBmp, sizeof(kWarmUpBmp), ImageFormat::BMP, &target, &error);
}

bool DecodeImage(
	const uint8* data, size_t size, ImageFormat format, PixelTarget* target, std::string* error)
{
	switch (format) {
		case ImageFormat::PNG:
			if (IsInterlaced16BitPng(data, size))
				break;
			return DecodePng(data, size, target, error);
		case ImageFormat::GIF:
			return DecodeGif(data, size, target, error);
		default:
			break;
	}
	return DecodeWithSdl(data, size, format, target, error);
}

} // namespace kit
