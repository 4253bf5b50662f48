// SPDX-License-Identifier: MIT
// The memory one window's frames are presented into, shared with the X
// server (MIT-SHM): the window's thread draws each frame into a free
// segment, and the X server reads it from there, for the frame itself and
// for every exposure after it. A segment is written again only once no frame
// holds it and the X server has finished every image it was sent from it
// (the ShmCompletion of each), since the server reads it in its own time.
#ifndef KIT_SERVER_X11_FRAME_POOL_H
#define KIT_SERVER_X11_FRAME_POOL_H

#include "server/Frame.h"
#include "server/x11/SharedImage.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <memory>
#include <mutex>
#include <vector>

namespace kit {
namespace x11 {

class FramePool : public std::enable_shared_from_this<FramePool> {
public:
	explicit FramePool(xcb_connection_t* connection)
		: fConnection(connection)
	{
	}
	~FramePool();
	FramePool(const FramePool&) = delete;
	FramePool& operator=(const FramePool&) = delete;

	// A first segment of `bytes`, its pages touched, so that the first frame
	// is drawn without a page fault. `checked` waits for the server's answer; false when
	// it refused. Server thread, before any Take.
	bool Prepare(size_t bytes, bool checked);
	// Segments of `bytes`, their pages touched, until the pool has three:
	// the frame on the screen holds one, and a quick click draws two frames
	// (the button pressed, then released) before the server has taken the
	// first.
	// Any thread; the segments are made and their pages touched without the
	// pool's lock, which the server thread takes for every image it sends
	// and every completion.
	void PrepareSpares(size_t bytes);
	// A frame of `bytes` larger than the one before it came (the window
	// grows): where no free segment would take a frame a quarter larger,
	// the smallest free one is made anew with room for half as much again,
	// its pages touched (a new one where none is free and the pool has fewer
	// than three), so that the next step of a resize finds one ready
	// and the frame drawn into it touches no new page. A segment a frame
	// holds (being drawn, on its way, shown) or the server may still read is
	// never replaced. Any thread, as PrepareSpares.
	void PrepareLarger(size_t bytes);
	// A free segment for a frame of that size, or null (every segment in use
	// and no more may be made, or the pool closed): the frame then keeps its
	// own pixels. Any thread.
	std::shared_ptr<FrameStore> Take(int32 width, int32 height);
	// The segment the store is, when it is one of this pool's; 0 otherwise.
	xcb_shm_seg_t SegmentOf(const FrameStore* store) const;
	// The server was sent an image from the segment, to be answered with a
	// ShmCompletion; it answered. Server thread.
	void Reading(xcb_shm_seg_t segment);
	void Finished(xcb_shm_seg_t segment);
	// The window or the connection goes: every segment is detached now, and
	// the memory a frame still holds is unmapped when that frame goes.
	void Close();

	// Segments a window may have at once: the frame the server shows, the
	// one on its way, one being drawn, one the server may still be reading.
	static constexpr size_t kMaximumSegments = 4;

private:
	class Store;
	struct Slot {
		std::unique_ptr<SharedImage> image = std::make_unique<SharedImage>();
		bool taken = false;
		int32 reads = 0; // images sent from it the server has not finished
	};
	void Give(SharedImage* image);
	SharedImage* TakeToGrowLocked(size_t bytes);
	void Replace(SharedImage* image, std::unique_ptr<SharedImage>* larger);

	std::mutex fPrepareMutex; // taken before fMutex, by PrepareSpares, PrepareLarger and Close
	mutable std::mutex fMutex;
	xcb_connection_t* fConnection; // null once closed
	std::vector<Slot> fSlots;
};

} // namespace x11
} // namespace kit

#endif
