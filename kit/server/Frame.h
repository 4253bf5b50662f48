// SPDX-License-Identifier: MIT
// Pixels the server keeps: a window's latest presented frame, or a composed
// screen. 0xAARRGGBB words, rows packed (stride == width).
#ifndef KIT_SERVER_FRAME_H
#define KIT_SERVER_FRAME_H

#include "render/Units.h"

#include <SupportDefs.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace kit {

// A damage that covers any frame.
inline constexpr PixelRect kWholeFrame{0, 0, int32(kPixelLimit), int32(kPixelLimit)};

inline bool IsEmpty(const PixelRect& r)
{
	return r.width <= 0 || r.height <= 0;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect UnionOf(const PixelRect& a, const PixelRect& b)
{
	if (IsEmpty(a))
		return b;
	if (IsEmpty(b))
		return a;
	const int64 left = std::min(a.x, b.x), top = std::min(a.y, b.y);
	const int64 right = std::max(int64(a.x) + a.width, int64(b.x) + b.width);
	const int64 bottom = std::max(int64(a.y) + a.height, int64(b.y) + b.height);
	return {int32(left), int32(top), int32(std::min<int64>(right - left, kWholeFrame.width)),
		int32(std::min<int64>(bottom - top, kWholeFrame.height))};
}

// The part of `r` within [0, width) × [0, height).
inline PixelRect ClampedTo(const PixelRect& r, int32 width, int32 height)
{
	const int32 left = std::clamp(r.x, 0, std::max(width, 0));
	const int32 top = std::clamp(r.y, 0, std::max(height, 0));
	const int64 right =
		std::clamp(int64(r.x) + std::max(r.width, 0), int64(left), int64(std::max(width, 0)));
	const int64 bottom =
		std::clamp(int64(r.y) + std::max(r.height, 0), int64(top), int64(std::max(height, 0)));
	return {left, top, int32(right - left), int32(bottom - top)};
}

// Memory a frame's pixels live in when they are not the frame's own: a
// backend's, which its host reads straight from. Written once, by whoever
// made the frame, before the frame is handed on; only read after that.
class FrameStore {
public:
	virtual ~FrameStore() = default;
	virtual uint32* Pixels() = 0; // width × height words, rows packed
};

struct Frame {
	int32 width = 0;
	int32 height = 0;
	std::vector<uint32> pixels; // empty when `store` holds them
	std::shared_ptr<FrameStore> store;
	// The pixels that differ from the frame presented before this one: all
	// of them unless the presenter said less.
	PixelRect damage = kWholeFrame;

	Frame() = default;
	Frame(int32 w, int32 h, uint32 fill)
		: width(w),
		  height(h),
		  pixels(size_t(w) * size_t(h), fill)
	{
	}

	const uint32* Data() const { return store != nullptr ? store->Pixels() : pixels.data(); }
	// For whoever made the frame, until it is handed on.
	uint32* Pixels() { return store != nullptr ? store->Pixels() : pixels.data(); }
	uint32 At(int32 x, int32 y) const { return Data()[size_t(y) * size_t(width) + size_t(x)]; }
	bool Contains(int32 x, int32 y) const { return x >= 0 && y >= 0 && x < width && y < height; }
	// The damage within the frame; empty (no width) when nothing changed.
	PixelRect Damaged() const { return ClampedTo(damage, width, height); }
};

// Room for `count` pixels in `pixels`, with half as much again whenever it
// has to grow: a window dragged larger asks for a little more on every
// step, and memory already touched is then reused, where a new block would
// be mapped, faulted in page by page and given back a step later. What the
// vector held is not kept when it grows.
inline void ReserveRoom(std::vector<uint32>* pixels, size_t count)
{
	if (pixels->capacity() >= count)
		return;
	pixels->clear();
	pixels->reserve(count + count / 2);
}

} // namespace kit

#endif
