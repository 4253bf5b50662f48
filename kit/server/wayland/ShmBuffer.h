// SPDX-License-Identifier: MIT
// One wl_buffer of shared memory, as a window draws into it: busy from the
// commit that shows it until the compositor releases it.
#ifndef KIT_SERVER_WAYLAND_SHM_BUFFER_H
#define KIT_SERVER_WAYLAND_SHM_BUFFER_H

#include <SupportDefs.h>

#include <functional>

struct wl_buffer;
struct wl_shm;

namespace kit {
namespace wayland {

class ShmBuffer {
public:
	ShmBuffer() = default;
	~ShmBuffer() { Release(); }
	ShmBuffer(const ShmBuffer&) = delete;
	ShmBuffer& operator=(const ShmBuffer&) = delete;

	// ARGB8888, so that what lies beside a window's tab can be clear.
	bool Make(wl_shm* shm, int32 width, int32 height);
	void Release();

	bool Ready() const { return fBuffer != nullptr; }
	bool Busy() const { return fBusy; }
	void SetBusy() { fBusy = true; }
	// Called when the compositor gives the buffer back.
	void OnRelease(std::function<void()> released) { fOnRelease = std::move(released); }
	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	uint32* Pixels() const { return fPixels; }
	wl_buffer* Buffer() const { return fBuffer; }

private:
	static void Released(void* data, wl_buffer* buffer);

	wl_buffer* fBuffer = nullptr;
	uint32* fPixels = nullptr;
	size_t fBytes = 0;
	int32 fWidth = 0;
	int32 fHeight = 0;
	bool fBusy = false;
	std::function<void()> fOnRelease;
};

} // namespace wayland
} // namespace kit

#endif
