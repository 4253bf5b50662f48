// SPDX-License-Identifier: MIT
// A window as the display server and its backends know it: where it is, and
// what it may do, in plain terms. The interface kit decides these once from
// the program's window type and flags (interface/WindowPolicy.cpp); nothing
// below it reads a window_type or a B_NOT_* flag.
#ifndef KIT_SERVER_WINDOW_DESCRIPTION_H
#define KIT_SERVER_WINDOW_DESCRIPTION_H

#include <Rect.h>

#include "look/Decoration.h"

#include <string>

namespace kit {

// Stacking, bottom first: a higher level stays above every window of a lower one.
enum class WindowLevel : uint8 { kNormal, kFloating, kModal, kMenu };

struct WindowPolicy {
	bool modal = false; // while shown, the application's other windows get no input
	bool closable = true; // has a close box; a close asked for elsewhere is ignored
	bool movable = true;
	bool resizableH = true; // the user may change the width
	bool resizableV = true; // ... and the height
	bool zoomable = true;
	bool minimizable = true;
	Decoration decoration = Decoration::kTitled;
	WindowLevel level = WindowLevel::kNormal;
	// A menu's window: no decoration, above every other window, placed where
	// the program puts it (no window manager moves it) and, while shown, the
	// one all of the program's pointer and key input goes to, as to a menu
	// that has grabbed them. `parent` is the window it opens from.
	bool popup = false;

	bool Resizable() const { return resizableH || resizableV; }
};

struct WindowSpec {
	std::string title;
	BRect frame; // content area in screen units
	WindowPolicy policy;
	int32 parent = 0; // the server id of the window a dialog belongs to; 0 for none
	// As the program gave them, for reports only: nothing decides on these.
	int32 type = 0;
	uint32 flags = 0;
};

} // namespace kit

#endif
