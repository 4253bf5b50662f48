// SPDX-License-Identifier: MIT
// A translator that misbehaves as TVK_FAKE_TRANSLATOR says, for the tests
// of what the kit does with the answer (or the silence) of a translator
// gone wrong. Every mode first prints on its standard output and error, as
// a broken program might: none of that may reach the program's own.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "translation/TranslatorProtocol.h"

namespace {

using kit::TranslatorReply;

constexpr uint32 kWidth = 2;
constexpr uint32 kHeight = 2;
// The picture a well-behaved answer holds: one colour a pixel, top row first.
constexpr uint32 kPixels[4] = {0x00d72d2d, 0x00fac323, 0x0023a050, 0x001e46be};

int PixelMemfd(size_t length, int seals)
{
	int fd = memfd_create("fake-pixels", MFD_ALLOW_SEALING);
	if (ftruncate(fd, off_t(length)) != 0)
		return -1;
	size_t bytes = std::min(length, sizeof(kPixels));
	if (pwrite(fd, kPixels, bytes, 0) != ssize_t(bytes))
		return -1;
	if (seals != 0)
		fcntl(fd, F_ADD_SEALS, seals);
	return fd;
}

TranslatorReply Reply(
	uint32 width = kWidth, uint32 height = kHeight, uint64 bytesPerRow = kWidth * 4)
{
	TranslatorReply reply = {};
	reply.magic = kit::kTranslatorReplyMagic;
	reply.status = kit::kTranslatorDecoded;
	reply.width = width;
	reply.height = height;
	reply.bytesPerRow = bytesPerRow;
	return reply;
}

void Send(const void* bytes, size_t length, int fd = -1, int second = -1)
{
	struct iovec part = {const_cast<void*>(bytes), length};
	struct msghdr message = {};
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	int fds[2] = {fd, second};
	size_t count = fd < 0 ? 0 : second < 0 ? 1 : 2;
	alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(fds))] = {};
	if (count > 0) {
		message.msg_control = control;
		message.msg_controllen = CMSG_SPACE(sizeof(int) * count);
		struct cmsghdr* header = CMSG_FIRSTHDR(&message);
		header->cmsg_level = SOL_SOCKET;
		header->cmsg_type = SCM_RIGHTS;
		header->cmsg_len = CMSG_LEN(sizeof(int) * count);
		std::memcpy(CMSG_DATA(header), fds, sizeof(int) * count);
	}
	sendmsg(kit::kTranslatorSocketFd, &message, MSG_NOSIGNAL);
}

void SendReply(const TranslatorReply& reply, int fd, int second = -1)
{
	Send(&reply, sizeof(reply), fd, second);
}

constexpr int kAllSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
constexpr size_t kLength = sizeof(kPixels);

// The program's request: its image memfd, or -1.
int ReceiveRequest()
{
	kit::TranslatorRequest request;
	struct iovec part = {&request, sizeof(request)};
	struct msghdr message = {};
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))];
	message.msg_control = control;
	message.msg_controllen = sizeof(control);
	if (recvmsg(kit::kTranslatorSocketFd, &message, 0) != ssize_t(sizeof(request)))
		return -1;
	struct cmsghdr* header = CMSG_FIRSTHDR(&message);
	if (header == nullptr || header->cmsg_type != SCM_RIGHTS)
		return -1;
	int fd;
	std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
	return fd;
}

// What the kit hands a translator: the socket as descriptor 3, a sealed
// image on it, and nothing else of the program's.
bool GotOnlyWhatItShould(int image)
{
	int seals = fcntl(image, F_GET_SEALS);
	if (seals < 0 || (seals & kAllSeals) != kAllSeals)
		return false;
	int type = 0;
	socklen_t size = sizeof(type);
	if (getsockopt(kit::kTranslatorSocketFd, SOL_SOCKET, SO_TYPE, &type, &size) != 0
		|| type != SOCK_SEQPACKET)
		return false;
	DIR* dir = opendir("/proc/self/fd");
	if (dir == nullptr)
		return false;
	int own = dirfd(dir);
	bool only = true;
	while (struct dirent* entry = readdir(dir)) {
		if (entry->d_name[0] == '.')
			continue;
		int fd = std::atoi(entry->d_name);
		only = only && (fd <= kit::kTranslatorSocketFd || fd == image || fd == own);
	}
	closedir(dir);
	return only;
}

} // namespace

int main()
{
	std::printf("fake translator on stdout\n");
	std::fflush(stdout);
	std::fprintf(stderr, "fake translator on stderr\n");
	const char* chosen = std::getenv("TVK_FAKE_TRANSLATOR");
	std::string mode = chosen != nullptr ? chosen : "";
	// Every mode waits for the program's image, as a translator does.
	int image = ReceiveRequest();
	if (image < 0)
		return 0;

	if (mode == "good") {
		SendReply(Reply(), PixelMemfd(kLength, kAllSeals));
	} else if (mode == "only-its-descriptors") {
		if (GotOnlyWhatItShould(image))
			SendReply(Reply(), PixelMemfd(kLength, kAllSeals));
	} else if (mode == "answers-then-hangs") {
		SendReply(Reply(), PixelMemfd(kLength, kAllSeals));
		for (;;)
			pause();
	} else if (mode == "hangs") {
		for (;;)
			pause();
	} else if (mode == "busy-loop") {
		for (;;)
			__asm__ volatile("" ::: "memory");
	} else if (mode == "crashes") {
		raise(SIGSEGV);
	} else if (mode == "killed-mid-decode") {
		// Half the pixels written, then the end a signal brings.
		int fd = memfd_create("fake-pixels", MFD_ALLOW_SEALING);
		if (ftruncate(fd, kLength) == 0 && write(fd, kPixels, kLength / 2) > 0)
			raise(SIGKILL);
	} else if (mode == "exits-early") {
		return 0;
	} else if (mode == "garbage") {
		char noise[sizeof(TranslatorReply)];
		for (size_t i = 0; i < sizeof(noise); i++)
			noise[i] = char(i * 131 + 7);
		Send(noise, sizeof(noise), PixelMemfd(kLength, kAllSeals));
	} else if (mode == "short-answer") {
		TranslatorReply reply = Reply();
		Send(&reply, sizeof(reply) - 8, PixelMemfd(kLength, kAllSeals));
	} else if (mode == "size-larger-than-memfd") {
		SendReply(Reply(kWidth, kHeight * 1000), PixelMemfd(kLength, kAllSeals));
	} else if (mode == "size-beyond-limits") {
		SendReply(Reply(100000, 100000, 400000), PixelMemfd(kLength, kAllSeals));
	} else if (mode == "row-shorter-than-pixels") {
		SendReply(Reply(kWidth, kHeight, kWidth * 4 - 4), PixelMemfd(kLength, kAllSeals));
	} else if (mode == "unsealed") {
		SendReply(Reply(), PixelMemfd(kLength, 0));
	} else if (mode == "may-still-shrink") {
		SendReply(Reply(), PixelMemfd(kLength, F_SEAL_GROW | F_SEAL_WRITE));
	} else if (mode == "pipe-for-memfd") {
		int ends[2];
		if (pipe(ends) == 0)
			SendReply(Reply(), ends[0]);
	} else if (mode == "two-descriptors") {
		int fd = PixelMemfd(kLength, kAllSeals);
		SendReply(Reply(), fd, dup(fd));
	} else if (mode == "no-descriptor") {
		SendReply(Reply(), -1);
	}
	// Whatever is left open closes as the process ends.
	return 0;
}
