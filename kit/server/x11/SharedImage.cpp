// SPDX-License-Identifier: MIT
#include "server/x11/SharedImage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace kit {
namespace x11 {

SharedImage::~SharedImage()
{
	Unmap();
}

bool SharedImage::Reserve(xcb_connection_t* connection, size_t bytes, bool checked)
{
	if (fSegment != 0 && bytes <= fSize)
		return true;
	Release(connection);
	// Headroom, so that a window the user drags larger does not make a new
	// segment for every step.
	const size_t page = size_t(sysconf(_SC_PAGESIZE));
	const size_t size = ((bytes + bytes / 4) + page - 1) / page * page;
	const int fd = memfd_create("kit-frame", MFD_CLOEXEC);
	if (fd < 0)
		return false;
	if (ftruncate(fd, off_t(size)) != 0) {
		close(fd);
		return false;
	}
	void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
	if (memory == MAP_FAILED) {
		close(fd);
		return false;
	}
	const xcb_shm_seg_t segment = xcb_generate_id(connection);
	// The connection takes the descriptor and closes it once sent.
	if (checked) {
		xcb_generic_error_t* error =
			xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment, fd, 0));
		if (error != nullptr) {
			free(error);
			munmap(memory, size);
			return false;
		}
	} else {
		xcb_shm_attach_fd(connection, segment, fd, 0);
	}
	fMemory = memory;
	fSize = size;
	fSegment = segment;
	return true;
}

void SharedImage::Release(xcb_connection_t* connection)
{
	if (fSegment != 0 && connection != nullptr)
		xcb_shm_detach(connection, fSegment);
	fSegment = 0;
	Unmap();
}

void SharedImage::Detach(xcb_connection_t* connection)
{
	if (fSegment != 0)
		xcb_shm_detach(connection, fSegment);
	fSegment = 0;
}

void SharedImage::Unmap()
{
	if (fMemory != nullptr)
		munmap(fMemory, fSize);
	fMemory = nullptr;
	fSize = 0;
}

} // namespace x11
} // namespace kit
