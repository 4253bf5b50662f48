// SPDX-License-Identifier: MIT
#ifndef _BE_LIST_H
#define _BE_LIST_H

#include <SupportDefs.h>

#include <vector>

// An ordered list of untyped pointers; it never owns what they point to.
class BList {
public:
	BList(int32 count = 20);
	BList(const BList& other);
	virtual ~BList();
	BList& operator=(const BList& other);

	bool AddItem(void* item);
	bool AddItem(void* item, int32 index);
	bool AddList(const BList* list);
	bool AddList(const BList* list, int32 index);
	bool RemoveItem(void* item);
	// Hands the pointer back because the list doesn't own the object: the caller may still have to
	// free it.
	void* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count);
	void MakeEmpty();

	void* ItemAt(int32 index) const;
	void* FirstItem() const;
	void* LastItem() const;
	int32 IndexOf(void* item) const;
	bool HasItem(void* item) const;
	int32 CountItems() const;
	bool IsEmpty() const;
	void** Items() const;
	void SortItems(int (*compare)(const void*, const void*));

private:
	// Destroying or copying the vector touches only the pointers, so a copied list refers to the
	// same objects, and deleting one leaves both with a dangling entry.
	std::vector<void*> fItems;
};

#endif
