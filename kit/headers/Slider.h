// SPDX-License-Identifier: MIT
#ifndef _SLIDER_H
#define _SLIDER_H

#include <Control.h>

enum hash_mark_location {
	B_HASH_MARKS_NONE = 0,
	B_HASH_MARKS_TOP = 1,
	B_HASH_MARKS_LEFT = 1,
	B_HASH_MARKS_BOTTOM = 2,
	B_HASH_MARKS_RIGHT = 2,
	B_HASH_MARKS_BOTH = 3
};

enum thumb_style { B_BLOCK_THUMB, B_TRIANGLE_THUMB };

// A value between two limits, chosen by dragging a thumb along a bar. A click
// on the bar moves the thumb there; the arrow keys move it by the key
// increment, Home and End to the limits. While the thumb is dragged the
// modification message goes out at every change; the control's own message
// when the mouse is let go, and after each key.
class BSlider : public BControl {
public:
	BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
		int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
	virtual ~BSlider();

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void GetPreferredSize(float* width, float* height);

	// Values outside the limits are taken as the nearest limit.
	virtual void SetValue(int32 value);
	virtual void SetPosition(float position);
	float Position() const;
	void GetLimits(int32* minimum, int32* maximum) const;

	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const;

	// The text shown at the right of the label line; none by default.
	virtual const char* UpdateText() const;

	virtual void SetLimitLabels(const char* minLabel, const char* maxLabel);
	const char* MinLimitLabel() const;
	const char* MaxLimitLabel() const;

	virtual void SetHashMarks(hash_mark_location where);
	hash_mark_location HashMarks() const;
	virtual void SetHashMarkCount(int32 count);
	int32 HashMarkCount() const;

	virtual void SetKeyIncrementValue(int32 value);
	int32 KeyIncrementValue() const;

	virtual void SetStyle(thumb_style style);
	thumb_style Style() const;
	virtual void SetBarColor(rgb_color color);
	rgb_color BarColor() const;
	virtual void UseFillColor(bool useFill, const rgb_color* color = NULL);
	bool FillColor(rgb_color* color) const;
	virtual void SetBarThickness(float thickness);
	float BarThickness() const;

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	int32 _ValueAt(BPoint where) const;
	void _SetValueAndTell(int32 value, BMessage* message);

	int32 fMin;
	int32 fMax;
	int32 fKeyIncrement;
	BMessage* fModificationMessage;
	char* fMinLabel;
	char* fMaxLabel;
	hash_mark_location fHashMarks;
	int32 fHashMarkCount;
	thumb_style fStyle;
	rgb_color fBarColor;
	rgb_color fFillColor;
	bool fUseFill;
	float fBarThickness;
	bool fTracking;
	float fGrabOffset; // from the thumb's centre to where the mouse took it
};

#endif
