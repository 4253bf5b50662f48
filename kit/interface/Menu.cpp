// SPDX-License-Identifier: MIT
#include <Menu.h>

#include <Looper.h>
#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "interface/MenuTracker.h"
#include "look/Look.h"
#include "render/Font.h"
#include "server/ViewNode.h"

using kit::MenuDataLock;

namespace {

// Holds a list of items, places them in a row, a column or a fixed matrix, and draws, hit-tests,
// searches and describes them. Menus and items are linked both ways, through fItems and fMenu
// downward and fSuperitem and fSubmenu upward, and these links are guarded by the recursive mutex
// from MenuDataLock(). A method that edits the list changes it under the lock, calls _Layout() to
// renew the frames, gives up its hold and then calls _Changed(). That last step asks an open
// menu's tracker, or the view's window, to redraw, and refreshes the owning bar or field as well.
typedef std::lock_guard<std::recursive_mutex> DataLock;

// A new menu's frame: it takes its size from its items once laid out.
const BRect kUnplaced(0, 0, 10, 10);

} // namespace

BMenu::BMenu(const char* name, menu_layout layout)
	: BMenu(kUnplaced, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW, layout, true)
{
}

// B_WILL_DRAW is added to whatever flags come in. An fHighlighted of -1 stands for no highlighted
// item, and an fVisibleHeight of 0 for a menu that does not scroll.
BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
	bool resizeToFit)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW),
	  fSuperitem(NULL),
	  fLayout(layout),
	  fEnabled(true),
	  fRadioMode(false),
	  fLabelFromMarked(false),
	  fResizeToFit(resizeToFit),
	  fHighlighted(-1),
	  fScroll(0),
	  fVisibleHeight(0),
	  fMatrixWidth(0),
	  fMatrixHeight(0),
	  fOwner(NULL),
	  fOpener(NULL)
{
	SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_MENU_BACKGROUND_COLOR));
	SetFontSize(kit::look::kPlainFontSize);
}

BMenu::BMenu(const char* name, float width, float height)
	: BMenu(kUnplaced, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW, B_ITEMS_IN_MATRIX, true)
{
	// Negative sizes count as 0. The size is a lower bound, which GetPreferredSize() grows to take
	// in items placed beyond it.
	fMatrixWidth = std::max(0.0f, width);
	fMatrixHeight = std::max(0.0f, height);
}

BMenu::~BMenu()
{
	_CloseIfOpen();
	std::vector<BMenuItem*> items;
	{
		DataLock lock(MenuDataLock());
		// The list is emptied and the links are cut under the lock, so the deletes below work on
		// items that no longer point to this menu, and run after this hold on the lock is gone.
		items.swap(fItems);
		for (BMenuItem* item : items)
			item->_SetMenu(NULL);
		// A superitem can outlive its menu and would be left pointing at a deleted one. The second
		// test leaves alone a superitem that has since been given another submenu.
		if (fSuperitem != NULL && fSuperitem->fSubmenu == this)
			fSuperitem->fSubmenu = NULL;
	}
	for (BMenuItem* item : items)
		delete item;
}

// An open menu goes from the screen before it goes: its windows must never
// draw a deleted menu.
void BMenu::_CloseIfOpen()
{
	std::shared_ptr<kit::MenuTracker> tracker;
	{
		DataLock lock(MenuDataLock());
		// The copied shared pointer keeps the tracker alive through Close(), which is called once
		// the lock is released.
		tracker = fTracker;
	}
	if (tracker != nullptr)
		tracker->Close();
}

void BMenu::AttachedToWindow()
{
	_Layout();
}

void BMenu::DetachedFromWindow() {}

void BMenu::Draw(BRect)
{
	kit::Painter* painter = CurrentPainter();
	if (painter == NULL)
		return;
	DataLock lock(MenuDataLock());
	if (fLayout == B_ITEMS_IN_ROW)
		kit::look::DrawMenuBarBackground(*painter, Bounds());
	else
		kit::look::DrawMenuBackground(*painter, Bounds());
	const BRect bounds = Bounds();
	const bool scrolls = fVisibleHeight > 0;
	for (BMenuItem* item : fItems) {
		// Frames already include the scroll offset, so items scrolled out of sight lie above or
		// below the bounds and are skipped.
		if (item->fFrame.bottom < bounds.top || item->fFrame.top > bounds.bottom)
			continue;
		item->Draw();
	}
	if (!scrolls)
		return;
	// The arrows are drawn last because items may run beneath them. The upper one shows once the
	// column has moved, the lower one while the last item reaches into its row. _ItemAt() makes
	// the same tests, so change both together.
	const float arrow = kit::look::kMenuScrollArrowHeight;
	if (fScroll > 0)
		kit::look::DrawMenuScrollArrow(*painter,
			BRect(bounds.left + 1, bounds.top + 1, bounds.right - 1, bounds.top + arrow), true);
	if (!fItems.empty() && fItems.back()->fFrame.bottom > bounds.bottom - arrow)
		kit::look::DrawMenuScrollArrow(*painter,
			BRect(bounds.left + 1, bounds.bottom - arrow, bounds.right - 1, bounds.bottom - 1),
			false);
}

// A menu in its own window takes its input through the tracker; these are
// for a menu the program has put in a window of its own, which shows it as
// a list it does nothing with.
void BMenu::MouseDown(BPoint) {}
void BMenu::MouseUp(BPoint) {}
void BMenu::MouseMoved(BPoint, uint32, const BMessage*) {}
void BMenu::KeyDown(const char* bytes, int32 numBytes)
{
	BView::KeyDown(bytes, numBytes);
}

void BMenu::MessageReceived(BMessage* message)
{
	// _Changed() posts this when the caller does not hold the window's lock. The message is
	// handled in the looper's own thread, where Invalidate() may be called.
	if (message->what == kit::kMsgMenuChanged) {
		Invalidate();
		return;
	}
	BView::MessageReceived(message);
}

// Either pointer may be NULL. Rows and columns are measured from the items' contents and not from
// their frames, so _Layout() can ask for the size before it has placed anything.
void BMenu::GetPreferredSize(float* width, float* height)
{
	DataLock lock(MenuDataLock());
	const float border = kit::look::kMenuBorder;
	if (fLayout == B_ITEMS_IN_MATRIX) {
		// Its items where they were put, and the size it was given.
		float right = fMatrixWidth;
		float bottom = fMatrixHeight;
		for (BMenuItem* item : fItems) {
			// With a given width of 100, an item whose right edge is at 120 and a border of 1, the
			// matrix becomes 121 wide.
			right = std::max(right, item->fFrame.right + border);
			bottom = std::max(bottom, item->fFrame.bottom + border);
		}
		if (width != NULL)
			*width = std::ceil(right);
		if (height != NULL)
			*height = std::ceil(bottom);
		return;
	}
	float w = 0;
	float h = 0;
	float shortcuts = 0; // the widest shortcut's room
	for (BMenuItem* item : fItems) {
		float itemWidth = 0;
		float itemHeight = 0;
		item->GetContentSize(&itemWidth, &itemHeight);
		if (fLayout == B_ITEMS_IN_ROW) {
			w += itemWidth + 2 * kit::look::kMenuBarItemPadding;
			h = std::max(h, itemHeight);
		} else {
			w = std::max(w, itemWidth);
			h += itemHeight;
			// Shortcuts share one strip at the right of a column, so the widest of them sets the
			// room for the whole menu.
			shortcuts = std::max(
				shortcuts, kit::look::MenuShortcutWidth(item->fShortcut, item->fModifiers));
		}
	}
	if (fLayout != B_ITEMS_IN_ROW) {
		// Shortcuts use the right margin's space instead of adding to it: with a margin of 10 and
		// shortcuts 30 wide, 30 is added, and then the gap.
		w += kit::look::kMenuItemLeft + std::max(kit::look::kMenuItemRight, shortcuts);
		if (shortcuts > 0)
			w += kit::look::kMenuShortcutGap;
		// An empty menu is still one item high, so it does not shrink to its bare border.
		if (fItems.empty())
			h = kit::look::MenuItemHeight();
	} else if (fItems.empty()) {
		h = kit::look::MenuItemHeight();
	}
	// Sizes as BRect::Width() gives them: one less than the units covered.
	if (width != NULL)
		*width = std::ceil(w + 2 * border) - 1;
	// A content height of 50.2 with a border of 1 gives ceil(52.2) - 1 = 52.
	if (height != NULL)
		*height = std::ceil(h + 2 * border) - 1;
}

void BMenu::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

// Renews the items' frames from their contents, so it has to run after a change to the list, the
// bounds or fScroll. Callers often hold the data lock already, which works because the mutex is
// recursive.
void BMenu::_Layout()
{
	DataLock lock(MenuDataLock());
	// A matrix's frames were chosen by the caller of AddItem() and must stay as they are.
	if (fLayout == B_ITEMS_IN_MATRIX)
		return;
	const float border = kit::look::kMenuBorder;
	float preferredWidth, preferredHeight;
	GetPreferredSize(&preferredWidth, &preferredHeight);
	const BRect bounds = Bounds();
	if (fLayout == B_ITEMS_IN_ROW) {
		float x = border;
		for (BMenuItem* item : fItems) {
			float w = 0;
			item->GetContentSize(&w, NULL);
			w = std::ceil(w + 2 * kit::look::kMenuBarItemPadding);
			// Frames include their last unit, hence the -1: with a border of 1, an item 40 wide
			// covers 1 to 40 and the next one starts at 41.
			item->fFrame = BRect(x, border, x + w - 1, bounds.bottom - border);
			x += w;
		}
		return;
	}
	// Column items share one right edge, taken from the view or the preferred width, whichever is
	// wider.
	const float right = std::max(bounds.right, preferredWidth) - border;
	// The scroll offset goes into the frames themselves: with a border of 1 and fScroll at 30, the
	// first item starts at -29. Drawing and hit testing then need no offset of their own.
	float y = border - fScroll;
	for (BMenuItem* item : fItems) {
		float h = 0;
		item->GetContentSize(NULL, &h);
		h = std::ceil(h);
		item->fFrame = BRect(border, y, right, y + h - 1);
		y += h;
	}
}

// Callers give up their own hold on the data lock first, and this method does the same before it
// reaches the tracker or a looper.
void BMenu::_Changed()
{
	std::shared_ptr<kit::MenuTracker> tracker;
	BView* owner = NULL;
	{
		DataLock lock(MenuDataLock());
		tracker = fTracker;
		// The first marked item lends its label to the superitem. With none marked, the superitem
		// keeps the label it had.
		if (fLabelFromMarked && fSuperitem != NULL) {
			for (BMenuItem* item : fItems) {
				if (item->fMarked) {
					fSuperitem->fLabel = item->fLabel;
					break;
				}
			}
		}
		owner = _Owner();
	}
	// An open menu is redrawn by its tracker. Otherwise the view is invalidated directly if this
	// thread holds the window's lock, and by a posted message if not, since a view must not be
	// touched without that lock. With no looper there is nothing to redraw.
	if (tracker != nullptr)
		tracker->Redraw(this);
	else if (Window() != NULL && Window()->IsLocked())
		Invalidate();
	else if (Looper() != NULL) {
		BMessage changed(kit::kMsgMenuChanged);
		Looper()->PostMessage(&changed, this);
	}
	// The owner can be in another window than the menu, so its own window's lock decides how it is
	// told.
	if (owner != NULL && owner != this && owner->Looper() != NULL) {
		if (owner->Window() != NULL && owner->Window()->IsLocked())
			owner->Invalidate();
		else {
			BMessage changed(kit::kMsgMenuChanged);
			owner->Looper()->PostMessage(&changed, owner);
		}
	}
}

// The key must come in lower case, because only the item's letter is lowered here. Submenus are
// searched where they occur in the list, and the first match wins.
BMenuItem* BMenu::_ItemWithShortcut(uint32 key, uint32 modifiers) const
{
	DataLock lock(MenuDataLock());
	// Bits outside these four, such as Caps Lock, are masked off so they cannot spoil a match.
	// Command is implied for items: one with 'S' and B_SHIFT_KEY matches the key 's' with Shift
	// and Command held.
	const uint32 distinct = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;
	for (BMenuItem* item : fItems) {
		// An item that opens a submenu is searched through, but a shortcut of its own is not
		// considered.
		if (item->fSubmenu != NULL) {
			if (BMenuItem* found = item->fSubmenu->_ItemWithShortcut(key, modifiers))
				return found;
			continue;
		}
		uint32 letter = (unsigned char)item->fShortcut;
		if (letter >= 'A' && letter <= 'Z')
			letter += 'a' - 'A';
		if (letter != 0 && letter == key
			&& ((item->fModifiers | B_COMMAND_KEY) & distinct) == (modifiers & distinct))
			return item;
	}
	return NULL;
}

// The field or bar this menu shows in or opens from, if any.
BView* BMenu::_Owner() const
{
	const BMenu* menu = this;
	while (menu != NULL) {
		// The climb goes from menu to supermenu, and an fOwner set on the way wins. Failing that,
		// a supermenu laid out as a row, attached to a window and without a tracker counts as the
		// bar. The bar itself gets NULL unless something else owns it.
		if (menu->fOwner != NULL)
			return menu->fOwner;
		if (menu->fSuperitem == NULL)
			break;
		BMenu* super = menu->fSuperitem->fMenu;
		if (super != NULL && super->fLayout == B_ITEMS_IN_ROW && super->fTracker == nullptr
			&& super->Window() != NULL)
			return super;
		menu = super;
	}
	return NULL;
}

void BMenu::_SetHighlighted(int32 index)
{
	{
		DataLock lock(MenuDataLock());
		// An index out of range clears the highlight: with three items, 3 becomes -1. Asking for
		// the current highlight again ends below without a redraw.
		if (index < -1 || index >= (int32)fItems.size())
			index = -1;
		if (index == fHighlighted)
			return;
		fHighlighted = index;
		_ScrollToShow(index);
	}
	_Changed();
}

uint32 BMenu::_StateOf(const BMenuItem* item) const
{
	DataLock lock(MenuDataLock());
	uint32 state = 0;
	if (fLayout == B_ITEMS_IN_ROW)
		state |= kit::look::kMenuItemInBar;
	if (!item->IsEnabled())
		state |= kit::look::kMenuItemDisabled;
	if (item->fMarked)
		state |= kit::look::kMenuItemMarked;
	if (item->fSubmenu != NULL)
		state |= kit::look::kMenuItemSubmenu;
	// The highlight is kept as an index, so it is checked against the list before the item found
	// there is compared.
	if (fHighlighted >= 0 && fHighlighted < (int32)fItems.size() && fItems[fHighlighted] == item)
		state |= kit::look::kMenuItemHighlighted;
	return state;
}

// The result is an item's index, -1 for no item, or one of the two scroll row constants, which
// callers must tell apart from an index.
int32 BMenu::_ItemAt(BPoint where) const
{
	DataLock lock(MenuDataLock());
	const BRect bounds = Bounds();
	if (!bounds.Contains(where))
		return -1;
	if (fVisibleHeight > 0) {
		const float arrow = kit::look::kMenuScrollArrowHeight;
		// The arrow rows lie over the items, so they are tested before the frames.
		if (fScroll > 0 && where.y <= bounds.top + arrow)
			return kit::kScrollUpRow;
		if (!fItems.empty() && fItems.back()->fFrame.bottom > bounds.bottom - arrow
			&& where.y >= bounds.bottom - arrow)
			return kit::kScrollDownRow;
	}
	for (int32 i = 0; i < (int32)fItems.size(); i++) {
		if (fItems[i]->fFrame.Contains(where))
			return i;
	}
	return -1;
}

void BMenu::_SetVisibleHeight(float height)
{
	DataLock lock(MenuDataLock());
	fVisibleHeight = height;
	// A new height starts again from the top, and the frames must follow because they contain the
	// scroll offset.
	fScroll = 0;
	_Layout();
}

void BMenu::_ScrollBy(float delta)
{
	{
		DataLock lock(MenuDataLock());
		if (fVisibleHeight <= 0 || fItems.empty())
			return;
		float preferredWidth, preferredHeight;
		GetPreferredSize(&preferredWidth, &preferredHeight);
		// A column 500 high with 200 visible scrolls by at most 300, so a step of 20 from 290
		// stops at 300. A further step down changes nothing and returns before the redraw.
		const float most = std::max(0.0f, preferredHeight - fVisibleHeight);
		const float scroll = std::clamp(fScroll + delta, 0.0f, most);
		if (scroll == fScroll)
			return;
		fScroll = scroll;
		_Layout();
	}
	_Changed();
}

// Keeps the item clear of the arrow rows of a scrolled column.
void BMenu::_ScrollToShow(int32 index)
{
	DataLock lock(MenuDataLock());
	if (fVisibleHeight <= 0 || index < 0 || index >= (int32)fItems.size())
		return;
	const float arrow = kit::look::kMenuScrollArrowHeight;
	const BRect frame = fItems[index]->fFrame;
	float delta = 0;
	// With an arrow height of 10, an item whose top is at 4 gives a delta of -7, which brings its
	// top to 11. With 200 visible, a bottom at 195 gives 6 and ends at 189.
	if (frame.top < arrow + 1)
		delta = frame.top - arrow - 1;
	else if (frame.bottom > fVisibleHeight - arrow - 1)
		delta = frame.bottom - (fVisibleHeight - arrow - 1);
	if (delta == 0)
		return;
	float preferredWidth, preferredHeight;
	GetPreferredSize(&preferredWidth, &preferredHeight);
	// The extra arrow height lets the last item rise clear of the lower arrow row: 500 high with
	// 200 visible and an arrow of 10 allows 310.
	const float most = std::max(0.0f, preferredHeight - fVisibleHeight + arrow);
	fScroll = std::clamp(fScroll + delta, 0.0f, most);
	// Redrawing is left to _SetHighlighted(), which calls _Changed() after this.
	_Layout();
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// A matrix's items need their frames.
	if (fLayout == B_ITEMS_IN_MATRIX)
		return false;
	return _Insert(item, index);
}

bool BMenu::AddItem(BMenuItem* item, BRect frame)
{
	if (fLayout != B_ITEMS_IN_MATRIX || item == NULL || !frame.IsValid())
		return false;
	{
		DataLock lock(MenuDataLock());
		// An item that is already in a menu is refused before its frame is overwritten, so its
		// present place is not disturbed.
		if (item->fMenu != NULL)
			return false;
		item->fFrame = frame;
	}
	return _Insert(item, CountItems());
}

bool BMenu::_Insert(BMenuItem* item, int32 index)
{
	if (item == NULL)
		return false;
	{
		DataLock lock(MenuDataLock());
		// An item belongs to one menu at a time and must be removed before it is added elsewhere.
		// An index equal to the count appends.
		if (item->fMenu != NULL || index < 0 || index > (int32)fItems.size())
			return false;
		fItems.insert(fItems.begin() + index, item);
		item->_SetMenu(this);
		// The highlight stays on the same item: if item 2 is highlighted and one goes in at 1, the
		// highlight moves to 3.
		if (fHighlighted >= index)
			fHighlighted++;
		_Layout();
	}
	_Changed();
	return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
	return AddItem(submenu, CountItems());
}

bool BMenu::AddItem(BMenu* submenu, int32 index)
{
	if (submenu == NULL)
		return false;
	BMenuItem* item = new BMenuItem(submenu);
	if (AddItem(item, index))
		return true;
	// Not added: the menu stays the caller's.
	item->fSubmenu = NULL;
	// Both directions of the link are cut before the item is deleted, so neither side refers to
	// the other.
	submenu->fSuperitem = NULL;
	delete item;
	return false;
}

bool BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem());
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	int32 index = IndexOf(item);
	return index >= 0 && RemoveItem(index) == item;
}

// The removed item is handed back without being deleted, and from then on it is the caller's. An
// index out of range gives NULL.
BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item;
	{
		DataLock lock(MenuDataLock());
		if (index < 0 || index >= (int32)fItems.size())
			return NULL;
		item = fItems[index];
		fItems.erase(fItems.begin() + index);
		item->_SetMenu(NULL);
		// Removing the highlighted item clears the highlight, while removing an earlier one shifts
		// it down so it stays on the same item.
		if (fHighlighted == index)
			fHighlighted = -1;
		else if (fHighlighted > index)
			fHighlighted--;
		_Layout();
	}
	_Changed();
	return item;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	// Later items slide down after each removal, so the same index is used throughout: index 2
	// with a count of 3 takes the former items 2, 3 and 4.
	for (int32 i = 0; i < count; i++) {
		BMenuItem* item = RemoveItem(index);
		if (deleteItems)
			delete item;
	}
	return true;
}

bool BMenu::RemoveItem(BMenu* submenu)
{
	int32 index = IndexOf(submenu);
	if (index < 0)
		return false;
	delete RemoveItem(index);
	return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	DataLock lock(MenuDataLock());
	return index >= 0 && index < (int32)fItems.size() ? fItems[index] : NULL;
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != NULL ? item->Submenu() : NULL;
}

int32 BMenu::CountItems() const
{
	DataLock lock(MenuDataLock());
	return (int32)fItems.size();
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
	DataLock lock(MenuDataLock());
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

int32 BMenu::IndexOf(BMenu* submenu) const
{
	DataLock lock(MenuDataLock());
	for (int32 i = 0; i < (int32)fItems.size(); i++) {
		if (fItems[i]->fSubmenu == submenu)
			return i;
	}
	return -1;
}

// The search goes depth first: an item's own label is compared before its submenu is entered, so a
// superitem can be the result too.
BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == NULL)
		return NULL;
	DataLock lock(MenuDataLock());
	for (BMenuItem* item : fItems) {
		if (item->fLabel == label)
			return item;
		if (item->fSubmenu != NULL) {
			if (BMenuItem* found = item->fSubmenu->FindItem(label))
				return found;
		}
	}
	return NULL;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
	DataLock lock(MenuDataLock());
	for (BMenuItem* item : fItems) {
		// Items without a message are passed over, but their submenus are still searched.
		if (item->Message() != NULL && item->Message()->what == command)
			return item;
		if (item->fSubmenu != NULL) {
			if (BMenuItem* found = item->fSubmenu->FindItem(command))
				return found;
		}
	}
	return NULL;
}

// Looks at this menu's own items and does not enter submenus. The first marked one is returned.
BMenuItem* BMenu::FindMarked()
{
	DataLock lock(MenuDataLock());
	for (BMenuItem* item : fItems) {
		if (item->fMarked)
			return item;
	}
	return NULL;
}

int32 BMenu::FindMarkedIndex()
{
	DataLock lock(MenuDataLock());
	for (int32 i = 0; i < (int32)fItems.size(); i++) {
		if (fItems[i]->fMarked)
			return i;
	}
	return -1;
}

status_t BMenu::SetTargetForItems(BHandler* handler)
{
	std::vector<BMenuItem*> items;
	{
		DataLock lock(MenuDataLock());
		// Targets are set from a copy of the list, so the data lock is not held here during the
		// calls. A failure does not stop the loop, and the last error is what the caller gets.
		items = fItems;
	}
	status_t status = B_OK;
	for (BMenuItem* item : items) {
		status_t result = item->SetTarget(handler);
		if (result != B_OK)
			status = result;
	}
	return status;
}

void BMenu::SetEnabled(bool enabled)
{
	{
		DataLock lock(MenuDataLock());
		if (fEnabled == enabled)
			return;
		fEnabled = enabled;
		// The superitem carries the same state, so the entry that opens this menu changes along
		// with it.
		if (fSuperitem != NULL)
			fSuperitem->fEnabled = enabled;
	}
	_Changed();
}

void BMenu::SetRadioMode(bool on)
{
	DataLock lock(MenuDataLock());
	fRadioMode = on;
	// Only one may stay marked: the first.
	if (!on)
		return;
	// With items 1 and 3 marked, item 1 keeps its mark and item 3 loses it.
	bool seen = false;
	for (BMenuItem* item : fItems) {
		if (item->fMarked && seen)
			item->fMarked = false;
		seen = seen || item->fMarked;
	}
}

void BMenu::SetLabelFromMarked(bool on)
{
	{
		DataLock lock(MenuDataLock());
		fLabelFromMarked = on;
		// Taking the label from the marked item calls for a single mark, so radio mode comes on
		// too. Turning the option off leaves radio mode as it is.
		if (on)
			fRadioMode = true;
	}
	if (on)
		_Changed();
}

bool BMenu::IsEnabled() const
{
	DataLock lock(MenuDataLock());
	if (!fEnabled)
		return false;
	// The question is passed up the chain, so a menu beneath a disabled one counts as disabled
	// even when its own flag is set.
	const BMenu* super = fSuperitem != NULL ? fSuperitem->fMenu : NULL;
	return super == NULL || super->IsEnabled();
}

bool BMenu::IsRadioMode() const
{
	DataLock lock(MenuDataLock());
	return fRadioMode;
}

bool BMenu::IsLabelFromMarked()
{
	DataLock lock(MenuDataLock());
	return fLabelFromMarked;
}

BMenu* BMenu::Supermenu() const
{
	DataLock lock(MenuDataLock());
	return fSuperitem != NULL ? fSuperitem->fMenu : NULL;
}

BMenuItem* BMenu::Superitem() const
{
	DataLock lock(MenuDataLock());
	return fSuperitem;
}

menu_layout BMenu::Layout() const
{
	return fLayout;
}

// The item's shortcut as desktops write key bindings: Command is Alt and
// Option is Super, where the keyboard has them.
std::string BMenu::_KeyBinding(const BMenuItem* item)
{
	if (item->fShortcut == 0 || item->fSubmenu != NULL)
		return std::string();
	std::string binding;
	if ((item->fModifiers & B_SHIFT_KEY) != 0)
		binding += "<Shift>";
	if ((item->fModifiers & B_CONTROL_KEY) != 0)
		binding += "<Control>";
	// Command is implied for shortcuts, as in _ItemWithShortcut(), so Alt is written without a
	// test: 'S' with B_SHIFT_KEY becomes <Shift><Alt>s.
	binding += "<Alt>";
	if ((item->fModifiers & B_OPTION_KEY) != 0)
		binding += "<Super>";
	char letter = item->fShortcut;
	if (letter >= 'A' && letter <= 'Z')
		letter = char(letter - 'A' + 'a');
	return binding + letter;
}

// The menu, and each of its items, as inspectors see them; the items are
// parts of the menu's view, not views of their own.
void BMenu::_DescribeSelf(kit::ViewNode* node) const
{
	// The base class goes first because the children below take their window position and colours
	// from this node.
	BView::_DescribeSelf(node);
	DataLock lock(MenuDataLock());
	node->role = kit::ViewRole::kMenu;
	node->label = Name() != NULL ? Name() : "";
	node->Set(kit::kViewEnabled, IsEnabled());
	node->Set(kit::kViewVertical, fLayout == B_ITEMS_IN_COLUMN);
	node->Set(kit::kViewHorizontal, fLayout == B_ITEMS_IN_ROW);
	for (int32 i = 0; i < (int32)fItems.size(); i++) {
		const BMenuItem* item = fItems[i];
		// Separators are left out of the description, but i still counts them, so the comparison
		// with fHighlighted holds.
		if (item->fSeparator)
			continue;
		kit::ViewNode child;
		child.className = "BMenuItem";
		child.role = kit::ViewRole::kMenuItem;
		// The frame is relative to the menu and windowFrame to the window: an item at (1, 20) in a
		// menu at (30, 40) is at (31, 60) in the window.
		child.frame = item->fFrame;
		child.windowFrame =
			item->fFrame.OffsetByCopy(node->windowFrame.left, node->windowFrame.top);
		child.viewColor = node->viewColor;
		child.highColor = node->highColor;
		child.label = item->fLabel;
		child.Set(kit::kViewEnabled, item->IsEnabled());
		child.Set(kit::kViewCheckable, fRadioMode || item->fMarked);
		child.Set(kit::kViewChecked, item->fMarked);
		child.Set(kit::kViewSelectable, true);
		child.Set(kit::kViewSelected, i == fHighlighted);
		child.Set(kit::kViewExpandable, item->fSubmenu != NULL);
		// A disabled item is still listed, but without an action or a shortcut.
		if (item->IsEnabled()) {
			child.actions.push_back({"click", "Chooses the item", 1});
			child.shortcut = _KeyBinding(item);
		}
		node->children.push_back(std::move(child));
	}
}
