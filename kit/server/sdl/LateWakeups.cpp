// SPDX-License-Identifier: MIT
#include "server/sdl/LateWakeups.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <dlfcn.h>

namespace kit {

namespace {

XErrorHandler sPreviousHandler = nullptr;

// The kit itself sends no X events, so a SendEvent that found no window
// can only be SDL's wakeup of a window that is gone, which nobody waits
// for any more.
int PassLateWakeups(Display* display, XErrorEvent* error)
{
	if (error->error_code == BadWindow && error->request_code == X_SendEvent)
		return 0;
	return sPreviousHandler != nullptr ? sPreviousHandler(display, error) : 0;
}

} // namespace

void TolerateLateSdlWakeups()
{
	// SDL loads libX11 at run time; the kit does not link it.
	void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
	if (x11 == nullptr)
		return;
	typedef XErrorHandler (*SetHandler)(XErrorHandler);
	auto setHandler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
	if (setHandler != nullptr) {
		XErrorHandler previous = setHandler(PassLateWakeups);
		if (previous != PassLateWakeups)
			sPreviousHandler = previous;
	}
	dlclose(x11);
}

} // namespace kit
