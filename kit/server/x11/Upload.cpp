// SPDX-License-Identifier: MIT
#include "server/x11/Upload.h"

#include "server/x11/Bands.h"

#include <xcb/shm.h>
#include <xcb/xcbext.h>

#include <sys/socket.h>
#include <sys/uio.h>

#include <cstdlib>
#include <vector>

namespace kit {
namespace x11 {

namespace {

// The segments' memfds pass over a local socket only.
bool OnLocalSocket(xcb_connection_t* connection)
{
	sockaddr_storage address = {};
	socklen_t length = sizeof(address);
	if (getsockname(
			xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address), &length)
		!= 0)
		return false;
	return address.ss_family == AF_UNIX;
}

} // namespace

void Upload::Open(xcb_connection_t* connection, xcb_gcontext_t gc)
{
	fConnection = connection;
	fGc = gc;
	const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
	if (shm != nullptr && shm->present && OnLocalSocket(connection)) {
		xcb_shm_query_version_reply_t* version =
			xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
		// Passing a memfd takes version 1.2.
		fSharedMemory = version != nullptr
			&& (version->major_version > 1
				|| (version->major_version == 1 && version->minor_version >= 2));
		free(version);
		fCompletion = shm->first_event + XCB_SHM_COMPLETION;
	}
	fMaximumRequestBytes = uint64(xcb_get_maximum_request_length(connection)) * 4;
}

void Upload::Close()
{
	std::lock_guard<std::mutex> lock(fMutex);
	for (auto& [id, pool] : fPools)
		pool->Close();
	fPools.clear();
}

void Upload::Completed(FramePool* pool, const xcb_generic_event_t* event) const
{
	if (pool != nullptr)
		pool->Finished(reinterpret_cast<const xcb_shm_completion_event_t*>(event)->shmseg);
}

std::shared_ptr<FramePool> Upload::MakePool(int32 id, size_t bytes)
{
	if (!fSharedMemory)
		return nullptr;
	auto pool = std::make_shared<FramePool>(fConnection);
	if (pool->Prepare(bytes, !fSharedMemoryChecked)) {
		fSharedMemoryChecked = true;
		std::lock_guard<std::mutex> lock(fMutex);
		fPools[id] = pool;
		return pool;
	}
	if (!fSharedMemoryChecked) {
		// The server would not share memory with us: the socket it is.
		fSharedMemory = false;
		fSharedMemoryChecked = true;
	}
	return nullptr;
}

void Upload::ClosePool(int32 id)
{
	std::lock_guard<std::mutex> lock(fMutex);
	auto found = fPools.find(id);
	if (found == fPools.end())
		return;
	found->second->Close();
	fPools.erase(found);
}

std::shared_ptr<FramePool> Upload::PoolOf(int32 id)
{
	std::lock_guard<std::mutex> lock(fMutex);
	auto found = fPools.find(id);
	return found == fPools.end() ? nullptr : found->second;
}

std::shared_ptr<FrameStore> Upload::NewFrameStore(int32 id, int32 width, int32 height)
{
	std::shared_ptr<FramePool> pool = PoolOf(id);
	return pool != nullptr ? pool->Take(width, height) : nullptr;
}

// A window that grows makes its segments larger ahead of the next step, so
// that the frame drawn for it finds one ready and touches no new page.
void Upload::PrepareFrameStores(int32 id, int32 width, int32 height)
{
	if (std::shared_ptr<FramePool> pool = PoolOf(id))
		pool->PrepareLarger(size_t(width) * size_t(height) * 4);
}

void Upload::Put(xcb_window_t window, FramePool* pool, const Frame& frame, const PixelRect& area,
	int32 dx, int32 dy)
{
	const PixelRect r = ClampedTo(area, frame.width, frame.height);
	if (IsEmpty(r))
		return;
	const xcb_shm_seg_t segment = pool != nullptr ? pool->SegmentOf(frame.store.get()) : 0;
	if (segment != 0)
		PutShared(window, pool, segment, frame, r, dx, dy);
	else
		PutInBands(window, frame, r, dx, dy);
}

// Read by the server when it gets to the request: the segment stays
// unwritten until it says it has.
void Upload::PutShared(xcb_window_t window, FramePool* pool, xcb_shm_seg_t segment,
	const Frame& frame, const PixelRect& area, int32 dx, int32 dy)
{
	pool->Reading(segment);
	xcb_shm_put_image(fConnection, window, fGc, uint16(frame.width), uint16(frame.height),
		uint16(area.x), uint16(area.y), uint16(area.width), uint16(area.height), int16(area.x + dx),
		int16(area.y + dy), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, segment, 0);
}

// PutImage requests straight from the frame's own memory, so that nothing is
// copied on the way but into the socket: a band of whole rows is one piece
// of it, a narrower band one piece a row.
void Upload::PutInBands(
	xcb_window_t window, const Frame& frame, const PixelRect& r, int32 dx, int32 dy)
{
	const bool wholeRows = r.width == frame.width;
	std::vector<iovec> parts;
	for (const Band& band : SplitIntoBands(
			 r.width, r.y, r.height, fMaximumRequestBytes, wholeRows ? 0 : kMaximumRowsPerBand)) {
		xcb_put_image_request_t request = {};
		request.major_opcode = XCB_PUT_IMAGE;
		request.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
		request.drawable = window;
		request.gc = fGc;
		request.width = uint16(r.width);
		request.height = uint16(band.rows);
		request.dst_x = int16(r.x + dx);
		request.dst_y = int16(band.top + dy);
		request.depth = 24;
		const size_t pieces = wholeRows ? 1 : size_t(band.rows);
		// The two pieces before the request are XCB's, for its own use.
		parts.assign(pieces + 3, iovec{});
		parts[2] = {&request, sizeof(request)};
		for (size_t piece = 0; piece < pieces; piece++) {
			const uint32* pixels = frame.pixels.data()
				+ (size_t(band.top) + piece) * size_t(frame.width) + size_t(r.x);
			const size_t rows = wholeRows ? size_t(band.rows) : 1;
			parts[piece + 3] = {const_cast<uint32*>(pixels), rows * size_t(r.width) * 4};
		}
		const xcb_protocol_request_t kind = {pieces + 1, nullptr, XCB_PUT_IMAGE, 1};
		xcb_send_request(fConnection, 0, parts.data() + 2, &kind);
	}
}

} // namespace x11
} // namespace kit
