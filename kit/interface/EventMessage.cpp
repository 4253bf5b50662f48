// SPDX-License-Identifier: MIT
#include "interface/EventMessage.h"

#include <AppDefs.h>
#include <OS.h>

namespace kit {

// Translates one server event into the message code and fields a window expects, and tells the
// caller whether there is anything to deliver. It only adds fields and does not empty the message
// first, so the caller should pass a fresh one. Cases that break out of the switch share the time
// stamp at the end.
bool MessageForEvent(const InputEvent& event, BMessage* message)
{
	switch (event.kind) {
		case InputEvent::kMouseDown:
		case InputEvent::kMouseUp:
		case InputEvent::kMouseMoved:
			message->what = event.kind == InputEvent::kMouseDown ? B_MOUSE_DOWN
				: event.kind == InputEvent::kMouseUp			 ? B_MOUSE_UP
																 : B_MOUSE_MOVED;
			message->AddPoint("where", event.where);
			message->AddInt32("buttons", (int32)event.buttons);
			message->AddInt32("modifiers", (int32)event.modifiers);
			// Only a press carries a click count.
			if (event.kind == InputEvent::kMouseDown)
				message->AddInt32("clicks", event.clicks);
			break;
		case InputEvent::kKeyDown:
		case InputEvent::kKeyUp:
			message->what = event.kind == InputEvent::kKeyDown ? B_KEY_DOWN : B_KEY_UP;
			message->AddString("bytes", event.bytes.c_str());
			message->AddInt32("key", event.key);
			message->AddInt32("modifiers", (int32)event.modifiers);
			// "byte" is the first byte of "bytes", so a key that yields no text has no such field.
			if (!event.bytes.empty())
				message->AddInt8("byte", (int8)event.bytes[0]);
			break;
		case InputEvent::kResized:
			message->what = B_WINDOW_RESIZED;
			message->AddFloat("width", event.width);
			message->AddFloat("height", event.height);
			break;
		case InputEvent::kMoved:
			message->what = B_WINDOW_MOVED;
			message->AddPoint("where", event.position);
			break;
		case InputEvent::kCloseRequested:
			message->what = B_QUIT_REQUESTED;
			break;
		case InputEvent::kActivated:
			message->what = B_WINDOW_ACTIVATED;
			message->AddBool("active", event.active);
			break;
		case InputEvent::kMouseWheel:
			// "where" is the kit's own: the window hands the message to the
			// view under the pointer.
			message->what = B_MOUSE_WHEEL_CHANGED;
			message->AddFloat("be:wheel_delta_x", event.wheelX);
			message->AddFloat("be:wheel_delta_y", event.wheelY);
			message->AddPoint("where", event.where);
			break;
		case InputEvent::kExposed:
			// The message is left untouched here.
			return false;
		case InputEvent::kMessage:
			// A plain message, as another program could post it.
			message->what = event.what;
			// Returns past the time stamp, so the message holds just its code.
			return true;
	}
	// The time is that of the translation, not one taken from the event.
	message->AddInt64("when", system_time());
	return true;
}

} // namespace kit
