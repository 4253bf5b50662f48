// SPDX-License-Identifier: MIT
// How frames reach the X server: from memory shared with it (MIT-SHM, one
// FramePool a window) where the server is on this machine and takes a memfd,
// else over the socket in bands of PutImage requests straight from the
// frame's own pixels. The pools are made and used on the server thread and
// handed out to the windows' threads for their next frame's pixels.
#ifndef KIT_SERVER_X11_UPLOAD_H
#define KIT_SERVER_X11_UPLOAD_H

#include "server/Frame.h"
#include "server/x11/FramePool.h"

#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <mutex>

namespace kit {
namespace x11 {

class Upload {
public:
	// Learns what the server offers; the extension's data was prefetched.
	void Open(xcb_connection_t* connection, xcb_gcontext_t gc);
	// Closes every pool; nothing is uploaded after this.
	void Close();

	// The event code of MIT-SHM's completions; 0 where frames go by socket.
	uint8 CompletionEvent() const { return fCompletion; }
	// A completion: the server has read the image it was sent from a segment.
	void Completed(FramePool* pool, const xcb_generic_event_t* event) const;

	// Shared memory for the window's frames, its first segment of `bytes`;
	// null when the server shares none, and then, after the first refusal,
	// never again. Server thread.
	std::shared_ptr<FramePool> MakePool(int32 id, size_t bytes);
	// The window goes: its pool is closed. Server thread.
	void ClosePool(int32 id);

	// For the windows' threads (Backend::NewFrameStore, PrepareFrameStores).
	std::shared_ptr<FrameStore> NewFrameStore(int32 id, int32 width, int32 height);
	void PrepareFrameStores(int32 id, int32 width, int32 height);

	// The part `area` of the frame into the window, `dx` and `dy` further
	// right and down (where the kit's decoration is around the content):
	// from the pool's segment the frame was drawn into, else through the
	// socket. Server thread.
	void Put(xcb_window_t window, FramePool* pool, const Frame& frame, const PixelRect& area,
		int32 dx = 0, int32 dy = 0);

private:
	std::shared_ptr<FramePool> PoolOf(int32 id);
	void PutShared(xcb_window_t window, FramePool* pool, xcb_shm_seg_t segment, const Frame& frame,
		const PixelRect& area, int32 dx, int32 dy);
	void PutInBands(
		xcb_window_t window, const Frame& frame, const PixelRect& area, int32 dx, int32 dy);

	xcb_connection_t* fConnection = nullptr;
	xcb_gcontext_t fGc = 0;
	uint64 fMaximumRequestBytes = 0;
	bool fSharedMemory = false;
	bool fSharedMemoryChecked = false;
	uint8 fCompletion = 0;
	// The windows' pools again, for the windows' threads.
	std::mutex fMutex;
	std::map<int32, std::shared_ptr<FramePool>> fPools;
};

} // namespace x11
} // namespace kit

#endif
