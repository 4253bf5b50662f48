// SPDX-License-Identifier: MIT
#ifndef _MENU_H
#define _MENU_H

#include <View.h>

#include <memory>
#include <string>
#include <vector>

class BMenuItem;

namespace kit {
class MenuTracker;
class WindowPrivate;
} // namespace kit

enum menu_layout { B_ITEMS_IN_ROW = 0, B_ITEMS_IN_COLUMN, B_ITEMS_IN_MATRIX };

// A list of items to choose from. A menu owns its items (and their
// submenus) and deletes them with itself. It shows in a window of its own
// while it is open (a pop-up menu, a submenu, the menu of a bar's item or of
// a menu field), and it may be open while other threads change it: its items
// are guarded by a lock of the kit's, so that a menu shown on the screen
// never sees an item half changed.
class BMenu : public BView {
public:
	BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	// A menu of B_ITEMS_IN_MATRIX at least this size, its items placed by
	// AddItem(item, frame).
	BMenu(const char* name, float width, float height);
	virtual ~BMenu();

	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MessageReceived(BMessage* message);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	// A column's or a row's items go in by index; a matrix's, at their
	// frames (the menu's coordinates), which each keeps.
	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenuItem* item, BRect frame);
	bool AddItem(BMenu* submenu);
	bool AddItem(BMenu* submenu, int32 index);
	bool AddSeparatorItem();
	// The item is the caller's again; it is not deleted.
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);
	bool RemoveItem(BMenu* submenu);

	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 CountItems() const;
	int32 IndexOf(BMenuItem* item) const;
	int32 IndexOf(BMenu* submenu) const;
	// These look in submenus too.
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindMarked();
	int32 FindMarkedIndex();

	virtual status_t SetTargetForItems(BHandler* handler);
	virtual void SetEnabled(bool enabled);
	virtual void SetRadioMode(bool on);
	virtual void SetLabelFromMarked(bool on);
	bool IsEnabled() const;
	bool IsRadioMode() const;
	bool IsLabelFromMarked();

	BMenu* Supermenu() const;
	BMenuItem* Superitem() const;
	menu_layout Layout() const;

protected:
	BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
		bool resizeToFit);

	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	friend class BMenuItem;
	friend class BSeparatorItem;
	friend class BMenuBar;
	friend class BMenuField;
	friend class BPopUpMenu;
	friend class kit::MenuTracker;

	void _Layout();
	bool _Insert(BMenuItem* item, int32 index);
	// Something shown changed: the menu, and where it shows its marked
	// item's label, draw again, from whatever thread changed it.
	void _Changed();
	void _SetHighlighted(int32 index);
	// The item at `where` (the menu's units), -1 for none, or one of the
	// scroll rows (kit::kScrollUpRow, kit::kScrollDownRow).
	int32 _ItemAt(BPoint where) const;
	kit::Painter* _Painter() const { return CurrentPainter(); }
	uint32 _StateOf(const BMenuItem* item) const;
	// Columns taller than their window scroll: the visible height.
	void _SetVisibleHeight(float height);
	void _ScrollBy(float delta);
	void _ScrollToShow(int32 index);
	BView* _Owner() const;
	void _CloseIfOpen();
	// The item, here or in a submenu, whose shortcut is the key (a letter
	// folded to lower case) with exactly these modifiers; null for none.
	BMenuItem* _ItemWithShortcut(uint32 key, uint32 modifiers) const;
	static std::string _KeyBinding(const BMenuItem* item);

	std::vector<BMenuItem*> fItems;
	BMenuItem* fSuperitem;
	menu_layout fLayout;
	bool fEnabled;
	bool fRadioMode;
	bool fLabelFromMarked;
	bool fResizeToFit;
	int32 fHighlighted; // the item under the pointer or the keyboard's, -1 for none
	float fScroll; // units of a column taller than its window scrolled out at the top
	float fVisibleHeight; // the window's height while open, 0 for all of it
	float fMatrixWidth; // a matrix's least size, as BRect::Width() gives it
	float fMatrixHeight;
	std::shared_ptr<kit::MenuTracker> fTracker; // while open: the session it shows in
	BView* fOwner; // the field or bar it opens from
	BLooper* fOpener; // the looper that opened a pop-up, for items without a target
};

#endif
