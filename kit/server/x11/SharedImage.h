// SPDX-License-Identifier: MIT
// Memory the X server shares (MIT-SHM), for a window's frame: the server
// reads the frame from there, so no pixels cross the socket. A memfd passed over the connection, so nothing outlives the
// program (no System V segment left behind by a crash).
#ifndef KIT_SERVER_X11_SHARED_IMAGE_H
#define KIT_SERVER_X11_SHARED_IMAGE_H

#include <SupportDefs.h>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>

namespace kit {
namespace x11 {

class SharedImage {
public:
	SharedImage() = default;
	~SharedImage();
	SharedImage(const SharedImage&) = delete;
	SharedImage& operator=(const SharedImage&) = delete;

	// Room for `bytes`, the memory attached to the server. `checked` waits
	// for the server's answer, for the first segment of a connection; false
	// when the server refused or memory ran out.
	bool Reserve(xcb_connection_t* connection, size_t bytes, bool checked);
	void Release(xcb_connection_t* connection);

	// Detaches the segment from the server, keeping the memory; Release
	// then only unmaps it.
	void Detach(xcb_connection_t* connection);

	bool Attached() const { return fSegment != 0; }
	size_t Capacity() const { return fSize; }
	uint32* Pixels() const { return static_cast<uint32*>(fMemory); }
	xcb_shm_seg_t Segment() const { return fSegment; }

private:
	void Unmap();

	void* fMemory = nullptr;
	size_t fSize = 0;
	xcb_shm_seg_t fSegment = 0;
};

} // namespace x11
} // namespace kit

#endif
