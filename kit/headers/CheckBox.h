// SPDX-License-Identifier: MIT
#ifndef _CHECK_BOX_H
#define _CHECK_BOX_H

#include <Control.h>

namespace kit {
class PressTracker;
} // namespace kit

// A box that is on (B_CONTROL_ON, crossed) or off. A click, or space or Enter
// while it has the focus, turns it over and invokes its message with the new
// value in "be:value".
class BCheckBox : public BControl {
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BCheckBox();

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);

	virtual void GetPreferredSize(float* width, float* height);

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	void _Toggle();

	kit::PressTracker* fPress;
};

#endif
