// SPDX-License-Identifier: MIT
#ifndef _MENU_BAR_H
#define _MENU_BAR_H

#include <Menu.h>

// The row of menus along a window's top: a click on an item opens its
// submenu below it; left and right go from one menu to the next. The
// window's key menu bar also opens from the keyboard (Command+Escape, or
// F10), and its items' shortcuts choose them with the menus closed.
class BMenuBar : public BMenu {
public:
	BMenuBar(BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	virtual ~BMenuBar();

	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MessageReceived(BMessage* message);

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	friend class kit::MenuTracker;
	friend class kit::WindowPrivate;

	void _Open(int32 index, bool fromKeyboard);
	// A key down in its window: a shortcut of one of its items, or the key
	// that opens the bar. False for a key it does not take.
	bool _KeyDown(const char* bytes, uint32 modifiers, int32 key);
};

#endif
