// SPDX-License-Identifier: MIT
#include "support/Screenshot.h"

#include "automation/PngWriter.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace tvk {

// The checks run in stages, since each relies on the one before: the header must be complete
// before its words are read, and the format known before the pixel length means anything. Each
// failure returns the still default screenshot with the reason in `error`.
Screenshot Screenshot::FromXwd(const std::string& dump, std::string* error)
{
	Screenshot shot;
	const size_t kHeaderWords = 25;
	if (dump.size() < kHeaderWords * 4) {
		*error = "xwd dump too short for its header (" + std::to_string(dump.size()) + " bytes)";
		return shot;
	}
	// The header is always big-endian.
	auto word = [&](size_t i) {
		// Unsigned bytes keep values from 0x80 up from being sign-extended; bytes 00 00 01 02 give
		// 258.
		const unsigned char* p = reinterpret_cast<const unsigned char*>(dump.data()) + i * 4;
		return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
	};
	const uint32_t headerSize = word(0), format = word(2), width = word(4), height = word(5),
				   byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12),
				   redMask = word(14), greenMask = word(15), blueMask = word(16),
				   colours = word(19);
	const uint32_t kZPixmap = 2;
	if (format != kZPixmap || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
		*error = "xwd dump is not a 24/32-bit ZPixmap (format " + std::to_string(format) + ", "
			+ std::to_string(bitsPerPixel) + " bits a pixel)";
		return shot;
	}
	// The pixels come after the header and a colour table of 12 bytes an entry: a 104-byte header
	// with 256 colours puts them at 3176.
	const size_t start = size_t(headerSize) + size_t(colours) * 12;
	if (dump.size() < start + size_t(bytesPerLine) * height) {
		*error = "xwd dump is shorter than its " + std::to_string(width) + "x"
			+ std::to_string(height) + " pixels";
		return shot;
	}
	// Scales a channel of any width to 0..255: mask 0xff0000 has shift 16 and maximum 255, so its
	// value is unchanged, while a 10-bit mask's 1023 becomes 255. A zero mask must leave early, or
	// the shift would be 32.
	auto channel = [](uint32_t pixel, uint32_t mask) {
		if (mask == 0)
			return 0u;
		int shift = std::countr_zero(mask);
		uint32_t maximum = mask >> shift;
		return ((pixel & mask) >> shift) * 255u / maximum;
	};
	const int bytes = int(bitsPerPixel / 8);
	shot.fFrame = kit::Frame(int32(width), int32(height), 0xff000000u);
	for (uint32_t y = 0; y < height; y++) {
		const unsigned char* row =
			reinterpret_cast<const unsigned char*>(dump.data()) + start + size_t(y) * bytesPerLine;
		for (uint32_t x = 0; x < width; x++) {
			const unsigned char* p = row + size_t(x) * bytes;
			uint32_t pixel = 0;
			for (int i = 0; i < bytes; i++) {
				// Byte order 0 puts the least significant byte first: at 24 bits, 33 22 11 reads
				// as 0x112233, and otherwise as 0x332211.
				int shift = byteOrder == 0 ? 8 * i : 8 * (bytes - 1 - i);
				pixel |= uint32_t(p[i]) << shift;
			}
			shot.fFrame.pixels[size_t(y) * width + x] = 0xff000000u | channel(pixel, redMask) << 16
				| channel(pixel, greenMask) << 8 | channel(pixel, blueMask);
		}
	}
	return shot;
}

Screenshot Screenshot::Crop(int left, int top, int right, int bottom) const
{
	Screenshot part;
	// Both edges are inclusive, so the limits are width - 1 and height - 1, and left = right = 5
	// is one column. A rectangle wholly off the screen ends up inverted and gives a default
	// screenshot.
	left = std::max(left, 0);
	top = std::max(top, 0);
	right = std::min(right, fFrame.width - 1);
	bottom = std::min(bottom, fFrame.height - 1);
	if (right < left || bottom < top)
		return part;
	part.fFrame = kit::Frame(right - left + 1, bottom - top + 1, 0);
	for (int y = top; y <= bottom; y++) {
		for (int x = left; x <= right; x++)
			part.fFrame.pixels[size_t(y - top) * part.fFrame.width + (x - left)] = fFrame.At(x, y);
	}
	return part;
}

bool Screenshot::operator==(const Screenshot& other) const
{
	// The sizes must match too, since 2x8 and 4x4 hold equally many pixels.
	return fFrame.width == other.fFrame.width && fFrame.height == other.fFrame.height
		&& fFrame.pixels == other.fFrame.pixels;
}

bool Screenshot::Save(const fs::path& path, std::string* error) const
{
	return kit::automation::WritePng(path.string(), fFrame, error);
}

Area Find(const Screenshot& shot, Rgb colour, int top, int bottom)
{
	// Starts inside out, so the first match sets all four edges; with no match, count stays 0 and
	// right stays -1.
	Area area{shot.Width(), shot.Height(), -1, -1, 0};
	if (bottom < 0 || bottom >= shot.Height())
		bottom = shot.Height() - 1;
	for (int y = std::max(0, top); y <= bottom; y++) {
		for (int x = 0; x < shot.Width(); x++) {
			if (!Near(shot.At(x, y), colour, 4))
				continue;
			area.left = std::min(area.left, x);
			area.top = std::min(area.top, y);
			area.right = std::max(area.right, x);
			area.bottom = std::max(area.bottom, y);
			area.count++;
		}
	}
	return area;
}

} // namespace tvk
