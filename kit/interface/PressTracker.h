// SPDX-License-Identifier: MIT
// The press a button, a check box or a radio button follows: it shows pressed
// while the mouse that went down on it is over it, and counts as a click only
// when the mouse goes up where it went down, on the control.
#ifndef KIT_INTERFACE_PRESS_TRACKER_H
#define KIT_INTERFACE_PRESS_TRACKER_H

#include <View.h>

namespace kit {

class PressTracker {
public:
	void Down(BView* view)
	{
		fTracking = true;
		Show(view, true);
	}

	void Moved(BView* view, BPoint where)
	{
		if (fTracking)
			Show(view, view->Bounds().Contains(where));
	}

	// True when the release is a click.
	bool Up(BView* view, BPoint where)
	{
		if (!fTracking)
			return false;
		fTracking = false;
		Show(view, false);
		return view->Bounds().Contains(where);
	}

	bool IsPressed() const { return fPressed; }

private:
	void Show(BView* view, bool pressed)
	{
		if (pressed == fPressed)
			return;
		fPressed = pressed;
		view->Invalidate();
	}

	bool fPressed = false;
	bool fTracking = false;
};

} // namespace kit

#endif
