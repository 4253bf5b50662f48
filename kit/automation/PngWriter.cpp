#include "automation/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kit {
namespace automation {

namespace {

struct PngFailure {
	std::string message;
};

void OnPngError(png_structp png, png_const_charp message)
{
	auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
	failure->message = message;
	longjmp(png_jmpbuf(png), 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Everything that needs unwinding lives outside the setjmp frame.
bool Encode(FILE* file, const Frame& frame, std::vector<png_byte>& row, PngFailure& failure)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError,
		OnPngWarning);
	if (png == nullptr) {
		failure.message = "out of memory";
		return false;
	}
	png_infop info = png_create_info_struct(png);
	if (info == nullptr || setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return false;
	}
	png_init_io(png, file);
	png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8,
		PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (int32 y = 0; y < frame.height; y++) {
		for (int32 x = 0; x < frame.width; x++) {
			const uint32 p = frame.At(x, y);
			row[size_t(x) * 3] = png_byte(p >> 16);
			row[size_t(x) * 3 + 1] = png_byte(p >> 8);
			row[size_t(x) * 3 + 2] = png_byte(p);
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	return true;
}

} // namespace

bool WritePng(const std::string& path, const Frame& frame, std::string* error)
{
	if (frame.width <= 0 || frame.height <= 0) {
		*error = "nothing to save: the image is empty";
		return false;
	}
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr) {
		*error = "cannot write " + path + ": " + strerror(errno);
		return false;
	}
	std::vector<png_byte> row(size_t(frame.width) * 3);
	PngFailure failure;
	const bool encoded = Encode(file, frame, row, failure);
	const bool closed = fclose(file) == 0;
	if (encoded && closed)
		return true;
	*error = "cannot write " + path + ": "
		+ (encoded ? std::string(strerror(errno)) : failure.message);
	remove(path.c_str());
	return false;
}

} // namespace automation
} // namespace kit
