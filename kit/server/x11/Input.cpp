// SPDX-License-Identifier: MIT
#include "server/x11/Input.h"

#include "render/Units.h"
#include "server/Backend.h"
#include "server/InputEvent.h"
#include "server/Keys.h"
#include "server/x11/Window.h"

#include <InterfaceDefs.h>

#include <algorithm>

namespace kit {
namespace x11 {

namespace {

// Core protocol numbers the headers name only in Xlib's.
const uint8 kNotifyGrab = 1;
const uint8 kNotifyUngrab = 2;
const uint8 kNotifyPointer = 5;
const uint32 kButton1Mask = 1 << 8;
const uint32 kButton2Mask = 1 << 9;
const uint32 kButton3Mask = 1 << 10;
const uint32 kModifierBits = keys::kXShiftMask | keys::kXLockMask | keys::kXControlMask
	| keys::kXMod1Mask | keys::kXMod4Mask;

uint32 ButtonOf(uint8 detail)
{
	switch (detail) {
		case 1:
			return B_PRIMARY_MOUSE_BUTTON;
		case 2:
			return B_TERTIARY_MOUSE_BUTTON;
		case 3:
			return B_SECONDARY_MOUSE_BUTTON;
		default:
			return 0;
	}
}

// The core protocol reports each notch of a wheel as a press and release of
// buttons 4 to 7: up, down, left, right.
bool WheelOf(uint8 detail, float* dx, float* dy)
{
	if (detail < 4 || detail > 7)
		return false;
	*dx = detail == 6 ? -1 : detail == 7 ? 1 : 0;
	*dy = detail == 4 ? -1 : detail == 5 ? 1 : 0;
	return true;
}

uint32 ButtonsIn(uint16 state)
{
	uint32 buttons = 0;
	if (state & kButton1Mask)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if (state & kButton2Mask)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	if (state & kButton3Mask)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	return buttons;
}

uint32 ModifiersIn(uint16 state)
{
	return keys::ModifiersFor(state & kModifierBits);
}

} // namespace

void Input::Send(const Window& window, const InputEvent& event) const
{
	fGlobals.host->HostEvent(window.Id(), event);
}

BPoint Input::Where(int16 x, int16 y) const
{
	return BPoint(PixelToUnit(x, fGlobals.scale), PixelToUnit(y, fGlobals.scale));
}

void Input::Button(Window* window, const xcb_button_press_event_t* event, bool pressed)
{
	float dx = 0, dy = 0;
	if (WheelOf(event->detail, &dx, &dy)) {
		if (pressed && window != nullptr) {
			InputEvent input;
			input.kind = InputEvent::kMouseWheel;
			input.where = Where(event->event_x, event->event_y);
			input.wheelX = dx;
			input.wheelY = dy;
			input.buttons = fButtons;
			input.modifiers = ModifiersIn(event->state);
			Send(*window, input);
		}
		return;
	}
	const uint32 button = ButtonOf(event->detail);
	if (button == 0)
		return;
	if (pressed)
		fButtons |= button;
	else
		fButtons &= ~button;
	if (window == nullptr)
		return;
	// A press on the kit's decoration, and its release, are the decoration's.
	if (window->OwnDecoration()) {
		if (pressed && fButtons == button) {
			const Window::Press press = window->PressAt(event);
			if (press == Window::Press::kHandedOver)
				fButtons = 0; // the window manager has the pointer now
			if (press != Window::Press::kContent)
				return;
		} else if (window->DecorationPressed(fButtons != 0)) {
			return;
		}
	}
	InputEvent input;
	input.kind = pressed ? InputEvent::kMouseDown : InputEvent::kMouseUp;
	if (pressed)
		fClicks.Press(event->event, event->detail, event->time, event->event_x, event->event_y);
	input.clicks = std::max<int32>(1, fClicks.Count());
	input.where = Where(int16(event->event_x - window->ContentLeft()),
		int16(event->event_y - window->ContentTop()));
	input.buttons = fButtons;
	input.modifiers = ModifiersIn(event->state);
	Send(*window, input);
}

void Input::Motion(Window* window, const xcb_motion_notify_event_t* event) const
{
	if (window == nullptr)
		return;
	// Over the kit's decoration the pointer is the window manager's
	// business, but for a drag that began on the content.
	if (window->OwnDecoration() && ButtonsIn(event->state) == 0
		&& !window->OnContent(event->event_x, event->event_y))
		return;
	InputEvent input;
	input.kind = InputEvent::kMouseMoved;
	input.where = Where(int16(event->event_x - window->ContentLeft()),
		int16(event->event_y - window->ContentTop()));
	input.buttons = ButtonsIn(event->state);
	input.modifiers = ModifiersIn(event->state);
	Send(*window, input);
}

void Input::Key(Window* window, const xcb_key_press_event_t* event, bool pressed)
{
	if (window == nullptr)
		return;
	uint32 keysym = fKeymap.Keysym(event->detail, event->state);
	// A dead key types nothing; the key after it types what the two make.
	std::string composed;
	if (pressed)
		keysym = fKeymap.Compose(keysym, &composed);
	std::string bytes = !composed.empty() ? composed : keys::BytesFor(keysym);
	if (bytes.empty() && keysym != 0)
		bytes = fKeymap.Text(keysym);
	if (bytes.empty())
		return;
	InputEvent input;
	input.kind = pressed ? InputEvent::kKeyDown : InputEvent::kKeyUp;
	input.bytes = bytes;
	input.key = keys::KeyCodeFor(keysym);
	input.modifiers = ModifiersIn(event->state);
	Send(*window, input);
}

void Input::Focus(Window* window, const xcb_focus_in_event_t* event, bool in) const
{
	// The keyboard grabbed for a moment (a window manager's key binding) or
	// the pointer's window getting it stays where the focus is.
	if (window == nullptr || event->mode == kNotifyGrab || event->mode == kNotifyUngrab
		|| event->detail == kNotifyPointer)
		return;
	window->Focused(in);
	InputEvent input;
	input.kind = InputEvent::kActivated;
	input.active = in;
	Send(*window, input);
}

} // namespace x11
} // namespace kit
