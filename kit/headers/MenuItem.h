// SPDX-License-Identifier: MIT
#ifndef _MENU_ITEM_H
#define _MENU_ITEM_H

#include <Invoker.h>
#include <Rect.h>

#include <string>

class BMenu;
class BMessage;

namespace kit {
class MenuTracker;
} // namespace kit

// One choice of a menu: a label, a message it invokes when chosen, an
// optional shortcut letter, or a submenu it opens. Invoke adds "when"
// (int64), "source" (pointer, the item) and "index" (int32, its place in its
// menu) to the copy it sends. An item without a target sends to the window
// of the menu's owner (the bar or the field it opens from), or to the
// looper that opened a pop-up menu.
class BMenuItem : public BInvoker {
public:
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// The item opens the menu, which it owns from then on; its label is
	// the menu's name.
	BMenuItem(BMenu* menu, BMessage* message = NULL);
	virtual ~BMenuItem();

	virtual void SetLabel(const char* label);
	virtual void SetEnabled(bool enabled);
	virtual void SetMarked(bool marked);
	virtual void SetShortcut(char shortcut, uint32 modifiers);

	const char* Label() const;
	bool IsEnabled() const;
	bool IsMarked() const;
	char Shortcut(uint32* modifiers = NULL) const;

	BMenu* Submenu() const;
	BMenu* Menu() const; // the menu it is in
	BRect Frame() const; // in its menu's coordinates

	virtual status_t Invoke(BMessage* message = NULL);

protected:
	// The room its content takes, in units; an item subclass that draws
	// something else says its own.
	virtual void GetContentSize(float* width, float* height);
	// Draws the label at ContentLocation(), in its menu, while the menu draws.
	virtual void DrawContent();
	virtual void Draw();
	virtual void Highlight(bool highlighted);
	bool IsSelected() const;
	BPoint ContentLocation() const;

private:
	friend class BMenu;
	friend class BSeparatorItem;
	friend class kit::MenuTracker;

	BMenuItem(const BMenuItem&) = delete;
	BMenuItem& operator=(const BMenuItem&) = delete;

	void _SetMenu(BMenu* menu);

	std::string fLabel;
	BMenu* fSubmenu;
	BMenu* fMenu;
	BRect fFrame;
	char fShortcut;
	uint32 fModifiers;
	bool fEnabled;
	bool fMarked;
	bool fSeparator;
};

// A line between groups of items; never chosen.
class BSeparatorItem : public BMenuItem {
public:
	BSeparatorItem();
	virtual ~BSeparatorItem();

	virtual void SetEnabled(bool enabled);

protected:
	virtual void GetContentSize(float* width, float* height);
	virtual void Draw();
};

#endif
