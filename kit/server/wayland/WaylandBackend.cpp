// SPDX-License-Identifier: MIT
// The kit's windows as Wayland toplevels, drawn into shared memory and
// decorated by the kit itself where the compositor offers no decorations.
// Everything Wayland runs on the server thread: it blocks in poll() on the
// compositor's socket, a wake-up eventfd and the key-repeat timer, so a
// compositor's ping is answered however busy a window's own thread is.
#include "render/Units.h"
#include "server/Backend.h"
#include "server/Clicks.h"
#include "server/Compositor.h"
#include "server/Keys.h"
#include "server/wayland/Clipboard.h"
#include "server/wayland/Globals.h"
#include "server/wayland/Keyboard.h"
#include "server/wayland/Window.h"
#include "support/Modules.h"

#include <InterfaceDefs.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace kit {

namespace {

// libwayland-cursor, loaded with the first cursor theme: a program whose
// windows the pointer never comes to does not map it.
struct CursorLibrary {
	// decltype takes a function's type without referring to its symbol, so nothing here links to
	// the library, and the pointers' signatures follow the header.
	decltype(&wl_cursor_theme_load) load = nullptr;
	decltype(&wl_cursor_theme_destroy) destroy = nullptr;
	decltype(&wl_cursor_theme_get_cursor) cursor = nullptr;
	decltype(&wl_cursor_image_get_buffer) buffer = nullptr;
};

// Null where the library or one of its functions is missing: then the
// compositor's own cursor stays.
const CursorLibrary* Cursors()
{
	static const CursorLibrary* const loaded = []() -> const CursorLibrary* {
		Library library("libwayland-cursor.so.0");
		static CursorLibrary cursors;
		// The chain stops at the first function that is missing, and the null result keeps a
		// half-filled table from callers. Whoever gets a pointer can use the four functions
		// without testing them.
		const bool found = library.Find("wl_cursor_theme_load", &cursors.load)
			&& library.Find("wl_cursor_theme_destroy", &cursors.destroy)
			&& library.Find("wl_cursor_theme_get_cursor", &cursors.cursor)
			&& library.Find("wl_cursor_image_get_buffer", &cursors.buffer);
		return found ? &cursors : nullptr;
	}();
	return loaded;
}

} // namespace

namespace {

constexpr int32 kCursorSize = 24;
const BRect kDefaultScreen(0, 0, 1023, 767);

// Turns the kernel's button code into the kit's bit. Other buttons give 0, which PointerButton
// drops, so they get no bit in fButtons.
uint32 ButtonOf(uint32 button)
{
	switch (button) {
		case BTN_LEFT:
			return B_PRIMARY_MOUSE_BUTTON;
		case BTN_RIGHT:
			return B_SECONDARY_MOUSE_BUTTON;
		case BTN_MIDDLE:
			return B_TERTIARY_MOUSE_BUTTON;
		default:
			return 0;
	}
}

// Names the theme cursor for a place on a window. The edges are bits, so a corner is two of them
// joined: top with left gives top_left_corner. No edge, or a pair that meets at no corner such as
// left with right, gets the arrow.
const char* CursorFor(const DecorationHit& hit)
{
	if (hit.part != DecorationPart::kBorder)
		return "left_ptr";
	switch (hit.edges) {
		case kEdgeTop:
			return "top_side";
		case kEdgeBottom:
			return "bottom_side";
		case kEdgeLeft:
			return "left_side";
		case kEdgeRight:
			return "right_side";
		case kEdgeTop | kEdgeLeft:
			return "top_left_corner";
		case kEdgeTop | kEdgeRight:
			return "top_right_corner";
		case kEdgeBottom | kEdgeLeft:
			return "bottom_left_corner";
		case kEdgeBottom | kEdgeRight:
			return "bottom_right_corner";
		default:
			return "left_ptr";
	}
}

// Control comes in through WaitEvents, which dispatches the compositor's events to the static
// listeners below. They get this object as their data pointer, update its state and, where a
// window is concerned, hand the host an InputEvent through Send. The pointer and keyboard fields
// name a window by id, 0 for none, and look it up at each use, so they hold no pointer that a
// destroyed window could leave dangling. WaitEvents needs an Open that succeeded, as it uses
// fDisplay unchecked.
class WaylandBackend : public Backend {
public:
	~WaylandBackend() override { Close(); }

	const char* Name() const override { return "wayland"; }

	bool Open(BackendHost* host, float scale, std::string* error) override;
	void Close() override;
	float Scale() const override { return fGlobals.scale; }
	BRect ScreenFrame() const override { return fScreen; }

	void WaitEvents(int timeoutMs) override;
	void Wakeup() override;

	void CreateWindow(int32 id, const WindowSpec& spec) override;
	void DestroyWindow(int32 id) override;
	void ShowWindow(int32 id) override;
	void HideWindow(int32 id) override;
	// A Wayland client cannot raise or focus its own window.
	void ActivateWindow(int32) override {}
	void SetTitle(int32 id, const std::string& title) override;
	void SetFrame(int32 id, BRect frame) override;
	void UserResize(int32 id, float width, float height) override;
	void UserMove(int32 id, BPoint leftTop) override;
	void Present(int32 id, std::shared_ptr<const Frame> frame) override;
	void SetBusyCursor(int32 id, bool busy) override;

	Frame ComposeScreen(const std::vector<SceneWindow>& scene) const override
	{
		return kit::ComposeScreen(fScreen, fGlobals.scale, scene, true);
	}

	void OwnClipboard(const std::string& text) override { fClipboard.Own(text); }
	void RequestClipboard(ClipboardReply reply) override { fClipboard.Request(std::move(reply)); }

private:
	wayland::Window* Find(int32 id);
	wayland::Window* Find(wl_surface* surface);
	[[noreturn]] void Lost(const char* doing);
	void Send(int32 id, const InputEvent& event) { fGlobals.host->HostEvent(id, event); }
	void SetCursor(const char* name);
	// Where the pointer is over the window, and the cursor that shows there.
	DecorationHit PointerHit(const wayland::Window& window) const;
	void ShowCursorFor(const wayland::Window& window, const DecorationHit& hit);
	void PointerMoved();
	void PointerButton(uint32 serial, uint32 time, uint32 button, bool pressed);
	void Key(uint32 key, bool pressed);
	void SendKey(uint32 key, bool pressed);
	int32 KeyTarget() const;
	void Repeat();
	void ArmRepeat(bool on);

	static void Global(
		void* data, wl_registry* registry, uint32 name, const char* interface, uint32 version);
	static void GlobalRemoved(void*, wl_registry*, uint32) {}
	static void Ping(void* data, xdg_wm_base* base, uint32 serial);
	static void SeatCapabilities(void* data, wl_seat* seat, uint32 capabilities);
	// libwayland aborts when an event arrives for which the listener has a null handler, so events
	// of no interest here still get an empty function.
	static void SeatName(void*, wl_seat*, const char*) {}
	static void OutputGeometry(
		void*, wl_output*, int32, int32, int32, int32, int32, const char*, const char*, int32)
	{
	}
	static void OutputMode(
		void* data, wl_output* output, uint32 flags, int32 width, int32 height, int32 refresh);
	static void OutputDone(void*, wl_output*) {}
	static void OutputScale(void* data, wl_output* output, int32 factor);
	static void LogicalPosition(void*, zxdg_output_v1*, int32, int32) {}
	static void LogicalSize(void* data, zxdg_output_v1* output, int32 width, int32 height);
	static void LogicalDone(void*, zxdg_output_v1*) {}
	static void LogicalName(void*, zxdg_output_v1*, const char*) {}
	static void LogicalDescription(void*, zxdg_output_v1*, const char*) {}

	static void PointerEnter(void* data, wl_pointer* pointer, uint32 serial, wl_surface* surface,
		wl_fixed_t x, wl_fixed_t y);
	static void PointerLeave(void* data, wl_pointer* pointer, uint32 serial, wl_surface* surface);
	static void PointerMotion(
		void* data, wl_pointer* pointer, uint32 time, wl_fixed_t x, wl_fixed_t y);
	static void PointerButtonEvent(
		void* data, wl_pointer* pointer, uint32 serial, uint32 time, uint32 button, uint32 state);
	static void PointerAxis(
		void* data, wl_pointer* pointer, uint32 time, uint32 axis, wl_fixed_t value);
	static void PointerFrame(void* data, wl_pointer* pointer);
	static void PointerAxisSource(void*, wl_pointer*, uint32) {}
	static void PointerAxisStop(void*, wl_pointer*, uint32, uint32) {}
	static void PointerAxisDiscrete(void*, wl_pointer*, uint32, int32) {}
	static void PointerAxisValue120(void* data, wl_pointer* pointer, uint32 axis, int32 value);
	void SendWheel();

	static void KeyboardKeymap(
		void* data, wl_keyboard* keyboard, uint32 format, int32 fd, uint32 size);
	static void KeyboardEnter(
		void* data, wl_keyboard* keyboard, uint32 serial, wl_surface* surface, wl_array* keys);
	static void KeyboardLeave(
		void* data, wl_keyboard* keyboard, uint32 serial, wl_surface* surface);
	static void KeyboardKey(
		void* data, wl_keyboard* keyboard, uint32 serial, uint32 time, uint32 key, uint32 state);
	static void KeyboardModifiers(void* data, wl_keyboard* keyboard, uint32 serial,
		uint32 depressed, uint32 latched, uint32 locked, uint32 group);
	static void KeyboardRepeat(void* data, wl_keyboard* keyboard, int32 rate, int32 delay);

	wayland::Globals fGlobals;
	BRect fScreen = kDefaultScreen;
	wl_display* fDisplay = nullptr;
	wl_registry* fRegistry = nullptr;
	wl_output* fOutput = nullptr;
	zxdg_output_manager_v1* fOutputManager = nullptr;
	int32 fOutputScale = 1;
	int32 fOutputWidth = 0; // pixels
	int32 fOutputHeight = 0;
	int32 fLogicalWidth = 0; // surface coordinates, 0 when not told
	int fWakeup = -1;
	int fRepeatTimer = -1;
	std::map<int32, std::unique_ptr<wayland::Window>> fWindows;

	wl_pointer* fPointer = nullptr;
	std::string fCursorThemeName; // XCURSOR_THEME, read while opening
	wl_cursor_theme* fCursorTheme = nullptr;
	wl_surface* fCursorSurface = nullptr;
	const char* fCursor = nullptr;
	// wl_pointer.set_cursor must carry the serial of the latest enter, or the compositor ignores
	// it.
	uint32 fEnterSerial = 0;
	int32 fPointerWindow = 0;
	std::set<int32> fBusy; // windows whose content shows the busy cursor
	double fPointerX = 0; // surface coordinates
	double fPointerY = 0;
	uint32 fButtons = 0; // pressed on the content, so reported to it
	// The wheel's motion in the current pointer frame, in notches: from
	// axis_value120 where the seat has it, else from axis (ten surface
	// units a notch, as compositors scale a wheel's click).
	float fWheelX = 0;
	float fWheelY = 0;
	bool fWheel120 = false;
	ClickCounter fClicks;

	wl_keyboard* fKeyboard = nullptr;
	wayland::Keyboard fKeys;
	wayland::Clipboard fClipboard;
	int32 fKeyWindow = 0;
	uint32 fInputSerial = 0; // of the latest press or key, for a menu's grab
	uint32 fRepeatKey = 0;
	bool fRepeating = false;
};

// Connects, learns what the compositor offers, works out the scale from its answers, then makes
// the descriptors that WaitEvents polls. Each failure after the connection is made fills in the
// error and calls Close, so a false return leaves no connection or descriptor open.
bool WaylandBackend::Open(BackendHost* host, float scale, std::string* error)
{
	fGlobals.host = host;
	fDisplay = wl_display_connect(nullptr);
	if (fDisplay == nullptr) {
		const char* name = std::getenv("WAYLAND_DISPLAY");
		*error = std::string("cannot connect to the Wayland compositor at \"")
			+ (name != nullptr ? name : "wayland-0") + "\": " + std::strerror(errno);
		return false;
	}
	static const wl_registry_listener registryListener = {
		&WaylandBackend::Global, &WaylandBackend::GlobalRemoved};
	fRegistry = wl_display_get_registry(fDisplay);
	wl_registry_add_listener(fRegistry, &registryListener, this);
	// The globals, then what they say of themselves (outputs, seat).
	if (wl_display_roundtrip(fDisplay) < 0 || wl_display_roundtrip(fDisplay) < 0) {
		*error = "the Wayland compositor hung up while the kit asked what it offers";
		Close();
		return false;
	}
	// The compositor may announce its globals in any order, the clipboard's manager before the
	// seat, so the clipboard is started only after the roundtrips, when both have had their chance
	// to be bound.
	fClipboard.Start(fDisplay, fGlobals.seat);
	if (fGlobals.compositor == nullptr || fGlobals.shm == nullptr || fGlobals.wmBase == nullptr) {
		*error = "the Wayland compositor offers no wl_compositor 4, wl_shm or xdg_wm_base:"
				 " the kit cannot show windows on it";
		Close();
		return false;
	}
	// A fractional scale is known only from the output's logical size, which
	// xdg-output tells.
	const bool fractional = fGlobals.fractional != nullptr && fGlobals.viewporter != nullptr;
	if (fractional && fOutputManager != nullptr && fOutput != nullptr) {
		static const zxdg_output_v1_listener listener = {&WaylandBackend::LogicalPosition,
			&WaylandBackend::LogicalSize, &WaylandBackend::LogicalDone,
			&WaylandBackend::LogicalName, &WaylandBackend::LogicalDescription};
		zxdg_output_v1* logical = zxdg_output_manager_v1_get_xdg_output(fOutputManager, fOutput);
		zxdg_output_v1_add_listener(logical, &listener, this);
		// LogicalSize fills in fLogicalWidth during this roundtrip. The object is destroyed
		// whether or not the answer came, since the size is wanted once, for the scale below.
		const bool answered = wl_display_roundtrip(fDisplay) >= 0;
		zxdg_output_v1_destroy(logical);
		if (!answered) {
			*error = "the Wayland compositor hung up while the kit asked for its output's size";
			Close();
			return false;
		}
	}
	// An output of 2880 pixels shown as 1920 units gives 180, a factor of 1.5. Where xdg-output
	// was not asked, fLogicalWidth is still 0 and PreferredScale falls back to the whole scale.
	fGlobals.surface = wayland::SurfaceScale(
		wayland::PreferredScale(fOutputScale, fOutputWidth, fLogicalWidth, fractional),
		fGlobals.viewporter != nullptr);
	// KIT_SCALE is pixels a unit on the output, as on X11: the buffers are
	// shown pixel for pixel whatever the kit draws at.
	fGlobals.scale = scale > 0 ? scale : fGlobals.surface.Factor();
	if (fOutputWidth > 0 && fOutputHeight > 0) {
		fScreen = BRect(0, 0, PixelsToExtent(fOutputWidth, fGlobals.scale),
			PixelsToExtent(fOutputHeight, fGlobals.scale));
	}
	// Both descriptors are non-blocking, so WaitEvents can read one that has nothing left in it
	// without stalling the server thread.
	fWakeup = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	fRepeatTimer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
	if (fWakeup < 0 || fRepeatTimer < 0) {
		*error = std::string("cannot make the display server's wake-up: ") + std::strerror(errno);
		Close();
		return false;
	}
	const char* theme = std::getenv("XCURSOR_THEME");
	fCursorThemeName = theme != nullptr ? theme : "";
	return true;
}

// Takes things down in the reverse of their dependence: windows and clipboard first, because they
// work through the globals, then the globals, and the display last, since its objects cannot be
// destroyed once the connection is gone. Clearing fDisplay makes a second Close, such as the
// destructor's, return at the first test.
void WaylandBackend::Close()
{
	if (fDisplay == nullptr)
		return;
	fWindows.clear();
	fClipboard.Close();
	if (fCursorSurface != nullptr)
		wl_surface_destroy(fCursorSurface);
	if (fCursorTheme != nullptr)
		Cursors()->destroy(fCursorTheme);
	if (fPointer != nullptr)
		wl_pointer_destroy(fPointer);
	if (fKeyboard != nullptr)
		wl_keyboard_destroy(fKeyboard);
	if (fGlobals.seat != nullptr)
		wl_seat_destroy(fGlobals.seat);
	if (fOutput != nullptr)
		wl_output_destroy(fOutput);
	if (fOutputManager != nullptr)
		zxdg_output_manager_v1_destroy(fOutputManager);
	if (fGlobals.decorations != nullptr)
		zxdg_decoration_manager_v1_destroy(fGlobals.decorations);
	if (fGlobals.viewporter != nullptr)
		wp_viewporter_destroy(fGlobals.viewporter);
	if (fGlobals.fractional != nullptr)
		wp_fractional_scale_manager_v1_destroy(fGlobals.fractional);
	if (fGlobals.wmBase != nullptr)
		xdg_wm_base_destroy(fGlobals.wmBase);
	if (fGlobals.shm != nullptr)
		wl_shm_destroy(fGlobals.shm);
	if (fGlobals.compositor != nullptr)
		wl_compositor_destroy(fGlobals.compositor);
	if (fRegistry != nullptr)
		wl_registry_destroy(fRegistry);
	wl_display_flush(fDisplay);
	wl_display_disconnect(fDisplay);
	fDisplay = nullptr;
	fCursorSurface = nullptr;
	fCursorTheme = nullptr;
	fPointer = nullptr;
	fKeyboard = nullptr;
	fOutput = nullptr;
	fOutputManager = nullptr;
	fRegistry = nullptr;
	fGlobals = wayland::Globals{};
	// Open can fail before either descriptor is made, and -1 marks that case, as 0 would be a
	// valid descriptor.
	for (int* fd : {&fWakeup, &fRepeatTimer}) {
		if (*fd >= 0)
			close(*fd);
		*fd = -1;
	}
}

// Without its compositor the program has nowhere to show anything: it ends
// at once, as an X program does when its server goes.
void WaylandBackend::Lost(const char* doing)
{
	// After a protocol error the code is EPROTO and the display can also tell which object it
	// concerned. That object may still be null, and then the plain error text is printed.
	const int code = wl_display_get_error(fDisplay);
	const wl_interface* object = nullptr;
	uint32 id = 0;
	const uint32 protocolCode =
		code == EPROTO ? wl_display_get_protocol_error(fDisplay, &object, &id) : 0;
	if (object != nullptr) {
		// The compositor hung up on something the kit asked: say what.
		fprintf(stderr,
			"display server: the Wayland compositor refused a request of %s@%u"
			" (error %u) and hung up\n",
			object->name, id, protocolCode);
	} else {
		// The cause is the display's own error if it recorded one, else errno, else a broken pipe,
		// so the message does not end by reporting success.
		fprintf(stderr, "display server: lost the Wayland compositor while %s: %s\n", doing,
			std::strerror(code != 0 ? code
					: errno != 0	? errno
									: EPIPE));
	}
	// _exit runs no exit handlers or static destructors that could trip over threads still at
	// work. It does not flush stdio either, so that is done by hand.
	fflush(stderr);
	_exit(1);
}

void WaylandBackend::WaitEvents(int timeoutMs)
{
	// prepare_read refuses while events already read wait in the queue, so they are dispatched
	// until it agrees. Polling with events still queued could sleep over them, because the socket
	// need not become readable again. Once it has agreed, each way out must go through read_events
	// or cancel_read.
	while (wl_display_prepare_read(fDisplay) != 0) {
		if (wl_display_dispatch_pending(fDisplay) < 0)
			Lost("handling its events");
	}
	pollfd fds[3] = {
		{wl_display_get_fd(fDisplay), POLLIN, 0}, {fWakeup, POLLIN, 0}, {fRepeatTimer, POLLIN, 0}};
	// What the compositor cannot take yet waits for its socket to drain.
	while (wl_display_flush(fDisplay) < 0) {
		if (errno != EAGAIN) {
			wl_display_cancel_read(fDisplay);
			Lost("writing to it");
		}
		// A full socket gives EAGAIN, and the rest goes out once the compositor has read some of
		// it. Going on to the main poll without this could mean waiting for the answer to a
		// request that was never sent.
		pollfd out = {fds[0].fd, POLLOUT, 0};
		if (poll(&out, 1, -1) < 0 && errno != EINTR) {
			wl_display_cancel_read(fDisplay);
			Lost("waiting to write to it");
		}
	}
	while (poll(fds, 3, timeoutMs) < 0) {
		if (errno != EINTR) {
			wl_display_cancel_read(fDisplay);
			Lost("waiting for it");
		}
	}
	// An error or a hang-up is read as well: the read then fails and Lost reports the cause. Left
	// alone, it would make each later poll return at once.
	if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
		if (wl_display_read_events(fDisplay) < 0)
			Lost("reading from it");
	} else {
		wl_display_cancel_read(fDisplay);
	}
	// read_events only fills the queue. The listeners run here, and through Send so does the
	// host's handling of their events.
	if (wl_display_dispatch_pending(fDisplay) < 0)
		Lost("handling its events");
	uint64_t count;
	if (fds[1].revents & POLLIN)
		(void)!read(fWakeup, &count, sizeof count);
	// The read can fail although poll saw the timer: a key release or keyboard leave dispatched
	// just above disarms it, which discards the expiry. The number of expiries is not used, so a
	// thread that fell behind sends one repeat and not a burst.
	if ((fds[2].revents & POLLIN) && read(fRepeatTimer, &count, sizeof count) == sizeof count)
		Repeat();
}

void WaylandBackend::Wakeup()
{
	// An eventfd adds its writes up, so several wake-ups before the next read end a single wait,
	// and one written before the wait began still ends it.
	const uint64_t one = 1;
	(void)!write(fWakeup, &one, sizeof one);
}

wayland::Window* WaylandBackend::Find(int32 id)
{
	auto it = fWindows.find(id);
	return it == fWindows.end() ? nullptr : it->second.get();
}

wayland::Window* WaylandBackend::Find(wl_surface* surface)
{
	for (auto& [id, window] : fWindows) {
		if (window->Surface() == surface)
			return window.get();
	}
	return nullptr;
}

void WaylandBackend::CreateWindow(int32 id, const WindowSpec& spec)
{
	fWindows[id] = std::make_unique<wayland::Window>(fGlobals, id, spec);
}

// The id is taken out of the busy set and the pointer and keyboard fields before the window goes;
// otherwise a later window given the same id would inherit them. The key repeat stops too, as the
// window it typed into is gone.
void WaylandBackend::DestroyWindow(int32 id)
{
	fBusy.erase(id);
	if (fPointerWindow == id)
		fPointerWindow = 0;
	if (fKeyWindow == id) {
		fKeyWindow = 0;
		ArmRepeat(false);
	}
	fWindows.erase(id);
}

// A window that names itself as its parent counts as having none. A pop-up needs a mapped parent
// to hang from; without one it goes through Show like an ordinary window.
void WaylandBackend::ShowWindow(int32 id)
{
	wayland::Window* window = Find(id);
	if (window == nullptr)
		return;
	// xdg_toplevel.set_parent in place of the modal stacking: the compositor
	// keeps a dialog over the window it belongs to.
	wayland::Window* parent = window->Parent() != id ? Find(window->Parent()) : nullptr;
	if (window->Policy().popup && parent != nullptr && parent->Mapped()) {
		// The compositor places a pop-up relative to its parent, so the recorded positions are
		// subtracted: a parent at (100, 100) and a menu at (120, 130) give (20, 30).
		window->ShowPopup(*parent,
			window->RecordedFrame().LeftTop() - parent->RecordedFrame().LeftTop(), fInputSerial);
		return;
	}
	window->Show(parent != nullptr ? parent->Toplevel() : nullptr);
}

void WaylandBackend::HideWindow(int32 id)
{
	if (wayland::Window* window = Find(id))
		window->Hide();
}

void WaylandBackend::SetTitle(int32 id, const std::string& title)
{
	if (wayland::Window* window = Find(id))
		window->SetTitle(title);
}

// Where the window is stays the compositor's to say; its size is kept.
void WaylandBackend::SetFrame(int32 id, BRect frame)
{
	if (wayland::Window* window = Find(id)) {
		// The position is kept because ShowWindow places pop-ups by the difference of two recorded
		// frames.
		window->SetRecordedFrame(frame);
		window->SetSize(frame.Width(), frame.Height());
	}
}

void WaylandBackend::UserResize(int32 id, float width, float height)
{
	wayland::Window* window = Find(id);
	if (window == nullptr)
		return;
	// The host is told the size that was asked for, not one read back from the window.
	window->SetSize(width, height);
	InputEvent event;
	event.kind = InputEvent::kResized;
	event.width = width;
	event.height = height;
	Send(id, event);
}

// No Wayland client can move a window: what it records is all there is of
// the move, as the program's own frame positions are.
void WaylandBackend::UserMove(int32 id, BPoint leftTop)
{
	if (Find(id) == nullptr)
		return;
	InputEvent event;
	event.kind = InputEvent::kMoved;
	event.position = leftTop;
	Send(id, event);
}

void WaylandBackend::Present(int32 id, std::shared_ptr<const Frame> frame)
{
	if (wayland::Window* window = Find(id))
		window->Present(std::move(frame));
}

// --- Globals

void WaylandBackend::Global(
	void* data, wl_registry* registry, uint32 name, const char* interface, uint32 version)
{
	// Runs once for each global the compositor announces. The null tests keep the first of a kind,
	// so of several outputs or seats one is used. The binds here ask for no higher version than
	// was offered, since asking for more is a protocol error and ends the connection.
	WaylandBackend* self = static_cast<WaylandBackend*>(data);
	wayland::Globals& g = self->fGlobals;
	const std::string which = interface;
	// wl_surface.damage_buffer, which SetCursor calls, came with version 4. An older compositor
	// leaves this pointer null, and Open then gives up.
	if (which == wl_compositor_interface.name && version >= 4 && g.compositor == nullptr) {
		g.compositor = static_cast<wl_compositor*>(
			wl_registry_bind(registry, name, &wl_compositor_interface, 4));
	} else if (which == wl_shm_interface.name && g.shm == nullptr) {
		g.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
	} else if (which == xdg_wm_base_interface.name && g.wmBase == nullptr) {
		g.wmBase = static_cast<xdg_wm_base*>(
			wl_registry_bind(registry, name, &xdg_wm_base_interface, std::min<uint32>(version, 2)));
		static const xdg_wm_base_listener listener = {&WaylandBackend::Ping};
		xdg_wm_base_add_listener(g.wmBase, &listener, self);
	} else if (which == zxdg_decoration_manager_v1_interface.name && g.decorations == nullptr) {
		g.decorations = static_cast<zxdg_decoration_manager_v1*>(
			wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
	} else if (which == wp_viewporter_interface.name && g.viewporter == nullptr) {
		g.viewporter = static_cast<wp_viewporter*>(
			wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
	} else if (which == wp_fractional_scale_manager_v1_interface.name && g.fractional == nullptr) {
		g.fractional = static_cast<wp_fractional_scale_manager_v1*>(
			wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
	} else if (which == zxdg_output_manager_v1_interface.name && version >= 2
		&& self->fOutputManager == nullptr) {
		self->fOutputManager = static_cast<zxdg_output_manager_v1*>(
			wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 2));
	} else if (which == wl_seat_interface.name && g.seat == nullptr) {
		// Version 8 brought axis_value120, the last event the pointer listener has a handler for.
		// A higher version could send events it has no slot for.
		g.seat = static_cast<wl_seat*>(
			wl_registry_bind(registry, name, &wl_seat_interface, std::min<uint32>(version, 8)));
		static const wl_seat_listener listener = {
			&WaylandBackend::SeatCapabilities, &WaylandBackend::SeatName};
		wl_seat_add_listener(g.seat, &listener, self);
	} else if (which == wl_data_device_manager_interface.name) {
		self->fClipboard.Bind(registry, name, version);
	} else if (which == wl_output_interface.name && self->fOutput == nullptr && version >= 2) {
		self->fOutput =
			static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
		// At version 2 an output sends geometry, mode, scale and done. Its name and description
		// came with version 4, so the two null handlers are not called; raising the bound version
		// would need real ones.
		static const wl_output_listener listener = {&WaylandBackend::OutputGeometry,
			&WaylandBackend::OutputMode, &WaylandBackend::OutputDone, &WaylandBackend::OutputScale,
			nullptr, nullptr};
		wl_output_add_listener(self->fOutput, &listener, self);
	}
}

void WaylandBackend::Ping(void*, xdg_wm_base* base, uint32 serial)
{
	xdg_wm_base_pong(base, serial);
}

void WaylandBackend::OutputMode(
	void* data, wl_output*, uint32 flags, int32 width, int32 height, int32)
{
	WaylandBackend* self = static_cast<WaylandBackend*>(data);
	// An output may also list modes it could switch to; only the one in use gives the size.
	if (flags & WL_OUTPUT_MODE_CURRENT) {
		self->fOutputWidth = width;
		self->fOutputHeight = height;
	}
}

void WaylandBackend::OutputScale(void* data, wl_output*, int32 factor)
{
	static_cast<WaylandBackend*>(data)->fOutputScale = std::max(1, factor);
}

void WaylandBackend::LogicalSize(void* data, zxdg_output_v1*, int32 width, int32)
{
	static_cast<WaylandBackend*>(data)->fLogicalWidth = width;
}

void WaylandBackend::SeatCapabilities(void* data, wl_seat* seat, uint32 capabilities)
{
	// The compositor sends this again when a device comes or goes, so the capabilities are
	// compared with what is held: a device is made when it appears, dropped when it disappears and
	// otherwise left alone.
	WaylandBackend* self = static_cast<WaylandBackend*>(data);
	const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
	const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
	if (pointer && self->fPointer == nullptr) {
		static const wl_pointer_listener listener = {&WaylandBackend::PointerEnter,
			&WaylandBackend::PointerLeave, &WaylandBackend::PointerMotion,
			&WaylandBackend::PointerButtonEvent, &WaylandBackend::PointerAxis,
			&WaylandBackend::PointerFrame, &WaylandBackend::PointerAxisSource,
			&WaylandBackend::PointerAxisStop, &WaylandBackend::PointerAxisDiscrete,
			&WaylandBackend::PointerAxisValue120};
		self->fPointer = wl_seat_get_pointer(seat);
		wl_pointer_add_listener(self->fPointer, &listener, self);
	} else if (!pointer && self->fPointer != nullptr) {
		wl_pointer_destroy(self->fPointer);
		self->fPointer = nullptr;
		// A destroyed pointer gets no leave event, so its window is forgotten here. The same holds
		// for the keyboard below, whose repeat has to stop as well.
		self->fPointerWindow = 0;
	}
	if (keyboard && self->fKeyboard == nullptr) {
		static const wl_keyboard_listener listener = {&WaylandBackend::KeyboardKeymap,
			&WaylandBackend::KeyboardEnter, &WaylandBackend::KeyboardLeave,
			&WaylandBackend::KeyboardKey, &WaylandBackend::KeyboardModifiers,
			&WaylandBackend::KeyboardRepeat};
		self->fKeyboard = wl_seat_get_keyboard(seat);
		wl_keyboard_add_listener(self->fKeyboard, &listener, self);
	} else if (!keyboard && self->fKeyboard != nullptr) {
		wl_keyboard_destroy(self->fKeyboard);
		self->fKeyboard = nullptr;
		self->fKeyWindow = 0;
		self->ArmRepeat(false);
	}
}

// --- Pointer

void WaylandBackend::SetCursor(const char* name)
{
	// The names are string literals and are compared by address; equal text at two addresses would
	// only set the same cursor again. Without this test each motion event would attach and commit
	// the image anew.
	if (fPointer == nullptr || fCursor == name)
		return;
	// Loading a theme reads every cursor in it (some 20 ms and a megabyte of
	// shared memory): not before the first window shows, but once the
	// pointer comes to a window.
	const CursorLibrary* cursors = Cursors();
	if (fCursorSurface == nullptr) {
		if (cursors != nullptr) {
			// A cursor surface takes whole scales only, so the theme is loaded for the rounded-up
			// one: a scale of 180 (1.5) gives 2, and images of 48 pixels are asked for to show at
			// 24 units.
			fCursorTheme =
				cursors->load(fCursorThemeName.empty() ? nullptr : fCursorThemeName.c_str(),
					kCursorSize * fGlobals.surface.CursorScale(), fGlobals.shm);
		}
		// Made even if no theme loaded: the surface's existence marks the loading as tried, so a
		// failure is not repeated at each motion.
		fCursorSurface = wl_compositor_create_surface(fGlobals.compositor);
	}
	if (fCursorTheme == nullptr)
		return;
	// A theme need not have every name. The arrow stands in, and if that is missing too the cursor
	// stays as it is.
	wl_cursor* cursor = cursors->cursor(fCursorTheme, name);
	if (cursor == nullptr)
		cursor = cursors->cursor(fCursorTheme, "left_ptr");
	if (cursor == nullptr || cursor->image_count == 0)
		return;
	wl_cursor_image* image = cursor->images[0];
	wl_buffer* buffer = cursors->buffer(image);
	if (buffer == nullptr)
		return;
	// The hotspot is in the image's pixels while set_cursor wants surface units, so it is divided
	// by the scale: 14 at scale 2 becomes 7.
	const int32 b = fGlobals.surface.CursorScale();
	fCursor = name;
	wl_pointer_set_cursor(fPointer, fEnterSerial, fCursorSurface, int32(image->hotspot_x) / b,
		int32(image->hotspot_y) / b);
	// Scale, buffer and damage are held back until the commit and take effect together, so the
	// image is not shown at a wrong size in between.
	wl_surface_set_buffer_scale(fCursorSurface, b);
	wl_surface_attach(fCursorSurface, buffer, 0, 0);
	wl_surface_damage_buffer(fCursorSurface, 0, 0, int32(image->width), int32(image->height));
	wl_surface_commit(fCursorSurface);
}

void WaylandBackend::PointerEnter(
	void* data, wl_pointer*, uint32 serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
	WaylandBackend* self = static_cast<WaylandBackend*>(data);
	wayland::Window* window = self->Find(surface);
	self->fPointerWindow = window != nullptr ? window->Id() : 0;
	self->fEnterSerial = serial;
	// The protocol leaves the cursor undefined after an enter, so the last name is forgotten and
	// PointerMoved sets the cursor again even where the name is the same.
	self->fCursor = nullptr;
	self->fPointerX = wl_fixed_to_double(x);
	self->fPointerY = wl_fixed_to_double(y);
	self->PointerMoved();
}

void WaylandBackend::PointerLeave(void* data, wl_pointer*, uint32, wl_surface*)
{
	WaylandBackend* self = static_cast<WaylandBackend*>(data);
	self->fPointerWindow = 0;
	// A release after this may go elsewhere. Bits left set would make the next visit look like a
	// drag and keep the decoration from taking a press.
	self->fButtons = 0;
}

void WaylandBackend::PointerMotion(void* data, wl_pointer*, uint32, wl_fixed_t x, wl_fixed_t y)
{
	WaylandBackend* self = static_cast<WaylandBackend*>(data);
	self->fPointerX = wl_fixed_to_double(x);
	self->fPointerY = wl_fixed_to_double(y);
	self->PointerMoved();
}

void WaylandBackend::PointerButtonEvent(
	void* data, wl_pointer*, uint32 serial, uint32 time, uint32 button, uint32 state)
{
	static_cast<WaylandBackend*>(data)->PointerButton(
		serial, time, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}

DecorationHit WaylandBackend::PointerHit(const wayland::Window& window) const
{
	const WindowPolicy& policy = window.Policy();
	return window.Layout().Hit(
		window.SurfaceUnits(fPointerX, fPointerY), policy.resizableH, policy.resizableV);
}

// The theme's busy cursor over the content of a window that is busy; the
// decoration the kit draws still moves and resizes it.
void WaylandBackend::ShowCursorFor(const wayland::Window& window, const DecorationHit& hit)
{
	const bool busy = hit.part == DecorationPart::kContent && fBusy.count(window.Id()) != 0;
	SetCursor(busy ? "watch" : CursorFor(hit));
}

void WaylandBackend::SetBusyCursor(int32 id, bool busy)
{
	if (busy)
		fBusy.insert(id);
	else
		fBusy.erase(id);
	// The pointer may be resting, and then no motion event would come to change the cursor, so it
	// is set at once if the pointer is over this window.
	const wayland::Window* window = fPointerWindow == id ? Find(id) : nullptr;
	if (window != nullptr)
		ShowCursorFor(*window, PointerHit(*window));
}

void WaylandBackend::PointerAxis(
	void* data, wl_pointer* pointer, uint32, uint32 axis, wl_fixed_t value)
{
	WaylandBackend* self = static_cast<WaylandBackend*>(data);
	if (self->fWheel120)
		return;
	// A value of 15 is one and a half notches. The sums wait for the end of the frame, so that
	// both axes of a slanted scroll go out as one event.
	const float notches = float(wl_fixed_to_double(value) / 10);
	(axis == WL_POINTER_AXIS_HORIZONTAL_SCROLL ? self->fWheelX : self->fWheelY) += notches;
	// Before version 5 no frame event closes the group.
	if (wl_pointer_get_version(pointer) < WL_POINTER_FRAME_SINCE_VERSION)
		self->SendWheel();
}

void WaylandBackend::PointerAxisValue120(void* data, wl_pointer*, uint32 axis, int32 value)
{
	// The value counts 120ths of a notch: 120 is a whole one, and 30 from a finer wheel is a
	// quarter.
	WaylandBackend* self = static_cast<WaylandBackend*>(data);
	if (!self->fWheel120) {
		// From now on the seat says notches itself; what axis gave this
		// frame is the same motion again.
		self->fWheel120 = true;
		self->fWheelX = 0;
		self->fWheelY = 0;
	}
	(axis == WL_POINTER_AXIS_HORIZONTAL_SCROLL ? self->fWheelX : self->fWheelY) += value / 120.0f;
}

void WaylandBackend::PointerFrame(void* data, wl_pointer*)
{
	static_cast<WaylandBackend*>(data)->SendWheel();
}

void WaylandBackend::SendWheel()
{
	const float dx = fWheelX;
	const float dy = fWheelY;
	// Cleared before the tests below, so that motion over no window is not carried over to the
	// next one the pointer enters.
	fWheelX = 0;
	fWheelY = 0;
	wayland::Window* window = Find(fPointerWindow);
	if (window == nullptr || (dx == 0 && dy == 0))
		return;
	InputEvent input;
	input.kind = InputEvent::kMouseWheel;
	input.where = window->ContentUnits(fPointerX, fPointerY);
	input.wheelX = dx;
	input.wheelY = dy;
	input.buttons = fButtons;
	input.modifiers = keys::ModifiersFor(fKeys.XState());
	Send(window->Id(), input);
}

void WaylandBackend::PointerMoved()
{
	wayland::Window* window = Find(fPointerWindow);
	if (window == nullptr)
		return;
	const DecorationHit hit = PointerHit(*window);
	// The cursor is set before the early return, because the decoration shows cursors of its own
	// though moves over it are not normally sent to the host.
	ShowCursorFor(*window, hit);
	// A drag that began on the content goes on there wherever it leads.
	if (hit.part != DecorationPart::kContent && fButtons == 0)
		return;
	InputEvent input;
	input.kind = InputEvent::kMouseMoved;
	input.where = window->ContentUnits(fPointerX, fPointerY);
	input.buttons = fButtons;
	input.modifiers = keys::ModifiersFor(fKeys.XState());
	Send(window->Id(), input);
}

void WaylandBackend::PointerButton(uint32 serial, uint32 time, uint32 button, bool pressed)
{
	if (pressed) {
		// Taking the clipboard needs the serial of an input event, so the serial is noted before
		// the returns below, also for a press on the decoration.
		fClipboard.NoteInput(serial);
		// A compositor grants a pop-up's grab for the press that opened it.
		fInputSerial = serial;
	}
	wayland::Window* window = Find(fPointerWindow);
	const uint32 bit = ButtonOf(button);
	if (window == nullptr || bit == 0)
		return;
	const WindowPolicy& policy = window->Policy();
	const DecorationHit hit = window->Layout().Hit(
		window->SurfaceUnits(fPointerX, fPointerY), policy.resizableH, policy.resizableV);
	// A press on the decoration is handled here and returns without setting a bit in fButtons, so
	// its release is dropped further down. While a button pressed on the content is held, a second
	// press goes to the content too, as part of that drag.
	if (pressed && hit.part != DecorationPart::kContent && fButtons == 0) {
		if (bit != B_PRIMARY_MOUSE_BUTTON || window->Toplevel() == nullptr)
			return;
		switch (hit.part) {
			case DecorationPart::kCloseBox:
				if (policy.closable) {
					InputEvent input;
					input.kind = InputEvent::kCloseRequested;
					Send(window->Id(), input);
				}
				break;
			case DecorationPart::kZoomBox:
				if (policy.zoomable && policy.Resizable())
					window->ToggleZoom();
				break;
			case DecorationPart::kBorder:
				if (hit.edges != 0) {
					// The edge bits are passed on as they are, so the kEdge constants must keep
					// the values of xdg_toplevel's resize edges, where a corner is the sum of two.
					// The serial has to be this press's: the compositor takes the pointer over
					// from it and carries out the drag itself.
					xdg_toplevel_resize(window->Toplevel(), fGlobals.seat, serial, hit.edges);
					break;
				}
				[[fallthrough]];
			case DecorationPart::kTab:
				if (policy.movable)
					xdg_toplevel_move(window->Toplevel(), fGlobals.seat, serial);
				break;
			default:
				break;
		}
		return;
	}
	// A release counts only if its press was reported. One whose press fell on the decoration, or
	// came before the pointer left, has no bit and goes no further.
	if (!pressed && (fButtons & bit) == 0)
		return;
	InputEvent input;
	input.where = window->ContentUnits(fPointerX, fPointerY);
	input.modifiers = keys::ModifiersFor(fKeys.XState());
	// fButtons changes before it is copied into the event, so a press includes its own button and
	// a release no longer does: with the primary held, pressing the secondary reports both, and
	// letting it go reports the primary alone.
	if (pressed) {
		fButtons |= bit;
		input.kind = InputEvent::kMouseDown;
		input.clicks = fClicks.Press(uint64(window->Id()), button, time, fPointerX, fPointerY);
	} else {
		fButtons &= ~bit;
		input.kind = InputEvent::kMouseUp;
	}
	input.buttons = fButtons;
	Send(window->Id(), input);
}

// --- Keyboard

void WaylandBackend::KeyboardKeymap(void* data, wl_keyboard*, uint32 format, int32 fd, uint32 size)
{
	WaylandBackend* self = static_cast<WaylandBackend*>(data);
	// The descriptor is the client's to close once the event arrives, so a keymap in a format that
	// is not used would otherwise leak it.
	if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
		close(fd);
		return;
	}
	self->fKeys.SetKeymap(fd, size);
}

void WaylandBackend::KeyboardEnter(void* data, wl_keyboard*, uint32, wl_surface* surface, wl_array*)
{
	WaylandBackend* self = static_cast<WaylandBackend*>(data);
	wayland::Window* window = self->Find(surface);
	// The array of keys already held is not read: a key that was down before the window got the
	// keyboard sends no key-down from here and starts no repeat.
	self->fKeyWindow = window != nullptr ? window->Id() : 0;
}

void WaylandBackend::KeyboardLeave(void* data, wl_keyboard*, uint32, wl_surface*)
{
	WaylandBackend* self = static_cast<WaylandBackend*>(data);
	self->fKeyWindow = 0;
	// The release of a held key may go to another client, so a repeat left armed would go on
	// typing when a window here next gets the keyboard.
	self->ArmRepeat(false);
}

void WaylandBackend::KeyboardKey(
	void* data, wl_keyboard*, uint32 serial, uint32, uint32 key, uint32 state)
{
	WaylandBackend* self = static_cast<WaylandBackend*>(data);
	if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
		self->fClipboard.NoteInput(serial);
		// Stored before the key is handed on, so that a menu opened in answer to it finds this
		// press's serial and not an older one.
		self->fInputSerial = serial;
	}
	self->Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}

void WaylandBackend::KeyboardModifiers(
	void* data, wl_keyboard*, uint32, uint32 depressed, uint32 latched, uint32 locked, uint32 group)
{
	static_cast<WaylandBackend*>(data)->fKeys.SetModifiers(depressed, latched, locked, group);
}

void WaylandBackend::KeyboardRepeat(void* data, wl_keyboard*, int32 rate, int32 delay)
{
	static_cast<WaylandBackend*>(data)->fKeys.SetRepeat(rate, delay);
}

void WaylandBackend::Key(uint32 key, bool pressed)
{
	// The latest repeating key takes over: hold A, press B, and B repeats; letting A go then
	// changes nothing, as fRepeatKey is B. Pressing a key that does not repeat leaves a running
	// repeat alone.
	if (pressed && fKeys.Repeats(key) && fKeys.RepeatRate() > 0) {
		fRepeatKey = key;
		ArmRepeat(true);
	} else if (!pressed && key == fRepeatKey) {
		ArmRepeat(false);
	}
	SendKey(key, pressed);
}

void WaylandBackend::SendKey(uint32 key, bool pressed)
{
	uint32 keysym = fKeys.Keysym(key);
	// A dead key types nothing; the key after it types what the two make.
	std::string composed;
	// Releases are kept out, as they could advance a compose sequence a second time. A release
	// therefore carries the plain key's bytes even where its press typed a composed character.
	if (pressed && fKeyWindow != 0)
		keysym = fKeys.Compose(keysym, &composed);
	// Composed text comes first, then the bytes the kit has for the keysym, then what fKeys gives
	// as its text. A key for which all three are empty is not reported.
	std::string bytes = !composed.empty() ? composed : keys::BytesFor(keysym);
	if (bytes.empty() && keysym != 0)
		bytes = fKeys.Text(keysym);
	if (fKeyWindow == 0 || bytes.empty())
		return;
	InputEvent input;
	input.kind = pressed ? InputEvent::kKeyDown : InputEvent::kKeyUp;
	input.bytes = bytes;
	input.key = keys::KeyCodeFor(keysym);
	input.modifiers = keys::ModifiersFor(fKeys.XState());
	Send(KeyTarget(), input);
}

// The window with the keyboard, or the last pop-up it holds open: a menu's
// keys are the menu's, also in the moment between one pop-up's end and the
// compositor's keyboard enter on the next (Right from one menu of a bar to
// the next), when the keys still come to the window.
int32 WaylandBackend::KeyTarget() const
{
	// Walks down from the window with the keyboard: with pop-up 2 open on window 1 and pop-up 3 on
	// 2, the first pass moves to 2, the second to 3, and the third finds no child and ends. The
	// scan starts over after each step because a child's id may be lower than its parent's. The id
	// test keeps a window that is its own parent from being found for ever.
	int32 target = fKeyWindow;
	for (bool deeper = true; deeper;) {
		deeper = false;
		for (const auto& [id, window] : fWindows) {
			if (id != target && window->Parent() == target && window->Policy().popup
				&& window->Mapped()) {
				target = id;
				deeper = true;
				break;
			}
		}
	}
	return target;
}

// The compositor leaves repeating a held key to its clients.
void WaylandBackend::Repeat()
{
	// This goes through SendKey and not Key, which would arm the timer again and make each repeat
	// wait the full delay.
	if (fRepeating && fKeyWindow != 0)
		SendKey(fRepeatKey, true);
}

// Each press starts the delay anew.
void WaylandBackend::ArmRepeat(bool on)
{
	if (!on && !fRepeating)
		return;
	fRepeating = on;
	itimerspec spec = {};
	if (on) {
		// A zero it_value would disarm the timer and a zero it_interval would fire it once, hence
		// the floors of 1 ms. A rate of 25 a second gives 40 ms, while one above 1000 would divide
		// to 0. A delay of 600 ms becomes 0 s and 600000000 ns. When on is false the spec stays
		// all zero, which disarms the timer.
		const int32 delay = std::max(1, fKeys.RepeatDelay());
		const int32 interval = std::max(1, 1000 / std::max(1, fKeys.RepeatRate()));
		spec.it_value = {delay / 1000, long(delay % 1000) * 1000000L};
		spec.it_interval = {interval / 1000, long(interval % 1000) * 1000000L};
	}
	if (fRepeatTimer >= 0)
		timerfd_settime(fRepeatTimer, 0, &spec, nullptr);
}

} // namespace

} // namespace kit

// The module's one entry, which BackendRegistry.cpp finds by name.
extern "C" __attribute__((visibility("default"))) kit::Backend* kit_make_wayland_backend()
{
	// The caller owns the object, which connects to nothing until Open is called.
	return new kit::WaylandBackend();
}
