// SPDX-License-Identifier: MIT
#include "server/FrameRecycler.h"

#include "server/Backend.h"

#include <cstring>

namespace kit {

std::shared_ptr<Frame> FrameRecycler::TakeSpare()
{
	if (fSpare == nullptr || fSpare.use_count() != 1)
		return nullptr;
	// use_count reads the count without ordering; dropping a reference of
	// our own is a read-modify-write of it that follows every owner's
	// release, so whatever they read of the pixels happens before we write
	// them.
	std::shared_ptr<Frame>(fSpare).reset();
	return std::move(fSpare);
}

void FrameRecycler::Keep(std::shared_ptr<const Frame> previous)
{
	// Every frame a window presents was made by Fill, writable.
	fSpare = std::const_pointer_cast<Frame>(std::move(previous));
}

std::shared_ptr<Frame> FrameRecycler::Make(
	std::shared_ptr<Frame> frame, Backend& backend, int32 id, int32 width, int32 height)
{
	if (frame == nullptr)
		frame = std::make_shared<Frame>();
	frame->width = width;
	frame->height = height;
	// Memory the backend's host reads from where it offers some, else the
	// frame's own. A frame used again gives its store back first, as the
	// host may be reading it still; the backend hands it out again once the
	// host is done.
	frame->store = nullptr;
	frame->store = backend.NewFrameStore(id, width, height);
	if (frame->store != nullptr) {
		frame->pixels.clear();
		return frame;
	}
	const size_t count = size_t(width) * size_t(height);
	ReserveRoom(&frame->pixels, count);
	frame->pixels.resize(count);
	return frame;
}

std::shared_ptr<Frame> FrameRecycler::Fill(std::shared_ptr<Frame> frame, Backend& backend, int32 id,
	const uint32* pixels, int32 width, int32 height, int32 stride)
{
	frame = Make(std::move(frame), backend, id, width, height);
	uint32* to = frame->Pixels();
	for (int32 y = 0; y < height; y++) {
		std::memcpy(to + size_t(y) * size_t(width), pixels + size_t(y) * size_t(stride),
			size_t(width) * sizeof(uint32));
	}
	return frame;
}

} // namespace kit
