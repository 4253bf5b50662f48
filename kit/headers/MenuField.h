// SPDX-License-Identifier: MIT
#ifndef _MENU_FIELD_H
#define _MENU_FIELD_H

#include <View.h>

class BMenu;
class BMenuItem;

// A label and a pop-up button that shows the menu's marked item (or its
// name); a click on the button, or Space, Enter or Down while it has the
// focus, opens the menu there with the marked item under the pointer. The
// field owns the menu.
class BMenuField : public BView {
public:
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BMenuField();

	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focus = true);
	virtual void MessageReceived(BMessage* message);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	BMenu* Menu() const;
	// The item that stands for the menu in the field: its label is what the
	// button shows.
	BMenuItem* MenuItem() const;

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	virtual void SetAlignment(alignment label);
	alignment Alignment() const;
	// Where the button starts, in the field's units from its left.
	virtual void SetDivider(float dividing);
	float Divider() const;

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	void _Init(const char* label, BMenu* menu, bool fixedSize);
	BRect _ButtonFrame() const;
	void _Open();
	const char* _ButtonText() const;

	char* fLabel;
	BMenuItem* fItem; // owns the menu
	float fDivider;
	alignment fAlignment;
	bool fEnabled;
	bool fFixedSize;
	bool fOpen;
};

#endif
