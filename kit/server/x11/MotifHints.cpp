// SPDX-License-Identifier: MIT
#include "server/x11/MotifHints.h"

namespace kit {
namespace x11 {

MotifHints MotifHintsFor(const WindowPolicy& policy)
{
	MotifHints hints;
	auto& w = hints.words;
	uint32 functions = 0;
	if (policy.Resizable())
		functions |= MotifHints::kResize;
	if (policy.movable)
		functions |= MotifHints::kMove;
	if (policy.minimizable)
		functions |= MotifHints::kMinimize;
	// Zooming changes the size, which a fixed window keeps.
	if (policy.zoomable && policy.Resizable())
		functions |= MotifHints::kMaximize;
	if (policy.closable)
		functions |= MotifHints::kClose;
	// With only closing forbidden, functions is 2 + 4 + 8 + 16 = 30, not 62, so the list is given.
	// With everything forbidden the flag is set beside a list of 0.
	if (functions != MotifHints::kEveryFunction) {
		w[MotifHints::kFlags] |= MotifHints::kFunctionsGiven;
		w[MotifHints::kFunctions] = functions;
	}
	// The decorations word itself stays 0 from the array's initialiser, which under this flag asks
	// for none.
	if (policy.decoration == Decoration::kNone)
		w[MotifHints::kFlags] |= MotifHints::kDecorationsGiven;
	return hints;
}

} // namespace x11
} // namespace kit
