// SPDX-License-Identifier: MIT
// What a test sees on a screen: the pixels of a screenshot, compared by
// colour.
#ifndef TVK_TESTS_SCREENSHOT_H
#define TVK_TESTS_SCREENSHOT_H

#include "support/Program.h"

#include "server/Frame.h"

#include <cstdlib>
#include <ostream>
#include <string>

namespace tvk {

struct Rgb {
	int r = -1, g = -1, b = -1;
	bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
	return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 8)
{
	return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance
		&& std::abs(a.b - b.b) <= tolerance;
}

// The screen as the X server holds it, read from the dump `xwd` writes.
class Screenshot {
public:
	// An xwd dump (ZPixmap, 24 or 32 bits a pixel, true colour) decoded;
	// empty with `error` set when it is something else.
	static Screenshot FromXwd(const std::string& dump, std::string* error);

	bool Empty() const { return fFrame.width == 0; }
	int Width() const { return fFrame.width; }
	int Height() const { return fFrame.height; }

	// {-1, -1, -1} outside the screen.
	Rgb At(int x, int y) const
	{
		if (!fFrame.Contains(x, y))
			return Rgb();
		uint32_t p = fFrame.At(x, y);
		return Rgb{int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff)};
	}

	// How many pixels of the inclusive rectangle satisfy `test`.
	template <typename Test>
	int Count(int left, int top, int right, int bottom, Test test) const
	{
		int count = 0;
		for (int y = top; y <= bottom; y++) {
			for (int x = left; x <= right; x++) {
				if (test(At(x, y)))
					count++;
			}
		}
		return count;
	}

	// The inclusive rectangle, clipped to the screen.
	Screenshot Crop(int left, int top, int right, int bottom) const;

	bool operator==(const Screenshot& other) const;

	bool Save(const fs::path& path, std::string* error) const;

private:
	kit::Frame fFrame;
};

// Where a colour shows on a screenshot: the rectangle round every pixel near it,
// in the rows from `top` to `bottom` (-1: the last), and how many there are.
struct Area {
	int left = 0;
	int top = 0;
	int right = -1;
	int bottom = -1;
	int count = 0;
};

Area Find(const Screenshot& shot, Rgb colour, int top = 0, int bottom = -1);

} // namespace tvk

#endif
