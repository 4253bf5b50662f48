// SPDX-License-Identifier: MIT
#ifndef _OUTLINE_LIST_VIEW_H
#define _OUTLINE_LIST_VIEW_H

#include <ListView.h>

// A list of items in a tree: an item's outline level puts it under the
// nearest item before it of a lower level. The full list holds every item,
// in order; the list the BListView methods see (CountItems, ItemAt,
// Select ...) holds only those shown: the items under a collapsed item are
// hidden. A click on an item's latch, or Right and Left on the selected
// item, expands or collapses it. Removing an item removes the items under
// it too; the program owns them all, as ever. BListView's SwapItems,
// MoveItem and ReplaceItem are for flat lists: here they change only what
// is shown, until the next change to the tree shows the full list again.
class BOutlineListView : public BListView {
public:
	BOutlineListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	virtual ~BOutlineListView();

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);

	// Indices here are of the full list.
	virtual bool AddUnder(BListItem* item, BListItem* superitem);
	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 fullListIndex);
	virtual bool AddList(BList* newItems);
	virtual bool AddList(BList* newItems, int32 fullListIndex);
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 fullListIndex);
	virtual bool RemoveItems(int32 fullListIndex, int32 count);
	virtual void MakeEmpty();

	BListItem* FullListItemAt(int32 fullListIndex) const;
	int32 FullListIndexOf(BPoint point) const;
	int32 FullListIndexOf(BListItem* item) const;
	BListItem* FullListFirstItem() const;
	BListItem* FullListLastItem() const;
	bool FullListHasItem(BListItem* item) const;
	int32 FullListCountItems() const;
	int32 FullListCurrentSelection(int32 index = 0) const;
	bool FullListIsEmpty() const;

	void Expand(BListItem* item);
	void Collapse(BListItem* item);
	bool IsExpanded(int32 fullListIndex);
	BListItem* Superitem(const BListItem* item);
	int32 CountItemsUnder(BListItem* under, bool oneLevelOnly) const;
	BListItem* ItemUnderAt(BListItem* under, bool oneLevelOnly, int32 index) const;

protected:
	virtual void ExpandOrCollapse(BListItem* item, bool expand);
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	bool _HasSubitems(int32 fullIndex) const;
	int32 _SubtreeEnd(int32 fullIndex) const;
	std::vector<bool> _Shown() const;
	void _Sync();
	bool _InsertFull(const std::vector<BListItem*>& items, int32 fullIndex);
	BRect _LatchFrame(int32 index);

	std::vector<BListItem*> fFullList;
};

#endif
