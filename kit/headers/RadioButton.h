// SPDX-License-Identifier: MIT
#ifndef _RADIO_BUTTON_H
#define _RADIO_BUTTON_H

#include <Control.h>

namespace kit {
class PressTracker;
} // namespace kit

// One of a group of choices: the radio buttons with the same parent exclude
// each other, so turning one on turns the others off. A click, or space or
// Enter while it has the focus, turns it on and invokes its message.
class BRadioButton : public BControl {
public:
	BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BRadioButton();

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);

	// On turns every other radio button of the same parent off.
	virtual void SetValue(int32 value);
	virtual void GetPreferredSize(float* width, float* height);

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	void _Choose();
	static void _TurnOff(BView* view);

	kit::PressTracker* fPress;
};

#endif
