#include "translation/ImageDecoder.h"

#include <cstring>
#include <memory>
#include <mutex>

#include <SDL.h>
#include <SDL_image.h>

#include <Bitmap.h>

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
// Codecs in separate libraries are set up on first use only, so a BMP
// never pays for libpng or libjpeg.
SDL_Surface* Decode(SDL_RWops* source, ImageFormat format)
{
	switch (format) {
		case ImageFormat::BMP:
			return IMG_LoadBMP_RW(source);
		case ImageFormat::PNG:
			if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
				return nullptr;
			return IMG_LoadPNG_RW(source);
		case ImageFormat::JPEG:
			if ((IMG_Init(IMG_INIT_JPG) & IMG_INIT_JPG) == 0)
				return nullptr;
			return IMG_LoadJPG_RW(source);
		case ImageFormat::GIF:
			return IMG_LoadGIF_RW(source);
		case ImageFormat::TGA:
			return IMG_LoadTGA_RW(source);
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

SurfacePtr DecodeToArgb(const std::vector<uint8>& bytes, ImageFormat format,
	std::string* error)
{
	SDL_ClearError();
	SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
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
	// ARGB8888 is one 0xAARRGGBB word a pixel in host order: B_RGB32's layout.
	SurfacePtr converted(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
	if (converted == nullptr)
		*error = SdlError("cannot convert image to 32 bits");
	return converted;
}

// B_RGB32 ignores alpha, so any the image had is dropped and every pixel is
// written opaque; transparent pixels keep whatever colour they stored.
void CopyOpaque(SDL_Surface* surface, BBitmap* bitmap)
{
	const uint8* sourceRow = static_cast<const uint8*>(surface->pixels);
	uint8* targetRow = static_cast<uint8*>(bitmap->Bits());
	for (int y = 0; y < surface->h; y++) {
		const uint32* source = reinterpret_cast<const uint32*>(sourceRow);
		uint32* target = reinterpret_cast<uint32*>(targetRow);
		for (int x = 0; x < surface->w; x++)
			target[x] = source[x] | 0xff000000u;
		sourceRow += surface->pitch;
		targetRow += bitmap->BytesPerRow();
	}
}

} // namespace

BBitmap* DecodeImage(const std::vector<uint8>& bytes, ImageFormat format,
	std::string* error)
{
	std::lock_guard<std::mutex> lock(sDecodeLock);
	SurfacePtr surface = DecodeToArgb(bytes, format, error);
	if (surface == nullptr)
		return nullptr;

	BRect bounds(0, 0, float(surface->w - 1), float(surface->h - 1));
	std::unique_ptr<BBitmap> bitmap(new (std::nothrow) BBitmap(bounds, B_RGB32));
	if (bitmap == nullptr || !bitmap->IsValid()) {
		*error = "out of memory for the bitmap";
		return nullptr;
	}
	if (SDL_LockSurface(surface.get()) != 0) {
		*error = SdlError("cannot read the decoded pixels");
		return nullptr;
	}
	CopyOpaque(surface.get(), bitmap.get());
	SDL_UnlockSurface(surface.get());
	return bitmap.release();
}

} // namespace kit
