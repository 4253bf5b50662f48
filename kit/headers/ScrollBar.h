// SPDX-License-Identifier: MIT
#ifndef _SCROLL_BAR_H
#define _SCROLL_BAR_H

#include <View.h>

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

namespace kit {
class RepeatTimer;
} // namespace kit

// A bar that scrolls its target: its value is the target's scrolled-to
// coordinate along the bar, kept within the range. Dragging the knob, the
// arrows (a small step, repeated while held), the track (a big step) and the
// mouse wheel move it; ValueChanged then scrolls the target.
class BScrollBar : public BView {
public:
	BScrollBar(
		BRect frame, const char* name, BView* target, float min, float max, orientation direction);
	virtual ~BScrollBar();

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MessageReceived(BMessage* message);
	virtual void DetachedFromWindow();

	virtual void ValueChanged(float newValue);

	void SetValue(float value);
	float Value() const;
	void SetProportion(float proportion);
	float Proportion() const;
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;
	void SetTarget(BView* target);
	void SetTarget(const char* targetName);
	BView* Target() const;
	orientation Orientation() const;

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	friend class BView;

	enum Part { kNone, kDecrement, kIncrement, kTrackBefore, kTrackAfter, kKnob };

	Part _PartAt(BPoint where) const;
	void _Step(Part part);
	void _StopRepeating();

	BView* fTarget;
	float fMin;
	float fMax;
	float fValue;
	float fProportion;
	float fSmallStep;
	float fLargeStep;
	orientation fOrientation;
	Part fPressed;
	float fGrabOffset; // where along the knob the drag holds it
	kit::RepeatTimer* fRepeat;
};

#endif
