// SPDX-License-Identifier: MIT
// The window a menu shows in while it is open: no decoration, above every
// other window. The first one of a tracker takes all the program's input
// (the display server sends it there while a menu is shown) and hands it to
// the tracker; the menu is only lent to the window, which never deletes it.
#ifndef KIT_INTERFACE_MENU_WINDOW_H
#define KIT_INTERFACE_MENU_WINDOW_H

#include <Window.h>

#include <memory>

class BMenu;

namespace kit {

class MenuTracker;

class MenuWindow : public BWindow {
public:
	MenuWindow(BRect frame, BMenu* menu, std::shared_ptr<MenuTracker> tracker, bool first);
	~MenuWindow() override;

	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override { return true; }
	// The first window closes the whole tracker with it.
	void Quit() override;

	// Takes the menu out of the window; with the window's lock held.
	void DetachMenu();

private:
	BMenu* fMenu;
	std::shared_ptr<MenuTracker> fTracker;
	bool fFirst;
};

} // namespace kit

#endif
