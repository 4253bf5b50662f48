// SPDX-License-Identifier: MIT
// How many clicks a press of a mouse button makes, the same on every host:
// two presses of one button in one window, at most 500 ms and 4 pixels (the
// host's own pointer units) apart, are a double click, a third one after
// that a triple click, and so on.
#ifndef KIT_SERVER_CLICKS_H
#define KIT_SERVER_CLICKS_H

#include <SupportDefs.h>

namespace kit {

class ClickCounter {
public:
	static constexpr uint32 kIntervalMs = 500;
	static constexpr double kReach = 4;

	// A press of `button` at (x, y) in `window` (the host's name for it), at
	// the host's millisecond clock `timeMs` (which may wrap): the clicks it
	// makes, 1 or more.
	int32 Press(uint64 window, uint32 button, uint32 timeMs, double x, double y);
	// What the latest press made; 0 before the first.
	int32 Count() const { return fClicks; }

private:
	int32 fClicks = 0;
	uint64 fWindow = 0;
	uint32 fButton = 0;
	uint32 fTime = 0;
	double fX = 0;
	double fY = 0;
};

} // namespace kit

#endif
