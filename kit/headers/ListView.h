// SPDX-License-Identifier: MIT
#ifndef _LIST_VIEW_H
#define _LIST_VIEW_H

#include <Invoker.h>
#include <ListItem.h>
#include <View.h>

#include <vector>

class BList;

enum list_view_type { B_SINGLE_SELECTION_LIST, B_MULTIPLE_SELECTION_LIST };

// A column of items, one above the other, with a selection. The program owns
// the items: removing them or deleting the list does not delete them.
// Invoke (a double click, Enter) sends the invocation message; a change of
// the selection sends the selection message. Both get "when", "source" and
// one "index" (int32) for each selected item, in order.
// A click selects an item; in a multiple list Shift extends from the last
// click to it and Command (or Control) adds or takes it away, and a press
// dragged over the items selects those it crosses. In a single list the
// selection follows a dragged press.
class BListView : public BView, public BInvoker {
public:
	BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	virtual ~BListView();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void FrameResized(float newWidth, float newHeight);

	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 atIndex);
	virtual bool AddList(BList* newItems);
	virtual bool AddList(BList* newItems, int32 atIndex);
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 index);
	virtual bool RemoveItems(int32 index, int32 count);
	virtual void MakeEmpty();
	// Items change places; each keeps whether it is selected.
	bool SwapItems(int32 a, int32 b);
	bool MoveItem(int32 from, int32 to);
	// Puts `item` at `index` instead of the item there, which is the
	// program's again (deselected, as a removed item is).
	bool ReplaceItem(int32 index, BListItem* item);
	// Items take their size from the font: each is updated with it.
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);

	int32 CountItems() const;
	BListItem* ItemAt(int32 index) const;
	int32 IndexOf(BListItem* item) const;
	int32 IndexOf(BPoint point) const;
	BListItem* FirstItem() const;
	BListItem* LastItem() const;
	bool HasItem(BListItem* item) const;
	bool IsEmpty() const;

	virtual void SetListType(list_view_type type);
	list_view_type ListType() const;

	void Select(int32 index, bool extend = false);
	void Select(int32 from, int32 to, bool extend = false);
	void Deselect(int32 index);
	void DeselectAll();
	void DeselectExcept(int32 exceptFrom, int32 exceptTo);
	bool IsItemSelected(int32 index) const;
	// The index of the `index`-th selected item, -1 past the last.
	int32 CurrentSelection(int32 index = 0) const;

	BRect ItemFrame(int32 index);
	void InvalidateItem(int32 index);
	void ScrollToSelection();

	virtual void SetSelectionMessage(BMessage* message);
	BMessage* SelectionMessage() const;
	uint32 SelectionCommand() const;
	virtual void SetInvocationMessage(BMessage* message);
	BMessage* InvocationMessage() const;
	uint32 InvocationCommand() const;

	virtual void SelectionChanged();
	virtual status_t Invoke(BMessage* message = NULL);

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	bool _Select(int32 from, int32 to, bool extend);
	void _Changed(int32 from);
	void _Tops(int32 upTo) const;
	float _DataHeight() const;
	void _FixScrollBars();
	void _ScrollToItem(int32 index);
	void _SelectionDone();
	void _MoveTo(int32 index, bool extend);
	void _DragTo(BPoint where);

	std::vector<BListItem*> fItems;
	// Each item's top, valid for the first fTopsValid items (and the end
	// after the last when all are); items added or removed invalidate from
	// there on, so adding at the end stays cheap.
	mutable std::vector<float> fTops;
	mutable int32 fTopsValid;
	mutable float fWidest; // the widest item's width, -1 when not known
	list_view_type fType;
	int32 fAnchor; // where a shift-extended selection starts
	int32 fCurrent; // the item the keyboard moves from
	BMessage* fSelectionMessage;
	// A press being dragged over the items: from the anchor to the item
	// under the pointer they are selected (or, when the press turned its item
	// off with Command, deselected) over what was selected at the press.
	bool fDragging;
	bool fDragSelects;
	std::vector<bool> fPressSelection;
};

#endif
