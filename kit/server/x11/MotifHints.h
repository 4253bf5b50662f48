// SPDX-License-Identifier: MIT
// What a window tells the window manager it may not do (_MOTIF_WM_HINTS),
// from its policy: the functions the window manager offers on it (move,
// resize, minimise, maximise, close) and, for a window without any frame,
// that it wants no decorations.
#ifndef KIT_SERVER_X11_MOTIF_HINTS_H
#define KIT_SERVER_X11_MOTIF_HINTS_H

#include "server/WindowDescription.h"

#include <array>

namespace kit {
namespace x11 {

// The property's five words, in the protocol's order.
struct MotifHints {
	enum : uint32 { kFunctionsGiven = 1 << 0, kDecorationsGiven = 1 << 1 };
	enum : uint32 {
		kResize = 1 << 1,
		kMove = 1 << 2,
		kMinimize = 1 << 3,
		kMaximize = 1 << 4,
		kClose = 1 << 5,
		kEveryFunction = kResize | kMove | kMinimize | kMaximize | kClose
	};
	enum Word { kFlags, kFunctions, kDecorations, kInputMode, kStatus, kWords };

	std::array<uint32, kWords> words{};
	uint32 operator[](Word word) const { return words[word]; }
	// Nothing to say: the window manager's defaults are the window's.
	bool Empty() const { return words[kFlags] == 0; }
};

// The functions are given only when the policy forbids one, and then as the
// list of those allowed (never with the "all" bit, beside which the others
// name what is forbidden). A window that cannot change its size can be neither
// resized nor maximised; the decorations are given only for a window that
// has none.
MotifHints MotifHintsFor(const WindowPolicy& policy);

} // namespace x11
} // namespace kit

#endif
