// SPDX-License-Identifier: MIT
#ifndef _BUTTON_H
#define _BUTTON_H

#include <Control.h>

namespace kit {
class PressTracker;
} // namespace kit

// A push button. A click (press and release inside) invokes its message; so do
// space and Enter when it has the focus, and Enter in its window when it is the
// window's default button.
class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BButton();

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);

	virtual void MakeDefault(bool isDefault);
	bool IsDefault() const;

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	kit::PressTracker* fPress;
};

#endif
