// SPDX-License-Identifier: MIT
// The narrow table of operations a display backend fills. The server thread
// alone calls it (except Wakeup and ComposeScreen); nothing above it knows
// which backend runs. Host input and the host's window changes come back
// through BackendHost, on the server thread.
#ifndef KIT_SERVER_BACKEND_H
#define KIT_SERVER_BACKEND_H

#include "server/Frame.h"
#include "server/InputEvent.h"
#include "server/Placement.h"
#include "server/WindowDescription.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kit {

class BackendHost {
public:
	virtual ~BackendHost() = default;
	// Input for a window, or a change the host made to it (kResized, kMoved,
	// kActivated, kExposed ...). The server updates its records and passes
	// the event on to the window's client.
	virtual void HostEvent(int32 id, const InputEvent& event) = 0;
};

// What the desktop's clipboard holds when the program asks for it.
enum class ClipboardAnswer : uint8 {
	kOurs, // the program put it there itself: its own copy is the truth
	kText, // another program's text
	kNone, // nothing, nothing as text, or no answer
};
using ClipboardReply = std::function<void(ClipboardAnswer answer, std::string text)>;

// One window as the screen shows it, for composing screenshots.
struct SceneWindow {
	BRect content; // screen units
	std::string title;
	Decoration decoration = Decoration::kTitled;
	bool active = false;
	std::shared_ptr<const Frame> frame; // null before the first Present
};

class Backend {
public:
	virtual ~Backend() = default;

	virtual const char* Name() const = 0;

	// Variables the backend wants in the process environment only while it
	// opens, as name and value; a name the environment has already is left
	// as it is. The server sets them before its thread starts and removes
	// them before that thread goes on, while no other kit thread runs, so
	// the environment never changes under a thread that reads it.
	virtual std::vector<std::pair<std::string, std::string>> OpeningEnvironment() const
	{
		return {};
	}

	// `scale` is the pixels per unit asked for, 0 for the display's own.
	virtual bool Open(BackendHost* host, float scale, std::string* error) = 0;
	virtual void Close() = 0;
	virtual float Scale() const = 0;
	virtual BRect ScreenFrame() const = 0; // units
	// The left-top, in units, of a window of that size (its frame's Width()
	// and Height()) centred on the screen: on the part of it the user is at
	// now where the host knows one (on X11 the monitor that holds the
	// pointer). May ask the host, so it may cost a round trip.
	virtual BPoint CentredOrigin(float width, float height)
	{
		return CentreIn(ScreenFrame(), width, height);
	}

	// Blocks until Wakeup is called or the host has events, which it hands
	// to the BackendHost before returning, or until `timeoutMs` have passed
	// (never, while it is negative). Wakes for nothing else.
	virtual void WaitEvents(int timeoutMs) = 0;
	// Any thread, between Open and Close.
	virtual void Wakeup() = 0;

	virtual void CreateWindow(int32 id, const WindowSpec& spec) = 0;
	virtual void DestroyWindow(int32 id) = 0;
	virtual void ShowWindow(int32 id) = 0;
	virtual void HideWindow(int32 id) = 0;
	virtual void ActivateWindow(int32 id) = 0;
	virtual void SetTitle(int32 id, const std::string& title) = 0;
	// The program placed the window; the server's records already say so.
	virtual void SetFrame(int32 id, BRect frame) = 0;
	// As the user would through the window manager: the host then reports
	// kResized / kMoved through the BackendHost.
	virtual void UserResize(int32 id, float width, float height) = 0;
	virtual void UserMove(int32 id, BPoint leftTop) = 0;
	virtual void Present(int32 id, std::shared_ptr<const Frame> frame) = 0;
	// The window's thread has been away from its loop for a while: the
	// pointer over it shows the desktop's busy cursor until this is called
	// again with false. A host with no pointer ignores it.
	virtual void SetBusyCursor(int32 /*id*/, bool /*busy*/) {}
	// The colour, 0xAARRGGBB, the window shows where no frame has reached
	// yet: when it has just been shown, or has grown and its program has not
	// drawn the new part. A host that keeps no such colour for a window
	// ignores it.
	virtual void SetBackdrop(int32 /*id*/, uint32 /*colour*/) {}
	// Memory for the pixels of the window's next frame, width × height words,
	// where the host can read them without another copy; null for a frame
	// of its own. Any thread.
	virtual std::shared_ptr<FrameStore> NewFrameStore(
		int32 /*id*/, int32 /*width*/, int32 /*height*/)
	{
		return nullptr;
	}
	// The presenting thread has handed on a frame of this size, larger than
	// the window's frame before (the window grows): memory its next frames
	// will want is best made now, while that thread has nothing else to do,
	// rather than when the next frame is due.
	virtual void PrepareFrameStores(int32 /*id*/, int32 /*width*/, int32 /*height*/) {}

	// The desktop's clipboard. The program copied `text`: the host makes it
	// the clipboard's owner and hands the text to whoever asks until another
	// program takes the clipboard. A host with no clipboard of its own keeps
	// it in the process (the program's own copy does).
	virtual void OwnClipboard(const std::string& /*text*/) {}
	// What the clipboard holds; `reply` is called on the server thread, at
	// once or when the owner has answered, never while the caller waits
	// for anything else. A host without one answers kOurs.
	virtual void RequestClipboard(ClipboardReply reply) { reply(ClipboardAnswer::kOurs, {}); }

	// What the screen shows of these windows (bottom first). Any thread;
	// touches no backend state.
	virtual Frame ComposeScreen(const std::vector<SceneWindow>& scene) const = 0;
};

} // namespace kit

#endif
