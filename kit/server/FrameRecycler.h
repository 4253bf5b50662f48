// SPDX-License-Identifier: MIT
// A window's frames made again from its frame before last. A new frame of a
// window's size would fault every one of its pages in (and give them back
// after); the one before last has its pages in memory already, and is
// filled anew once the backend and every inspector have let go of it.
#ifndef KIT_SERVER_FRAME_RECYCLER_H
#define KIT_SERVER_FRAME_RECYCLER_H

#include "server/Frame.h"

#include <memory>

namespace kit {

class Backend;

class FrameRecycler {
public:
	// The frame before last, when nobody else holds it any more; null
	// otherwise. Under the lock of whoever keeps the recycler.
	std::shared_ptr<Frame> TakeSpare();
	// The frame that was the latest until now, made writable here.
	void Keep(std::shared_ptr<const Frame> previous);

	// `frame` (a spare, or null for a new one) with room for width × height
	// pixels, their values left as they are, in memory the backend offers
	// for the window where it offers some: the window draws straight into
	// it. Any thread; throws std::bad_alloc when there is no memory for them.
	static std::shared_ptr<Frame> Make(
		std::shared_ptr<Frame> frame, Backend& backend, int32 id, int32 width, int32 height);
	// The same, holding a copy of the pixels (`stride` words a row).
	static std::shared_ptr<Frame> Fill(std::shared_ptr<Frame> frame, Backend& backend, int32 id,
		const uint32* pixels, int32 width, int32 height, int32 stride);

private:
	std::shared_ptr<Frame> fSpare;
};

} // namespace kit

#endif
