// SPDX-License-Identifier: MIT
#include <PopUpMenu.h>

#include <Looper.h>

#include "interface/MenuTracker.h"

namespace {

// openAnyway: a release anywhere keeps the menu open.
const BRect kEverywhere(-1e6f, -1e6f, 1e6f, 1e6f);

} // namespace

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked, menu_layout layout)
	: BMenu(name, layout),
	  fAutoDestruct(false)
{
	SetRadioMode(radioMode);
	if (labelFromMarked)
		SetLabelFromMarked(true);
}

BPopUpMenu::~BPopUpMenu() {}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool asynchronous)
{
	// A default BRect is invalid and contains no point, so it names no area for clickToOpen.
	return Go(where, deliversMessage, openAnyway, BRect(), asynchronous);
}

BMenuItem* BPopUpMenu::Go(
	BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen, bool asynchronous)
{
	kit::MenuTracker::Options options;
	// Nobody waits for an asynchronous menu's answer: its item speaks.
	options.deliversMessage = deliversMessage || asynchronous;
	options.clickToOpen = openAnyway ? kEverywhere : clickToOpen;
	// The looper run by the calling thread, or NULL when that thread runs none.
	options.opener = BLooper::LooperForThread(find_thread(NULL));
	// The setting is passed on only for an asynchronous menu; after a synchronous Go the menu
	// stays the caller's to delete.
	options.autoDestruct = asynchronous && fAutoDestruct;
	std::shared_ptr<kit::MenuTracker> tracker = kit::MenuTracker::Open(this, where, options);
	// An asynchronous call returns NULL whether or not the menu opened, so the result cannot tell
	// a caller which happened.
	if (tracker == nullptr || asynchronous)
		return NULL;
	return tracker->Wait();
}

void BPopUpMenu::SetAsyncAutoDestruct(bool on)
{
	fAutoDestruct = on;
}

bool BPopUpMenu::AsyncAutoDestruct() const
{
	return fAutoDestruct;
}
