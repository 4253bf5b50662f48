// SPDX-License-Identifier: MIT
// What a window tells the window manager about its place and size
// (WM_NORMAL_HINTS), from its policy.
#ifndef KIT_SERVER_X11_SIZE_HINTS_H
#define KIT_SERVER_X11_SIZE_HINTS_H

#include "render/Units.h"
#include "server/WindowDescription.h"

#include <array>

namespace kit {
namespace x11 {

// The property's 18 words, in the protocol's order.
struct SizeHints {
	enum : uint32 {
		kUserPosition = 1 << 0,
		kProgramPosition = 1 << 2,
		kProgramSize = 1 << 3,
		kMinimumSize = 1 << 4,
		kMaximumSize = 1 << 5,
		kWindowGravity = 1 << 9
	};
	enum Word {
		kFlags,
		kX,
		kY,
		kWidth,
		kHeight,
		kMinimumWidth,
		kMinimumHeight,
		kMaximumWidth,
		kMaximumHeight,
		kWidthIncrement,
		kHeightIncrement,
		kMinimumAspectX,
		kMinimumAspectY,
		kMaximumAspectX,
		kMaximumAspectY,
		kBaseWidth,
		kBaseHeight,
		kGravity,
		kWords
	};
	static constexpr uint32 kStaticGravity = 10;
	// No window is made larger than this on either side.
	static constexpr uint32 kLargest = 16384;

	std::array<uint32, kWords> words{};
	uint32 operator[](Word word) const { return words[word]; }
};

// The program chose where the window goes (its frame is the content area
// on the screen), so the position is the user's and the gravity static:
// the window manager puts its decorations around the content, not the
// content below them. An axis the user may not resize has its size fixed.
SizeHints NormalHintsFor(const PixelRect& frame, const WindowPolicy& policy);

} // namespace x11
} // namespace kit

#endif
