// SPDX-License-Identifier: MIT
// Pixels the server keeps: a window's latest presented frame, or a composed
// screen. 0xAARRGGBB words, rows packed (stride == width).
#ifndef KIT_SERVER_FRAME_H
#define KIT_SERVER_FRAME_H

#include <SupportDefs.h>

#include <vector>

namespace kit {

struct Frame {
	int32 width = 0;
	int32 height = 0;
	std::vector<uint32> pixels;

	Frame() = default;
	Frame(int32 w, int32 h, uint32 fill)
		: width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

	uint32 At(int32 x, int32 y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
	bool Contains(int32 x, int32 y) const
		{ return x >= 0 && y >= 0 && x < width && y < height; }
};

} // namespace kit

#endif
