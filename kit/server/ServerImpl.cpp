// SPDX-License-Identifier: MIT
#include "server/ServerImpl.h"

#include "render/Units.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace kit {

namespace {

// How long a window's thread may be away from its loop (in a tool it runs,
// say) before the pointer over the window says it is busy.
constexpr std::chrono::milliseconds kBusyCursorDelay{500};

std::string NoWindow(int32 id)
{
	return "no window " + std::to_string(id);
}

// Sets the variables a backend wants while it opens, and removes them again.
class OpeningEnvironment {
public:
	explicit OpeningEnvironment(const std::vector<std::pair<std::string, std::string>>& variables)
	{
		for (const auto& [name, value] : variables) {
			if (std::getenv(name.c_str()) != nullptr)
				continue;
			if (setenv(name.c_str(), value.c_str(), 0) == 0)
				fSet.push_back(name);
		}
	}
	~OpeningEnvironment() { Restore(); }

	void Restore()
	{
		for (const std::string& name : fSet)
			unsetenv(name.c_str());
		fSet.clear();
	}

private:
	std::vector<std::string> fSet;
};

} // namespace

DisplayServer::Impl::Impl(std::unique_ptr<Backend> backend)
	: fBackend(std::move(backend))
{
}

DisplayServer::Impl::~Impl()
{
	Shutdown();
}

bool DisplayServer::Impl::Start(
	float scale, std::string* error, const std::function<void()>& meanwhile)
{
	OpeningEnvironment environment(fBackend->OpeningEnvironment());
	std::promise<std::string> opened;
	std::future<std::string> result = opened.get_future();
	// Once open, the server thread waits until the environment is back as
	// it was, so no thread reads it while it changes.
	std::promise<void> proceed;
	std::shared_future<void> mayProceed = proceed.get_future().share();
	fThread = std::thread([this, scale, &opened, mayProceed] {
		Run(scale, [&opened, mayProceed](const std::string& failure) {
			opened.set_value(failure);
			if (failure.empty())
				mayProceed.wait();
		});
	});
	// Must not throw: the server thread still holds `opened`.
	if (meanwhile)
		[&meanwhile]() noexcept { meanwhile(); }();
	const std::string failure = result.get();
	environment.Restore();
	proceed.set_value();
	if (failure.empty())
		return true;
	fThread.join();
	if (error != nullptr)
		*error = failure;
	return false;
}

void DisplayServer::Impl::Attach(std::unique_ptr<ServerAdapter> adapter)
{
	std::lock_guard<std::mutex> lock(fAdapterMutex);
	fAdapters.push_back(std::move(adapter));
	fPublishTrees = true;
}

void DisplayServer::Impl::Shutdown()
{
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fStopping = true;
		NotifyChanged();
	}
	std::vector<std::unique_ptr<ServerAdapter>> adapters;
	{
		std::lock_guard<std::mutex> lock(fAdapterMutex);
		adapters.swap(fAdapters);
	}
	for (auto& adapter : adapters)
		adapter->Stop();
	adapters.clear();
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (fRunning) {
			PostLocked([] {});
			fRunning = false;
			fQuit = true;
		}
	}
	if (fThread.joinable())
		fThread.join();
}

// The server thread.
void DisplayServer::Impl::Run(float scale, std::function<void(const std::string&)> started)
{
	pthread_setname_np(pthread_self(), "display-server");
	std::string error;
	if (!fBackend->Open(this, scale, &error)) {
		started(error.empty() ? std::string("the display backend did not open") : error);
		return;
	}
	fScale = fBackend->Scale();
	fScreen = fBackend->ScreenFrame();
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fRunning = true;
	}
	started(std::string());

	int timeout = -1;
	for (bool quit = false; !quit;) {
		fBackend->WaitEvents(timeout);
		RunRequests(&quit);
		timeout = RunBusyTimer();
	}
	fBackend->Close();
}

void DisplayServer::Impl::RunRequests(bool* quit)
{
	std::deque<Request> requests;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		requests.swap(fRequests);
		fWakeupPending = false;
		*quit = fQuit;
	}
	for (Request& request : requests)
		request();
}

int DisplayServer::Impl::RunBusyTimer()
{
	using Clock = std::chrono::steady_clock;
	std::vector<int32> due;
	Clock::time_point next = Clock::time_point::max();
	const Clock::time_point now = Clock::now();
	{
		std::lock_guard<std::mutex> lock(fMutex);
		for (auto& [id, window] : fWindows) {
			if (!window.busy || window.busyCursor)
				continue;
			const Clock::time_point at = window.busySince + kBusyCursorDelay;
			if (at <= now) {
				window.busyCursor = true;
				due.push_back(id);
			} else {
				next = std::min(next, at);
			}
		}
		fTimerDeadline = next;
	}
	for (int32 id : due)
		fBackend->SetBusyCursor(id, true);
	if (next == Clock::time_point::max())
		return -1;
	// Rounded up: woken a little late rather than early and again.
	const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
	return int(wait.count());
}

void DisplayServer::Impl::PostLocked(Request request)
{
	if (!fRunning)
		return;
	fRequests.push_back(std::move(request));
	if (fWakeupPending)
		return;
	fWakeupPending = true;
	fBackend->Wakeup();
}

bool DisplayServer::Impl::RunAndWaitLocked(std::unique_lock<std::mutex>& lock, Request request)
{
	struct Progress {
		bool started = false;
		bool done = false;
	};
	auto progress = std::make_shared<Progress>();
	PostLocked([this, progress, request = std::move(request)] {
		{
			std::lock_guard<std::mutex> lock(fMutex);
			progress->started = true;
		}
		request();
		std::lock_guard<std::mutex> lock(fMutex);
		progress->done = true;
		NotifyChanged();
	});
	// A request the server has begun is seen through, even when the program
	// starts to end meanwhile (a click on "Quit" does that): it did happen.
	fChanged.wait(lock, [&] { return progress->done || (fStopping && !progress->started); });
	return progress->done;
}

// Runs the request on the server thread and waits until it has run, so
// that an automation reply describes the state after it.
bool DisplayServer::Impl::RunOnServer(int32 id, Request request, std::string* error)
{
	std::unique_lock<std::mutex> lock(fMutex);
	if (FindLocked(id) == nullptr) {
		*error = NoWindow(id);
		return false;
	}
	if (!fRunning || fStopping) {
		*error = "the display server is shutting down";
		return false;
	}
	if (RunAndWaitLocked(lock, std::move(request)))
		return true;
	*error = "the display server is shutting down";
	return false;
}

// The frame as the records have it when the request runs, not when it was
// posted: a centring may have moved the window in between.
void DisplayServer::Impl::SetFrameOf(int32 id)
{
	BRect frame;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		const Window* window = FindLocked(id);
		if (window == nullptr)
			return;
		frame = window->spec.frame;
	}
	fBackend->SetFrame(id, frame);
}

void DisplayServer::Impl::CentreWindow(int32 id)
{
	std::lock_guard<std::mutex> lock(fMutex);
	Window* window = FindLocked(id);
	if (window == nullptr)
		return;
	const uint64 moves = ++window->moves;
	// Centred for the size it has now, as if done at once: a resize after
	// this keeps the left-top.
	const float width = window->spec.frame.Width();
	const float height = window->spec.frame.Height();
	if (!fRunning) {
		window->spec.frame.OffsetTo(CentreIn(fScreen, width, height));
		NotifyChanged();
		return;
	}
	// The window is not told: a move it made meanwhile would come before
	// the news. It asks for its frame when it needs to know.
	PostLocked([this, id, moves, width, height] {
		// The backend may ask the display; no lock is held meanwhile.
		const BPoint origin = fBackend->CentredOrigin(width, height);
		BRect frame;
		{
			std::lock_guard<std::mutex> lock(fMutex);
			Window* window = FindLocked(id);
			if (window == nullptr || window->moves != moves)
				return;
			window->spec.frame.OffsetTo(origin);
			frame = window->spec.frame;
			NotifyChanged();
		}
		fBackend->SetFrame(id, frame);
	});
}

BRect DisplayServer::Impl::SettledFrame(int32 id)
{
	std::unique_lock<std::mutex> lock(fMutex);
	if (fRunning && !fStopping)
		RunAndWaitLocked(lock, [] {});
	const Window* window = FindLocked(id);
	return window != nullptr ? window->spec.frame : BRect();
}

DisplayServer::Impl::Window* DisplayServer::Impl::FindLocked(int32 id)
{
	auto it = fWindows.find(id);
	return it == fWindows.end() ? nullptr : &it->second;
}

const DisplayServer::Impl::Window* DisplayServer::Impl::FindLocked(int32 id) const
{
	auto it = fWindows.find(id);
	return it == fWindows.end() ? nullptr : &it->second;
}

// Last shown or activated on top of its level; higher levels above lower ones.
void DisplayServer::Impl::RaiseLocked(int32 id)
{
	fOrder.erase(std::remove(fOrder.begin(), fOrder.end(), id), fOrder.end());
	fOrder.push_back(id);
	auto level = [this](int32 each) {
		const Window* window = FindLocked(each);
		return window == nullptr ? WindowLevel::kNormal : window->spec.policy.level;
	};
	std::stable_sort(
		fOrder.begin(), fOrder.end(), [&level](int32 a, int32 b) { return level(a) < level(b); });
}

// A shown modal window above it blocks the window: every modal window is
// modal to its whole application, and all of a server's windows are one
// application's.
bool DisplayServer::Impl::BlockedLocked(int32 id) const
{
	bool above = false;
	for (auto it = fOrder.rbegin(); it != fOrder.rend() && *it != id; ++it) {
		const Window* window = FindLocked(*it);
		above = above || (window != nullptr && window->shown && window->spec.policy.modal);
	}
	return above;
}

// --- The window threads' side

int32 DisplayServer::Impl::AddWindow(const WindowSpec& spec, WindowClient* client)
{
	int32 id;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		id = fNextId++;
	}
	{
		// Registered before the records exist: nothing can address the
		// window before its client can be called.
		std::lock_guard<std::mutex> lock(fRegistryMutex);
		fClients[id] = client;
	}
	std::lock_guard<std::mutex> lock(fMutex);
	Window& window = fWindows[id];
	window.spec = spec;
	RaiseLocked(id);
	PostLocked([this, id, spec] { fBackend->CreateWindow(id, spec); });
	NotifyChanged();
	return id;
}

void DisplayServer::Impl::RemoveWindow(int32 id)
{
	{
		// Waits for a delivery in progress to end.
		std::lock_guard<std::mutex> lock(fRegistryMutex);
		fClients.erase(id);
	}
	std::lock_guard<std::mutex> lock(fMutex);
	if (fWindows.erase(id) == 0)
		return;
	fOrder.erase(std::remove(fOrder.begin(), fOrder.end(), id), fOrder.end());
	PostLocked([this, id] { fBackend->DestroyWindow(id); });
	NotifyChanged();
}

void DisplayServer::Impl::ShowWindow(int32 id)
{
	std::lock_guard<std::mutex> lock(fMutex);
	Window* window = FindLocked(id);
	if (window == nullptr || window->shown)
		return;
	window->shown = true;
	// A frame presented before showing is what the screen shows at once.
	window->painted = window->frame != nullptr;
	RaiseLocked(id);
	PostLocked([this, id] { fBackend->ShowWindow(id); });
	NotifyChanged();
}

void DisplayServer::Impl::HideWindow(int32 id)
{
	std::lock_guard<std::mutex> lock(fMutex);
	Window* window = FindLocked(id);
	if (window == nullptr || !window->shown)
		return;
	window->shown = false;
	window->painted = false;
	PostLocked([this, id] { fBackend->HideWindow(id); });
	NotifyChanged();
}

void DisplayServer::Impl::SetTitle(int32 id, const std::string& title)
{
	std::lock_guard<std::mutex> lock(fMutex);
	Window* window = FindLocked(id);
	if (window == nullptr || window->spec.title == title)
		return;
	window->spec.title = title;
	PostLocked([this, id, title] { fBackend->SetTitle(id, title); });
	NotifyChanged();
}

void DisplayServer::Impl::MoveWindow(int32 id, BPoint leftTop)
{
	std::lock_guard<std::mutex> lock(fMutex);
	Window* window = FindLocked(id);
	if (window == nullptr)
		return;
	window->moves++;
	if (window->spec.frame.LeftTop() == leftTop)
		return;
	window->spec.frame.OffsetTo(leftTop);
	PostLocked([this, id] { SetFrameOf(id); });
	NotifyChanged();
}

void DisplayServer::Impl::ResizeWindow(int32 id, float width, float height)
{
	std::lock_guard<std::mutex> lock(fMutex);
	Window* window = FindLocked(id);
	if (window == nullptr || width < 0 || height < 0)
		return;
	BRect& frame = window->spec.frame;
	if (frame.Width() == width && frame.Height() == height)
		return;
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	PostLocked([this, id] { SetFrameOf(id); });
	NotifyChanged();
}

void DisplayServer::Impl::ActivateWindow(int32 id)
{
	std::lock_guard<std::mutex> lock(fMutex);
	if (FindLocked(id) == nullptr)
		return;
	RaiseLocked(id);
	PostLocked([this, id] { fBackend->ActivateWindow(id); });
	NotifyChanged();
}

void DisplayServer::Impl::Present(
	int32 id, const uint32* pixels, int32 width, int32 height, int32 stride, PixelRect damage)
{
	if (pixels == nullptr || width <= 0 || height <= 0 || stride < width)
		return;
	std::shared_ptr<Frame> frame;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (Window* window = FindLocked(id))
			frame = window->frames.TakeSpare();
	}
	try {
		frame = FrameRecycler::Fill(std::move(frame), *fBackend, id, pixels, width, height, stride);
	} catch (const std::bad_alloc&) {
		fprintf(stderr,
			"display server: no memory for a frame of %d × %d pixels; the one before stays\n",
			int(width), int(height));
		return;
	}
	Present(id, std::move(frame), damage);
}

std::shared_ptr<Frame> DisplayServer::Impl::NewFrame(int32 id, int32 width, int32 height)
{
	if (width <= 0 || height <= 0)
		return nullptr;
	std::shared_ptr<Frame> frame;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (Window* window = FindLocked(id))
			frame = window->frames.TakeSpare();
	}
	try {
		return FrameRecycler::Make(std::move(frame), *fBackend, id, width, height);
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
}

void DisplayServer::Impl::Present(int32 id, std::shared_ptr<Frame> frame, PixelRect damage)
{
	if (frame == nullptr)
		return;
	// Drawn before the backend had memory for the window's frames (a first
	// frame, while the window was being made): moved there, so that the
	// host reads it from there like every frame after it.
	if (frame->store == nullptr) {
		frame->store = fBackend->NewFrameStore(id, frame->width, frame->height);
		if (frame->store != nullptr) {
			std::memcpy(frame->store->Pixels(), frame->pixels.data(),
				frame->pixels.size() * sizeof(uint32));
			std::vector<uint32>().swap(frame->pixels);
		}
	}
	const int32 width = frame->width;
	const int32 height = frame->height;
	if (AdoptFrame(id, std::move(frame), damage))
		fBackend->PrepareFrameStores(id, width, height);
}

bool DisplayServer::Impl::AdoptFrame(int32 id, std::shared_ptr<Frame> frame, PixelRect damage)
{
	std::lock_guard<std::mutex> lock(fMutex);
	Window* window = FindLocked(id);
	if (window == nullptr)
		return false;
	// A frame the backend never got leaves its damage to this one.
	const Frame* skipped = window->presentQueued ? window->frame.get() : nullptr;
	if (skipped != nullptr && (skipped->width != frame->width || skipped->height != frame->height))
		damage = kWholeFrame;
	else if (skipped != nullptr)
		damage = UnionOf(damage, skipped->damage);
	frame->damage = damage;
	// A frame larger than the one before (a window being made larger)
	// leaves the presenting thread memory to prepare. The first one does
	// not: a window's spare segments wait for its first input.
	const Frame* before = window->frame.get();
	const bool larger = before != nullptr
		&& int64(frame->width) * frame->height > int64(before->width) * before->height;
	window->frames.Keep(std::move(window->frame));
	window->frame = std::move(frame);
	if (window->shown)
		window->painted = true;
	NotifyChanged();
	QueuePresentLocked(id);
	return larger;
}

void DisplayServer::Impl::QueuePresentLocked(int32 id)
{
	Window* window = FindLocked(id);
	if (window->presentQueued)
		return;
	window->presentQueued = true;
	// Presents coalesce: the backend gets whatever frame is latest by then.
	PostLocked([this, id] {
		std::shared_ptr<const Frame> latest;
		{
			std::lock_guard<std::mutex> lock(fMutex);
			Window* window = FindLocked(id);
			if (window == nullptr)
				return;
			window->presentQueued = false;
			window->presenting = true;
			latest = window->frame;
		}
		fBackend->Present(id, latest);
		std::lock_guard<std::mutex> lock(fMutex);
		if (Window* window = FindLocked(id)) {
			window->presenting = false;
			NotifyChanged();
		}
	});
}

void DisplayServer::Impl::SetBackdrop(int32 id, uint32 colour)
{
	std::lock_guard<std::mutex> lock(fMutex);
	if (FindLocked(id) == nullptr)
		return;
	PostLocked([this, id, colour] { fBackend->SetBackdrop(id, colour); });
}

void DisplayServer::Impl::PublishTree(int32 id, const ViewNode& root)
{
	std::lock_guard<std::mutex> lock(fMutex);
	Window* window = FindLocked(id);
	if (window == nullptr)
		return;
	window->tree = root;
	NotifyChanged();
}

uint32 DisplayServer::Impl::HeldButtons(int32 id)
{
	std::lock_guard<std::mutex> lock(fMutex);
	Window* window = FindLocked(id);
	return window != nullptr ? window->buttons : 0;
}

void DisplayServer::Impl::SetBusy(int32 id, bool busy)
{
	std::lock_guard<std::mutex> lock(fMutex);
	Window* window = FindLocked(id);
	if (window == nullptr)
		return;
	window->busy = busy;
	if (busy) {
		window->busySince = std::chrono::steady_clock::now();
		// The server thread sleeps until the first window due; one due
		// later is seen to when it wakes.
		if (window->busySince + kBusyCursorDelay < fTimerDeadline) {
			fTimerDeadline = window->busySince + kBusyCursorDelay;
			PostLocked([] {});
		}
	} else {
		if (window->busyCursor) {
			window->busyCursor = false;
			PostLocked([this, id] { fBackend->SetBusyCursor(id, false); });
		}
	}
	NotifyChanged();
}

void DisplayServer::Impl::HandledInput(int32 id, uint64 serial)
{
	std::lock_guard<std::mutex> lock(fMutex);
	Window* window = FindLocked(id);
	if (window == nullptr || serial <= window->handledInput)
		return;
	window->handledInput = serial;
	NotifyChanged();
}

void DisplayServer::Impl::OwnClipboard(const std::string& text)
{
	std::lock_guard<std::mutex> lock(fMutex);
	PostLocked([this, text] { fBackend->OwnClipboard(text); });
}

// The owner may be slow or gone: the program waits a bounded time, then
// pastes nothing, as other desktop programs do.
ClipboardAnswer DisplayServer::Impl::ClipboardText(std::string* text, int32 timeoutMs)
{
	struct Pending {
		bool done = false;
		ClipboardAnswer answer = ClipboardAnswer::kNone;
		std::string text;
	};
	auto pending = std::make_shared<Pending>();
	std::unique_lock<std::mutex> lock(fMutex);
	if (!fRunning || fStopping)
		return ClipboardAnswer::kOurs;
	PostLocked([this, pending] {
		fBackend->RequestClipboard([this, pending](ClipboardAnswer answer, std::string got) {
			std::lock_guard<std::mutex> lock(fMutex);
			pending->done = true;
			pending->answer = answer;
			pending->text = std::move(got);
			NotifyChanged();
		});
	});
	if (!fChanged.wait_for(
			lock, std::chrono::milliseconds(timeoutMs), [&] { return pending->done || fStopping; })
		|| !pending->done)
		return ClipboardAnswer::kNone;
	*text = std::move(pending->text);
	return pending->answer;
}

} // namespace kit
