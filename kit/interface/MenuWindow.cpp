// SPDX-License-Identifier: MIT
#include "interface/MenuWindow.h"

#include <AppDefs.h>
#include <Menu.h>
#include <Message.h>

#include "interface/MenuTracker.h"
#include "interface/WindowPolicy.h"
#include "interface/WindowPrivate.h"

namespace kit {

// Hosts a menu in a window of its own while it is open. Mouse and key messages are taken out of
// normal dispatch, and the first window of a tracker passes them to the MenuTracker; redraw and
// close requests come in as ordinary messages. Quit and the destructor both go through DetachMenu,
// so the menu has left the view tree before BWindow deletes its remaining children.
MenuWindow::MenuWindow(BRect frame, BMenu* menu, std::shared_ptr<MenuTracker> tracker, bool first)
	: BWindow(frame, menu->Name() != NULL ? menu->Name() : "", kMenuWindowType,
		B_NOT_MOVABLE | B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_AVOID_FOCUS),
	  fMenu(menu),
	  fTracker(std::move(tracker)),
	  fFirst(first)
{
	fMenu->MoveTo(0, 0);
	fMenu->ResizeTo(frame.Width(), frame.Height());
	AddChild(fMenu);
}

MenuWindow::~MenuWindow()
{
	DetachMenu();
	fTracker->WindowGone(this);
}

void MenuWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
		case B_KEY_DOWN:
		case B_KEY_UP:
		{
			WindowPrivate* window = WindowPrivate::Of(this);
			window->WillDispatch();
			// Key releases, and all input to later windows, end here without reaching the tracker
			// or any view.
			if (fFirst && message->what != B_KEY_UP)
				fTracker->HandleInput(message);
			window->DidDispatch();
			return;
		}
	}
	BWindow::DispatchMessage(message, handler);
}

void MenuWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgMenuRedraw:
			if (fMenu != NULL)
				fMenu->Invalidate();
			return;
		case kMsgCloseMenu:
			Quit();
			return;
	}
	BWindow::MessageReceived(message);
}

void MenuWindow::Quit()
{
	if (fFirst)
		fTracker->Finish(nullptr);
	DetachMenu();
	BWindow::Quit();
}

void MenuWindow::DetachMenu()
{
	if (fMenu == NULL)
		return;
	RemoveChild(fMenu);
	// NULL makes a second call do nothing, as when the destructor follows Quit.
	fMenu = NULL;
}

} // namespace kit
