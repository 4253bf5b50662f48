// SPDX-License-Identifier: MIT
#include "server/x11/SizeHints.h"

namespace kit {
namespace x11 {

SizeHints NormalHintsFor(const PixelRect& frame, const WindowPolicy& policy)
{
	SizeHints hints;
	auto& w = hints.words;
	w[SizeHints::kFlags] = SizeHints::kUserPosition | SizeHints::kProgramPosition
		| SizeHints::kProgramSize | SizeHints::kMinimumSize | SizeHints::kMaximumSize
		| SizeHints::kWindowGravity;
	// A negative position keeps its bits in the unsigned word: -5 becomes 0xfffffffb, which the
	// reader takes as signed again.
	w[SizeHints::kX] = uint32(frame.x);
	w[SizeHints::kY] = uint32(frame.y);
	w[SizeHints::kWidth] = uint32(frame.width);
	w[SizeHints::kHeight] = uint32(frame.height);
	// Equal limits fix an axis: a frame 400 wide gives 400 and 400, a resizable one 1 and 16384.
	// The limits follow the frame, so a new fixed size needs new hints.
	w[SizeHints::kMinimumWidth] = policy.resizableH ? 1 : uint32(frame.width);
	w[SizeHints::kMaximumWidth] = policy.resizableH ? SizeHints::kLargest : uint32(frame.width);
	w[SizeHints::kMinimumHeight] = policy.resizableV ? 1 : uint32(frame.height);
	w[SizeHints::kMaximumHeight] = policy.resizableV ? SizeHints::kLargest : uint32(frame.height);
	w[SizeHints::kGravity] = SizeHints::kStaticGravity;
	return hints;
}

} // namespace x11
} // namespace kit
