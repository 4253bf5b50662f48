// SPDX-License-Identifier: MIT
#include <MenuBar.h>

#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include "interface/MenuTracker.h"
#include "server/ViewNode.h"

BMenuBar::BMenuBar(
	BRect frame, const char* name, uint32 resizingMode, menu_layout layout, bool resizeToFit)
	: BMenu(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout, resizeToFit)
{
}

BMenuBar::~BMenuBar() {}

// A bar that fits its items keeps its width and takes the height of a row.
void BMenuBar::AttachedToWindow()
{
	if (fResizeToFit && Layout() == B_ITEMS_IN_ROW) {
		float width, height;
		GetPreferredSize(&width, &height);
		ResizeTo(Bounds().Width(), height);
	}
	BMenu::AttachedToWindow();
}

void BMenuBar::Draw(BRect updateRect)
{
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
	for (int32 i = 0; i < CountItems(); i++)
		options.barItems.push_back(ConvertToScreen(ItemAt(i)->Frame()));
	options.barIndex = index;
	options.clickToOpen = options.barItems[index];
	_SetHighlighted(index);
	const BPoint where(options.barItems[index].left, options.barFrame.bottom + 1);
	if (kit::MenuTracker::Open(item->Submenu(), where, options) == nullptr)
		_SetHighlighted(-1);
}

void BMenuBar::_DescribeSelf(kit::ViewNode* node) const
{
	BMenu::_DescribeSelf(node);
	node->role = kit::ViewRole::kMenuBar;
	for (kit::ViewNode& child : node->children)
		child.Set(kit::kViewCheckable | kit::kViewChecked, false);
}
