// SPDX-License-Identifier: MIT
// What the server shows of its windows to the adapters attached to it.
#include "server/ServerImpl.h"

#include <string>
#include <utility>
#include <vector>

namespace kit {

namespace {

std::string NoWindow(int32 id)
{
	return "no window " + std::to_string(id);
}

} // namespace

ServerInfo DisplayServer::Impl::Info() const
{
	return {fBackend->Name(), fScale, fScreen};
}

// The caller holds fMutex, since the record is read field by field and the copy should show one
// moment.
WindowInfo DisplayServer::Impl::InfoLocked(int32 id, const Window& window) const
{
	WindowInfo info;
	info.id = id;
	info.title = window.spec.title;
	info.frame = window.spec.frame;
	info.policy = window.spec.policy;
	info.parent = window.spec.parent;
	info.type = window.spec.type;
	info.flags = window.spec.flags;
	info.shown = window.shown;
	info.painted = window.painted;
	info.busy = window.busy;
	info.recordedInput = window.recordedInput;
	info.handledInput = window.handledInput;
	// A frame counts as presented only when none is queued and the backend isn't in the middle of
	// taking one; either flag alone would leave a gap between the two stages.
	info.presented = !window.presentQueued && !window.presenting;
	// Input is compared by serial: with recordedInput 7 and handledInput 6 the window is not idle,
	// and it becomes so at 7 if it is neither busy nor waiting on a frame.
	info.idle = !window.busy && window.handledInput >= window.recordedInput && info.presented;
	info.active = window.active;
	info.buttons = window.buttons;
	return info;
}

std::vector<WindowInfo> DisplayServer::Impl::Windows() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return WindowsLocked();
}

// Needs fMutex held. The result follows fOrder, so the bottom window comes first; an id with no
// record is skipped.
std::vector<WindowInfo> DisplayServer::Impl::WindowsLocked() const
{
	std::vector<WindowInfo> windows;
	for (int32 id : fOrder) {
		if (const Window* window = FindLocked(id))
			windows.push_back(InfoLocked(id, *window));
	}
	return windows;
}

bool DisplayServer::Impl::Tree(int32 id, ViewNode* tree) const
{
	std::lock_guard<std::mutex> lock(fMutex);
	const Window* window = FindLocked(id);
	if (window == nullptr || !window->tree)
		return false;
	*tree = *window->tree;
	return true;
}

bool DisplayServer::Impl::Inject(
	int32 id, const std::vector<InputEvent>& events, std::string* error)
{
	// The events are copied into the request and dispatched in order within that one request, on
	// the server thread where clients expect their events.
	return RunOnServer(
		id,
		[this, id, events] {
			for (const InputEvent& event : events)
				Dispatch(id, event);
		},
		error);
}

bool DisplayServer::Impl::UserResize(int32 id, float width, float height, std::string* error)
{
	return RunOnServer(
		id, [this, id, width, height] { fBackend->UserResize(id, width, height); }, error);
}

bool DisplayServer::Impl::UserMove(int32 id, BPoint leftTop, std::string* error)
{
	return RunOnServer(
		id, [this, id, leftTop] { fBackend->UserMove(id, leftTop); }, error);
}

bool DisplayServer::Impl::WaitUntil(
	const WindowCondition& condition, std::chrono::milliseconds timeout, std::string* error)
{
	// The deadline is fixed once, so wakeups for unrelated changes don't lengthen the wait.
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	std::unique_lock<std::mutex> lock(fMutex);
	// The condition is tested before fStopping and `expired`, so a change that arrives just as
	// time runs out still succeeds. It runs with fMutex held and must not call Inspector methods
	// that lock it, such as Windows().
	for (bool expired = false;;) {
		if (condition(WindowsLocked()))
			return true;
		if (fStopping) {
			*error = "the display server is shutting down";
			return false;
		}
		if (expired) {
			*error = "timeout after " + std::to_string(timeout.count()) + " ms";
			return false;
		}
		expired = fChanged.wait_until(lock, deadline) == std::cv_status::timeout;
	}
}

std::shared_ptr<const Frame> DisplayServer::Impl::WindowImage(int32 id, std::string* error) const
{
	std::lock_guard<std::mutex> lock(fMutex);
	const Window* window = FindLocked(id);
	if (window == nullptr) {
		*error = NoWindow(id);
		return nullptr;
	}
	// A null frame is returned along with the error; otherwise the shared pointer keeps the frame
	// alive after the lock is released.
	if (window->frame == nullptr)
		*error = "window " + std::to_string(id) + " has presented no frame yet";
	return window->frame;
}

Frame DisplayServer::Impl::ScreenImage() const
{
	// The scene is gathered under fMutex, bottom window first, and composed after the lock is
	// released. A shown window without a frame is still included, with a null one.
	std::vector<SceneWindow> scene;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		for (int32 id : fOrder) {
			const Window* window = FindLocked(id);
			if (window == nullptr || !window->shown)
				continue;
			scene.push_back({window->spec.frame, window->spec.title, window->spec.policy.decoration,
				window->active, window->frame});
		}
	}
	return fBackend->ComposeScreen(scene);
}

} // namespace kit
