// SPDX-License-Identifier: MIT
// A menu's hold on the pointer and the keyboard under SDL on X11, where SDL
// has none to give: its window grab would keep the pointer inside the menu,
// away from a submenu and from the bar the menu opened from. While a menu
// is shown, the first one holds both (owner events): over the program's
// own windows everything goes on as without it, and a press anywhere else
// on the screen, in another program too, reaches the menu, which closes on
// it. Xlib is SDL's own, already loaded; on Wayland SDL has no pop-ups
// and the menu is only the program's.
#ifndef KIT_SERVER_SDL_MENU_GRAB_H
#define KIT_SERVER_SDL_MENU_GRAB_H

#include <SupportDefs.h>

struct SDL_Window;

namespace kit {
namespace sdl {

class MenuGrab {
public:
	// The window of kit window `id` has just been shown; a second menu,
	// opened from the first, leaves the grab where it is.
	void Take(int32 id, SDL_Window* window);
	// Whatever `id` held, it lets go of.
	void Release(int32 id);
	int32 Holder() const { return fHolder; }
	// After events came: a grab the X server refused while another client
	// held one (a window manager handling the click that opened the menu)
	// is asked for again.
	void Retry();
	// SDL lets go of whatever grab there was where it keeps its own: at a
	// button's release (it holds the pointer while one is down), and as the
	// pointer crosses into or out of a window, or the focus moves (it
	// grabs, or ungrabs, for windows that ask for it). The menu's grab is
	// asked for again after those.
	void Lost()
	{
		fPointer = false;
		fKeyboard = false;
	}

private:
	bool Grab();

	int32 fHolder = 0;
	SDL_Window* fWindow = nullptr;
	bool fPointer = false;
	bool fKeyboard = false;
};

} // namespace sdl
} // namespace kit

#endif
