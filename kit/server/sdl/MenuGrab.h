// SPDX-License-Identifier: MIT
// A menu's hold on the pointer and the keyboard under SDL on X11, where SDL
// has none to give: its window grab would keep the pointer inside the menu,
// away from a submenu and from the bar the menu opened from. While a menu
// is shown, the program holds both (owner events): over its own windows
// everything goes on as without it, and a press anywhere else on the
// screen, in another program too, reaches the menu, which closes on it.
// Xlib is SDL's own, already loaded; on Wayland SDL has no pop-ups and the
// menu is only the program's.
//
// SDL lets go of the pointer whenever the pointer enters one of its
// windows and at a button's release, and of the keyboard whenever the
// pointer leaves one: the grab is taken again after those. The pointer is
// grabbed for the window it is in, so that taking it moves the pointer
// into no other window (which SDL would answer by letting go again, and
// again after each grab); while it is in none of the program's windows, a
// lost pointer grab waits until it enters one.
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
	void PointerLost() { fPointer = false; }
	void KeyboardLost() { fKeyboard = false; }
	// After events came: what was lost, or refused while another client
	// held it (a window manager handling the click that opened the menu),
	// is asked for again.
	void Retry();

private:
	void Grab();

	int32 fHolder = 0;
	SDL_Window* fWindow = nullptr;
	bool fPointer = false;
	bool fKeyboard = false;
};

} // namespace sdl
} // namespace kit

#endif
