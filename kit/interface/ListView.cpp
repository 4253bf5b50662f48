// SPDX-License-Identifier: MIT
#include <ListView.h>

#include <List.h>
#include <Message.h>
#include <ScrollBar.h>
#include <Window.h>

#include <algorithm>

#include "server/ViewNode.h"

namespace {

// The scroll bar's small step where the list has no item to take it from.
const float kDefaultStep = 20;

} // namespace

// fTopsValid counts the leading entries of fTops that are known, so 0 means none. A negative
// fWidest means that the widest item must be measured again. fAnchor is the fixed end of a range
// selection and fCurrent the item last moved to; each is -1 for none and has to follow its item
// when the list changes. The selection itself lives in the items, so there is no second copy to
// keep in step.
BListView::BListView(
	BRect frame, const char* name, list_view_type type, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  BInvoker(NULL, NULL),
	  fTopsValid(0),
	  fWidest(0),
	  fType(type),
	  fAnchor(-1),
	  fCurrent(-1),
	  fSelectionMessage(NULL),
	  fDragging(false),
	  fDragSelects(true)
{
}

BListView::~BListView()
{
	// The items are not freed here, and removing them does not free them either: they stay with
	// whoever added them.
	delete fSelectionMessage;
}

void BListView::AttachedToWindow()
{
	if (Target() == NULL && Window() != NULL)
		SetTarget(Window());
	_FixScrollBars();
}

// #pragma mark - items

bool BListView::AddItem(BListItem* item)
{
	return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 atIndex)
{
	// An index equal to the count is allowed and appends.
	if (item == NULL || atIndex < 0 || atIndex > CountItems())
		return false;
	BFont font;
	GetFont(&font);
	// Measured before it goes in, because the width is read just below and the height when the
	// tops are worked out.
	item->Update(this, &font);
	fItems.insert(fItems.begin() + atIndex, item);
	// An unknown width stays unknown, as this item alone can't tell the widest of all.
	if (fWidest >= 0)
		fWidest = std::max(fWidest, item->Width());
	// A mark at or past the insertion point moves with its item: an anchor of 2 becomes 3 when
	// something is inserted at 2.
	if (fAnchor >= atIndex)
		fAnchor++;
	if (fCurrent >= atIndex)
		fCurrent++;
	_Changed(atIndex);
	// An item may arrive already selected. The notice comes last, when the marks and tops are
	// right again, since its handlers may call back into the list.
	if (item->IsSelected())
		_SelectionDone();
	return true;
}

bool BListView::AddList(BList* newItems)
{
	return newItems != NULL && AddList(newItems, CountItems());
}

bool BListView::AddList(BList* newItems, int32 atIndex)
{
	if (newItems == NULL || atIndex < 0 || atIndex > CountItems())
		return false;
	std::vector<BListItem*> added;
	for (int32 i = 0; i < newItems->CountItems(); i++) {
		// Null entries are skipped, so the marks below move by the number really added, not by the
		// length of the given list.
		if (BListItem* item = static_cast<BListItem*>(newItems->ItemAt(i)))
			added.push_back(item);
	}
	bool selected = false;
	BFont font;
	GetFont(&font);
	for (BListItem* item : added) {
		item->Update(this, &font);
		selected = selected || item->IsSelected();
		if (fWidest >= 0)
			fWidest = std::max(fWidest, item->Width());
	}
	fItems.insert(fItems.begin() + atIndex, added.begin(), added.end());
	const int32 count = int32(added.size());
	if (fAnchor >= atIndex)
		fAnchor += count;
	if (fCurrent >= atIndex)
		fCurrent += count;
	_Changed(atIndex);
	// One notice covers the whole batch, however many of the items are selected.
	if (selected)
		_SelectionDone();
	return true;
}

bool BListView::RemoveItem(BListItem* item)
{
	int32 index = IndexOf(item);
	return index >= 0 && RemoveItem(index) != NULL;
}

BListItem* BListView::RemoveItem(int32 index)
{
	// Fetched first, because after the removal the index belongs to another item.
	BListItem* item = ItemAt(index);
	if (item == NULL)
		return NULL;
	RemoveItems(index, 1);
	return item;
}

// The selection keeps to the items that stay: indices past the removed ones
// move up, and one that pointed into them points nowhere.
bool BListView::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= CountItems() || count <= 0)
		return false;
	// Cuts the range at the end of the list: index 3 and count 10 in a list of 5 remove 2 items.
	count = std::min(count, CountItems() - index);
	bool selected = false;
	for (int32 i = index; i < index + count; i++) {
		selected = selected || fItems[i]->IsSelected();
		// An item leaves the list deselected, so it won't bring a selection along if it is added
		// elsewhere.
		fItems[i]->Deselect();
	}
	fItems.erase(fItems.begin() + index, fItems.begin() + index + count);
	for (int32* mark : {&fAnchor, &fCurrent}) {
		// Removing 2 items at index 1 turns a mark of 4 into 2, and a mark of 2 into -1.
		if (*mark >= index + count)
			*mark -= count;
		else if (*mark >= index)
			*mark = -1;
	}
	// The widest item may have been among those removed.
	fWidest = -1;
	_Changed(index);
	if (selected)
		_SelectionDone();
	return true;
}

bool BListView::SwapItems(int32 a, int32 b)
{
	if (ItemAt(a) == NULL || ItemAt(b) == NULL)
		return false;
	if (a == b)
		return true;
	// The selected state lies in the items, so it travels with them and no selection notice is
	// sent.
	std::swap(fItems[a], fItems[b]);
	for (int32* mark : {&fAnchor, &fCurrent}) {
		if (*mark == a)
			*mark = b;
		else if (*mark == b)
			*mark = a;
	}
	// Tops above the lower index are unaffected, while those between the two shift if the heights
	// differ.
	_Changed(std::min(a, b));
	return true;
}

bool BListView::MoveItem(int32 from, int32 to)
{
	if (ItemAt(from) == NULL || ItemAt(to) == NULL)
		return false;
	if (from == to)
		return true;
	BListItem* item = fItems[from];
	fItems.erase(fItems.begin() + from);
	// After the erase, `to` is the final index in both directions: moving 0 to 2 in A B C D leaves
	// B C D and then B C A D. A mark on C goes from 2 to 1.
	fItems.insert(fItems.begin() + to, item);
	// The marks stay with their items: those between the two places move
	// by one towards where the item came from.
	for (int32* mark : {&fAnchor, &fCurrent}) {
		if (*mark == from)
			*mark = to;
		else if (from<to&& * mark> from && *mark <= to)
			(*mark)--;
		else if (from > to && *mark >= to && *mark < from)
			(*mark)++;
	}
	_Changed(std::min(from, to));
	return true;
}

bool BListView::ReplaceItem(int32 index, BListItem* item)
{
	BListItem* old = ItemAt(index);
	if (old == NULL || item == NULL)
		return false;
	if (old == item)
		return true;
	// The item is already at another index, and the same pointer must not stand in the list twice.
	if (HasItem(item))
		return false;
	const bool wasSelected = old->IsSelected();
	old->Deselect();
	BFont font;
	GetFont(&font);
	item->Update(this, &font);
	fItems[index] = item;
	// Replacing a selected item with another selected one leaves the same index selected, which is
	// no change to report.
	bool changed = wasSelected != item->IsSelected();
	// A single list may hold one selected item only, so a newcomer that is selected displaces the
	// others.
	if (item->IsSelected() && fType == B_SINGLE_SELECTION_LIST) {
		for (int32 i = 0; i < CountItems(); i++) {
			if (i != index && fItems[i]->IsSelected()) {
				fItems[i]->Deselect();
				InvalidateItem(i);
				changed = true;
			}
		}
	}
	fWidest = -1;
	_Changed(index);
	if (changed)
		_SelectionDone();
	return true;
}

void BListView::SetFont(const BFont* font, uint32 mask)
{
	BFont before;
	GetFont(&before);
	BView::SetFont(font, mask);
	BFont now;
	GetFont(&now);
	// Compares the font in effect before and after, since the mask may let nothing through;
	// measuring every item again is then avoided.
	if (now == before || fItems.empty())
		return;
	for (BListItem* item : fItems)
		item->Update(this, &now);
	fWidest = -1;
	_Changed(0);
}

void BListView::MakeEmpty()
{
	if (fItems.empty())
		return;
	RemoveItems(0, CountItems());
	// Goes back to the top but keeps the horizontal position.
	ScrollTo(BPoint(Bounds().left, 0));
}

int32 BListView::CountItems() const
{
	return int32(fItems.size());
}

BListItem* BListView::ItemAt(int32 index) const
{
	return index >= 0 && index < CountItems() ? fItems[index] : NULL;
}

int32 BListView::IndexOf(BListItem* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

int32 BListView::IndexOf(BPoint point) const
{
	const int32 count = CountItems();
	if (count == 0)
		return -1;
	_Tops(count);
	if (point.y < 0 || point.y >= fTops[count])
		return -1;
	// Finds the first top beyond the point and steps back one. With three items of height 20 the
	// tops are 0, 20, 40 and 60: y 20 finds 40 at place 2 and gives item 1, while y 60 was already
	// turned away as past the end. The x coordinate plays no part.
	auto it = std::upper_bound(fTops.begin(), fTops.begin() + count + 1, point.y);
	return int32(it - fTops.begin()) - 1;
}

BListItem* BListView::FirstItem() const
{
	return fItems.empty() ? NULL : fItems.front();
}

BListItem* BListView::LastItem() const
{
	return fItems.empty() ? NULL : fItems.back();
}

bool BListView::HasItem(BListItem* item) const
{
	return IndexOf(item) >= 0;
}

bool BListView::IsEmpty() const
{
	return fItems.empty();
}

// #pragma mark - geometry

void BListView::_Tops(int32 upTo) const
{
	// fTops[i] is the top of item i, and the extra entry at the end is the bottom of the last
	// item. Entries are added up only as far as asked, each from the one before it, so a change
	// near the end of a long list stays cheap.
	const int32 count = CountItems();
	upTo = std::min(upTo, count);
	fTops.resize(size_t(count) + 1);
	if (fTopsValid == 0) {
		fTops[0] = 0;
		fTopsValid = 1;
	}
	for (int32 i = fTopsValid; i <= upTo; i++)
		fTops[i] = fTops[i - 1] + fItems[i - 1]->Height();
	// Asking for fewer entries than are known must not forget the rest. After a first call with
	// upTo 2, entries 0 to 2 are known and the count is 3.
	fTopsValid = std::max(fTopsValid, upTo + 1);
}

float BListView::_DataHeight() const
{
	_Tops(CountItems());
	return fTops[CountItems()];
}

// Items from `from` on have moved: their tops are known no more, and what
// they showed is drawn again.
void BListView::_Changed(int32 from)
{
	// What a drag started from is gone.
	fDragging = false;
	// The remembered selection is by index, and the indices may now mean other items.
	fPressSelection.clear();
	// The top of `from` depends only on the items before it and so stays valid: a change at 3
	// keeps entries 0 to 3, four in all.
	fTopsValid = std::min(fTopsValid, from + 1);
	fTops.resize(size_t(CountItems()) + 1);
	BRect bounds = Bounds();
	// Fewer entries than that may have been known, so the top read below is worked out first.
	// `from` may equal the count, as after removing the last item.
	_Tops(from);
	// A change below the visible part needs no drawing.
	if (fTops[from] <= bounds.bottom)
		Invalidate(
			BRect(bounds.left, std::max(bounds.top, fTops[from]), bounds.right, bounds.bottom));
	_FixScrollBars();
}

BRect BListView::ItemFrame(int32 index)
{
	// The empty BRect is not valid, which InvalidateItem and _ScrollToItem test for, so they can
	// be given -1.
	if (index < 0 || index >= CountItems())
		return BRect();
	_Tops(index + 1);
	BRect bounds = Bounds();
	// The bottom edge is inclusive: an item of height 20 with its top at 40 runs from 40 to 59.
	// The frame is as wide as the view, whatever the item's own width.
	return BRect(bounds.left, fTops[index], bounds.right, fTops[index + 1] - 1);
}

void BListView::InvalidateItem(int32 index)
{
	BRect frame = ItemFrame(index);
	if (frame.IsValid())
		Invalidate(frame);
}

void BListView::FrameResized(float, float)
{
	_FixScrollBars();
}

// The bars show how much of the items the list shows, and reach to the end.
void BListView::_FixScrollBars()
{
	BRect bounds = Bounds();
	if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
		// Edges are inclusive, so a Height of 99 shows 100 units. With 400 units of items the
		// proportion is 0.25 and the range ends at 300, where the last item meets the bottom.
		const float visible = bounds.Height() + 1;
		const float data = _DataHeight();
		bar->SetProportion(data > visible ? visible / data : 1);
		bar->SetSteps(fItems.empty() ? kDefaultStep : fItems[0]->Height(), visible);
		bar->SetRange(0, std::max(0.0f, data - visible));
	}
	if (BScrollBar* bar = ScrollBar(B_HORIZONTAL)) {
		// The walk over all items is put off until a horizontal bar needs the result.
		if (fWidest < 0) {
			fWidest = 0;
			for (BListItem* item : fItems)
				fWidest = std::max(fWidest, item->Width());
		}
		const float visible = bounds.Width() + 1;
		bar->SetProportion(fWidest > visible ? visible / fWidest : 1);
		bar->SetSteps(kDefaultStep / 2, visible);
		bar->SetRange(0, std::max(0.0f, fWidest - visible));
	}
}

void BListView::_ScrollToItem(int32 index)
{
	BRect frame = ItemFrame(index);
	if (!frame.IsValid())
		return;
	BRect bounds = Bounds();
	// Scrolls only as far as needed: an item above comes to the top edge, one below to the bottom
	// edge. With a bounds height of 99, a frame bottom of 159 scrolls to 60, which shows 60 to
	// 159.
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, frame.bottom - bounds.Height()));
}

void BListView::ScrollToSelection()
{
	// With nothing selected this is -1, and no scrolling happens.
	_ScrollToItem(CurrentSelection(0));
}

void BListView::Draw(BRect updateRect)
{
	const int32 count = CountItems();
	if (count == 0)
		return;
	_Tops(count);
	// The update area may start above the items, where IndexOf would find none, so it is held at
	// 0. A result of -1 then means that the area lies wholly below the last item.
	int32 first = IndexOf(BPoint(0, std::max(0.0f, updateRect.top)));
	if (first < 0)
		return;
	for (int32 i = first; i < count && fTops[i] <= updateRect.bottom; i++)
		fItems[i]->DrawItem(this, ItemFrame(i), true);
}

// #pragma mark - selection

void BListView::SetListType(list_view_type type)
{
	if (type == fType)
		return;
	fType = type;
	// A second selected item exists, so the first is kept and the others are dropped.
	if (type == B_SINGLE_SELECTION_LIST && CurrentSelection(1) >= 0) {
		int32 keep = CurrentSelection(0);
		DeselectExcept(keep, keep);
	}
}

list_view_type BListView::ListType() const
{
	return fType;
}

// Selects from..to (a single list: only `from`), the rest deselected unless
// `extend`; whether anything changed.
bool BListView::_Select(int32 from, int32 to, bool extend)
{
	const int32 count = CountItems();
	if (from < 0 || from >= count)
		return false;
	// An end before the start becomes the start, and one past the list becomes the last item.
	to = std::clamp(to, from, count - 1);
	if (fType == B_SINGLE_SELECTION_LIST) {
		to = from;
		extend = false;
	}
	bool changed = false;
	if (!extend) {
		for (int32 i = 0; i < count; i++) {
			if ((i < from || i > to) && fItems[i]->IsSelected()) {
				fItems[i]->Deselect();
				InvalidateItem(i);
				changed = true;
			}
		}
	}
	for (int32 i = from; i <= to; i++) {
		// Items already selected are passed over, so they are neither redrawn nor taken for a
		// change.
		if (!fItems[i]->IsSelected()) {
			fItems[i]->Select();
			InvalidateItem(i);
			changed = true;
		}
	}
	return changed;
}

void BListView::Select(int32 index, bool extend)
{
	Select(index, index, extend);
}

void BListView::Select(int32 from, int32 to, bool extend)
{
	if (from < 0 || from >= CountItems())
		return;
	// The marks are set even when the selection stays the same, and before the notice, so its
	// handlers find them up to date.
	fAnchor = from;
	fCurrent = fType == B_SINGLE_SELECTION_LIST ? from : std::clamp(to, from, CountItems() - 1);
	if (_Select(from, to, extend))
		_SelectionDone();
}

void BListView::Deselect(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == NULL || !item->IsSelected())
		return;
	item->Deselect();
	InvalidateItem(index);
	_SelectionDone();
}

void BListView::DeselectAll()
{
	// From -1 to -2 is an empty range: every index is greater than -2, so no item is spared.
	DeselectExcept(-1, -2);
}

void BListView::DeselectExcept(int32 exceptFrom, int32 exceptTo)
{
	bool changed = false;
	for (int32 i = 0; i < CountItems(); i++) {
		if ((i < exceptFrom || i > exceptTo) && fItems[i]->IsSelected()) {
			fItems[i]->Deselect();
			InvalidateItem(i);
			changed = true;
		}
	}
	if (changed)
		_SelectionDone();
}

bool BListView::IsItemSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != NULL && item->IsSelected();
}

int32 BListView::CurrentSelection(int32 index) const
{
	if (index < 0)
		return -1;
	for (int32 i = 0; i < CountItems(); i++) {
		// The count goes down only at selected items. With 1 and 4 selected, index 0 gives 1,
		// index 1 gives 4 and index 2 gives -1.
		if (fItems[i]->IsSelected() && index-- == 0)
			return i;
	}
	return -1;
}

void BListView::SelectionChanged() {}

// The hook runs before the message is sent. Methods that change several items call this once at
// the end, not for each item.
void BListView::_SelectionDone()
{
	SelectionChanged();
	// The check matters: Invoke takes null to mean the invocation message, which would be sent for
	// a mere selection.
	if (fSelectionMessage != NULL)
		Invoke(fSelectionMessage);
}

void BListView::SetSelectionMessage(BMessage* message)
{
	// Setting the same message again must not delete the one being kept. The list owns the message
	// from here on.
	if (message == fSelectionMessage)
		return;
	delete fSelectionMessage;
	fSelectionMessage = message;
}

BMessage* BListView::SelectionMessage() const
{
	return fSelectionMessage;
}

uint32 BListView::SelectionCommand() const
{
	return fSelectionMessage != NULL ? fSelectionMessage->what : 0;
}

void BListView::SetInvocationMessage(BMessage* message)
{
	SetMessage(message);
}

BMessage* BListView::InvocationMessage() const
{
	return Message();
}

uint32 BListView::InvocationCommand() const
{
	return Command();
}

status_t BListView::Invoke(BMessage* message)
{
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;
	// A copy takes the fields, so the stored message stays as it was set.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	// Adds one "index" value for each selected item in ascending order: with 1 and 4 selected the
	// message carries 1 and then 4.
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[i]->IsSelected())
			copy.AddInt32("index", i);
	}
	return BInvoker::Invoke(&copy);
}

// #pragma mark - input

// To `index` from the keyboard: with `extend` (a multiple list), the
// selection runs from the anchor to there.
void BListView::_MoveTo(int32 index, bool extend)
{
	// An empty list would give the clamp below an upper bound under its lower one.
	if (fItems.empty())
		return;
	// Callers may step past either end, so -1 stays on the first item and the count on the last.
	index = std::clamp(index, 0, CountItems() - 1);
	if (extend && fType == B_MULTIPLE_SELECTION_LIST && fAnchor >= 0) {
		const int32 anchor = fAnchor;
		// Uses _Select because Select would move the anchor. With the anchor at 3, going to 1
		// selects 1 to 3, and going on to 5 selects 3 to 5.
		if (_Select(std::min(anchor, index), std::max(anchor, index), false))
			_SelectionDone();
		fCurrent = index;
	} else {
		Select(index);
	}
	_ScrollToItem(index);
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// The hook is given only the bytes; the modifiers come from the window's current message and
	// stay 0 without one.
	int32 modifiers = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
	const bool extend = (modifiers & B_SHIFT_KEY) != 0;
	const int32 count = CountItems();
	// With no current item, movement starts from the first selected one. If there is none either,
	// up goes to the last item and down to the first.
	const int32 current = fCurrent >= 0 ? fCurrent : CurrentSelection(0);
	const float page = Bounds().Height() + 1;
	switch (bytes[0]) {
		case B_UP_ARROW:
			_MoveTo(current < 0 ? count - 1 : current - 1, extend);
			return;
		case B_DOWN_ARROW:
			_MoveTo(current < 0 ? 0 : current + 1, extend);
			return;
		case B_HOME:
			_MoveTo(0, extend);
			return;
		case B_END:
			_MoveTo(count - 1, extend);
			return;
		case B_PAGE_UP:
		case B_PAGE_DOWN:
		{
			if (count == 0)
				return;
			const bool down = bytes[0] == B_PAGE_DOWN;
			BRect frame = ItemFrame(std::max(current, 0));
			// Looks one visible height away from the current item's top: with items 20 high and a
			// page of 100, page down from item 2 looks at y 140 and lands on item 7. A point
			// outside the items gives -1, which becomes the end in that direction.
			int32 index = IndexOf(BPoint(0, down ? frame.top + page : frame.top - page));
			if (index < 0)
				index = down ? count - 1 : 0;
			_MoveTo(index, extend);
			return;
		}
		case B_ENTER:
			// Enter is used up here even when nothing is selected.
			if (CurrentSelection(0) >= 0)
				Invoke();
			return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BListView::MouseDown(BPoint where)
{
	if ((Flags() & B_NAVIGABLE) != 0 && !IsFocus())
		MakeFocus(true);
	const int32 index = IndexOf(where);
	// A press beside the items takes the focus but leaves the selection alone.
	if (index < 0)
		return;
	int32 modifiers = 0;
	int32 clicks = 1;
	// Without a current message the press counts as a single click with no modifiers.
	if (Window() != NULL && Window()->CurrentMessage() != NULL) {
		Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
	}
	const bool multiple = fType == B_MULTIPLE_SELECTION_LIST;
	// The second press of a double click lands where the first selected.
	if (clicks >= 2 && index == fCurrent && IsItemSelected(index)) {
		Invoke();
		return;
	}
	fPressSelection.clear();
	fDragSelects = true;
	if (multiple && (modifiers & B_SHIFT_KEY) != 0 && fAnchor >= 0) {
		_MoveTo(index, true);
	} else if (multiple && (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0) {
		// Recorded before the pressed item is toggled, so a drag can put back items that it
		// reaches and then leaves.
		for (BListItem* item : fItems)
			fPressSelection.push_back(item->IsSelected());
		fAnchor = index;
		fCurrent = index;
		if (IsItemSelected(index))
			Deselect(index);
		else if (_Select(index, index, true))
			_SelectionDone();
		// The drag repeats what the press did: if the press deselected its item, dragging
		// deselects the ones it passes over.
		fDragSelects = IsItemSelected(index);
	} else {
		Select(index);
	}
	// The handlers may have changed the items; a drag goes on only over
	// those the press saw.
	fDragging = ItemAt(index) != NULL;
}

void BListView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!fDragging) {
		BView::MouseMoved(where, transit, dragMessage);
		return;
	}
	int32 buttons = 0;
	// A move with no button held means that the press is over, even if no MouseUp came here.
	if (Window() != NULL && Window()->CurrentMessage() != NULL
		&& Window()->CurrentMessage()->FindInt32("buttons", &buttons) == B_OK && buttons == 0) {
		fDragging = false;
		return;
	}
	_DragTo(where);
}

void BListView::MouseUp(BPoint)
{
	fDragging = false;
	fPressSelection.clear();
}

// The pointer of a press is over `where` (above or below the items: the
// first or the last): a single list selects the item there, a multiple one
// the items from the anchor to it, over what the press kept.
void BListView::_DragTo(BPoint where)
{
	const int32 count = CountItems();
	if (count == 0)
		return;
	int32 index = IndexOf(where);
	if (index < 0)
		index = where.y < 0 ? 0 : count - 1;
	// Moving about within one item changes nothing.
	if (index == fCurrent)
		return;
	if (fType == B_SINGLE_SELECTION_LIST) {
		Select(index);
		_ScrollToItem(index);
		return;
	}
	if (fAnchor < 0)
		fAnchor = index;
	const int32 from = std::min(fAnchor, index);
	const int32 to = std::max(fAnchor, index);
	bool changed = false;
	for (int32 i = 0; i < count; i++) {
		// The record is empty after a plain or shift press, so items outside the dragged range are
		// then deselected.
		const bool kept = size_t(i) < fPressSelection.size() && fPressSelection[i];
		// Say item 5 is selected and a command press adds item 2. Dragging to 4 selects 2 to 4 and
		// keeps 5; drawing back to 3 returns item 4 to its unselected state.
		const bool wanted = i >= from && i <= to ? fDragSelects : kept;
		if (wanted == fItems[i]->IsSelected())
			continue;
		if (wanted)
			fItems[i]->Select();
		else
			fItems[i]->Deselect();
		InvalidateItem(i);
		changed = true;
	}
	// Set before the notice, so handlers see the item the pointer is on.
	fCurrent = index;
	if (changed)
		_SelectionDone();
	_ScrollToItem(index);
}

void BListView::_DescribeSelf(kit::ViewNode* node) const
{
	BView::_DescribeSelf(node);
	node->role = kit::ViewRole::kList;
	// ItemFrame is not const, as it fills in tops on the way, so a const method needs the cast to
	// call it.
	BListView* self = const_cast<BListView*>(this);
	const BRect bounds = Bounds();
	node->children.reserve(fItems.size());
	for (int32 i = 0; i < CountItems(); i++) {
		const BListItem* item = fItems[i];
		node->children.emplace_back();
		kit::ViewNode& child = node->children.back();
		// Classes derived from BStringItem are reported under its name, and other items as
		// BListItem.
		child.className =
			dynamic_cast<const BStringItem*>(item) != NULL ? "BStringItem" : "BListItem";
		child.role = kit::ViewRole::kListItem;
		if (const BStringItem* string = dynamic_cast<const BStringItem*>(item))
			child.label = string->Text() != NULL ? string->Text() : "";
		// Rows scrolled out of sight are described too, with frames outside the bounds.
		child.frame = self->ItemFrame(i);
		child.viewColor = ViewColor();
		child.highColor = HighColor();
		child.states = 0;
		child.Set(kit::kViewEnabled, item->IsEnabled());
		child.Set(kit::kViewSelectable, true);
		child.Set(kit::kViewSelected, item->IsSelected());
		// A click lands where the item is shown: none for one scrolled away.
		const BPoint centre(
			(child.frame.left + child.frame.right) / 2, (child.frame.top + child.frame.bottom) / 2);
		if (bounds.Contains(centre))
			child.actions.push_back({"click", "Selects the item", 1});
	}
}
