// SPDX-License-Identifier: MIT
#ifndef _POP_UP_MENU_H
#define _POP_UP_MENU_H

#include <Menu.h>

// A menu opened where the program asks: Go shows it with its left-top at
// `where` (screen units) and, unless asynchronous, waits until the user
// chooses an item or closes it, returning the item or NULL. The item's
// message is sent only when deliversMessage is true. Asynchronous, Go
// returns NULL at once and the chosen item sends its message.
class BPopUpMenu : public BMenu {
public:
	BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BPopUpMenu();

	BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
		bool asynchronous = false);
	BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen,
		bool asynchronous = false);

	// An asynchronous pop-up deletes itself once it closes.
	void SetAsyncAutoDestruct(bool on);
	bool AsyncAutoDestruct() const;

private:
	bool fAutoDestruct;
};

#endif
