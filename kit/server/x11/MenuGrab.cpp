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
	fHolder = id;
	fWindow = window;
	fPointer = false;
	fKeyboard = false;
	if (!Grab() && Debugging())
		fprintf(stderr, "x11: a menu waits for the pointer or the keyboard\n");
}

void MenuGrab::Retry()
{
	if (fHolder != 0 && !(fPointer && fKeyboard))
		Grab();
}

bool MenuGrab::Grab()
{
	xcb_grab_pointer_cookie_t pointer{};
	xcb_grab_keyboard_cookie_t keyboard{};
	if (!fPointer) {
		pointer = xcb_grab_pointer(fConnection, 0, fWindow, kPointerEvents, XCB_GRAB_MODE_ASYNC,
			XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
	}
	if (!fKeyboard) {
		keyboard = xcb_grab_keyboard(
			fConnection, 0, fWindow, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
	}
	if (!fPointer) {
		xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(fConnection, pointer, nullptr);
		fPointer = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
		free(reply);
	}
	if (!fKeyboard) {
		xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(fConnection, keyboard, nullptr);
		fKeyboard = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
		free(reply);
	}
	return fPointer && fKeyboard;
}

void MenuGrab::Release(int32 id)
{
	if (fHolder == 0 || fHolder != id)
		return;
	fHolder = 0;
	fWindow = 0;
	fPointer = false;
	fKeyboard = false;
	xcb_ungrab_pointer(fConnection, XCB_CURRENT_TIME);
	xcb_ungrab_keyboard(fConnection, XCB_CURRENT_TIME);
	xcb_flush(fConnection);
}

} // namespace x11
} // namespace kit
