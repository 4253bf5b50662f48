// SPDX-License-Identifier: MIT
// The program's reading of a translator's answer (ReceiveBitmap in
// Translator.h): nothing of it is believed until it is checked, since the
// translator decodes hostile bytes and may have been taken over by them.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <Bitmap.h>

#include "interface/BitmapLimits.h"
#include "translation/Descriptors.h"
#include "translation/Translator.h"
#include "translation/TranslatorProcess.h"
#include "translation/TranslatorProtocol.h"

namespace kit {

namespace {

constexpr int kRequiredSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
// More descriptors than a translator may send are read, so that every one
// that came is known and closed.
constexpr size_t kMaxReceivedFds = 8;

// The refusal's text is only ever shown to a developer, but is still kept
// to one line of printable characters.
std::string RefusalText(const TranslatorReply& reply)
{
	std::string text;
	for (char c : reply.message) {
		if (c == '\0')
			break;
		text += (c >= ' ' && c <= '~') ? c : '?';
	}
	return "the translator refused the image: " + text;
}

bool WaitReadable(int socket, std::chrono::steady_clock::time_point deadline, std::string* error)
{
	for (;;) {
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now())
						.count();
		if (left <= 0) {
			*error = "the translator did not answer in time";
			return false;
		}
		struct pollfd wait = {socket, POLLIN, 0};
		int ready = poll(&wait, 1, int(std::min<long long>(left, 60000)));
		if (ready < 0 && errno != EINTR) {
			*error = SystemError("cannot wait for the translator");
			return false;
		}
		if (ready > 0)
			return true;
	}
}

// The numbers of a decoded answer, before its memfd is looked at.
bool GeometryAllowed(const TranslatorReply& reply, std::string* error)
{
	if (!BitmapSizeAllowed(reply.width, reply.height)) {
		*error = "the translator sent a size the kit does not make";
		return false;
	}
	uint64 rowPixels = uint64(reply.width) * kBitmapBytesPerPixel;
	if (reply.bytesPerRow < rowPixels || reply.bytesPerRow - rowPixels >= kMaxRowPadding
		|| reply.bytesPerRow % 4 != 0) {
		*error = "the translator sent a bad row length";
		return false;
	}
	return true;
}

// A memfd that could still shrink would turn a read of its mapping into
// SIGBUS, one that could still be written would change under the copy.
bool MemfdHolds(int fd, uint64 length, std::string* error)
{
	int seals = fcntl(fd, F_GET_SEALS);
	if (seals < 0 || (seals & kRequiredSeals) != kRequiredSeals) {
		*error = "the translator's pixels are not sealed";
		return false;
	}
	struct stat info;
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0
		|| uint64(info.st_size) < length) {
		*error = "the translator sent fewer pixels than it said";
		return false;
	}
	return true;
}

// Copies the pixels out of the sealed memfd into a bitmap of the program's
// own, checking the memfd first.
BBitmap* BitmapFromMemfd(int fd, const TranslatorReply& reply, std::string* error)
{
	if (!GeometryAllowed(reply, error))
		return nullptr;
	uint64 length = reply.bytesPerRow * reply.height;
	if (!MemfdHolds(fd, length, error))
		return nullptr;
	void* map = mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED, fd, 0);
	if (map == MAP_FAILED) {
		*error = SystemError("cannot map the translator's pixels");
		return nullptr;
	}

	BRect bounds(0, 0, float(reply.width - 1), float(reply.height - 1));
	std::unique_ptr<BBitmap> bitmap(new (std::nothrow) BBitmap(bounds, B_RGB32));
	if (bitmap == nullptr || !bitmap->IsValid()) {
		munmap(map, size_t(length));
		*error = "out of memory for the bitmap";
		return nullptr;
	}
	const uint8* from = static_cast<const uint8*>(map);
	uint8* to = static_cast<uint8*>(bitmap->Bits());
	for (uint32 y = 0; y < reply.height; y++) {
		const uint32* source = reinterpret_cast<const uint32*>(from + y * reply.bytesPerRow);
		uint32* target = reinterpret_cast<uint32*>(to + size_t(y) * size_t(bitmap->BytesPerRow()));
		for (uint32 x = 0; x < reply.width; x++)
			target[x] = source[x] | 0xff000000u;
	}
	munmap(map, size_t(length));
	return bitmap.release();
}

// The message as a whole: one reply, whole, and the descriptors that may
// come with it.
bool ReplyWellFormed(const ReceivedMessage& message, std::string* error)
{
	if (message.length < 0) {
		*error = SystemError("cannot read the translator's answer");
		return false;
	}
	if (message.length == 0) {
		*error = "the translator ended without answering";
		return false;
	}
	if (size_t(message.length) != sizeof(TranslatorReply) || (message.flags & MSG_TRUNC) != 0) {
		*error = "the translator's answer has the wrong size";
		return false;
	}
	if ((message.flags & MSG_CTRUNC) != 0) {
		*error = "the translator sent too many descriptors";
		return false;
	}
	return true;
}

} // namespace

BBitmap* ReceiveBitmap(
	int socket, std::chrono::steady_clock::time_point deadline, std::string* error)
{
	if (!WaitReadable(socket, deadline, error))
		return nullptr;

	// One byte more than a reply, to tell a longer message from a reply.
	alignas(TranslatorReply) char buffer[sizeof(TranslatorReply) + 1];
	ReceivedMessage message =
		ReceiveWithDescriptors(socket, buffer, sizeof(buffer), kMaxReceivedFds, MSG_DONTWAIT);
	if (!ReplyWellFormed(message, error))
		return nullptr;
	TranslatorReply reply;
	std::memcpy(&reply, buffer, sizeof(reply));
	if (reply.magic != kTranslatorReplyMagic) {
		*error = "the translator's answer is not one";
		return nullptr;
	}
	if (reply.status == kTranslatorRefused && message.fds.empty()) {
		*error = RefusalText(reply);
		return nullptr;
	}
	if (reply.status != kTranslatorDecoded || message.fds.size() != 1) {
		*error = "the translator's answer does not hold one image";
		return nullptr;
	}
	return BitmapFromMemfd(message.fds[0].Get(), reply, error);
}

} // namespace kit
