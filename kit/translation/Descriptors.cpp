// SPDX-License-Identifier: MIT
#include "translation/Descriptors.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace kit {

// Sends and receives single socket messages that can carry descriptors beside their bytes. Each
// received descriptor goes straight into an Fd, which closes it when destroyed or reset, so a
// caller that wants to keep one must move or Release it. Sending leaves the caller's own
// descriptor open.
void Fd::Reset(int fd)
{
	if (fFd >= 0)
		close(fFd);
	fFd = fd;
}

bool SendWithDescriptor(int socket, const void* bytes, size_t length, int fd, int flags)
{
	struct iovec part = {const_cast<void*>(bytes), length};
	struct msghdr message = {};
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	// Aligned for the cmsghdr that is written into it.
	alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
	if (fd >= 0) {
		message.msg_control = control;
		message.msg_controllen = sizeof(control);
		struct cmsghdr* header = CMSG_FIRSTHDR(&message);
		header->cmsg_level = SOL_SOCKET;
		header->cmsg_type = SCM_RIGHTS;
		header->cmsg_len = CMSG_LEN(sizeof(int));
		// Copied bytewise, as CMSG_DATA need not be aligned for an int.
		std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
	}
	// A signal that interrupts the call before anything is sent only repeats it.
	ssize_t sent;
	do
		sent = sendmsg(socket, &message, flags | MSG_NOSIGNAL);
	while (sent < 0 && errno == EINTR);
	return sent == ssize_t(length);
}

ReceivedMessage ReceiveWithDescriptors(
	int socket, void* buffer, size_t capacity, size_t maxFds, int flags)
{
	struct iovec part = {buffer, capacity};
	std::vector<char> control(CMSG_SPACE(sizeof(int) * maxFds));
	struct msghdr message = {};
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	message.msg_control = control.data();
	message.msg_controllen = control.size();
	ReceivedMessage received;
	do
		received.length = recvmsg(socket, &message, flags | MSG_CMSG_CLOEXEC);
	while (received.length < 0 && errno == EINTR);
	if (received.length < 0)
		return received;
	received.flags = message.msg_flags;
	for (struct cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
		 header = CMSG_NXTHDR(&message, header)) {
		// The length test keeps the subtraction below from wrapping around.
		if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS
			|| header->cmsg_len < CMSG_LEN(0))
			continue;
		// With 4-byte ints, 8 bytes of payload are 2 descriptors.
		size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
		for (size_t i = 0; i < count; i++) {
			int fd;
			std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
			received.fds.emplace_back(fd);
		}
	}
	return received;
}

} // namespace kit
