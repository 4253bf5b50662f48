// SPDX-License-Identifier: MIT
#include "server/x11/MenuGrab.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {
namespace x11 {

namespace {

const uint16 kPointerEvents =
	XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;

bool Debugging()
{
	const char* debug = std::getenv("KIT_DEBUG");
	return debug != nullptr && std::strcmp(debug, "1") == 0;
}

} // namespace

// Events go to the menu's window alone (not owner events): where the
// pointer is over another of the program's windows, the display server
// finds the menu it belongs to from the position.
void MenuGrab::Take(int32 id, xcb_window_t window)
{
	if (fHolder != 0 || window == 0)
		return;
	xcb_grab_pointer_cookie_t pointer = xcb_grab_pointer(fConnection, 0, window, kPointerEvents,
		XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
	xcb_grab_keyboard_cookie_t keyboard = xcb_grab_keyboard(
		fConnection, 0, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
	xcb_grab_pointer_reply_t* pointerReply = xcb_grab_pointer_reply(fConnection, pointer, nullptr);
	xcb_grab_keyboard_reply_t* keyboardReply =
		xcb_grab_keyboard_reply(fConnection, keyboard, nullptr);
	const bool held = pointerReply != nullptr && pointerReply->status == XCB_GRAB_STATUS_SUCCESS;
	const bool keys = keyboardReply != nullptr && keyboardReply->status == XCB_GRAB_STATUS_SUCCESS;
	free(pointerReply);
	free(keyboardReply);
	// Whatever part was had is let go of with the window; a menu without
	// the grab still closes on a press in the program's own windows.
	fHolder = id;
	if ((!held || !keys) && Debugging())
		fprintf(stderr, "x11: a menu did not get the %s\n",
			!held && !keys ? "pointer and keyboard"
				: !held	   ? "pointer"
						   : "keyboard");
}

void MenuGrab::Release(int32 id)
{
	if (fHolder == 0 || fHolder != id)
		return;
	fHolder = 0;
	xcb_ungrab_pointer(fConnection, XCB_CURRENT_TIME);
	xcb_ungrab_keyboard(fConnection, XCB_CURRENT_TIME);
	xcb_flush(fConnection);
}

} // namespace x11
} // namespace kit
