// SPDX-License-Identifier: MIT
#include <MenuBar.h>

#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include "interface/MenuTracker.h"
#include "server/ViewNode.h"

// Adds to a menu what it needs to serve as a window's bar: it sizes itself to a row, registers as
// the key menu bar, and opens its items' submenus through the tracker. Mouse clicks, the opening
// keys and kMsgOpenBarMenu lead to _Open(), which highlights the item and hands the tracker the
// bar's geometry in screen coordinates. The highlight stays until kMsgMenuClosed arrives or
// opening fails. Other key presses are matched against the shortcuts of the items and their
// submenus.
BMenuBar::BMenuBar(
	BRect frame, const char* name, uint32 resizingMode, menu_layout layout, bool resizeToFit)
	: BMenu(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout, resizeToFit)
{
}

BMenuBar::~BMenuBar() {}

// A bar that fits its items keeps its width and takes the height of a row.
// The window's first bar is the one its keys go to.
void BMenuBar::AttachedToWindow()
{
	if (fResizeToFit && Layout() == B_ITEMS_IN_ROW) {
		float width, height;
		GetPreferredSize(&width, &height);
		ResizeTo(Bounds().Width(), height);
	}
	if (Window()->KeyMenuBar() == NULL)
		Window()->SetKeyMenuBar(this);
	// The base class lays the items out, so it runs after the resize: their frames reach down to
	// the bar's final height.
	BMenu::AttachedToWindow();
}

void BMenuBar::DetachedFromWindow()
{
	if (Window()->KeyMenuBar() == this)
		Window()->SetKeyMenuBar(NULL);
	BMenu::DetachedFromWindow();
}

bool BMenuBar::_KeyDown(const char* bytes, uint32 modifiers, int32 key)
{
	// Single-byte keys are handled here, so a character that takes several bytes in UTF-8 is left
	// to others.
	if (bytes == NULL || bytes[0] == '\0' || bytes[1] != '\0' || IsHidden())
		return false;
	const uint32 distinct =
		modifiers & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY);
	// Function keys share one byte, so the key code is needed to pick out F10.
	const bool opens = (bytes[0] == B_ESCAPE && distinct == B_COMMAND_KEY)
		|| (bytes[0] == B_FUNCTION_KEY && key == B_F10_KEY && distinct == 0);
	if (opens) {
		// A disabled bar still uses up the opening key, though nothing opens.
		if (!IsEnabled())
			return true;
		for (int32 i = 0; i < CountItems(); i++) {
			BMenuItem* item = ItemAt(i);
			if (item->Submenu() != NULL && item->IsEnabled()) {
				_Open(i, true);
				break;
			}
		}
		return true;
	}
	// A shortcut takes Command. Ctrl alone stands for it, as desktop users
	// expect; Ctrl with Command is the Control of an item's own modifiers.
	if ((distinct & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0)
		return false;
	uint32 letter = (unsigned char)bytes[0];
	if (letter >= 'A' && letter <= 'Z')
		letter += 'a' - 'A';
	// For Ctrl+S the first search finds nothing, because _ItemWithShortcut() counts Command into
	// the items' modifiers. The second swaps Control for Command and finds the item with 'S'.
	BMenuItem* item = _ItemWithShortcut(letter, distinct);
	if (item == NULL && (distinct & B_COMMAND_KEY) == 0)
		item = _ItemWithShortcut(letter, (distinct & ~B_CONTROL_KEY) | B_COMMAND_KEY);
	if (item == NULL)
		return false;
	// A disabled item's key does nothing, and nothing else takes it.
	if (item->IsEnabled())
		item->Invoke();
	return true;
}

void BMenuBar::Draw(BRect updateRect)
{
	// Row frames depend on the bar's height, so they are renewed for the current bounds before
	// drawing.
	_Layout();
	BMenu::Draw(updateRect);
}

void BMenuBar::MouseDown(BPoint where)
{
	const int32 index = _ItemAt(where);
	BMenuItem* item = ItemAt(index);
	if (item == NULL || !item->IsEnabled())
		return;
	if (item->Submenu() == NULL) {
		item->Invoke();
		return;
	}
	_Open(index, false);
}

void BMenuBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kit::kMsgOpenBarMenu:
		{
			int32 index = -1;
			bool keyboard = false;
			message->FindInt32("index", &index);
			message->FindBool("keyboard", &keyboard);
			_Open(index, keyboard);
			return;
		}
		case kit::kMsgMenuClosed:
			_SetHighlighted(-1);
			return;
	}
	BMenu::MessageReceived(message);
}

void BMenuBar::_Open(int32 index, bool fromKeyboard)
{
	BMenuItem* item = ItemAt(index);
	if (item == NULL || item->Submenu() == NULL || !item->IsEnabled())
		return;
	kit::MenuTracker::Options options;
	options.owner = this;
	options.opener = Window();
	options.fromKeyboard = fromKeyboard;
	options.barFrame = ConvertToScreen(Bounds());
	// There is one entry for each item, whether or not it has a submenu, so barIndex picks the
	// same item in this list as in the bar.
	for (int32 i = 0; i < CountItems(); i++)
		options.barItems.push_back(ConvertToScreen(ItemAt(i)->Frame()));
	options.barIndex = index;
	options.clickToOpen = options.barItems[index];
	_SetHighlighted(index);
	// The menu starts one unit below the bar, level with its item's left edge: a bar ending at 20
	// opens it at 21.
	const BPoint where(options.barItems[index].left, options.barFrame.bottom + 1);
	if (kit::MenuTracker::Open(item->Submenu(), where, options) == nullptr)
		_SetHighlighted(-1);
}

void BMenuBar::_DescribeSelf(kit::ViewNode* node) const
{
	BMenu::_DescribeSelf(node);
	node->role = kit::ViewRole::kMenuBar;
	// Items in a bar are not described as checkable, whatever the base class set from radio mode
	// or marks.
	for (kit::ViewNode& child : node->children)
		child.Set(kit::kViewCheckable | kit::kViewChecked, false);
}
