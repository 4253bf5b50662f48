// SPDX-License-Identifier: MIT
#include "server/Clicks.h"

#include <cmath>

namespace kit {

int32 ClickCounter::Press(uint64 window, uint32 button, uint32 timeMs, double x, double y)
{
	// Unsigned, the difference is right across the clock's wrap too.
	const bool again = fClicks > 0 && window == fWindow && button == fButton
		&& timeMs - fTime <= kIntervalMs && std::abs(x - fX) <= kReach
		&& std::abs(y - fY) <= kReach;
	fClicks = again ? fClicks + 1 : 1;
	fWindow = window;
	fButton = button;
	fTime = timeMs;
	fX = x;
	fY = y;
	return fClicks;
}

} // namespace kit
