// SPDX-License-Identifier: MIT
#include <MenuField.h>

#include <AppDefs.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "interface/MenuTracker.h"
#include "look/Look.h"
#include "look/LookDrawing.h"
#include "render/Font.h"
#include "server/ViewNode.h"

namespace {

// Between the label and the button, in units.
const float kLabelGap = 6;
// The button's padding around the widest choice of a field not fixed in size.
const float kButtonPadding = 12;

} // namespace

// Both constructors leave the work to _Init and differ only in fFixedSize. Here it is false, so
// _ButtonFrame makes the button as wide as the menu asks for rather than letting it reach the
// view's right edge. B_WILL_DRAW is added to whatever the caller passes because the field paints
// itself in Draw.
BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW)
{
	_Init(label, menu, false);
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	bool fixedSize, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW)
{
	_Init(label, menu, fixedSize);
}

void BMenuField::_Init(const char* label, BMenu* menu, bool fixedSize)
{
	// The field owns this copy, made with strdup, so it is released with free and not delete. NULL
	// stays NULL and is what Label returns then.
	fLabel = label != NULL ? strdup(label) : NULL;
	// This item sits in no menu itself. It ties the field to its menu, which Menu() reads back as
	// the item's submenu, and it supplies the button's text when no marked item does.
	fItem = menu != NULL ? new BMenuItem(menu) : NULL;
	fAlignment = B_ALIGN_LEFT;
	fEnabled = true;
	fFixedSize = fixedSize;
	fOpen = false;
	// The divider is where the button starts. A label 41.3 units wide gives 42 + 6 = 48; without a
	// label it is 0 and the button begins at the left edge.
	fDivider = fLabel != NULL && fLabel[0] != '\0'
		? std::ceil(kit::StringWidth(fLabel, kit::look::kPlainFontSize)) + kLabelGap
		: 0;
	SetFontSize(kit::look::kPlainFontSize);
	if (menu != NULL) {
		// The lock covers only the owner link and is released before _Changed below, because it
		// must not be held while a window is locked or waited for.
		std::lock_guard<std::recursive_mutex> lock(kit::MenuDataLock());
		menu->fOwner = this;
	}
	if (menu != NULL)
		menu->_Changed();
}

BMenuField::~BMenuField()
{
	// Deleting the item deletes the menu, which closes first if open.
	delete fItem;
	free(fLabel);
}

void BMenuField::AttachedToWindow()
{
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

// A field that leaves its window takes its open menu with it.
void BMenuField::DetachedFromWindow()
{
	if (Menu() != NULL)
		Menu()->_CloseIfOpen();
}

// The text is the marked item's label if the menu takes its label from the marked item and has
// one, otherwise the label of fItem, which came from the menu's name. Draw and _DescribeSelf both
// use it, so the screen and the description agree.
const char* BMenuField::_ButtonText() const
{
	BMenu* menu = Menu();
	if (menu == NULL)
		return "";
	std::lock_guard<std::recursive_mutex> lock(kit::MenuDataLock());
	BMenuItem* marked = menu->IsLabelFromMarked() ? menu->FindMarked() : NULL;
	if (marked != NULL)
		return marked->Label();
	return fItem->Label();
}

// Computes the button in view coordinates for both Draw and _Open, so the menu opens over exactly
// what was painted. The height is capped by the view's own.
BRect BMenuField::_ButtonFrame() const
{
	BRect bounds = Bounds();
	const float height = std::min(bounds.Height(), kit::look::MenuItemHeight() + 3);
	BRect button(fDivider, bounds.top, bounds.right, bounds.top + height);
	if (!fFixedSize && Menu() != NULL) {
		float width, unused;
		Menu()->GetPreferredSize(&width, &unused);
		// The menu's width includes the insets on either side of its items; they are taken off and
		// replaced by the button's own padding and the room for the arrow. The result never passes
		// the view's right edge.
		width = width - kit::look::kMenuItemLeft - kit::look::kMenuItemRight + kButtonPadding
			+ kit::look::kMenuFieldArrowRoom;
		button.right = std::min(bounds.right, fDivider + std::ceil(width));
	}
	return button;
}

void BMenuField::Draw(BRect)
{
	kit::Painter* painter = CurrentPainter();
	// Without a painter there is nothing to draw on.
	if (painter == NULL)
		return;
	const BRect button = _ButtonFrame();
	if (fLabel != NULL && fLabel[0] != '\0' && fDivider > 0) {
		const float width = kit::StringWidth(fLabel, kit::look::kPlainFontSize);
		// With a divider of 100 and a label 40 wide, right alignment starts the text at 100 - 6 -
		// 40 = 54 and centring at 27. The gap is left out of the room in both cases, so the label
		// keeps its distance from the button.
		float x = 0;
		if (fAlignment == B_ALIGN_RIGHT)
			x = fDivider - kLabelGap - width;
		else if (fAlignment == B_ALIGN_CENTER)
			x = (fDivider - kLabelGap - width) / 2;
		const float baseline =
			kit::look::CentredBaseline(button.top, button.bottom, kit::look::kPlainFontSize, false);
		const rgb_color colour = fEnabled
			? ui_color(B_PANEL_TEXT_COLOR)
			: tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DISABLED_LABEL_TINT);
		// The clip ends one unit before the divider, so a label longer than its room is cut off
		// instead of running under the button.
		kit::look::DrawClippedString(*painter, BRect(0, button.top, fDivider - 1, button.bottom),
			fLabel, BPoint(std::round(x), baseline), colour, kit::look::kPlainFontSize, false);
	}
	uint32 state = 0;
	if (!IsEnabled())
		state |= kit::look::kMenuItemDisabled;
	if (fOpen)
		state |= kit::look::kMenuItemHighlighted;
	if (IsFocus())
		state |= kit::look::kMenuItemFocused;
	kit::look::DrawMenuFieldButton(*painter, button, _ButtonText(), state);
}

// The whole view takes the press, label included, not just the button.
void BMenuField::MouseDown(BPoint where)
{
	if (!IsEnabled() || !Bounds().Contains(where))
		return;
	_Open();
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
	// Only a single byte counts as an opening key. Other keys, and all keys while the field is
	// disabled, go on to BView.
	if (numBytes == 1 && IsEnabled()
		&& (bytes[0] == B_SPACE || bytes[0] == B_ENTER || bytes[0] == B_DOWN_ARROW)) {
		_Open();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BMenuField::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	// Draw shows the focus as part of the button's state, so a change of focus needs a repaint.
	Invalidate();
}

// The menu opens with its marked item over the button, so that the pointer
// that pressed the button is on the item the field shows.
void BMenuField::_Open()
{
	BMenu* menu = Menu();
	// fOpen stays true until kMsgMenuClosed arrives, so a second press or key in between does
	// nothing.
	if (menu == NULL || fOpen || Window() == NULL)
		return;
	const BRect button = ConvertToScreen(_ButtonFrame());
	const float itemHeight = kit::look::MenuItemHeight();
	BMenuItem* marked = menu->FindMarked();
	const float markedTop = marked != NULL ? marked->Frame().top : kit::look::kMenuBorder;
	// BRect's Height() is one less than the units it covers, hence the + 1. With a button from 200
	// to 223, items 20 high and the marked item 41 down its menu, the menu's top is 200 + 2 - 41 =
	// 161, which puts that item at 202, centred on the button.
	const BPoint where(
		button.left, std::round(button.top + (button.Height() + 1 - itemHeight) / 2 - markedTop));
	kit::MenuTracker::Options options;
	options.owner = this;
	options.opener = Window();
	options.clickToOpen = button;
	// With a marked item the tracker highlights that one anyway. Only a menu without one, opened
	// by a key, starts on its first enabled item.
	options.fromKeyboard = marked == NULL && Window()->CurrentMessage() != NULL
		&& Window()->CurrentMessage()->what == B_KEY_DOWN;
	if (kit::MenuTracker::Open(menu, where, options) == nullptr)
		return;
	// The tracker posts kMsgMenuClosed to this field's looper. _Open runs while that looper
	// handles a press or key, so the message is dealt with after this line and cannot be
	// overwritten by it.
	fOpen = true;
	Invalidate();
}

void BMenuField::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kit::kMsgMenuChanged:
			Invalidate();
			return;
		case kit::kMsgMenuClosed:
			fOpen = false;
			Invalidate();
			return;
	}
	BView::MessageReceived(message);
}

void BMenuField::GetPreferredSize(float* width, float* height)
{
	float menuWidth = 0, unused;
	if (Menu() != NULL)
		Menu()->GetPreferredSize(&menuWidth, &unused);
	// The same sum as in _ButtonFrame, so that a field at its preferred width has room for its
	// whole button. Change the two together.
	menuWidth = menuWidth - kit::look::kMenuItemLeft - kit::look::kMenuItemRight + kButtonPadding
		+ kit::look::kMenuFieldArrowRoom;
	if (width != NULL)
		*width = std::ceil(fDivider + menuWidth);
	if (height != NULL)
		*height = kit::look::MenuItemHeight() + 3;
}

void BMenuField::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

BMenu* BMenuField::Menu() const
{
	return fItem != NULL ? fItem->Submenu() : NULL;
}

BMenuItem* BMenuField::MenuItem() const
{
	return fItem;
}

// Only the text changes: the divider keeps its value, and a longer label is clipped to it when
// drawn.
void BMenuField::SetLabel(const char* label)
{
	free(fLabel);
	fLabel = label != NULL ? strdup(label) : NULL;
	Invalidate();
}

const char* BMenuField::Label() const
{
	return fLabel;
}

void BMenuField::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	// The menu is switched along with the field, and its items then report themselves disabled
	// too, since BMenuItem::IsEnabled asks the menu.
	if (Menu() != NULL)
		Menu()->SetEnabled(enabled);
	Invalidate();
}

bool BMenuField::IsEnabled() const
{
	return fEnabled;
}

void BMenuField::SetAlignment(alignment label)
{
	fAlignment = label;
	Invalidate();
}

alignment BMenuField::Alignment() const
{
	return fAlignment;
}

void BMenuField::SetDivider(float dividing)
{
	// A negative divider counts as 0, where Draw leaves the label out.
	fDivider = std::max(0.0f, dividing);
	Invalidate();
}

float BMenuField::Divider() const
{
	return fDivider;
}

// A combo box: its label names it, the chosen item is its text, a click
// opens its menu.
void BMenuField::_DescribeSelf(kit::ViewNode* node) const
{
	// The base class fills the node first, so that the values set below replace its own.
	BView::_DescribeSelf(node);
	node->role = kit::ViewRole::kComboBox;
	node->label = fLabel != NULL ? fLabel : "";
	node->hasText = true;
	node->text = _ButtonText();
	node->Set(kit::kViewEnabled, fEnabled);
	node->Set(kit::kViewExpandable, true);
	node->Set(kit::kViewExpanded, fOpen);
	if (fEnabled)
		node->actions.push_back({"click", "Opens the menu", 1});
}
