#include "translation/ImageDecoder.h"

#include <bit>
#include <cstring>
#include <memory>
#include <mutex>

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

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
// SDL_image's libjpeg set-up is asked for by the first JPEG only; BMP and
// TGA are read by SDL's and SDL_image's own code.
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
		case ImageFormat::Unknown:
			break;
	}
	SDL_SetError("no decoder for this format");
	return nullptr;
}

// SDL keeps an error buffer for each thread that sets an error, and frees it
// only for the threads it started itself. Images are loaded on the kit's
// own threads, so the buffer is freed when such a thread ends.
class SdlThreadState {
public:
	~SdlThreadState() { SDL_TLSCleanup(); }
};

void FreeSdlStateAtThreadExit()
{
	thread_local SdlThreadState state;
	(void)state;
}

std::string SdlError(const char* what)
{
	const char* detail = SDL_GetError();
	if (detail == nullptr || detail[0] == '\0')
		return what;
	return std::string(what) + ": " + detail;
}

SurfacePtr DecodeSurface(const std::vector<uint8>& bytes, ImageFormat format,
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
	return decoded;
}

// Converts the decoded pixels straight into the bitmap's memory, so that an
// image at the size limit costs the decoder's surface and the bitmap, not a
// third, converted copy in between. ARGB8888 is one 0xAARRGGBB word a pixel
// in host order: B_RGB32's layout.
bool ConvertInto(SDL_Surface* decoded, BBitmap* bitmap, std::string* error)
{
	SurfacePtr target(SDL_CreateRGBSurfaceWithFormatFrom(bitmap->Bits(), decoded->w,
		decoded->h, 32, bitmap->BytesPerRow(), SDL_PIXELFORMAT_ARGB8888));
	if (target == nullptr) {
		*error = SdlError("cannot convert image to 32 bits");
		return false;
	}
	// A copy, not a composition: no blending and no transparent colour.
	SDL_SetSurfaceBlendMode(decoded, SDL_BLENDMODE_NONE);
	SDL_SetColorKey(decoded, SDL_FALSE, 0);
	if (SDL_BlitSurface(decoded, nullptr, target.get(), nullptr) != 0) {
		*error = SdlError("cannot convert image to 32 bits");
		return false;
	}
	return true;
}

// B_RGB32 ignores alpha, so any the image had is dropped and every pixel is
// made opaque; transparent pixels keep whatever colour they stored.
void MakeOpaque(BBitmap* bitmap)
{
	uint32* pixel = static_cast<uint32*>(bitmap->Bits());
	uint32* end = pixel + bitmap->BitsLength() / 4;
	for (; pixel < end; pixel++)
		*pixel |= 0xff000000u;
}

BBitmap* NewBitmap(int64 width, int64 height, std::string* error)
{
	BRect bounds(0, 0, float(width - 1), float(height - 1));
	std::unique_ptr<BBitmap> bitmap(new (std::nothrow) BBitmap(bounds, B_RGB32));
	if (bitmap == nullptr || !bitmap->IsValid()) {
		*error = "out of memory for the bitmap";
		return nullptr;
	}
	return bitmap.release();
}

// PNG goes through libpng's own simplified reader rather than SDL_image:
// SDL_image leaves libpng's default handlers in place, which print every
// error and warning (even the harmless ones of valid files) to stderr,
// and loading an image must stay silent. The reader writes B_RGB32's
// memory layout straight into the bitmap.
BBitmap* DecodePng(const std::vector<uint8>& bytes, std::string* error)
{
	png_image image;
	std::memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
		*error = std::string("cannot decode PNG: ") + image.message;
		return nullptr;
	}
	if (!BitmapSizeAllowed(image.width, image.height)) {
		png_image_free(&image);
		*error = "PNG is larger than the kit's bitmaps";
		return nullptr;
	}
	std::unique_ptr<BBitmap> bitmap(NewBitmap(image.width, image.height, error));
	if (bitmap == nullptr) {
		png_image_free(&image);
		return nullptr;
	}
	image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA
		: PNG_FORMAT_ARGB;
	if (!png_image_finish_read(&image, nullptr, bitmap->Bits(), bitmap->BytesPerRow(),
			nullptr)) {
		*error = std::string("cannot decode PNG: ") + image.message;
		return nullptr;
	}
	MakeOpaque(bitmap.get());
	return bitmap.release();
}

BBitmap* DecodeWithSdl(const std::vector<uint8>& bytes, ImageFormat format,
	std::string* error)
{
	std::lock_guard<std::mutex> lock(sDecodeLock);
	FreeSdlStateAtThreadExit();
	SurfacePtr surface = DecodeSurface(bytes, format, error);
	if (surface == nullptr)
		return nullptr;

	std::unique_ptr<BBitmap> bitmap(NewBitmap(surface->w, surface->h, error));
	if (bitmap == nullptr || !ConvertInto(surface.get(), bitmap.get(), error))
		return nullptr;
	MakeOpaque(bitmap.get());
	return bitmap.release();
}

} // namespace

BBitmap* DecodeImage(const std::vector<uint8>& bytes, ImageFormat format,
	std::string* error)
{
	if (format == ImageFormat::PNG)
		return DecodePng(bytes, error);
	return DecodeWithSdl(bytes, format, error);
}

} // namespace kit
