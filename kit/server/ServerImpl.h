// SPDX-License-Identifier: MIT
// The display server's state and its thread. Window threads change the
// records here under fMutex and queue what the backend must do; the server
// thread runs that queue and the backend's host events. Clients are called
// only under fRegistryMutex, which RemoveWindow takes too, so that a removed
// client is never called again.
//
// Lock order: fRegistryMutex is never taken with fMutex held, nor fMutex
// while a client is being called.
#ifndef KIT_SERVER_IMPL_H
#define KIT_SERVER_IMPL_H

#include "server/Backend.h"
#include "server/DisplayServer.h"
#include "server/FrameRecycler.h"
#include "server/Inspector.h"
#include "server/ServerAdapter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kit {

class DisplayServer::Impl : public BackendHost, public Inspector {
public:
	explicit Impl(std::unique_ptr<Backend> backend);
	~Impl() override;

	// Starts the server thread and waits until the backend is open, running
	// `meanwhile` (when given, and not throwing) on the calling thread in the
	// mean time.
	bool Start(float scale, std::string* error, const std::function<void()>& meanwhile);
	// From now on, the adapter is stopped before the server ends.
	void Attach(std::unique_ptr<ServerAdapter> adapter);
	bool PublishesTrees() const { return fPublishTrees.load(); }
	// Stops the adapters, then the server thread; the backend closes on it.
	void Shutdown();

	float Scale() const { return fScale; }
	BRect Screen() const { return fScreen; }
	void CentreWindow(int32 id);
	BRect SettledFrame(int32 id);

	int32 AddWindow(const WindowSpec& spec, WindowClient* client);
	void RemoveWindow(int32 id);
	void ShowWindow(int32 id);
	void HideWindow(int32 id);
	void SetTitle(int32 id, const std::string& title);
	void MoveWindow(int32 id, BPoint leftTop);
	void ResizeWindow(int32 id, float width, float height);
	void ActivateWindow(int32 id);
	void Present(
		int32 id, const uint32* pixels, int32 width, int32 height, int32 stride, PixelRect damage);
	std::shared_ptr<Frame> NewFrame(int32 id, int32 width, int32 height);
	void Present(int32 id, std::shared_ptr<Frame> frame, PixelRect damage);
	void SetBackdrop(int32 id, uint32 colour);
	void PublishTree(int32 id, const ViewNode& root);
	void SetBusy(int32 id, bool busy);
	void HandledInput(int32 id, uint64 serial);
	void OwnClipboard(const std::string& text);
	ClipboardAnswer ClipboardText(std::string* text, int32 timeoutMs);
	uint32 HeldButtons(int32 id);

	// BackendHost, on the server thread.
	void HostEvent(int32 id, const InputEvent& event) override;

	// Inspector (ServerInspection.cpp)
	ServerInfo Info() const override;
	std::vector<WindowInfo> Windows() const override;
	uint64 Changes() const override { return fChanges.load(); }
	bool Tree(int32 id, ViewNode* tree) const override;
	bool Inject(int32 id, const std::vector<InputEvent>& events, std::string* error) override;
	bool UserResize(int32 id, float width, float height, std::string* error) override;
	bool UserMove(int32 id, BPoint leftTop, std::string* error) override;
	bool WaitUntil(const WindowCondition& condition, std::chrono::milliseconds timeout,
		std::string* error) override;
	std::shared_ptr<const Frame> WindowImage(int32 id, std::string* error) const override;
	Frame ScreenImage() const override;

private:
	struct Window {
		WindowSpec spec; // the frame as the server knows it now
		bool shown = false;
		bool painted = false;
		bool busy = false;
		// Since when, and whether the busy cursor shows for it.
		std::chrono::steady_clock::time_point busySince;
		bool busyCursor = false;
		bool active = false;
		uint32 buttons = 0;
		uint64 recordedInput = 0; // the serial of the latest input for it
		uint64 handledInput = 0; // as far as its thread has handled input
		bool presentQueued = false;
		bool presenting = false; // the backend is being given a frame
		// Counts the program's moves; a centring asked for before the
		// latest one is not done.
		uint64 moves = 0;
		std::shared_ptr<const Frame> frame;
		FrameRecycler frames; // the frame before, to be filled anew
		std::optional<ViewNode> tree;
	};
	using Request = std::function<void()>;

	void Run(float scale, std::function<void(const std::string&)> started);
	void RunRequests(bool* quit);
	// Shows the busy cursor over the windows busy for long enough; returns
	// the milliseconds until the next one is, -1 for none.
	int RunBusyTimer();
	void PostLocked(Request request);
	// Posts the request and waits (the lock held on entry, released while
	// waiting) until it has run; false when the server stopped first.
	bool RunAndWaitLocked(std::unique_lock<std::mutex>& lock, Request request);
	bool RunOnServer(int32 id, Request request, std::string* error);
	// Gives the backend the window's frame as it is now. Server thread.
	void SetFrameOf(int32 id);
	// The window's latest frame is `frame` now, `damage` changed since the
	// one the backend has; whether it is larger than the one before
	// (Backend::PrepareFrameStores).
	bool AdoptFrame(int32 id, std::shared_ptr<Frame> frame, PixelRect damage);
	// The backend gets the window's latest frame, whichever it is by then.
	void QueuePresentLocked(int32 id);
	Window* FindLocked(int32 id);
	const Window* FindLocked(int32 id) const;
	void RaiseLocked(int32 id);
	bool BlockedLocked(int32 id) const;
	// Records what the event says and hands it to the client; false when it
	// changes nothing and is not passed on.
	bool RecordLocked(int32 id, InputEvent* event);
	void Dispatch(int32 id, const InputEvent& event);
	// The window input aimed at `id` goes to: a shown menu's while there is
	// one, `event` turned into its units.
	int32 MenuGrabLocked(int32 id, InputEvent* event) const;
	WindowInfo InfoLocked(int32 id, const Window& window) const;
	// Wakes every wait on the records; counted for Changes().
	void NotifyChanged()
	{
		fChanges++;
		fChanged.notify_all();
	}
	std::vector<WindowInfo> WindowsLocked() const;

	std::unique_ptr<Backend> fBackend;
	float fScale = 1;
	BRect fScreen;
	std::thread fThread;
	std::vector<std::unique_ptr<ServerAdapter>> fAdapters; // under fAdapterMutex
	std::mutex fAdapterMutex;
	std::atomic<bool> fPublishTrees{false};

	mutable std::mutex fMutex;
	std::condition_variable fChanged; // window records changed, a request ran
	std::atomic<uint64> fChanges{0};
	std::map<int32, Window> fWindows;
	std::vector<int32> fOrder; // stacking, bottom first
	int32 fNextId = 1;
	uint64 fSerial = 0;
	std::deque<Request> fRequests;
	bool fWakeupPending = false;
	// When the server thread wakes up on its own next: max while never.
	std::chrono::steady_clock::time_point fTimerDeadline =
		std::chrono::steady_clock::time_point::max();
	bool fRunning = false; // the backend is open and takes requests
	bool fQuit = false;
	bool fStopping = false; // automation waits give up

	std::mutex fRegistryMutex;
	std::map<int32, WindowClient*> fClients;
};

} // namespace kit

#endif
