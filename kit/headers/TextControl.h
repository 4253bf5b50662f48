// SPDX-License-Identifier: MIT
#ifndef _TEXT_CONTROL_H
#define _TEXT_CONTROL_H

#include <Control.h>

class BTextView;

namespace kit {
class TextControlField;
} // namespace kit

// A label and one line of editable text beside it. Its message goes on
// Enter, and when the focus leaves after a change; the modification
// message on every change the user makes.
class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BTextControl();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MakeFocus(bool focus = true);
	virtual void FrameResized(float width, float height);
	virtual void SetEnabled(bool enabled);
	virtual void SetLabel(const char* label);
	virtual status_t Invoke(BMessage* message = NULL);

	virtual void SetText(const char* text);
	const char* Text() const;
	BTextView* TextView() const;

	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const;

	virtual void SetAlignment(alignment label, alignment text);
	void GetAlignment(alignment* label, alignment* text) const;
	virtual void SetDivider(float dividingLine);
	float Divider() const;

	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	friend class kit::TextControlField;

	BRect _FieldFrame() const;
	void _LayoutField();
	void _Modified();
	void _FocusChanged(bool focused);

	kit::TextControlField* fField;
	BMessage* fModificationMessage;
	alignment fLabelAlignment;
	float fDivider;
	bool fChanged; // since the message went last
	bool fSettingText;
};

#endif
