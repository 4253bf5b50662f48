// SPDX-License-Identifier: MIT
#include "server/sdl/MenuGrab.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace kit {
namespace sdl {

namespace {

// Xlib's calls, found in the copy SDL loaded; null where SDL runs without it.
struct Xlib {
	decltype(&XGrabPointer) grabPointer = nullptr;
	decltype(&XGrabKeyboard) grabKeyboard = nullptr;
	decltype(&XUngrabPointer) ungrabPointer = nullptr;
	decltype(&XUngrabKeyboard) ungrabKeyboard = nullptr;
	decltype(&XFlush) flush = nullptr;
};

// The lookup runs once, on the first call, and its result is kept for the rest of the process,
// even when it found nothing. The table is either complete or all null, so callers test one
// pointer to know about all five.
const Xlib& Calls()
{
	static const Xlib calls = [] {
		Xlib found;
		// RTLD_NOLOAD yields a handle only if the library is already in the process. On success
		// the handle stays open, as the pointers found through it are kept.
		void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
		if (library == nullptr)
			return found;
		found.grabPointer =
			reinterpret_cast<decltype(&XGrabPointer)>(dlsym(library, "XGrabPointer"));
		found.grabKeyboard =
			reinterpret_cast<decltype(&XGrabKeyboard)>(dlsym(library, "XGrabKeyboard"));
		found.ungrabPointer =
			reinterpret_cast<decltype(&XUngrabPointer)>(dlsym(library, "XUngrabPointer"));
		found.ungrabKeyboard =
			reinterpret_cast<decltype(&XUngrabKeyboard)>(dlsym(library, "XUngrabKeyboard"));
		found.flush = reinterpret_cast<decltype(&XFlush)>(dlsym(library, "XFlush"));
		if (found.grabPointer == nullptr || found.grabKeyboard == nullptr
			|| found.ungrabPointer == nullptr || found.ungrabKeyboard == nullptr
			|| found.flush == nullptr)
			found = Xlib();
		return found;
	}();
	return calls;
}

bool X11Of(SDL_Window* window, Display** display, ::Window* xwindow)
{
	SDL_SysWMinfo info;
	// SDL_GetWindowWMInfo reads the version the caller was built with from here, so it must be set
	// before the call.
	SDL_VERSION(&info.version);
	if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return false;
	*display = info.info.x11.display;
	*xwindow = info.info.x11.window;
	return true;
}

// The program's window the pointer is in; null when it is in none.
SDL_Window* WindowUnderPointer()
{
	SDL_Window* focus = SDL_GetMouseFocus();
	if (focus == nullptr)
		return nullptr;
	int x = 0, y = 0, left = 0, top = 0, width = 0, height = 0;
	SDL_GetGlobalMouseState(&x, &y);
	SDL_GetWindowPosition(focus, &left, &top);
	SDL_GetWindowSize(focus, &width, &height);
	// Right and bottom edges are outside: with left 100 and width 50, x = 149 is in and x = 150 is
	// not.
	const bool inside = x >= left && x < left + width && y >= top && y < top + height;
	return inside ? focus : nullptr;
}

} // namespace

void MenuGrab::Take(int32 id, SDL_Window* window)
{
	// A holder of 0 means none, so menu ids must be nonzero.
	if (fHolder != 0 || window == nullptr)
		return;
	fHolder = id;
	fWindow = window;
	fPointer = false;
	fKeyboard = false;
	Grab();
}

void MenuGrab::Retry()
{
	if (fHolder != 0 && !(fPointer && fKeyboard))
		Grab();
}

void MenuGrab::Grab()
{
	const Xlib& x = Calls();
	Display* display = nullptr;
	::Window window = 0;
	if (x.grabPointer == nullptr || !X11Of(fWindow, &display, &window)) {
		// Nothing to grab with: no use asking again.
		fPointer = fKeyboard = true;
		return;
	}
	::Window under = 0;
	// With no window under the pointer, X11Of gets null and fails, which leaves fPointer false for
	// a later Retry. The keyboard is still asked for below, always for the menu's own window.
	if (!fPointer && X11Of(WindowUnderPointer(), &display, &under)) {
		fPointer = x.grabPointer(display, under, True,
					   ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
					   GrabModeAsync, None, None, CurrentTime)
			== GrabSuccess;
	}
	if (!fKeyboard) {
		fKeyboard = x.grabKeyboard(display, window, True, GrabModeAsync, GrabModeAsync, CurrentTime)
			== GrabSuccess;
	}
	x.flush(display);
}

void MenuGrab::Release(int32 id)
{
	// Closing a submenu that never became the holder ends here and leaves the first menu's grab
	// alone.
	if (fHolder == 0 || fHolder != id)
		return;
	const Xlib& x = Calls();
	Display* display = nullptr;
	::Window window = 0;
	// The display comes from fWindow, so the SDL window must still exist: DestroyWindow in the
	// backend releases before it destroys.
	if (x.ungrabPointer != nullptr && X11Of(fWindow, &display, &window)) {
		x.ungrabPointer(display, CurrentTime);
		x.ungrabKeyboard(display, CurrentTime);
		// Ungrab requests have no reply to wait for and would otherwise sit in Xlib's buffer.
		x.flush(display);
	}
	fHolder = 0;
	fWindow = nullptr;
	fPointer = false;
	fKeyboard = false;
}

} // namespace sdl
} // namespace kit
