// SPDX-License-Identifier: MIT
#include <List.h>

#include <algorithm>

// Keeps an ordered list of untyped pointers in the vector fItems. It never deletes what they point
// to, so removing items, clearing the list or destroying it leaves the items to the caller.
// Positions run from 0 to CountItems() - 1, and an index out of range gives false or NULL.
// Removing by value looks the item up with IndexOf and then removes by index.
BList::BList(int32 count)
{
	fItems.reserve(count > 0 ? size_t(count) : 0);
}

BList::BList(const BList& other)
	: fItems(other.fItems)
{
}

BList::~BList() {}

BList& BList::operator=(const BList& other)
{
	fItems = other.fItems;
	return *this;
}

bool BList::AddItem(void* item)
{
	fItems.push_back(item);
	return true;
}

bool BList::AddItem(void* item, int32 index)
{
	// index == CountItems() is allowed and appends.
	if (index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	return true;
}

bool BList::AddList(const BList* list)
{
	return list != NULL && AddList(list, CountItems());
}

bool BList::AddList(const BList* list, int32 index)
{
	if (list == NULL || index < 0 || index > CountItems())
		return false;
	// A copy first: the list may be this one.
	std::vector<void*> items = list->fItems;
	fItems.insert(fItems.begin() + index, items.begin(), items.end());
	return true;
}

bool BList::RemoveItem(void* item)
{
	// Only the first match goes; later duplicates stay.
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	RemoveItem(index);
	return true;
}

void* BList::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return NULL;
	void* item = fItems[index];
	fItems.erase(fItems.begin() + index);
	return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= CountItems() || count < 0)
		return false;
	// Cuts a count that runs past the end: with 5 items, index 3 and count 10 remove 2.
	count = std::min(count, CountItems() - index);
	fItems.erase(fItems.begin() + index, fItems.begin() + index + count);
	return true;
}

void BList::MakeEmpty()
{
	fItems.clear();
}

void* BList::ItemAt(int32 index) const
{
	return index >= 0 && index < CountItems() ? fItems[index] : NULL;
}

void* BList::FirstItem() const
{
	return fItems.empty() ? NULL : fItems.front();
}

void* BList::LastItem() const
{
	return fItems.empty() ? NULL : fItems.back();
}

int32 BList::IndexOf(void* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

bool BList::HasItem(void* item) const
{
	return IndexOf(item) >= 0;
}

int32 BList::CountItems() const
{
	return int32(fItems.size());
}

bool BList::IsEmpty() const
{
	return fItems.empty();
}

void** BList::Items() const
{
	// Points into the vector's own storage, so adding items may leave it dangling.
	return const_cast<void**>(fItems.data());
}

// The compare function takes pointers to the items, as qsort's does.
void BList::SortItems(int (*compare)(const void*, const void*))
{
	if (compare == NULL)
		return;
	// Stable, so items that compare equal keep their order.
	std::stable_sort(
		fItems.begin(), fItems.end(), [compare](void* a, void* b) { return compare(&a, &b) < 0; });
}
