// SPDX-License-Identifier: MIT
// Fuzz target: the program's side of the translator protocol. Whatever a
// translator taken over by an image sends back (any message, no descriptor
// or several, a memfd of any size and seals, another kind of descriptor),
// kit::ReceiveBitmap returns NULL or a valid bitmap holding exactly the
// pixels the memfd held, and closes every descriptor it was sent.
//
// Input: one byte of flags, a 16-bit length, that many bytes of message,
// then the memfd's contents.

#include <Bitmap.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "interface/BitmapLimits.h"
#include "translation/Translator.h"
#include "translation/TranslatorProtocol.h"

namespace {

enum Flags : uint8 {
	kSendMemfd = 1,
	kSealAll = 2, // shrink, grow and write
	kSealShrinkOnly = 4,
	kSendSecondFd = 8,
	kSendPipe = 16, // a pipe in place of the memfd
	kSendNothing = 32, // the translator ends without a word
};

int OpenFds()
{
	int count = 0;
	if (DIR* dir = opendir("/proc/self/fd")) {
		while (readdir(dir) != nullptr)
			count++;
		closedir(dir);
	}
	return count;
}

int PixelMemfd(const uint8* data, size_t size, uint8 flags)
{
	int fd = memfd_create("fuzz-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
	if (fd < 0)
		return -1;
	if (size > 0 && write(fd, data, size) != ssize_t(size)) {
		close(fd);
		return -1;
	}
	if ((flags & kSealAll) != 0)
		fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE);
	else if ((flags & kSealShrinkOnly) != 0)
		fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK);
	return fd;
}

bool Send(int socket, const uint8* message, size_t length, const int* fds, size_t count)
{
	struct iovec part = {const_cast<uint8*>(message), length};
	struct msghdr header = {};
	header.msg_iov = &part;
	header.msg_iovlen = 1;
	alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int) * 2)] = {};
	if (count > 0) {
		header.msg_control = control;
		header.msg_controllen = CMSG_SPACE(sizeof(int) * count);
		struct cmsghdr* rights = CMSG_FIRSTHDR(&header);
		rights->cmsg_level = SOL_SOCKET;
		rights->cmsg_type = SCM_RIGHTS;
		rights->cmsg_len = CMSG_LEN(sizeof(int) * count);
		std::memcpy(CMSG_DATA(rights), fds, sizeof(int) * count);
	}
	return sendmsg(socket, &header, MSG_NOSIGNAL) >= 0;
}

[[noreturn]] void Fail(const char* what)
{
	std::fprintf(stderr, "%s\n", what);
	std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 3)
		return 0;
	uint8 flags = data[0];
	size_t length = std::min<size_t>(size_t(data[1] | data[2] << 8) % 1024, size - 3);
	const uint8* message = data + 3;
	const uint8* pixels = message + length;
	size_t pixelBytes = size - 3 - length;

	int before = OpenFds();
	int pair[2];
	if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
		return 0;

	int fds[2] = {-1, -1};
	size_t count = 0;
	if ((flags & kSendPipe) != 0) {
		int ends[2];
		if (pipe2(ends, O_CLOEXEC) == 0) {
			close(ends[1]);
			fds[count++] = ends[0];
		}
	} else if ((flags & kSendMemfd) != 0) {
		int fd = PixelMemfd(pixels, pixelBytes, flags);
		if (fd >= 0)
			fds[count++] = fd;
	}
	if ((flags & kSendSecondFd) != 0 && count > 0)
		fds[count++] = dup(fds[0]);
	if ((flags & kSendNothing) == 0)
		Send(pair[1], message, length, fds, count);
	for (size_t i = 0; i < count; i++)
		close(fds[i]);
	close(pair[1]);

	std::string error;
	std::unique_ptr<BBitmap> bitmap(kit::ReceiveBitmap(
		pair[0], std::chrono::steady_clock::now() + std::chrono::seconds(1), &error));
	close(pair[0]);
	if (OpenFds() != before)
		Fail("a descriptor the translator sent was left open");
	if (bitmap == nullptr) {
		if (error.empty())
			Fail("a refusal always says why");
		return 0;
	}

	// A bitmap came back: it is what the reply and the memfd hold.
	kit::TranslatorReply reply;
	if (length != sizeof(reply) || count != 1 || (flags & kSendPipe) != 0)
		Fail("a bitmap was made from an answer no translator sends");
	std::memcpy(&reply, message, sizeof(reply));
	BRect bounds = bitmap->Bounds();
	if (!bitmap->IsValid() || bitmap->ColorSpace() != B_RGB32
		|| uint32(bounds.IntegerWidth() + 1) != reply.width
		|| uint32(bounds.IntegerHeight() + 1) != reply.height
		|| reply.bytesPerRow * reply.height > pixelBytes)
		Fail("the bitmap is not the one the answer describes");
	for (uint32 y = 0; y < reply.height; y++) {
		const uint8* row = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
		for (uint32 x = 0; x < reply.width; x++) {
			uint32 got;
			uint32 sent;
			std::memcpy(&got, row + x * 4, 4);
			std::memcpy(&sent, pixels + y * reply.bytesPerRow + x * 4, 4);
			if (got != (sent | 0xff000000u))
				Fail("a pixel differs from the one sent");
		}
	}
	return 0;
}
