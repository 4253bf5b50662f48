// SPDX-License-Identifier: MIT
#include <MenuItem.h>

#include <Application.h>
#include <Menu.h>
#include <Message.h>
#include <Window.h>

#include <mutex>

#include "interface/MenuTracker.h"
#include "look/Look.h"
#include "render/Font.h"

using kit::MenuDataLock;

// Makes an item that belongs to no menu yet: fMenu stays NULL until _SetMenu, and the setters then
// change only the item. A NULL label is kept as the empty string, so Label() never returns NULL.
BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	: BInvoker(message, NULL),
	  fLabel(label != NULL ? label : ""),
	  fSubmenu(NULL),
	  fMenu(NULL),
	  fShortcut(shortcut),
	  fModifiers(modifiers),
	  fEnabled(true),
	  fMarked(false),
	  fSeparator(false)
{
}

// The label is copied from the menu's name at this moment. The item takes ownership of the menu
// and deletes it in its destructor.
BMenuItem::BMenuItem(BMenu* menu, BMessage* message)
	: BInvoker(message, NULL),
	  fLabel(menu != NULL && menu->Name() != NULL ? menu->Name() : ""),
	  fSubmenu(menu),
	  fMenu(NULL),
	  fShortcut(0),
	  fModifiers(0),
	  fEnabled(true),
	  fMarked(false),
	  fSeparator(false)
{
	if (menu != NULL) {
		std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
		// The link back up lets FallbackTarget climb from a submenu to the menu this item sits in.
		menu->fSuperitem = this;
	}
}

BMenuItem::~BMenuItem()
{
	// Still in a menu: it goes from there first, so that an open menu never
	// shows a deleted item.
	if (fMenu != NULL)
		fMenu->RemoveItem(this);
	delete fSubmenu;
}

// The new text can change the item's width, so the menu is laid out again under the same lock,
// before another thread can see the new label in the old frame. _Changed comes after the block
// because it must run without the data lock; the other setters keep this order too.
void BMenuItem::SetLabel(const char* label)
{
	{
		std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
		fLabel = label != NULL ? label : "";
		if (fMenu != NULL)
			fMenu->_Layout();
	}
	if (fMenu != NULL)
		fMenu->_Changed();
}

void BMenuItem::SetEnabled(bool enabled)
{
	{
		std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
		// An unchanged state returns before _Changed, so it causes no redraw.
		if (fEnabled == enabled)
			return;
		fEnabled = enabled;
	}
	if (fMenu != NULL)
		fMenu->_Changed();
}

// In a radio-mode menu, marking one item unmarks the others.
void BMenuItem::SetMarked(bool marked)
{
	{
		std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
		if (marked && fMenu != NULL && fMenu->fRadioMode) {
			// The others are cleared through the field rather than through SetMarked, so the whole
			// switch happens under one lock and the menu is told once. Unmarking the marked item
			// clears no other, which can leave a radio menu with no mark.
			for (BMenuItem* other : fMenu->fItems) {
				if (other != this)
					other->fMarked = false;
			}
		}
		fMarked = marked;
	}
	if (fMenu != NULL)
		fMenu->_Changed();
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	{
		std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
		fShortcut = shortcut;
		fModifiers = modifiers;
		if (fMenu != NULL)
			fMenu->_Layout();
	}
	if (fMenu != NULL)
		fMenu->_Changed();
}

// The pointer leads into fLabel and holds only until the label is next set or the item is deleted.
const char* BMenuItem::Label() const
{
	std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
	return fLabel.c_str();
}

// An item counts as enabled only if it is no separator, is enabled itself and its menu, if it has
// one, is enabled. The tracker relies on this one test for highlighting and choosing.
bool BMenuItem::IsEnabled() const
{
	std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
	if (fSeparator || !fEnabled)
		return false;
	return fMenu == NULL || fMenu->IsEnabled();
}

bool BMenuItem::IsMarked() const
{
	std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
	return fMarked;
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
	if (modifiers != NULL)
		*modifiers = fModifiers;
	return fShortcut;
}

BMenu* BMenuItem::Submenu() const
{
	return fSubmenu;
}

BMenu* BMenuItem::Menu() const
{
	std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
	return fMenu;
}

BRect BMenuItem::Frame() const
{
	std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
	return fFrame;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	// A message passed in takes precedence over the item's own; with neither there is nothing to
	// send.
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;
	// The fields are added to a copy. Added to the stored message they would pile up, one more
	// "when" with each invocation.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	BMenu* menu = Menu();
	// An item outside any menu reports the index -1.
	copy.AddInt32("index", menu != NULL ? menu->IndexOf(this) : -1);
	if (Target() != NULL)
		return BInvoker::Invoke(&copy);
	// The climb through the menus finds the window that opened them, or the one a field or bar
	// lives in.
	BLooper* looper = kit::MenuTracker::FallbackTarget(menu);
	if (looper == NULL)
		return B_BAD_HANDLER;
	// Without a target of its own the item speaks to its window's preferred
	// handler: the focused view, or the window when nothing has the focus.
	return looper->PostMessage(&copy, NULL);
}

void BMenuItem::GetContentSize(float* width, float* height)
{
	std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
	if (width != NULL)
		*width = kit::StringWidth(fLabel.c_str(), kit::look::kPlainFontSize);
	if (height != NULL)
		*height = kit::look::MenuItemHeight();
}

// Draws the label alone. The menu has a painter only when there is something to draw on, so a call
// at another time does nothing.
void BMenuItem::DrawContent()
{
	if (fMenu == NULL || fMenu->_Painter() == NULL)
		return;
	kit::look::DrawMenuItemLabel(*fMenu->_Painter(), fFrame, fLabel.c_str(), fMenu->_StateOf(this));
}

// The order matters: the background would cover a label drawn before it. The shortcut and other
// extras come last, after DrawContent.
void BMenuItem::Draw()
{
	if (fMenu == NULL || fMenu->_Painter() == NULL)
		return;
	kit::Painter& painter = *fMenu->_Painter();
	const uint32 state = fMenu->_StateOf(this);
	kit::look::DrawMenuItemBackground(painter, fFrame, state);
	DrawContent();
	kit::look::DrawMenuItemExtras(painter, fFrame, fShortcut, state, fModifiers);
}

void BMenuItem::Highlight(bool highlighted)
{
	if (fMenu == NULL)
		return;
	// The highlight belongs to the menu, as an index, so -1 takes it off whichever item has it.
	fMenu->_SetHighlighted(highlighted ? fMenu->IndexOf(this) : -1);
}

bool BMenuItem::IsSelected() const
{
	// The index is checked against the list before use, as the highlight may be -1 or the list may
	// be shorter than it.
	std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
	return fMenu != NULL && fMenu->fHighlighted >= 0
		&& fMenu->fHighlighted < (int32)fMenu->fItems.size()
		&& fMenu->fItems[fMenu->fHighlighted] == this;
}

BPoint BMenuItem::ContentLocation() const
{
	std::lock_guard<std::recursive_mutex> lock(MenuDataLock());
	// Items in a row have the bar's padding at their left, those in other layouts the menu's left
	// inset.
	const bool inBar = fMenu != NULL && fMenu->fLayout == B_ITEMS_IN_ROW;
	return BPoint(fFrame.left + (inBar ? kit::look::kMenuBarItemPadding : kit::look::kMenuItemLeft),
		fFrame.top);
}

void BMenuItem::_SetMenu(BMenu* menu)
{
	fMenu = menu;
}

BSeparatorItem::BSeparatorItem()
	: BMenuItem("", NULL)
{
	// The fields are set directly because SetEnabled does nothing for a separator.
	fSeparator = true;
	fEnabled = false;
}

BSeparatorItem::~BSeparatorItem() {}

// Ignores the call, so a separator stays disabled and the tracker can neither highlight nor choose
// it.
void BSeparatorItem::SetEnabled(bool) {}

// Asks for no width, so a separator does not widen its menu.
void BSeparatorItem::GetContentSize(float* width, float* height)
{
	if (width != NULL)
		*width = 0;
	if (height != NULL)
		*height = kit::look::kMenuSeparatorHeight;
}

void BSeparatorItem::Draw()
{
	BMenu* menu = Menu();
	if (menu == NULL || menu->_Painter() == NULL)
		return;
	kit::look::DrawMenuSeparator(*menu->_Painter(), Frame());
}
