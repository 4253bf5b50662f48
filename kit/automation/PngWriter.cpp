// SPDX-License-Identifier: MIT
#include "automation/PngWriter.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {
namespace automation {

namespace {

// Encodes a frame as a PNG into a temporary file in the target's folder, then renames it over the
// target. WritePng picks the folder, opens the temporary and sizes the row buffer; Encode drives
// libpng over them. A libpng error jumps back into Encode, and its text reaches WritePng through a
// PngFailure that WritePng owns.
struct PngFailure {
	std::string message;
};

void OnPngError(png_structp png, png_const_charp message)
{
	auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
	failure->message = message;
	// libpng requires that an error handler does not return. The text is stored first, since the
	// jump lands at the setjmp in Encode.
	longjmp(png_jmpbuf(png), 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Everything that needs unwinding lives outside the setjmp frame.
bool Encode(FILE* file, const Frame& frame, std::vector<png_byte>& row, PngFailure& failure)
{
	png_structp png =
		png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
	if (png == nullptr) {
		failure.message = "out of memory";
		return false;
	}
	png_infop info = png_create_info_struct(png);
	// An error in a later png_ call returns here a second time with a nonzero value, so one branch
	// cleans up after both a failed allocation and a failed write.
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
			// The casts keep the low 8 bits: 0xFF336699 gives 0x33, 0x66, 0x99, and the top byte
			// is lost.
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
	const auto fail = [&](const std::string& why) {
		*error = "cannot write " + path + ": " + why;
		return false;
	};
	if (frame.width <= 0 || frame.height <= 0) {
		*error = "nothing to save: the image is empty";
		return false;
	}
	const size_t slash = path.find_last_of('/');
	// "shot.png" gives ".", "/shot.png" gives "/", "out/shot.png" gives "out".
	const std::string folder = slash == std::string::npos ? "."
		: slash == 0									  ? "/"
														  : path.substr(0, slash);
	const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	if (name.empty() || name == "." || name == "..")
		return fail("it names a directory, not a file");
	// The check, the creation and the rename all go through this descriptor, so they stay in one
	// folder even if its path is renamed meanwhile.
	const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (directory < 0)
		return fail(strerror(errno));
	// Only a new file, or a regular file replaced whole: a link would lead
	// the picture elsewhere, a device or pipe would take it (or hold the
	// writer) and then be unlinked.
	struct stat status;
	if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
		&& !S_ISREG(status.st_mode)) {
		close(directory);
		return fail(std::string(S_ISLNK(status.st_mode) ? "it is a symbolic link"
							: S_ISDIR(status.st_mode)	? "it is a directory"
														: "it is not a regular file")
			+ "; only a new or a regular file is written");
	}
	// Written beside it under a name of its own, then renamed over it: the
	// file is whole or not there, and whoever holds the old one keeps it.
	std::string temporary;
	int fd = -1;
	for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
		char suffix[16];
		snprintf(suffix, sizeof(suffix), ".%08x", unsigned(random()));
		// The name is cut so that the result stays within the usual 255-byte limit: 1 + 200 + 9 +
		// 5 = 215 at most.
		temporary = "." + name.substr(0, 200) + suffix + ".part";
		fd = openat(directory, temporary.c_str(),
			O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
		// Only a name already taken is worth another try; other errors would repeat.
		if (fd < 0 && errno != EEXIST)
			break;
	}
	if (fd < 0) {
		// Copied before close, which may change errno.
		const std::string why = strerror(errno);
		close(directory);
		return fail(why);
	}
	FILE* file = fdopen(fd, "wb");
	if (file == nullptr) {
		const std::string why = strerror(errno);
		close(fd);
		unlinkat(directory, temporary.c_str(), 0);
		close(directory);
		return fail(why);
	}
	std::vector<png_byte> row(size_t(frame.width) * 3);
	PngFailure failure;
	const bool encoded = Encode(file, frame, row, failure);
	// fclose flushes what is still buffered, so a full disk may show only here.
	const bool closed = fclose(file) == 0;
	const int closeError = errno;
	if (encoded && closed && renameat(directory, temporary.c_str(), directory, name.c_str()) == 0) {
		close(directory);
		return true;
	}
	const std::string why = !encoded ? failure.message : strerror(closed ? errno : closeError);
	unlinkat(directory, temporary.c_str(), 0);
	close(directory);
	return fail(why);
}

} // namespace automation
} // namespace kit
