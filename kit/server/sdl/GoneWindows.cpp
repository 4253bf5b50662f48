// SPDX-License-Identifier: MIT
#include "server/sdl/GoneWindows.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <dlfcn.h>

namespace kit {

namespace {

XErrorHandler sPreviousHandler = nullptr;

// The kit itself sends no X events and asks nothing of windows through
// Xlib, so these can only be SDL's, about a window that is gone. A question
// that failed leaves SDL with no answer, and it goes on as if the window had
// not moved yet.
bool WindowWasGone(const XErrorEvent& error)
{
	if (error.error_code != BadWindow && error.error_code != BadDrawable)
		return false;
	switch (error.request_code) {
		case X_SendEvent:
		case X_GetWindowAttributes:
		case X_GetGeometry:
		case X_QueryTree:
		case X_TranslateCoords:
			return true;
		default:
			return false;
	}
}

int PassGoneWindows(Display* display, XErrorEvent* error)
{
	if (WindowWasGone(*error))
		return 0;
	return sPreviousHandler != nullptr ? sPreviousHandler(display, error) : 0;
}

} // namespace

void TolerateGoneSdlWindows()
{
	// SDL loads libX11 at run time; the kit does not link it.
	void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
	if (x11 == nullptr)
		return;
	typedef XErrorHandler (*SetHandler)(XErrorHandler);
	auto setHandler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
	if (setHandler != nullptr) {
		XErrorHandler previous = setHandler(PassGoneWindows);
		if (previous != PassGoneWindows)
			sPreviousHandler = previous;
	}
	dlclose(x11);
}

} // namespace kit
