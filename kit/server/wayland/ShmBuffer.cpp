// SPDX-License-Identifier: MIT
#include "server/wayland/ShmBuffer.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

namespace kit {
namespace wayland {

// Backs a wl_buffer with a memory file that this process and the compositor both map, so pixels
// written here need no copying to be shown. Make first calls Release, which lets one object be
// made again at another size, and Released is the compositor's callback.
bool ShmBuffer::Make(wl_shm* shm, int32 width, int32 height)
{
	Release();
	const int32 stride = width * 4;
	fBytes = size_t(stride) * size_t(height);
	const int fd = memfd_create("kit-window", MFD_CLOEXEC);
	if (fd < 0)
		return false;
	if (ftruncate(fd, off_t(fBytes)) != 0) {
		close(fd);
		return false;
	}
	void* pixels = mmap(nullptr, fBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
	if (pixels == MAP_FAILED) {
		close(fd);
		return false;
	}
	wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(fBytes));
	fBuffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_ARGB8888);
	wl_shm_pool_destroy(pool);
	// The mapping keeps the memory alive, and libwayland duplicated the descriptor when it queued
	// the pool request.
	close(fd);
	static const wl_buffer_listener listener = {&ShmBuffer::Released};
	wl_buffer_add_listener(fBuffer, &listener, this);
	fPixels = static_cast<uint32*>(pixels);
	fWidth = width;
	fHeight = height;
	fBusy = false;
	return true;
}

void ShmBuffer::Release()
{
	if (fBuffer != nullptr)
		wl_buffer_destroy(fBuffer);
	if (fPixels != nullptr)
		munmap(fPixels, fBytes);
	fBuffer = nullptr;
	fPixels = nullptr;
	fBytes = 0;
	fWidth = fHeight = 0;
	fBusy = false;
}

void ShmBuffer::Released(void* data, wl_buffer*)
{
	ShmBuffer* self = static_cast<ShmBuffer*>(data);
	self->fBusy = false;
	// fBusy is cleared first, so the callback already finds the buffer free.
	if (self->fOnRelease)
		self->fOnRelease();
}

} // namespace wayland
} // namespace kit
