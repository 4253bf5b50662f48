// SPDX-License-Identifier: MIT
#ifndef _MENU_BAR_H
#define _MENU_BAR_H

#include <Menu.h>

// The row of menus along a window's top: a click on an item opens its
// submenu below it; left and right go from one menu to the next.
class BMenuBar : public BMenu {
public:
	BMenuBar(BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	virtual ~BMenuBar();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MessageReceived(BMessage* message);

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	friend class kit::MenuTracker;

	void _Open(int32 index, bool fromKeyboard);
};

#endif
