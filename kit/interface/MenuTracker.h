// SPDX-License-Identifier: MIT
// One open menu and the submenus opened from it, until the user chooses an
// item or closes them. Each menu shows in a MenuWindow of its own; while any
// is shown the display server sends all of the program's pointer and key
// input to the first (the menus have grabbed them), so this tracker runs on
// that window's thread alone and sees every press, move and key in screen
// units, whichever of its menus is under the pointer.
//
// The menus' items may change from other threads meanwhile: they are read
// and changed under MenuDataLock, which is never held while a window is
// locked or waited for. Windows are only posted to, except that the first
// window's thread locks the windows of its submenus to close them.
#ifndef KIT_INTERFACE_MENU_TRACKER_H
#define KIT_INTERFACE_MENU_TRACKER_H

#include <Rect.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class BLooper;
class BMenu;
class BMenuItem;
class BMessage;
class BView;

namespace kit {

class MenuWindow;

// Guards every menu's items, marks and highlight.
std::recursive_mutex& MenuDataLock();

// What BMenu::_ItemAt answers for a scrolled column's arrow rows.
const int32 kScrollUpRow = -2;
const int32 kScrollDownRow = -3;

// The kit's messages between menus, their windows and their owners.
enum {
	kMsgMenuRedraw = '_MRD', // to a menu window: its menu changed
	kMsgCloseMenu = '_MCL', // to the first menu window: close them all
	kMsgMenuChanged = '_MCH', // to an owner (a field, a bar): its menu changed
	kMsgMenuClosed = '_MCD', // to an owner: its menu closed
	kMsgOpenBarMenu = '_MBO' // to a bar: open the menu of item "index"
};

class MenuTracker : public std::enable_shared_from_this<MenuTracker> {
public:
	struct Options {
		bool deliversMessage = true;
		bool fromKeyboard = false; // highlights the first item rather than the marked one
		BRect clickToOpen; // screen units: a release in it keeps the menu open
		BView* owner = nullptr; // the field or bar told when the menu closes
		BLooper* opener = nullptr;
		bool autoDestruct = false; // the menu is deleted once closed
		// A bar's menu: the bar's frame and its items' on the screen, and
		// which item opened this one.
		BRect barFrame;
		std::vector<BRect> barItems;
		int32 barIndex = -1;
	};

	// Shows the menu with its left-top at `where` (screen units), moved to
	// lie on the screen; null when the menu is open already.
	static std::shared_ptr<MenuTracker> Open(BMenu* menu, BPoint where, const Options& options);

	// Waits until the menus closed; the chosen item, or null.
	BMenuItem* Wait();
	// From any thread but the first window's: closes the menus and
	// returns once their windows no longer show the menus.
	void Close();

	// Where an item without a target sends its message.
	static BLooper* FallbackTarget(BMenu* menu);

	// The first window's thread.
	void HandleInput(BMessage* message);
	// Closes every window but the first, takes each menu out of its window
	// and tells whom it concerns; the first window quits after it. Its
	// thread, or a thread that holds its lock.
	void Finish(BMenuItem* chosen);
	// The menu's window draws it anew, from any thread.
	void Redraw(BMenu* menu);
	void WindowGone(MenuWindow* window);

private:
	struct Level {
		BMenu* menu = nullptr;
		MenuWindow* window = nullptr;
		BRect frame; // screen units
	};

	MenuTracker(BMenu* menu, const Options& options);

	MenuWindow* ShowLevel(BMenu* menu, BRect frame);
	static BRect FrameFor(BMenu* menu, BPoint where, float* visibleHeight);
	int32 LevelAt(BPoint screen) const;
	void PointerAt(BPoint screen, bool pressed);
	void OpenSubmenu(int32 depth, int32 index, bool fromKeyboard);
	void CloseBelow(int32 depth);
	void Step(int32 direction);
	bool ArrowInLayout(BMenu* menu, char key);
	void StepToward(BMenu* menu, float dx, float dy);
	void SwitchBarMenu(int32 index);
	void Choose(int32 depth, int32 index);
	BMenu* Root() const { return fLevels.empty() ? nullptr : fLevels.front().menu; }

	Options fOptions;
	std::vector<Level> fLevels; // the first window's thread
	BPoint fFirstPointer;
	bool fSawPointer = false;
	bool fMoved = false; // the pointer went somewhere since the menu opened
	bool fSawPress = false;

	mutable std::mutex fMutex; // guards what follows
	std::condition_variable fChanged;
	struct Shown {
		MenuWindow* window;
		BMenu* menu;
	};
	std::vector<Shown> fWindows; // those not deleted yet, the first window first
	bool fFinished = false;
	bool fCloseAsked = false;
	BMenuItem* fChosen = nullptr;
};

} // namespace kit

#endif
