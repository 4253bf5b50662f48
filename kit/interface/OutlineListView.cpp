// SPDX-License-Identifier: MIT
#include <OutlineListView.h>

#include <List.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>

#include "look/Look.h"
#include "server/ViewNode.h"

// Keeps a tree as a flat vector, fFullList, in which an item's subitems are the items right after
// it with a higher outline level, and gives BListView only the items that are to be seen.
// Inserting or expanding changes the vector or the item's flag first, then _Sync adds and removes
// rows to match. There are thus two kinds of index: AddItem, RemoveItems and the FullList methods
// take places in fFullList, while ItemAt, IndexOf and CurrentSelection work on the shown rows.
BOutlineListView::BOutlineListView(
	BRect frame, const char* name, list_view_type type, uint32 resizingMode, uint32 flags)
	: BListView(frame, name, type, resizingMode, flags)
{
}

BOutlineListView::~BOutlineListView() {}

// #pragma mark - the tree

bool BOutlineListView::_HasSubitems(int32 fullIndex) const
{
	// The last item has nothing after it, and -1 from a failed FullListIndexOf is turned away here
	// too, so callers need not check.
	if (fullIndex < 0 || fullIndex + 1 >= FullListCountItems())
		return false;
	return fFullList[fullIndex + 1]->OutlineLevel() > fFullList[fullIndex]->OutlineLevel();
}

// Past the last item under the one at `fullIndex`.
int32 BOutlineListView::_SubtreeEnd(int32 fullIndex) const
{
	const int32 count = FullListCountItems();
	const uint32 level = fFullList[fullIndex]->OutlineLevel();
	// With levels 0, 1, 2, 1, 0 and fullIndex 1, the walk passes the 2 and stops at the next 1,
	// giving 3. An item with nothing under it gives fullIndex + 1. The index must be valid, as it
	// is not checked.
	int32 end = fullIndex + 1;
	while (end < count && fFullList[end]->OutlineLevel() > level)
		end++;
	return end;
}

// Which items of the full list are shown: those whose superitems are all
// expanded.
std::vector<bool> BOutlineListView::_Shown() const
{
	std::vector<bool> shown(fFullList.size());
	// The superitems of the item at hand, with whether what is under each
	// shows.
	std::vector<std::pair<uint32, bool>> above;
	for (size_t i = 0; i < fFullList.size(); i++) {
		const uint32 level = fFullList[i]->OutlineLevel();
		// Items at the same level or deeper cannot hold this one; once they are gone, the back of
		// the stack is its nearest superitem.
		while (!above.empty() && above.back().first >= level)
			above.pop_back();
		shown[i] = above.empty() || above.back().second;
		// Joining both conditions passes a collapse down the tree: under a collapsed level 0 item,
		// an expanded level 1 item is hidden and pushes false, so its level 2 items are hidden as
		// well.
		above.emplace_back(level, shown[i] && fFullList[i]->IsExpanded());
	}
	return shown;
}

// Brings the shown list in line with the full one: both keep the full
// list's order, so one walk finds the runs to add and to take away.
void BOutlineListView::_Sync()
{
	const std::vector<bool> shown = _Shown();
	const int32 count = FullListCountItems();
	int32 at = 0;
	int32 i = 0;
	while (i < count) {
		if (shown[i] && ItemAt(at) == fFullList[i]) {
			at++;
			i++;
			continue;
		}
		if (shown[i]) {
			BList run;
			// Going from rows A, D to A, B, C, D: A matches, B and C are gathered, and D ends the
			// run because it is already at `at`. The run goes in at 1, `at` becomes 3, and D
			// matches there.
			while (i < count && shown[i] && ItemAt(at) != fFullList[i])
				run.AddItem(fFullList[i++]);
			BListView::AddList(&run, at);
			at += run.CountItems();
			continue;
		}
		int32 hidden = 0;
		// Counts neighbouring rows that must go, so that one call removes them all; `at` stays,
		// since the rows behind move up to it.
		while (i < count && !shown[i] && ItemAt(at + hidden) == fFullList[i]) {
			hidden++;
			i++;
		}
		// The base class is named because this class's own RemoveItems would take the items out of
		// fFullList too. With no row to remove, the item was hidden already and is stepped over,
		// or the loop would not advance.
		if (hidden > 0)
			BListView::RemoveItems(at, hidden);
		else
			i++;
	}
	if (at < CountItems())
		BListView::RemoveItems(at, CountItems() - at);
}

bool BOutlineListView::_InsertFull(const std::vector<BListItem*>& items, int32 fullIndex)
{
	// An index equal to the count is allowed and appends.
	if (fullIndex < 0 || fullIndex > FullListCountItems())
		return false;
	fFullList.insert(fFullList.begin() + fullIndex, items.begin(), items.end());
	_Sync();
	return true;
}

bool BOutlineListView::AddUnder(BListItem* item, BListItem* superitem)
{
	const int32 super = FullListIndexOf(superitem);
	if (item == NULL || super < 0 || FullListHasItem(item))
		return false;
	// The level has to be set before the insert, because _Sync reads it to decide whether the item
	// shows.
	item->fLevel = superitem->OutlineLevel() + 1;
	// Asked before the insert; afterwards the superitem has a subitem in either case. Only its
	// first one makes a latch appear and the superitem's row need drawing again.
	const bool latchIsNew = !_HasSubitems(super);
	if (!_InsertFull({item}, _SubtreeEnd(super)))
		return false;
	if (latchIsNew)
		InvalidateItem(IndexOf(superitem));
	return true;
}

bool BOutlineListView::AddItem(BListItem* item)
{
	return AddItem(item, FullListCountItems());
}

bool BOutlineListView::AddItem(BListItem* item, int32 fullListIndex)
{
	if (item == NULL || FullListHasItem(item))
		return false;
	// The item keeps the outline level it came with, so its place in the list and that level
	// together decide what it is under.
	return _InsertFull({item}, fullListIndex);
}

bool BOutlineListView::AddList(BList* newItems)
{
	return AddList(newItems, FullListCountItems());
}

bool BOutlineListView::AddList(BList* newItems, int32 fullListIndex)
{
	if (newItems == NULL)
		return false;
	std::vector<BListItem*> items;
	for (int32 i = 0; i < newItems->CountItems(); i++) {
		BListItem* item = static_cast<BListItem*>(newItems->ItemAt(i));
		// Nulls and items already in the list are left out without failing the call; the rest keep
		// their order.
		if (item != NULL && !FullListHasItem(item))
			items.push_back(item);
	}
	return _InsertFull(items, fullListIndex);
}

bool BOutlineListView::RemoveItem(BListItem* item)
{
	const int32 index = FullListIndexOf(item);
	return index >= 0 && RemoveItem(index) != NULL;
}

BListItem* BOutlineListView::RemoveItem(int32 fullListIndex)
{
	// Fetched before the removal, which drops the list's pointer but does not delete the item.
	BListItem* item = FullListItemAt(fullListIndex);
	if (item == NULL)
		return NULL;
	RemoveItems(fullListIndex, 1);
	return item;
}

// The items go with the items under them; those that were shown leave the
// shown list first, which deselects them.
bool BOutlineListView::RemoveItems(int32 fullListIndex, int32 count)
{
	const int32 total = FullListCountItems();
	if (fullListIndex < 0 || fullListIndex >= total || count <= 0)
		return false;
	// A count past the end is cut to the list, then the range grows to cover everything under its
	// last item. For levels 0, 1, 1, 0, removing one item at 0 gives an end of 3.
	const int32 end = _SubtreeEnd(std::min(fullListIndex + count, total) - 1);
	int32 first = -1;
	int32 shown = 0;
	// Both lists share one order, so the shown items of this range are neighbours there too, and
	// the first index with a count describes them.
	for (int32 i = fullListIndex; i < end; i++) {
		const int32 index = IndexOf(fFullList[i]);
		if (index < 0)
			continue;
		if (first < 0)
			first = index;
		shown++;
	}
	if (shown > 0)
		BListView::RemoveItems(first, shown);
	fFullList.erase(fFullList.begin() + fullListIndex, fFullList.begin() + end);
	// Items that stay may now have another superitem. Removing two items at A in A(0), B(1), C(2),
	// D(1) takes C as well but leaves D, which then falls under whatever comes before it, or under
	// nothing.
	_Sync();
	return true;
}

void BOutlineListView::MakeEmpty()
{
	fFullList.clear();
	if (CountItems() == 0)
		return;
	BListView::RemoveItems(0, CountItems());
	ScrollTo(BPoint(Bounds().left, 0));
}

BListItem* BOutlineListView::FullListItemAt(int32 fullListIndex) const
{
	return fullListIndex >= 0 && fullListIndex < FullListCountItems() ? fFullList[fullListIndex]
																	  : NULL;
}

int32 BOutlineListView::FullListIndexOf(BPoint point) const
{
	// A point on no row gives no item, and so -1.
	return FullListIndexOf(ItemAt(IndexOf(point)));
}

int32 BOutlineListView::FullListIndexOf(BListItem* item) const
{
	if (item == NULL)
		return -1;
	// A linear search, so each call that checks membership or translates an index costs time in
	// proportion to the full list.
	auto it = std::find(fFullList.begin(), fFullList.end(), item);
	return it == fFullList.end() ? -1 : int32(it - fFullList.begin());
}

BListItem* BOutlineListView::FullListFirstItem() const
{
	return FullListItemAt(0);
}

BListItem* BOutlineListView::FullListLastItem() const
{
	return FullListItemAt(FullListCountItems() - 1);
}

bool BOutlineListView::FullListHasItem(BListItem* item) const
{
	return FullListIndexOf(item) >= 0;
}

int32 BOutlineListView::FullListCountItems() const
{
	return int32(fFullList.size());
}

int32 BOutlineListView::FullListCurrentSelection(int32 index) const
{
	return FullListIndexOf(ItemAt(CurrentSelection(index)));
}

bool BOutlineListView::FullListIsEmpty() const
{
	return fFullList.empty();
}

void BOutlineListView::Expand(BListItem* item)
{
	ExpandOrCollapse(item, true);
}

void BOutlineListView::Collapse(BListItem* item)
{
	ExpandOrCollapse(item, false);
}

void BOutlineListView::ExpandOrCollapse(BListItem* item, bool expand)
{
	// The membership test comes first, so a NULL item is turned away before it is used.
	if (!FullListHasItem(item) || item->IsExpanded() == expand)
		return;
	// The flag changes before _Sync, which works out the shown items from it.
	item->SetExpanded(expand);
	InvalidateItem(IndexOf(item));
	_Sync();
}

bool BOutlineListView::IsExpanded(int32 fullListIndex)
{
	BListItem* item = FullListItemAt(fullListIndex);
	return item != NULL && item->IsExpanded();
}

BListItem* BOutlineListView::Superitem(const BListItem* item)
{
	const int32 index = FullListIndexOf(const_cast<BListItem*>(item));
	if (index < 0)
		return NULL;
	const uint32 level = item->OutlineLevel();
	for (int32 i = index - 1; i >= 0; i--) {
		// The nearest earlier item with a lower level is the superitem. In levels 0, 1, 2, 1 the
		// last item passes the 2 and the 1 and finds the 0. A level 0 item has none.
		if (fFullList[i]->OutlineLevel() < level)
			return fFullList[i];
	}
	return NULL;
}

// The items under `under` (the whole list for NULL), or only those right
// under it, in order; `index` counts them.
BListItem* BOutlineListView::ItemUnderAt(BListItem* under, bool oneLevelOnly, int32 index) const
{
	int32 start = 0;
	int32 end = FullListCountItems();
	// For the whole list, "one level only" means the items at level 0.
	uint32 level = 0;
	if (under != NULL) {
		const int32 at = FullListIndexOf(under);
		if (at < 0)
			return NULL;
		start = at + 1;
		end = _SubtreeEnd(at);
		level = under->OutlineLevel() + 1;
	}
	for (int32 i = start; i < end; i++) {
		if (oneLevelOnly && fFullList[i]->OutlineLevel() != level)
			continue;
		// Only items that pass the level test count down `index`; a negative one matches nothing
		// and ends in NULL.
		if (index-- == 0)
			return fFullList[i];
	}
	return NULL;
}

int32 BOutlineListView::CountItemsUnder(BListItem* under, bool oneLevelOnly) const
{
	int32 count = 0;
	// Each round searches from the start again, so the time grows with the square of the count.
	while (ItemUnderAt(under, oneLevelOnly, count) != NULL)
		count++;
	return count;
}

// #pragma mark - drawing and input

// Where the latch of the shown item at `index` is, and where a click works
// it: the column before the item's indent, the row's height.
BRect BOutlineListView::_LatchFrame(int32 index)
{
	BRect frame = ItemFrame(index);
	BListItem* item = ItemAt(index);
	if (item == NULL)
		return BRect();
	frame.left += item->OutlineLevel() * kit::look::kOutlineIndent;
	// BRect includes both edges, so the - 1 makes the column exactly one indent wide. At level 2
	// it begins two indents in.
	frame.right = frame.left + kit::look::kOutlineIndent - 1;
	return frame;
}

void BOutlineListView::Draw(BRect updateRect)
{
	const int32 count = CountItems();
	// Drawing starts at the first row the update touches; an update wholly below the last row
	// finds none.
	const int32 first = IndexOf(BPoint(0, std::max(0.0f, updateRect.top)));
	if (first < 0)
		return;
	kit::Painter* painter = CurrentPainter();
	for (int32 i = first; i < count; i++) {
		BRect frame = ItemFrame(i);
		if (frame.top > updateRect.bottom)
			break;
		BListItem* item = ItemAt(i);
		// One indent more than the level leaves a column for the latch, so even level 0 items
		// start one indent in.
		const float indent = (item->OutlineLevel() + 1) * kit::look::kOutlineIndent;
		if (painter != NULL) {
			// The item draws only to the right of the indent, so the strip before it is cleared
			// here.
			painter->FillRect(
				BRect(frame.left, frame.top, frame.left + indent - 1, frame.bottom), ViewColor());
			if (_HasSubitems(FullListIndexOf(item))) {
				kit::look::DrawOutlineLatch(*painter,
					kit::look::OutlineLatchFrame(frame, item->OutlineLevel()), item->IsExpanded());
			}
		}
		frame.left += indent;
		item->DrawItem(this, frame, true);
	}
}

void BOutlineListView::MouseDown(BPoint where)
{
	const int32 index = IndexOf(where);
	BListItem* item = ItemAt(index);
	// A click on the latch works it without selecting the row; any other click goes to the base
	// class.
	if (item != NULL && _HasSubitems(FullListIndexOf(item)) && _LatchFrame(index).Contains(where)) {
		// The base class does not see this click, so focus is taken here.
		if ((Flags() & B_NAVIGABLE) != 0 && !IsFocus())
			MakeFocus(true);
		ExpandOrCollapse(item, !item->IsExpanded());
		return;
	}
	BListView::MouseDown(where);
}

// Right shows what is under the selected item, Left hides it, or goes up
// to the item it is under.
void BOutlineListView::KeyDown(const char* bytes, int32 numBytes)
{
	BListItem* item = ItemAt(CurrentSelection(0));
	if (numBytes != 1 || item == NULL || (bytes[0] != B_RIGHT_ARROW && bytes[0] != B_LEFT_ARROW)) {
		BListView::KeyDown(bytes, numBytes);
		return;
	}
	const bool subitems = _HasSubitems(FullListIndexOf(item));
	if (bytes[0] == B_RIGHT_ARROW) {
		// Right on an item with nothing under it is still used up and does not reach the base
		// class.
		if (subitems)
			Expand(item);
		return;
	}
	if (subitems && item->IsExpanded()) {
		Collapse(item);
		return;
	}
	if (BListItem* super = Superitem(item)) {
		// The selected item is shown, so its superitem is too and has a row to select.
		Select(IndexOf(super));
		ScrollToSelection();
	}
}

void BOutlineListView::_DescribeSelf(kit::ViewNode* node) const
{
	BListView::_DescribeSelf(node);
	// The shown items are the full list's in its order: one walk pairs them.
	int32 shown = 0;
	for (int32 i = 0; i < FullListCountItems() && shown < CountItems(); i++) {
		if (ItemAt(shown) != fFullList[i])
			continue;
		// Relies on the base class having added one child for each shown row, in row order.
		kit::ViewNode& child = node->children[shown++];
		if (!_HasSubitems(i))
			continue;
		child.Set(kit::kViewExpandable, true);
		child.Set(kit::kViewExpanded, fFullList[i]->IsExpanded());
	}
}
