// SPDX-License-Identifier: MIT
#include "translation/ImageFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

constexpr size_t kReadChunk = 64 * 1024;

// Closes the descriptor on every way out of ReadImageFile.
class FileDescriptor {
public:
	explicit FileDescriptor(int fd)
		: fFd(fd)
	{
	}
	~FileDescriptor()
	{
		if (fFd >= 0)
			close(fFd);
	}
	FileDescriptor(const FileDescriptor&) = delete;
	FileDescriptor& operator=(const FileDescriptor&) = delete;
	int Get() const { return fFd; }

private:
	int fFd;
};

std::string SystemError(const char* what, const char* path)
{
	return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Reads until end of file. The size fstat gave is only a hint: the file may
// grow or shrink while it is read, so the cap is checked on what arrives.
bool ReadAll(int fd, std::vector<uint8>* bytes, const char* path, std::string* error)
{
	for (;;) {
		size_t used = bytes->size();
		if (int64(used) > kMaxImageFileBytes) {
			*error = std::string("image file too large: ") + path;
			return false;
		}
		bytes->resize(used + kReadChunk);
		ssize_t got = read(fd, bytes->data() + used, kReadChunk);
		if (got < 0 && errno == EINTR) {
			bytes->resize(used);
			continue;
		}
		if (got < 0) {
			bytes->resize(used);
			*error = SystemError("cannot read", path);
			return false;
		}
		bytes->resize(used + size_t(got));
		if (got == 0)
			return true;
	}
}

} // namespace

bool ReadImageFile(const char* path, std::vector<uint8>* bytes, std::string* error)
{
	bytes->clear();
	if (path == nullptr || path[0] == '\0') {
		*error = "no image path given";
		return false;
	}

	// O_NONBLOCK keeps open() itself from waiting for the writer of a FIFO;
	// O_NOCTTY keeps a terminal device from becoming ours.
	FileDescriptor fd(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
	if (fd.Get() < 0) {
		*error = SystemError("cannot open", path);
		return false;
	}

	struct stat info;
	if (fstat(fd.Get(), &info) != 0) {
		*error = SystemError("cannot stat", path);
		return false;
	}
	if (!S_ISREG(info.st_mode)) {
		*error = std::string("not a regular file: ") + path;
		return false;
	}
	if (info.st_size > kMaxImageFileBytes) {
		*error = std::string("image file too large: ") + path;
		return false;
	}

	bytes->reserve(size_t(info.st_size) + kReadChunk);
	return ReadAll(fd.Get(), bytes, path, error);
}

} // namespace kit
