// SPDX-License-Identifier: MIT
// Real windows on an X server through XCB, one X window per kit window. The
// server thread alone talks to the connection: it sleeps in poll() on the
// connection and an eventfd the other threads wake it by, answers the window
// manager (pings, exposures) itself, and hands input and the window
// manager's changes to the BackendHost. Its parts: each window (Window.h),
// the keyboard and pointer (Input.h), and how frames reach the server
// (Upload.h).
#include "render/Units.h"
#include "server/Backend.h"
#include "server/Compositor.h"
#include "server/InputEvent.h"
#include "server/ProgramName.h"
#include "server/x11/BusyCursor.h"
#include "server/x11/Clipboard.h"
#include "server/x11/Globals.h"
#include "server/x11/Input.h"
#include "server/x11/ManagerPresence.h"
#include "server/x11/MenuGrab.h"
#include "server/x11/Monitors.h"
#include "server/x11/ResourceDatabase.h"
#include "server/x11/Upload.h"
#include "server/x11/Window.h"

#include <xcb/bigreq.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace kit {

namespace {

// Core protocol numbers the headers name only in Xlib's.
const uint8 kBadWindow = 3;
// Core events have the codes below this; extensions' come after.
const size_t kCoreEvents = 64;
const uint32 kToRoot = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
// How long the server thread stays awake for the frame of a window it has
// told of a new size (see WaitEvents).
constexpr std::chrono::microseconds kFrameWait{1000};

bool IsSynthetic(const xcb_generic_event_t* event)
{
	return (event->response_type & 0x80) != 0;
}

class X11Backend : public Backend {
public:
	X11Backend()
		: fInput(fGlobals)
	{
	}
	~X11Backend() override { Close(); }

	const char* Name() const override { return "x11"; }

	bool Open(BackendHost* host, float scale, std::string* error) override;
	void Close() override;
	float Scale() const override { return fGlobals.scale; }
	BRect ScreenFrame() const override { return fScreenFrame; }
	BPoint CentredOrigin(float width, float height) override
	{
		return fMonitors.CentredOrigin(fGlobals.scale, width, height);
	}

	void WaitEvents(int timeoutMs) override;
	void Wakeup() override;

	void CreateWindow(int32 id, const WindowSpec& spec) override;
	void DestroyWindow(int32 id) override;
	void ShowWindow(int32 id) override;
	void HideWindow(int32 id) override;
	void ActivateWindow(int32 id) override;
	void SetTitle(int32 id, const std::string& title) override;
	void SetFrame(int32 id, BRect frame) override;
	void UserResize(int32 id, float width, float height) override;
	void UserMove(int32 id, BPoint leftTop) override;
	void Present(int32 id, std::shared_ptr<const Frame> frame) override;
	void SetBusyCursor(int32 id, bool busy) override;
	void SetBackdrop(int32 id, uint32 colour) override;
	std::shared_ptr<FrameStore> NewFrameStore(int32 id, int32 width, int32 height) override
	{
		return fUpload.NewFrameStore(id, width, height);
	}
	void PrepareFrameStores(int32 id, int32 width, int32 height) override
	{
		fUpload.PrepareFrameStores(id, width, height);
	}

	Frame ComposeScreen(const std::vector<SceneWindow>& scene) const override
	{
		return kit::ComposeScreen(fScreenFrame, fGlobals.scale, scene, false);
	}

	void OwnClipboard(const std::string& text) override { fClipboard.Own(text); }
	void RequestClipboard(ClipboardReply reply) override { fClipboard.Request(std::move(reply)); }

private:
	using Handler = void (X11Backend::*)(const xcb_generic_event_t*);
	static const std::array<Handler, kCoreEvents> kHandlers;

	bool Connect(std::string* error);
	xcb_sync_initialize_cookie_t AskSync();
	void OpenSync(xcb_sync_initialize_cookie_t version);
	float DesktopScale(xcb_get_property_cookie_t resources) const;
	bool Fail(const std::string& why, std::string* error);

	x11::Window* Find(int32 id);
	x11::Window* FindX(xcb_window_t window);
	// The X window the window belongs to (a dialog's parent's), or 0.
	xcb_window_t TransientFor(const x11::Window& window);
	void Show(x11::Window& window);

	// Maps the windows whose first frame is overdue; the milliseconds until
	// the next one is due, -1 for none.
	int MapOverdue();

	// Hands every event waiting on the connection on; whether there was one.
	bool DrainEvents();
	int PollAwake(pollfd* fds, int timeoutMs);
	void Handle(const xcb_generic_event_t* event);
	// One a kind of core event, as kHandlers names them.
	void OnError(const xcb_generic_event_t* event);
	void OnExpose(const xcb_generic_event_t* event);
	void OnConfigure(const xcb_generic_event_t* event);
	void OnReparent(const xcb_generic_event_t* event);
	void OnDestroy(const xcb_generic_event_t* event);
	void OnFocus(const xcb_generic_event_t* event);
	void OnButton(const xcb_generic_event_t* event);
	void OnMotion(const xcb_generic_event_t* event);
	void OnKey(const xcb_generic_event_t* event);
	void OnMapping(const xcb_generic_event_t* event);
	void OnClientMessage(const xcb_generic_event_t* event);
	void AnswerPing(const xcb_client_message_event_t* event);
	[[noreturn]] void Lost();

	x11::Globals fGlobals;
	x11::Input fInput;
	x11::Upload fUpload;
	x11::BusyCursor fBusyCursor;
	x11::MonitorLayout fMonitors;
	x11::ManagerPresence fManager;
	x11::Clipboard fClipboard{fGlobals};
	std::unique_ptr<x11::MenuGrab> fMenuGrab; // from Open
	std::string fDisplayName;
	int fScreenNumber = 0;
	int fWakeFd = -1;
	// A window was told of a new size and its frame is due by then.
	std::chrono::steady_clock::time_point fFrameDue{};
	BRect fScreenFrame;
	std::map<int32, std::unique_ptr<x11::Window>> fWindows;
	std::map<xcb_window_t, int32> fIds;
};

// What each core event is handled by; none for those the windows do not ask for.
const std::array<X11Backend::Handler, kCoreEvents> X11Backend::kHandlers = [] {
	std::array<Handler, kCoreEvents> handlers{};
	handlers[0] = &X11Backend::OnError;
	handlers[XCB_EXPOSE] = &X11Backend::OnExpose;
	handlers[XCB_CONFIGURE_NOTIFY] = &X11Backend::OnConfigure;
	handlers[XCB_REPARENT_NOTIFY] = &X11Backend::OnReparent;
	handlers[XCB_DESTROY_NOTIFY] = &X11Backend::OnDestroy;
	handlers[XCB_FOCUS_IN] = &X11Backend::OnFocus;
	handlers[XCB_FOCUS_OUT] = &X11Backend::OnFocus;
	handlers[XCB_BUTTON_PRESS] = &X11Backend::OnButton;
	handlers[XCB_BUTTON_RELEASE] = &X11Backend::OnButton;
	handlers[XCB_MOTION_NOTIFY] = &X11Backend::OnMotion;
	handlers[XCB_KEY_PRESS] = &X11Backend::OnKey;
	handlers[XCB_KEY_RELEASE] = &X11Backend::OnKey;
	handlers[XCB_MAPPING_NOTIFY] = &X11Backend::OnMapping;
	handlers[XCB_CLIENT_MESSAGE] = &X11Backend::OnClientMessage;
	return handlers;
}();

bool X11Backend::Fail(const std::string& why, std::string* error)
{
	*error = why;
	Close();
	return false;
}

// The connection, on a screen that takes the kit's frames as they are.
bool X11Backend::Connect(std::string* error)
{
	const char* display = std::getenv("DISPLAY");
	fDisplayName = display != nullptr ? display : "";
	xcb_connection_t* connection = xcb_connect(nullptr, &fScreenNumber);
	if (xcb_connection_has_error(connection)) {
		*error = "cannot open the X display \"" + fDisplayName + "\"";
		xcb_disconnect(connection);
		return false;
	}
	fGlobals.connection = connection;
	const xcb_setup_t* setup = xcb_get_setup(connection);
	xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
	for (int i = 0; i < fScreenNumber && screens.rem > 0; i++)
		xcb_screen_next(&screens);
	fGlobals.screen = screens.rem > 0 ? screens.data : nullptr;
	x11::MonitorLayout::Prefetch(connection);
	// Frames are 0xAARRGGBB words in the machine's order: the screen must
	// take them as they are.
	bool words = false;
	for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0;
		 xcb_format_next(&f))
		words |= f.data->depth == 24 && f.data->bits_per_pixel == 32;
	if (fGlobals.screen == nullptr || fGlobals.screen->root_depth != 24 || !words
		|| setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
		return Fail("the X display \"" + fDisplayName
				+ "\" is not a 24-bit true-colour screen; KIT_BACKEND=sdl may show it",
			error);
	}
	return true;
}

// Counters are in every version; the server must hear the client's first.
// Asked as the connection opens, so that its answer comes with the others.
xcb_sync_initialize_cookie_t X11Backend::AskSync()
{
	xcb_connection_t* connection = fGlobals.connection;
	const xcb_query_extension_reply_t* sync = xcb_get_extension_data(connection, &xcb_sync_id);
	if (sync == nullptr || !sync->present)
		return {0};
	return xcb_sync_initialize(connection, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION);
}

void X11Backend::OpenSync(xcb_sync_initialize_cookie_t version)
{
	if (version.sequence == 0)
		return;
	xcb_sync_initialize_reply_t* reply =
		xcb_sync_initialize_reply(fGlobals.connection, version, nullptr);
	fGlobals.sync = reply != nullptr;
	free(reply);
}

float X11Backend::DesktopScale(xcb_get_property_cookie_t asked) const
{
	xcb_get_property_reply_t* resources =
		xcb_get_property_reply(fGlobals.connection, asked, nullptr);
	std::string database;
	if (resources != nullptr) {
		database.assign(static_cast<const char*>(xcb_get_property_value(resources)),
			size_t(xcb_get_property_value_length(resources)));
		free(resources);
	}
	return x11::ScaleForDpi(x11::DpiFromResources(database));
}

bool X11Backend::Open(BackendHost* host, float scale, std::string* error)
{
	fGlobals.host = host;
	if (!Connect(error))
		return false;
	xcb_connection_t* connection = fGlobals.connection;
	// The extension's numbers come in with the atoms' replies.
	xcb_prefetch_extension_data(connection, &xcb_shm_id);
	xcb_prefetch_extension_data(connection, &xcb_sync_id);
	xcb_prefetch_extension_data(connection, &xcb_shape_id);
	xcb_prefetch_extension_data(connection, &xcb_big_requests_id);
	fManager.Name(connection, fScreenNumber);
	if (!fGlobals.atoms.Intern(connection))
		return Fail("the X display \"" + fDisplayName + "\" stopped answering", error);
	// Answered by the time a window is first shown: the round trips below
	// come after it.
	fManager.Ask();
	// The extensions' numbers are in now: what the rest of the opening
	// waits for is asked at once, so that all of it is one round trip (the
	// shared memory's version) instead of one after another.
	xcb_prefetch_maximum_request_length(connection);
	const xcb_sync_initialize_cookie_t syncVersion = AskSync();
	xcb_get_property_cookie_t resources = {0};
	if (scale <= 0) {
		resources = xcb_get_property(connection, 0, fGlobals.screen->root,
			XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16);
	}
	if (!fInput.Open(connection))
		return Fail("the X display \"" + fDisplayName + "\" stopped answering", error);
	fWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	if (fWakeFd < 0) {
		return Fail(
			std::string("cannot make the display server's wake-up: ") + strerror(errno), error);
	}
	fMonitors.Open(connection, fGlobals.screen);
	fMenuGrab = std::make_unique<x11::MenuGrab>(connection);
	fGlobals.gc = xcb_generate_id(connection);
	fUpload.Open(connection, fGlobals.gc);
	OpenSync(syncVersion);

	fGlobals.scale = scale > 0 ? scale : DesktopScale(resources);
	fScreenFrame = BRect(0, 0, PixelsToExtent(fGlobals.screen->width_in_pixels, fGlobals.scale),
		PixelsToExtent(fGlobals.screen->height_in_pixels, fGlobals.scale));
	const uint32 noExposures = 0;
	xcb_create_gc(
		connection, fGlobals.gc, fGlobals.screen->root, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

	const char* decorations = std::getenv("KIT_DECORATIONS");
	fGlobals.ownDecorations = decorations != nullptr && std::string(decorations) == "beos";
	const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
	fGlobals.shape = shape != nullptr && shape->present;
	fGlobals.busyCursor = &fBusyCursor;

	fGlobals.instance = ProgramName();
	char name[256] = {};
	if (gethostname(name, sizeof(name) - 1) == 0)
		fGlobals.machineName = name;
	xcb_flush(connection);
	if (xcb_connection_has_error(connection))
		return Fail("the X display \"" + fDisplayName + "\" closed the connection", error);
	return true;
}

void X11Backend::Close()
{
	if (fGlobals.connection != nullptr) {
		fUpload.Close();
		fWindows.clear();
		fBusyCursor.Free(fGlobals.connection);
		xcb_flush(fGlobals.connection);
		xcb_disconnect(fGlobals.connection);
	}
	fWindows.clear();
	fIds.clear();
	fMenuGrab.reset(); // the connection's end let go of any grab
	fGlobals.connection = nullptr;
	fGlobals.screen = nullptr;
	if (fWakeFd >= 0)
		close(fWakeFd);
	fWakeFd = -1;
}

void X11Backend::Wakeup()
{
	const uint64_t one = 1;
	// A full counter wakes the thread just as well.
	while (write(fWakeFd, &one, sizeof(one)) < 0 && errno == EINTR) {
	}
}

void X11Backend::WaitEvents(int timeoutMs)
{
	xcb_connection_t* connection = fGlobals.connection;
	for (bool timedOut = false; !timedOut;) {
		const bool handled = DrainEvents();
		// After the events: whatever read the connection meanwhile may have
		// taken in an answer, which no poll() would then wake this thread for.
		for (auto& [id, window] : fWindows)
			window->TakePositionAnswer();
		if (xcb_connection_has_error(connection))
			Lost();
		const int heldMapMs = MapOverdue();
		xcb_flush(connection);
		uint64_t count = 0;
		const bool woken = read(fWakeFd, &count, sizeof(count)) == sizeof(count);
		if (handled || woken)
			return;
		pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {fWakeFd, POLLIN, 0}};
		const bool mapSooner = heldMapMs >= 0 && (timeoutMs < 0 || heldMapMs < timeoutMs);
		const int ready = PollAwake(fds, mapSooner ? heldMapMs : timeoutMs);
		// The held map goes on the next turn; the caller's timeout is
		// counted again from there, which only wakes it early.
		if (ready == 0 && mapSooner)
			continue;
		timedOut = ready == 0;
		if (ready < 0 && errno != EINTR) {
			fprintf(
				stderr, "display server: waiting for the X server failed: %s\n", strerror(errno));
			Lost();
		}
	}
}

// A window told of a new size draws its frame in a fraction of a millisecond
// and then wakes this thread to send it; a thread asleep in poll() takes
// 40–50 µs to wake on an idle machine's cores, as long as the window's thread
// took to draw. So for a little while after a resize the thread looks
// without sleeping, and sleeps as usual once a frame has come or the time is
// up: at most a millisecond of a core a step of the resize. (Yielding the
// core meanwhile would hand it to whatever else runs on a busy machine, for
// a whole time slice.)
int X11Backend::PollAwake(pollfd* fds, int timeoutMs)
{
	while (std::chrono::steady_clock::now() < fFrameDue) {
		const int ready = poll(fds, 2, 0);
		if (ready != 0)
			return ready;
	}
	return poll(fds, 2, timeoutMs);
}

// The X server went away: nothing can be shown any more, and no window can
// be told so. The program ends at once, as X clients do.
void X11Backend::Lost()
{
	fprintf(stderr, "display server: the connection to the X server \"%s\" was lost\n",
		fDisplayName.c_str());
	fflush(stdout);
	_exit(1);
}

int X11Backend::MapOverdue()
{
	using Clock = std::chrono::steady_clock;
	const Clock::time_point now = Clock::now();
	int next = -1;
	for (auto& [id, window] : fWindows) {
		const std::optional<Clock::time_point> due = window->HeldMapDue();
		if (!due)
			continue;
		if (*due <= now) {
			window->MapHeld();
			continue;
		}
		// Rounded up, so that the wait ends after the moment, not before it.
		const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - now);
		next = next < 0 ? int(left.count()) : std::min(next, int(left.count()));
	}
	return next;
}

bool X11Backend::DrainEvents()
{
	bool any = false;
	while (xcb_generic_event_t* event = xcb_poll_for_event(fGlobals.connection)) {
		Handle(event);
		free(event);
		any = true;
	}
	if (!any || fMenuGrab == nullptr)
		return any;
	// Waiting for the grab's answers reads events that came meanwhile.
	fMenuGrab->Retry();
	while (xcb_generic_event_t* event = xcb_poll_for_queued_event(fGlobals.connection)) {
		Handle(event);
		free(event);
	}
	return any;
}

x11::Window* X11Backend::Find(int32 id)
{
	auto it = fWindows.find(id);
	return it == fWindows.end() ? nullptr : it->second.get();
}

x11::Window* X11Backend::FindX(xcb_window_t window)
{
	auto it = fIds.find(window);
	return it == fIds.end() ? nullptr : Find(it->second);
}

xcb_window_t X11Backend::TransientFor(const x11::Window& window)
{
	const x11::Window* parent = window.Parent() != 0 ? Find(window.Parent()) : nullptr;
	return parent != nullptr ? parent->XWindow() : 0;
}

void X11Backend::CreateWindow(int32 id, const WindowSpec& spec)
{
	auto window = std::make_unique<x11::Window>(fGlobals, fUpload, id, spec);
	// Where no window manager frames a window, nothing else is done while
	// its program lays it out and shows it: its first frame's memory is
	// made meanwhile. (A menu's is made as it shows, as menus come and go.)
	if (!spec.policy.popup && !fManager.Managed())
		window->PreparePool();
	fWindows[id] = std::move(window);
	// Alerts are centred once laid out, on the monitor the pointer is on.
	if (spec.policy.modal)
		fMonitors.AskAhead();
}

void X11Backend::DestroyWindow(int32 id)
{
	x11::Window* window = Find(id);
	if (window == nullptr)
		return;
	if (window->XWindow() != 0)
		fIds.erase(window->XWindow());
	fMenuGrab->Release(id);
	fWindows.erase(id);
}

void X11Backend::Show(x11::Window& window)
{
	for (auto& [id, other] : fWindows) {
		if (other.get() != &window)
			other->DropUnshownPool();
	}
	window.Show(TransientFor(window), !fManager.Managed());
	fIds[window.XWindow()] = window.Id();
	if (window.Policy().popup)
		fMenuGrab->Take(window.Id(), window.XWindow());
}

void X11Backend::ShowWindow(int32 id)
{
	if (x11::Window* window = Find(id))
		Show(*window);
}

void X11Backend::HideWindow(int32 id)
{
	fMenuGrab->Release(id);
	if (x11::Window* window = Find(id))
		window->Hide();
}

void X11Backend::ActivateWindow(int32 id)
{
	if (x11::Window* window = Find(id))
		window->Activate();
}

void X11Backend::SetTitle(int32 id, const std::string& title)
{
	if (x11::Window* window = Find(id))
		window->SetTitle(title);
}

void X11Backend::SetFrame(int32 id, BRect frame)
{
	if (x11::Window* window = Find(id))
		window->SetFrame(ToPixels(frame, fGlobals.scale));
}

void X11Backend::UserResize(int32 id, float width, float height)
{
	if (x11::Window* window = Find(id)) {
		window->UserResize(
			ExtentToPixels(width, fGlobals.scale), ExtentToPixels(height, fGlobals.scale));
	}
}

void X11Backend::UserMove(int32 id, BPoint leftTop)
{
	if (x11::Window* window = Find(id)) {
		window->UserMove(
			UnitToPixel(leftTop.x, fGlobals.scale), UnitToPixel(leftTop.y, fGlobals.scale));
	}
}

void X11Backend::SetBusyCursor(int32 id, bool busy)
{
	if (x11::Window* window = Find(id))
		window->SetBusyCursor(busy);
}

void X11Backend::Present(int32 id, std::shared_ptr<const Frame> frame)
{
	x11::Window* window = Find(id);
	if (window != nullptr && frame != nullptr)
		window->Present(std::move(frame));
	fFrameDue = {};
}

void X11Backend::SetBackdrop(int32 id, uint32 colour)
{
	if (x11::Window* window = Find(id))
		window->SetBackdrop(colour);
}

void X11Backend::Handle(const xcb_generic_event_t* event)
{
	const uint8 type = event->response_type & 0x7f;
	const uint8 completion = fUpload.CompletionEvent();
	if (completion != 0 && type == completion) {
		const auto* done = reinterpret_cast<const xcb_shm_completion_event_t*>(event);
		if (x11::Window* window = FindX(done->drawable))
			fUpload.Completed(window->Pool(), event);
		return;
	}
	x11::Keymap& keymap = fInput.Keys();
	if (keymap.XkbEventCode() != 0 && type == keymap.XkbEventCode()) {
		keymap.HandleXkbEvent(event);
		return;
	}
	if (fMonitors.Handle(event))
		return;
	if (fClipboard.Handle(event))
		return;
	if (type < kHandlers.size() && kHandlers[type] != nullptr)
		(this->*kHandlers[type])(event);
}

void X11Backend::OnError(const xcb_generic_event_t* event)
{
	const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
	// Requests for a window that has just gone (the window manager's frame
	// destroyed, an event in flight) are no fault of the program's.
	if (error->error_code == kBadWindow)
		return;
	fprintf(stderr, "display server: the X server refused a request (error %u, request %u.%u)\n",
		unsigned(error->error_code), unsigned(error->major_code), unsigned(error->minor_code));
}

void X11Backend::OnExpose(const xcb_generic_event_t* event)
{
	const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
	if (x11::Window* window = FindX(expose->window))
		window->Exposed(
			PixelRect{expose->x, expose->y, expose->width, expose->height}, event->full_sequence);
}

void X11Backend::OnConfigure(const xcb_generic_event_t* event)
{
	const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
	x11::Window* window = FindX(configure->window);
	if (window != nullptr && window->Configured(configure))
		fFrameDue = std::chrono::steady_clock::now() + kFrameWait;
}

void X11Backend::OnReparent(const xcb_generic_event_t* event)
{
	const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
	if (x11::Window* window = FindX(reparent->window))
		window->Reparented(reparent->parent != fGlobals.screen->root);
}

// Another client destroyed the window (the kit's own destroy forgets the
// window first). The program still has it: a window it shows comes back,
// and the window is asked to close, as by its close box.
void X11Backend::OnDestroy(const xcb_generic_event_t* event)
{
	const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
	x11::Window* window = IsSynthetic(event) ? nullptr : FindX(destroyed->window);
	if (window == nullptr)
		return;
	fIds.erase(destroyed->window);
	if (window->Destroyed())
		Show(*window);
	if (!window->Policy().closable)
		return;
	InputEvent input;
	input.kind = InputEvent::kCloseRequested;
	fGlobals.host->HostEvent(window->Id(), input);
}

void X11Backend::OnFocus(const xcb_generic_event_t* event)
{
	const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
	fInput.Focus(FindX(focus->event), focus, (event->response_type & 0x7f) == XCB_FOCUS_IN);
}

void X11Backend::OnButton(const xcb_generic_event_t* event)
{
	const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
	x11::Window* window = FindX(button->event);
	if (window != nullptr)
		window->Touched();
	fInput.Button(window, button, (event->response_type & 0x7f) == XCB_BUTTON_PRESS);
}

void X11Backend::OnMotion(const xcb_generic_event_t* event)
{
	const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
	x11::Window* window = FindX(motion->event);
	if (window != nullptr)
		window->Touched();
	fInput.Motion(window, motion);
}

void X11Backend::OnKey(const xcb_generic_event_t* event)
{
	const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
	x11::Window* window = FindX(key->event);
	if (window != nullptr)
		window->Touched();
	fInput.Key(window, key, (event->response_type & 0x7f) == XCB_KEY_PRESS);
}

void X11Backend::OnMapping(const xcb_generic_event_t* event)
{
	const auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
	if (mapping->request == XCB_MAPPING_KEYBOARD)
		fInput.Keys().HandleMappingNotify();
}

// Answered here, whatever the window's thread is doing: the program is alive
// as long as its server thread is.
void X11Backend::AnswerPing(const xcb_client_message_event_t* event)
{
	const xcb_window_t root = fGlobals.screen->root;
	xcb_client_message_event_t pong = *event;
	pong.response_type = XCB_CLIENT_MESSAGE;
	pong.window = root;
	xcb_send_event(fGlobals.connection, 0, root, kToRoot, reinterpret_cast<const char*>(&pong));
}

void X11Backend::OnClientMessage(const xcb_generic_event_t* event)
{
	const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
	const x11::Atoms& atoms = fGlobals.atoms;
	if (message->type != atoms.wmProtocols || message->format != 32)
		return;
	const xcb_atom_t protocol = message->data.data32[0];
	if (protocol == atoms.netWmPing) {
		AnswerPing(message);
		return;
	}
	x11::Window* window = FindX(message->window);
	if (window != nullptr && protocol == atoms.netWmSyncRequest) {
		// The number for the configure that follows, low word first.
		window->SyncRequested(
			int64(uint64(message->data.data32[3]) << 32 | uint64(message->data.data32[2])));
		return;
	}
	// The window manager offers a close on every window; one without a
	// close box of its own does not hear of it.
	if (window == nullptr || protocol != atoms.wmDeleteWindow || !window->Policy().closable)
		return;
	InputEvent input;
	input.kind = InputEvent::kCloseRequested;
	fGlobals.host->HostEvent(window->Id(), input);
}

} // namespace

} // namespace kit

// The module's one entry, which BackendRegistry.cpp finds by name.
extern "C" __attribute__((visibility("default"))) kit::Backend* kit_make_x11_backend()
{
	return new kit::X11Backend();
}
