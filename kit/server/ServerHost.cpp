// SPDX-License-Identifier: MIT
// The display server as its backend's host: what the host reports of a
// window goes into the records, and on to the window's client. Server thread.
#include "server/ServerImpl.h"

namespace kit {

namespace {

// Events the window turns into messages, and says when it has handled.
// An exposure the server answers itself.
bool IsWork(const InputEvent& event)
{
	return event.kind != InputEvent::kExposed;
}

// Input a modal window keeps from the windows below it: what the user does
// with the mouse and keyboard, and the close box. What the host does to a
// window (moves, resizes, exposures, activation) still reaches it.
bool IsUserInput(const InputEvent& event)
{
	switch (event.kind) {
		case InputEvent::kMouseDown:
		case InputEvent::kMouseUp:
		case InputEvent::kMouseMoved:
		case InputEvent::kKeyDown:
		case InputEvent::kKeyUp:
		case InputEvent::kCloseRequested:
			return true;
		default:
			return false;
	}
}

bool IsPointerOrKey(InputEvent::Kind kind)
{
	switch (kind) {
		case InputEvent::kMouseDown:
		case InputEvent::kMouseUp:
		case InputEvent::kMouseMoved:
		case InputEvent::kKeyDown:
		case InputEvent::kKeyUp:
			return true;
		default:
			return false;
	}
}

} // namespace

void DisplayServer::Impl::HostEvent(int32 id, const InputEvent& event)
{
	Dispatch(id, event);
}

bool DisplayServer::Impl::RecordLocked(int32 id, InputEvent* recorded)
{
	const InputEvent& event = *recorded;
	Window* window = FindLocked(id);
	if (window == nullptr)
		return false;
	// Dropped, not queued: a click behind an alert must not act once the
	// alert has gone. Nor does anyone wait for it to be handled.
	if (IsUserInput(event) && BlockedLocked(id))
		return false;
	BRect& frame = window->spec.frame;
	switch (event.kind) {
		case InputEvent::kResized:
			// The host's answer to the program's own resize says nothing new.
			if (frame.Width() == event.width && frame.Height() == event.height)
				return false;
			frame.right = frame.left + event.width;
			frame.bottom = frame.top + event.height;
			break;
		case InputEvent::kMoved:
			if (frame.LeftTop() == event.position)
				return false;
			frame.OffsetTo(event.position);
			break;
		case InputEvent::kActivated:
			if (window->active == event.active)
				return false;
			window->active = event.active;
			if (event.active)
				RaiseLocked(id);
			break;
		case InputEvent::kMouseDown:
		case InputEvent::kMouseUp:
		case InputEvent::kMouseMoved:
			window->buttons = event.buttons;
			break;
		default:
			break;
	}
	if (IsWork(event))
		recorded->serial = window->recordedInput = ++fSerial;
	NotifyChanged();
	return true;
}

// While a menu is shown, the pointer and the keys are its: the first shown
// menu window (the one the others opened from) takes them all, with the
// pointer in its own units, wherever they were aimed.
int32 DisplayServer::Impl::MenuGrabLocked(int32 id, InputEvent* event) const
{
	if (!IsPointerOrKey(event->kind))
		return id;
	for (int32 each : fOrder) {
		const Window* menu = FindLocked(each);
		if (menu == nullptr || !menu->shown || !menu->spec.policy.popup)
			continue;
		if (each == id)
			return id;
		const Window* target = FindLocked(id);
		if (target != nullptr)
			event->where += target->spec.frame.LeftTop() - menu->spec.frame.LeftTop();
		return each;
	}
	return id;
}

void DisplayServer::Impl::Dispatch(int32 aimedAt, const InputEvent& aimed)
{
	InputEvent event = aimed;
	int32 id;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		id = MenuGrabLocked(aimedAt, &event);
		if (!RecordLocked(id, &event))
			return;
	}
	std::lock_guard<std::mutex> lock(fRegistryMutex);
	auto it = fClients.find(id);
	if (it != fClients.end())
		it->second->ServerEvent(event);
}

} // namespace kit
