// SPDX-License-Identifier: MIT
// Messages that carry descriptors (SCM_RIGHTS) over the socket between a
// program and its translator, for both sides of it: the program sends the
// image and receives the pixels, the translator the other way round.
#ifndef KIT_TRANSLATION_DESCRIPTORS_H
#define KIT_TRANSLATION_DESCRIPTORS_H

#include <cstddef>
#include <vector>

#include <sys/types.h>

namespace kit {

// A descriptor closed when its owner goes.
class Fd {
public:
	explicit Fd(int fd = -1)
		: fFd(fd)
	{
	}
	~Fd() { Reset(); }
	Fd(Fd&& other) noexcept
		: fFd(other.Release())
	{
	}
	Fd& operator=(Fd&& other) noexcept
	{
		Reset(other.Release());
		return *this;
	}
	int Get() const { return fFd; }
	int Release()
	{
		int fd = fFd;
		fFd = -1;
		return fd;
	}
	void Reset(int fd = -1);

private:
	int fFd;
};

// Sends length bytes as one message, with fd when it is not -1. flags go
// to sendmsg (MSG_NOSIGNAL is always added). True when the whole message
// went; errno says why not.
bool SendWithDescriptor(int socket, const void* bytes, size_t length, int fd, int flags);

// One message as it came: its length (0 when the other end closed, -1 with
// errno on failure), its msg_flags (MSG_TRUNC, MSG_CTRUNC), and every
// descriptor it carried, owned here whatever else is wrong with it.
struct ReceivedMessage {
	ssize_t length = -1;
	int flags = 0;
	std::vector<Fd> fds;
};

// Receives one message into buffer, keeping up to maxFds descriptors (close
// on exec); more than that shows as MSG_CTRUNC, the kernel closing the rest.
// flags go to recvmsg.
ReceivedMessage ReceiveWithDescriptors(
	int socket, void* buffer, size_t capacity, size_t maxFds, int flags);

} // namespace kit

#endif
