// SPDX-License-Identifier: MIT
#include "interface/MenuTracker.h"

#include <AppDefs.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

#include "interface/MenuWindow.h"
#include "look/Look.h"
#include "server/DisplayServer.h"

namespace kit {

namespace {

// The mutex is recursive because calls nest: BMenuField::_ButtonText holds it while calling
// Label(), which takes it again.
typedef std::lock_guard<std::recursive_mutex> DataLock;

// How far the pointer goes before a release means "this item" rather than
// the end of the click that opened the menu, in units.
const float kDragDistance = 4;

// A menu opened where a screen of this size would be, without a display.
const BRect kNoScreen(0, 0, 1023, 767);

BRect ScreenFrame()
{
	DisplayServer* server = DisplayServer::Get();
	return server != nullptr ? server->ScreenFrame() : kNoScreen;
}

int32 FirstEnabled(BMenu* menu)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		if (menu->ItemAt(i)->IsEnabled())
			return i;
	}
	return -1;
}

} // namespace

// Being local to the function, the mutex is built on first use, so it is there even for menus made
// during static initialisation.
std::recursive_mutex& MenuDataLock()
{
	static std::recursive_mutex lock;
	return lock;
}

MenuTracker::MenuTracker(BMenu*, const Options& options)
	: fOptions(options)
{
}

// Runs on the caller's thread up to ShowLevel; after that the first window's thread has the levels
// to itself.
std::shared_ptr<MenuTracker> MenuTracker::Open(BMenu* menu, BPoint where, const Options& options)
{
	if (menu == nullptr)
		return nullptr;
	// The constructor is private, so std::make_shared cannot reach it. A shared_ptr must own the
	// tracker before ShowLevel calls shared_from_this.
	std::shared_ptr<MenuTracker> tracker(new MenuTracker(menu, options));
	float visible = 0;
	const BRect frame = FrameFor(menu, where, &visible);
	{
		DataLock lock(MenuDataLock());
		// The test and the assignment share one lock, so of two threads opening the same menu only
		// one succeeds. The menu's reference lasts until Finish.
		if (menu->fTracker != nullptr)
			return nullptr;
		menu->fTracker = tracker;
		menu->fOpener = options.opener;
		menu->fHighlighted = options.fromKeyboard ? FirstEnabled(menu) : menu->FindMarkedIndex();
	}
	// The visible height is set before scrolling, since how far to scroll to show an item depends
	// on how much of the column shows.
	menu->_SetVisibleHeight(visible);
	menu->_ScrollToShow(menu->fHighlighted);
	tracker->ShowLevel(menu, frame);
	return tracker;
}

// The menu at its preferred size with its left-top at `where`, moved onto
// the screen; a column taller than the screen takes the screen's height and
// scrolls (`visibleHeight`, else 0).
BRect MenuTracker::FrameFor(BMenu* menu, BPoint where, float* visibleHeight)
{
	float width, height;
	menu->GetPreferredSize(&width, &height);
	const BRect screen = ScreenFrame();
	*visibleHeight = 0;
	if (height > screen.Height()) {
		height = screen.Height();
		*visibleHeight = height;
	}
	width = std::min(width, screen.Width());
	// On a screen ending at 1023, a menu 200 wide asked for at x = 900 would end at 1100; it moves
	// 77 to the left and starts at 823. The left and top edges are tested last and so win if both
	// sides cannot fit.
	BRect frame(where.x, where.y, where.x + width, where.y + height);
	if (frame.right > screen.right)
		frame.OffsetBy(screen.right - frame.right, 0);
	if (frame.bottom > screen.bottom)
		frame.OffsetBy(0, screen.bottom - frame.bottom);
	if (frame.left < screen.left)
		frame.OffsetBy(screen.left - frame.left, 0);
	if (frame.top < screen.top)
		frame.OffsetBy(0, screen.top - frame.top);
	return frame;
}

MenuWindow* MenuTracker::ShowLevel(BMenu* menu, BRect frame)
{
	const bool first = fLevels.empty();
	// The window gets its own reference to the tracker, apart from the one the menu holds.
	MenuWindow* window = new MenuWindow(frame, menu, shared_from_this(), first);
	{
		// The window is listed before it is shown, so that Close from another thread finds it and
		// waits for it.
		std::lock_guard<std::mutex> lock(fMutex);
		fWindows.push_back(Shown{window, menu});
	}
	// Show starts the window's thread, and with it input that reads fLevels, so the level has to
	// be in place first.
	fLevels.push_back(Level{menu, window, frame});
	window->Show();
	return window;
}

BMenuItem* MenuTracker::Wait()
{
	std::unique_lock<std::mutex> lock(fMutex);
	// This waits for the choice, Close for the windows to go. Both share fChanged, which is why it
	// is signalled with notify_all.
	fChanged.wait(lock, [this] { return fFinished; });
	return fChosen;
}

// Returns at once if no window is left. Holding fMutex keeps the first window in the list while it
// is used here, because WindowGone needs the same mutex to take it out.
void MenuTracker::Close()
{
	std::unique_lock<std::mutex> lock(fMutex);
	if (fWindows.empty())
		return;
	MenuWindow* first = fWindows.front().window;
	// Its own thread closes it in Finish; waiting here would never end.
	if (first->Thread() == find_thread(NULL))
		return;
	// Several threads may wait here, but only the first of them posts the message.
	if (!fCloseAsked) {
		fCloseAsked = true;
		first->PostMessage(kMsgCloseMenu);
	}
	fChanged.wait(lock, [this] { return fWindows.empty(); });
}

void MenuTracker::WindowGone(MenuWindow* window)
{
	std::lock_guard<std::mutex> lock(fMutex);
	std::erase_if(fWindows, [window](const Shown& shown) { return shown.window == window; });
	fChanged.notify_all();
}

void MenuTracker::Redraw(BMenu* menu)
{
	std::lock_guard<std::mutex> lock(fMutex);
	for (const Shown& shown : fWindows) {
		if (shown.menu != menu)
			continue;
		// A caller that already holds the window's lock may invalidate directly. Any other posts,
		// so that it never waits for the window.
		if (shown.window->IsLocked())
			menu->Invalidate();
		else
			shown.window->PostMessage(kMsgMenuRedraw);
		return;
	}
}

// Climbs from the item's menu to the root and takes the first answer: the opener given to Open,
// then the looper of the owning field or bar. A root with neither answers with the window it sits
// in, unless that is a pop-up MenuWindow, which closes with the menu and is no target.
BLooper* MenuTracker::FallbackTarget(BMenu* menu)
{
	DataLock lock(MenuDataLock());
	for (BMenu* each = menu; each != nullptr;) {
		if (each->fOpener != nullptr)
			return each->fOpener;
		if (each->fOwner != nullptr)
			return each->fOwner->Looper();
		BMenu* super = each->fSuperitem != nullptr ? each->fSuperitem->fMenu : nullptr;
		if (super == nullptr)
			return dynamic_cast<MenuWindow*>(each->Window()) == nullptr ? each->Window() : nullptr;
		each = super;
	}
	return nullptr;
}

// Searches from the deepest level up, because a submenu overlaps the menu it opened from and lies
// on top.
int32 MenuTracker::LevelAt(BPoint screen) const
{
	for (int32 i = (int32)fLevels.size() - 1; i >= 0; i--) {
		if (fLevels[i].frame.Contains(screen))
			return i;
	}
	return -1;
}

void MenuTracker::HandleInput(BMessage* message)
{
	if (fLevels.empty())
		return;
	if (message->what == B_KEY_DOWN) {
		const char* bytes = nullptr;
		if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr)
			return;
		const int32 depth = (int32)fLevels.size() - 1;
		BMenu* menu = fLevels.back().menu;
		const int32 highlighted = menu->fHighlighted;
		BMenuItem* item = menu->ItemAt(highlighted);
		// Rows and matrices treat the arrows their own way first. What they leave, and a column's
		// arrows, fall through to the switch.
		if (ArrowInLayout(menu, bytes[0]))
			return;
		switch (bytes[0]) {
			case B_UP_ARROW:
				Step(-1);
				break;
			case B_DOWN_ARROW:
				Step(1);
				break;
			case B_RIGHT_ARROW:
				// Right opens a submenu if there is one; otherwise, in a bar's menu, it moves on
				// to the next menu of the bar.
				if (item != nullptr && item->Submenu() != nullptr && item->IsEnabled())
					OpenSubmenu(depth, highlighted, true);
				else if (fOptions.barIndex >= 0)
					SwitchBarMenu(fOptions.barIndex + 1);
				break;
			case B_LEFT_ARROW:
				if (depth > 0)
					CloseBelow(depth - 1);
				else if (fOptions.barIndex >= 0)
					SwitchBarMenu(fOptions.barIndex - 1);
				break;
			case B_ENTER:
			case B_SPACE:
				if (item == nullptr || !item->IsEnabled())
					break;
				if (item->Submenu() != nullptr)
					OpenSubmenu(depth, highlighted, true);
				else
					Choose(depth, highlighted);
				break;
			case B_ESCAPE:
			{
				// Taken before Finish, which empties fLevels. The window quits last, once no menu
				// is in it any more.
				MenuWindow* first = fLevels.front().window;
				Finish(nullptr);
				first->Quit();
				break;
			}
		}
		return;
	}

	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	// The first window may have been put elsewhere than asked (a Wayland
	// compositor keeps a pop-up on its output).
	MenuWindow* first = fLevels.front().window;
	const BPoint origin = first->Frame().LeftTop();
	fLevels.front().frame.OffsetTo(origin);
	// The point arrives relative to the first window whichever menu it is over, so adding that
	// window's origin gives screen units.
	const BPoint screen = where + origin;
	if (!fSawPointer) {
		fSawPointer = true;
		fFirstPointer = screen;
	} else if (std::fabs(screen.x - fFirstPointer.x) > kDragDistance
		|| std::fabs(screen.y - fFirstPointer.y) > kDragDistance) {
		// Once set it stays set, even if the pointer returns. From (100, 100), a move to (104,
		// 100) does not count yet, one to (105, 100) does.
		fMoved = true;
	}

	switch (message->what) {
		case B_MOUSE_MOVED:
			PointerAt(screen, false);
			break;
		case B_MOUSE_DOWN:
		{
			fSawPress = true;
			if (LevelAt(screen) >= 0) {
				PointerAt(screen, true);
				break;
			}
			// A press on another title of the bar switches to its menu. One on the title already
			// open is not caught here and closes the menus like any press outside.
			for (int32 i = 0; i < (int32)fOptions.barItems.size(); i++) {
				if (fOptions.barItems[i].Contains(screen) && i != fOptions.barIndex) {
					SwitchBarMenu(i);
					return;
				}
			}
			// A press anywhere else closes the menus, and goes no further.
			Finish(nullptr);
			first->Quit();
			break;
		}
		case B_MOUSE_UP:
		{
			const int32 depth = LevelAt(screen);
			// True only before any press was seen: the button was still down from opening the
			// menu. It is let go either near where it began, on the field's button, or on the bar.
			const bool opening = !fSawPress
				&& (!fMoved || fOptions.clickToOpen.Contains(screen)
					|| (fOptions.barIndex >= 0 && fOptions.barFrame.Contains(screen)));
			// The release of the click that opened the menu keeps it open.
			if (opening)
				break;
			if (depth < 0) {
				// Dragged from the opening click and let go outside: the menus close. After a
				// press inside a menu, a release outside is ignored.
				if (!fSawPress) {
					Finish(nullptr);
					first->Quit();
				}
				break;
			}
			Level& level = fLevels[depth];
			const int32 index = level.menu->_ItemAt(screen - level.frame.LeftTop());
			BMenuItem* item = level.menu->ItemAt(index);
			// An item with a submenu is not chosen; the press or the move has already opened its
			// submenu.
			if (item != nullptr && item->IsEnabled() && item->Submenu() == nullptr)
				Choose(depth, index);
			break;
		}
	}
}

void MenuTracker::PointerAt(BPoint screen, bool pressed)
{
	const int32 depth = LevelAt(screen);
	if (depth < 0) {
		for (int32 i = 0; i < (int32)fOptions.barItems.size(); i++) {
			// Merely resting on another title does not switch: the pointer must have moved since
			// the menu opened, or be pressed.
			if (fOptions.barItems[i].Contains(screen) && i != fOptions.barIndex
				&& (fMoved || pressed)) {
				SwitchBarMenu(i);
				return;
			}
		}
		return;
	}
	Level& level = fLevels[depth];
	const int32 index = level.menu->_ItemAt(screen - level.frame.LeftTop());
	// The arrow rows of a scrolled column are no items. Each event over one scrolls by the height
	// of one item.
	if (index == kScrollUpRow || index == kScrollDownRow) {
		const float step = look::MenuItemHeight();
		level.menu->_ScrollBy(index == kScrollUpRow ? -step : step);
		return;
	}
	BMenuItem* item = level.menu->ItemAt(index);
	// The submenu stays open while the pointer is on the item it hangs from; reopening it at every
	// move would make it flicker.
	const bool keepsChild = depth + 1 < (int32)fLevels.size() && item != nullptr
		&& item->Submenu() == fLevels[depth + 1].menu;
	if (!keepsChild)
		CloseBelow(depth);
	const bool enabled = item != nullptr && item->IsEnabled();
	// A disabled item, a separator or a gap clears the highlight.
	level.menu->_SetHighlighted(enabled ? index : -1);
	if (!keepsChild && enabled && item->Submenu() != nullptr)
		OpenSubmenu(depth, index, false);
}

void MenuTracker::OpenSubmenu(int32 depth, int32 index, bool fromKeyboard)
{
	CloseBelow(depth);
	// CloseBelow removes only deeper levels, so this reference holds until ShowLevel, which may
	// reallocate fLevels; nothing uses it after that.
	Level& level = fLevels[depth];
	BMenuItem* item = level.menu->ItemAt(index);
	BMenu* submenu = item != nullptr ? item->Submenu() : nullptr;
	if (submenu == nullptr)
		return;
	const BRect itemFrame = item->Frame();
	// The submenu overlaps its parent's right edge by one unit and is raised by its border, so
	// that its first item lines up with the one it opens from.
	const BPoint where(level.frame.right - 1, level.frame.top + itemFrame.top - look::kMenuBorder);
	float visible = 0;
	BRect frame = FrameFor(submenu, where, &visible);
	// No room to the right: to the left of its menu.
	if (frame.left < where.x)
		frame.OffsetTo(
			std::max(ScreenFrame().left, level.frame.left - frame.Width() - 1 + 1), frame.top);
	{
		DataLock lock(MenuDataLock());
		if (submenu->fTracker != nullptr)
			return;
		// Every level shares this one tracker, so a submenu counts as open too and cannot be
		// opened a second time elsewhere.
		submenu->fTracker = shared_from_this();
		submenu->fHighlighted = fromKeyboard ? FirstEnabled(submenu) : -1;
	}
	submenu->_SetVisibleHeight(visible);
	level.menu->_SetHighlighted(index);
	ShowLevel(submenu, frame);
}

// Closes the deepest level first until levels 0 to depth remain, so 0 leaves only the first. Each
// level is copied before it is popped, as its menu and window are still needed.
void MenuTracker::CloseBelow(int32 depth)
{
	while ((int32)fLevels.size() > depth + 1) {
		Level level = fLevels.back();
		fLevels.pop_back();
		{
			// The data lock is released before the window is locked; holding both could deadlock
			// with a thread that has the window and wants the data.
			DataLock lock(MenuDataLock());
			level.menu->fTracker.reset();
			level.menu->fHighlighted = -1;
		}
		if (level.window->Lock()) {
			level.window->DetachMenu();
			level.window->Quit();
		}
		level.menu->_SetVisibleHeight(0);
	}
}

void MenuTracker::Step(int32 direction)
{
	BMenu* menu = fLevels.back().menu;
	const int32 count = menu->CountItems();
	int32 index = menu->fHighlighted;
	// Without a highlight the search starts just outside the list, so down finds the first item
	// and up the last.
	if (index < 0)
		index = direction > 0 ? -1 : count;
	for (int32 tries = 0; tries < count; tries++) {
		// Wraps at both ends: with 5 items, up from 0 gives (0 - 1 + 5) % 5 = 4. At most count
		// tries end the search when nothing is enabled, and an empty menu never reaches the
		// division.
		index = (index + direction + count) % count;
		if (menu->ItemAt(index)->IsEnabled()) {
			CloseBelow((int32)fLevels.size() - 1);
			menu->_SetHighlighted(index);
			return;
		}
	}
}

// A row goes left and right, and opens a submenu downwards; a matrix goes
// to the nearest item the arrow points to. False for a column's arrows,
// and for those a row leaves to the bar it opened from.
bool MenuTracker::ArrowInLayout(BMenu* menu, char key)
{
	const menu_layout layout = menu->Layout();
	if (layout == B_ITEMS_IN_COLUMN)
		return false;
	if (layout == B_ITEMS_IN_ROW) {
		const int32 depth = (int32)fLevels.size() - 1;
		BMenuItem* item = menu->ItemAt(menu->fHighlighted);
		switch (key) {
			case B_LEFT_ARROW:
				Step(-1);
				return true;
			case B_RIGHT_ARROW:
				Step(1);
				return true;
			case B_DOWN_ARROW:
				if (item != nullptr && item->Submenu() != nullptr && item->IsEnabled())
					OpenSubmenu(depth, menu->fHighlighted, true);
				// The key counts as handled even without a submenu, so it does not fall through to
				// the column's step down.
				return true;
			case B_UP_ARROW:
				if (depth > 0)
					CloseBelow(depth - 1);
				return true;
		}
		return false;
	}
	switch (key) {
		case B_LEFT_ARROW:
			StepToward(menu, -1, 0);
			return true;
		case B_RIGHT_ARROW:
			StepToward(menu, 1, 0);
			return true;
		case B_UP_ARROW:
			StepToward(menu, 0, -1);
			return true;
		case B_DOWN_ARROW:
			StepToward(menu, 0, 1);
			return true;
	}
	return false;
}

// The enabled item whose centre lies furthest along (dx, dy) the least
// way from the highlighted one's, a step across the way counting double;
// from none, the first enabled item.
void MenuTracker::StepToward(BMenu* menu, float dx, float dy)
{
	const int32 from = menu->fHighlighted;
	BMenuItem* current = menu->ItemAt(from);
	if (current == nullptr || !current->IsEnabled()) {
		menu->_SetHighlighted(FirstEnabled(menu));
		return;
	}
	const BRect here = current->Frame();
	const BPoint centre((here.left + here.right) / 2, (here.top + here.bottom) / 2);
	int32 best = -1;
	float bestCost = 0;
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (i == from || !item->IsEnabled())
			continue;
		const BRect frame = item->Frame();
		const float x = (frame.left + frame.right) / 2 - centre.x;
		const float y = (frame.top + frame.bottom) / 2 - centre.y;
		const float along = x * dx + y * dy;
		// Items level with the current one or behind it are no candidates, so at the edge of the
		// matrix the highlight stays.
		if (along <= 0)
			continue;
		// Going right, an item 40 along and level costs 40; one 30 along but 20 lower costs 30 + 2
		// * 20 = 70, so the first wins. On a tie the lower index stays.
		const float cost = along + 2 * std::fabs(x * dy + y * dx);
		if (best < 0 || cost < bestCost) {
			best = i;
			bestCost = cost;
		}
	}
	if (best >= 0) {
		CloseBelow((int32)fLevels.size() - 1);
		menu->_SetHighlighted(best);
	}
}

void MenuTracker::SwitchBarMenu(int32 index)
{
	const int32 count = (int32)fOptions.barItems.size();
	BView* bar = fOptions.owner;
	MenuWindow* first = fLevels.front().window;
	Finish(nullptr);
	if (count > 0 && bar != nullptr && bar->Looper() != nullptr) {
		BMessage open(kMsgOpenBarMenu);
		// Wraps around the bar: with 3 titles, -1 becomes 2 and 3 becomes 0.
		open.AddInt32("index", (index % count + count) % count);
		open.AddBool("keyboard", !fSawPointer || !fMoved);
		bar->Looper()->PostMessage(&open, bar);
	}
	first->Quit();
}

void MenuTracker::Choose(int32 depth, int32 index)
{
	// Both are fetched first, because Finish empties fLevels.
	BMenuItem* item = fLevels[depth].menu->ItemAt(index);
	MenuWindow* first = fLevels.front().window;
	Finish(item);
	first->Quit();
}

// The order of the steps is the contract: windows let go of the menus, the choice is marked and
// sent, the owner is told, the menu is released, and only then are waiters woken.
void MenuTracker::Finish(BMenuItem* chosen)
{
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (fFinished)
			return;
	}
	// fFinished is set only at the end, so a call made while the first is still at work is stopped
	// here, by the levels already cleared.
	if (fLevels.empty())
		return;
	CloseBelow(0);
	Level first = fLevels.front();
	fLevels.clear();
	first.window->DetachMenu();
	{
		DataLock lock(MenuDataLock());
		first.menu->fHighlighted = -1;
	}
	first.menu->_SetVisibleHeight(0);
	if (chosen != nullptr) {
		BMenu* menu = chosen->Menu();
		// Marked before Invoke, so whoever handles the message finds the new choice in place.
		if (menu != nullptr && menu->IsRadioMode())
			chosen->SetMarked(true);
		if (fOptions.deliversMessage)
			chosen->Invoke();
	}
	BView* owner = fOptions.owner;
	if (owner != nullptr && owner->Looper() != nullptr) {
		BMessage closed(kMsgMenuClosed);
		owner->Looper()->PostMessage(&closed, owner);
	}
	// The menu is its owner's again only now: until here, whoever deletes
	// it (its field going with its window) waits in Close for this to end.
	{
		DataLock lock(MenuDataLock());
		first.menu->fTracker.reset();
	}
	{
		std::lock_guard<std::mutex> lock(fMutex);
		// Set after the menu's tracker is released, so a thread that returns from Wait can open
		// the same menu again.
		fFinished = true;
		fChosen = chosen;
		fChanged.notify_all();
	}
	// Last, since nothing here touches the menu afterwards, and its window and tracker have
	// already let go of it.
	if (fOptions.autoDestruct)
		delete first.menu;
}

} // namespace kit
