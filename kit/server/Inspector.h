// SPDX-License-Identifier: MIT
// What the display server lets others see and do of its windows: their
// records, frames and published view trees, a composed screen, and input
// injected on the path real input takes. Automation and accessibility are
// adapters on it and know nothing else of the server. Every method is safe
// to call from any thread and never blocks on a window thread.
#ifndef KIT_SERVER_INSPECTOR_H
#define KIT_SERVER_INSPECTOR_H

#include "server/Frame.h"
#include "server/InputEvent.h"
#include "server/ViewNode.h"
#include "server/WindowDescription.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

struct WindowInfo {
	int32 id = 0;
	std::string title;
	BRect frame; // content area, screen units
	WindowPolicy policy;
	int32 parent = 0; // the window a dialog belongs to
	int32 type = 0; // as the program gave them, for reports
	uint32 flags = 0;
	bool shown = false;
	bool painted = false; // shown with a frame: presented since shown, or just before
	bool busy = false;
	// Serials of the input sent to it (mouse, keys, close, resize, move,
	// activation, messages): the latest recorded, and as far as its thread
	// has handled them, drawing what came of them included.
	uint64 recordedInput = 0;
	uint64 handledInput = 0;
	bool presented = false; // the backend has its latest frame
	bool idle = false; // not busy, every input handled, its frame presented
	bool active = false;
	uint32 buttons = 0; // mouse buttons held, as its last mouse event said
};

struct ServerInfo {
	std::string backend;
	float scale = 1;
	BRect screen; // units
};

using WindowCondition = std::function<bool(const std::vector<WindowInfo>&)>;

class Inspector {
public:
	virtual ~Inspector() = default;

	virtual ServerInfo Info() const = 0;
	// Every window, in stacking order, the bottom one first.
	virtual std::vector<WindowInfo> Windows() const = 0;
	// Counts every change of what the inspector shows (window records, view
	// trees, frames): a watcher that remembers it misses no change between
	// two waits. Cheap, and safe to read inside a WaitUntil condition.
	virtual uint64 Changes() const = 0;
	// False when the window has published no tree yet.
	virtual bool Tree(int32 id, ViewNode* tree) const = 0;

	// Hands the events to the window's client in order, on the server
	// thread, as host input; returns once they are handed over.
	virtual bool Inject(int32 id, const std::vector<InputEvent>& events, std::string* error) = 0;
	// As the user would resize or move the window; the client hears of it
	// as of any host change.
	virtual bool UserResize(int32 id, float width, float height, std::string* error) = 0;
	virtual bool UserMove(int32 id, BPoint leftTop, std::string* error) = 0;

	// Blocks until the condition holds for the windows (checked whenever
	// they change), the timeout passes or the server stops.
	virtual bool WaitUntil(const WindowCondition& condition, std::chrono::milliseconds timeout,
		std::string* error) = 0;

	// The window's latest presented frame; null (and why) when there is none.
	virtual std::shared_ptr<const Frame> WindowImage(int32 id, std::string* error) const = 0;
	// What the screen shows now.
	virtual Frame ScreenImage() const = 0;
};

} // namespace kit

#endif
