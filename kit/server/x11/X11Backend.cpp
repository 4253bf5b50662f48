// SPDX-License-Identifier: MIT
// Real windows on an X server through XCB, one X window per kit window. The
// server thread alone talks to the connection: it sleeps in poll() on the
// connection and an eventfd the other threads wake it by, answers the window
// manager (pings, exposures) itself, and hands input and the window
// manager's changes to the BackendHost.
#include "render/Units.h"
#include "server/Backend.h"
#include "server/Clicks.h"
#include "server/Compositor.h"
#include "server/Keys.h"
#include "server/ProgramName.h"
#include "server/x11/Atoms.h"
#include "server/x11/Bands.h"
#include "server/x11/FramePool.h"
#include "server/x11/Keymap.h"
#include "server/x11/Monitors.h"
#include "server/x11/MotifHints.h"
#include "server/x11/ResizeSync.h"
#include "server/x11/ResourceDatabase.h"
#include "server/x11/SizeHints.h"
#include "server/x11/WindowIcon.h"

#include <InterfaceDefs.h>

#include <xcb/shm.h>
#include <xcb/sync.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kit {

namespace {

// Core protocol numbers the headers name only in Xlib's.
const uint8 kBadWindow = 3;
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

std::string Capitalised(std::string name)
{
	if (!name.empty())
		name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
	return name;
}

bool OnLocalSocket(xcb_connection_t* connection)
{
	sockaddr_storage address = {};
	socklen_t length = sizeof(address);
	if (getsockname(
			xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address), &length)
		!= 0)
		return false;
	return address.ss_family == AF_UNIX;
}

class X11Backend : public Backend {
public:
	~X11Backend() override { Close(); }

	const char* Name() const override { return "x11"; }

	bool Open(BackendHost* host, float scale, std::string* error) override;
	void Close() override;
	float Scale() const override { return fScale; }
	BRect ScreenFrame() const override { return fScreenFrame; }
	BPoint CentredOrigin(float width, float height) override
	{
		return fMonitors.CentredOrigin(fScale, width, height);
	}

	void WaitEvents() override;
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
	void SetBackdrop(int32 id, uint32 colour) override;
	std::shared_ptr<FrameStore> NewFrameStore(int32 id, int32 width, int32 height) override;
	void PrepareFrameStores(int32 id, int32 width, int32 height) override;

	Frame ComposeScreen(const std::vector<SceneWindow>& scene) const override
	{
		return kit::ComposeScreen(fScreenFrame, fScale, scene, false);
	}

private:
	struct Window {
		int32 id = 0;
		xcb_window_t window = 0; // none until the window is first shown
		WindowPolicy policy;
		// What the X window is made with.
		std::string title;
		int32 parent = 0;
		bool reparented = false;
		// As the X server last reported it; before the X window is made,
		// where it is to be made.
		PixelRect geometry;
		uint32 backdrop = 0xffffffff; // the window's background, 0xAARRGGBB
		// The latest frame: the X server has it, or will with the next upload.
		std::shared_ptr<const Frame> frame;
		// Where the window's frames are copied to, when the server shares
		// memory with us.
		std::shared_ptr<x11::FramePool> pool;
		// What of `frame` the server has not been sent yet, and the size of
		// the frame it was sent last.
		PixelRect unsent;
		int32 sentWidth = 0;
		int32 sentHeight = 0;
		// Told when a resize's frame is on the server (0: no counter).
		xcb_sync_counter_t counter = 0;
		x11::ResizeSync resizeSync;
	};

	Window* Find(int32 id);
	Window* FindX(xcb_window_t window);
	void Send(const Window& window, const InputEvent& event) { fHost->HostEvent(window.id, event); }

	void SetProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8 format,
		uint32 count, const void* data);
	void SetTitleOf(xcb_window_t window, const std::string& title);
	void Configure(const Window& window, const PixelRect& r);
	void Realise(Window& window);

	bool MakePool(Window& window, size_t bytes);
	void PutShared(const Window& window, xcb_shm_seg_t segment, int32 width, int32 height,
		const PixelRect& area);
	void SetCounter(const Window& window, std::optional<int64> value);
	void Upload(Window& window);
	void Sent(Window& window, int32 width, int32 height);
	void Paint(Window& window, int32 x, int32 y, int32 width, int32 height);
	void PaintInBands(const Frame& frame, xcb_window_t window, const PixelRect& area);

	// Hands every event waiting on the connection on; whether there was one.
	bool DrainEvents();
	void Handle(const xcb_generic_event_t* event);
	void HandleConfigure(const xcb_configure_notify_event_t* event);
	void HandleButton(const xcb_button_press_event_t* event, bool pressed);
	void HandleKey(const xcb_key_press_event_t* event, bool pressed);
	void HandleClientMessage(const xcb_client_message_event_t* event);
	void HandleError(const xcb_generic_error_t* error);
	[[noreturn]] void Lost();

	BackendHost* fHost = nullptr;
	xcb_connection_t* fConnection = nullptr;
	const xcb_screen_t* fScreen = nullptr;
	std::string fDisplayName;
	x11::Atoms fAtoms;
	x11::Keymap fKeymap;
	x11::MonitorLayout fMonitors;
	xcb_gcontext_t fGc = 0;
	int fWakeFd = -1;
	float fScale = 1;
	BRect fScreenFrame;
	uint64 fMaximumRequestBytes = 0;
	bool fSharedMemory = false;
	bool fSharedMemoryChecked = false;
	bool fSync = false; // the server counts resizes' frames for the window manager
	uint8 fShmCompletion = 0;
	std::string fInstance;
	std::string fMachineName;
	std::map<int32, Window> fWindows;
	std::map<xcb_window_t, int32> fIds;
	// The windows' pools again, for the windows' threads.
	std::mutex fPoolMutex;
	std::map<int32, std::shared_ptr<x11::FramePool>> fPools;
	uint32 fButtons = 0;
	ClickCounter fClicks;
};

bool X11Backend::Open(BackendHost* host, float scale, std::string* error)
{
	fHost = host;
	const char* display = std::getenv("DISPLAY");
	fDisplayName = display != nullptr ? display : "";
	int screenNumber = 0;
	fConnection = xcb_connect(nullptr, &screenNumber);
	if (xcb_connection_has_error(fConnection)) {
		*error = "cannot open the X display \"" + fDisplayName + "\"";
		xcb_disconnect(fConnection);
		fConnection = nullptr;
		return false;
	}
	xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(fConnection));
	for (int i = 0; i < screenNumber && screens.rem > 0; i++)
		xcb_screen_next(&screens);
	fScreen = screens.rem > 0 ? screens.data : nullptr;
	x11::MonitorLayout::Prefetch(fConnection);
	const xcb_setup_t* setup = xcb_get_setup(fConnection);
	// Frames are 0xAARRGGBB words in the machine's order: the screen must
	// take them as they are.
	bool words = false;
	for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0;
		 xcb_format_next(&f))
		words |= f.data->depth == 24 && f.data->bits_per_pixel == 32;
	if (fScreen == nullptr || fScreen->root_depth != 24 || !words
		|| setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
		*error = "the X display \"" + fDisplayName
			+ "\" is not a 24-bit true-colour screen; KIT_BACKEND=sdl may show it";
		Close();
		return false;
	}
	// The extension's numbers come in with the atoms' replies.
	xcb_prefetch_extension_data(fConnection, &xcb_shm_id);
	xcb_prefetch_extension_data(fConnection, &xcb_sync_id);
	if (!fAtoms.Intern(fConnection) || !fKeymap.Open(fConnection)) {
		*error = "the X display \"" + fDisplayName + "\" stopped answering";
		Close();
		return false;
	}
	fWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	if (fWakeFd < 0) {
		*error = std::string("cannot make the display server's wake-up: ") + strerror(errno);
		Close();
		return false;
	}
	fMonitors.Open(fConnection, fScreen);

	const xcb_query_extension_reply_t* shm = xcb_get_extension_data(fConnection, &xcb_shm_id);
	if (shm != nullptr && shm->present && OnLocalSocket(fConnection)) {
		xcb_shm_query_version_reply_t* version =
			xcb_shm_query_version_reply(fConnection, xcb_shm_query_version(fConnection), nullptr);
		// Passing a memfd takes version 1.2.
		fSharedMemory = version != nullptr
			&& (version->major_version > 1
				|| (version->major_version == 1 && version->minor_version >= 2));
		free(version);
		fShmCompletion = shm->first_event + XCB_SHM_COMPLETION;
	}
	fMaximumRequestBytes = uint64(xcb_get_maximum_request_length(fConnection)) * 4;
	const xcb_query_extension_reply_t* sync = xcb_get_extension_data(fConnection, &xcb_sync_id);
	if (sync != nullptr && sync->present) {
		// Counters are in every version; the server must hear the client's first.
		xcb_sync_initialize_reply_t* version = xcb_sync_initialize_reply(fConnection,
			xcb_sync_initialize(fConnection, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION),
			nullptr);
		fSync = version != nullptr;
		free(version);
	}

	fScale = scale;
	if (fScale <= 0) {
		xcb_get_property_reply_t* resources = xcb_get_property_reply(fConnection,
			xcb_get_property(fConnection, 0, fScreen->root, XCB_ATOM_RESOURCE_MANAGER,
				XCB_ATOM_STRING, 0, 1 << 16),
			nullptr);
		std::string database;
		if (resources != nullptr) {
			database.assign(static_cast<const char*>(xcb_get_property_value(resources)),
				size_t(xcb_get_property_value_length(resources)));
			free(resources);
		}
		fScale = x11::ScaleForDpi(x11::DpiFromResources(database));
	}
	fScreenFrame = BRect(0, 0, PixelsToExtent(fScreen->width_in_pixels, fScale),
		PixelsToExtent(fScreen->height_in_pixels, fScale));

	fGc = xcb_generate_id(fConnection);
	const uint32 noExposures = 0;
	xcb_create_gc(fConnection, fGc, fScreen->root, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

	fInstance = ProgramName();
	char name[256] = {};
	if (gethostname(name, sizeof(name) - 1) == 0)
		fMachineName = name;
	xcb_flush(fConnection);
	if (xcb_connection_has_error(fConnection)) {
		*error = "the X display \"" + fDisplayName + "\" closed the connection";
		Close();
		return false;
	}
	return true;
}

void X11Backend::Close()
{
	if (fConnection != nullptr) {
		std::lock_guard<std::mutex> lock(fPoolMutex);
		for (auto& [id, pool] : fPools)
			pool->Close();
		fPools.clear();
		for (auto& [id, window] : fWindows) {
			if (window.counter != 0)
				xcb_sync_destroy_counter(fConnection, window.counter);
			xcb_destroy_window(fConnection, window.window);
		}
		xcb_flush(fConnection);
	}
	fWindows.clear();
	fIds.clear();
	if (fConnection != nullptr)
		xcb_disconnect(fConnection);
	fConnection = nullptr;
	fScreen = nullptr;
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

void X11Backend::WaitEvents()
{
	for (;;) {
		const bool handled = DrainEvents();
		if (xcb_connection_has_error(fConnection))
			Lost();
		xcb_flush(fConnection);
		uint64_t count = 0;
		const bool woken = read(fWakeFd, &count, sizeof(count)) == sizeof(count);
		if (handled || woken)
			return;
		pollfd fds[2] = {{xcb_get_file_descriptor(fConnection), POLLIN, 0}, {fWakeFd, POLLIN, 0}};
		if (poll(fds, 2, -1) < 0 && errno != EINTR) {
			fprintf(
				stderr, "display server: waiting for the X server failed: %s\n", strerror(errno));
			Lost();
		}
	}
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

bool X11Backend::DrainEvents()
{
	bool any = false;
	while (xcb_generic_event_t* event = xcb_poll_for_event(fConnection)) {
		Handle(event);
		free(event);
		any = true;
	}
	return any;
}

X11Backend::Window* X11Backend::Find(int32 id)
{
	auto it = fWindows.find(id);
	return it == fWindows.end() ? nullptr : &it->second;
}

X11Backend::Window* X11Backend::FindX(xcb_window_t window)
{
	auto it = fIds.find(window);
	return it == fIds.end() ? nullptr : Find(it->second);
}

void X11Backend::SetProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
	uint8 format, uint32 count, const void* data)
{
	xcb_change_property(
		fConnection, XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
}

void X11Backend::SetTitleOf(xcb_window_t window, const std::string& title)
{
	const bool ascii = std::all_of(
		title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
	SetProperty(window, XCB_ATOM_WM_NAME, ascii ? xcb_atom_t(XCB_ATOM_STRING) : fAtoms.utf8String,
		8, uint32(title.size()), title.data());
	SetProperty(window, fAtoms.netWmName, fAtoms.utf8String, 8, uint32(title.size()), title.data());
}

// The X window is made when the window is first shown, where the program
// put it by then. A window made early and then placed (every alert is
// centred after its size is known) would reach the window manager as
// requests to configure it, each a round trip of the manager's before it
// gets to the map.
void X11Backend::CreateWindow(int32 id, const WindowSpec& spec)
{
	const PixelRect r = ToPixels(spec.frame, fScale);
	Window& record = fWindows[id];
	record.id = id;
	record.policy = spec.policy;
	record.title = spec.title;
	record.parent = spec.parent;
	record.geometry = r;
	// Alerts are centred once laid out, on the monitor the pointer is on.
	if (spec.policy.modal)
		fMonitors.AskAhead();
}

void X11Backend::Realise(Window& record)
{
	const PixelRect& r = record.geometry;
	const WindowPolicy& policy = record.policy;
	const xcb_window_t window = xcb_generate_id(fConnection);
	// White until the program names its backdrop; the content stays where
	// it is while the window grows, so a resize shows no black. The
	// screen's visual takes 0x00RRGGBB words as they are (see Open).
	const uint32 values[] = {
		record.backdrop == 0xffffffff ? fScreen->white_pixel : record.backdrop & 0xffffff,
		XCB_GRAVITY_NORTH_WEST,
		XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE
			| XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS
			| XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
	};
	xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, window, fScreen->root, int16(r.x),
		int16(r.y), uint16(r.width), uint16(r.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
		fScreen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK, values);

	SetTitleOf(window, record.title);
	const std::string wmClass = fInstance + '\0' + Capitalised(fInstance) + '\0';
	SetProperty(
		window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32(wmClass.size()), wmClass.data());
	if (!fMachineName.empty()) {
		SetProperty(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
			uint32(fMachineName.size()), fMachineName.data());
	}
	const uint32 pid = uint32(getpid());
	SetProperty(window, fAtoms.netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
	const xcb_atom_t protocols[] = {
		fAtoms.wmDeleteWindow, fAtoms.netWmPing, fAtoms.netWmSyncRequest};
	SetProperty(window, fAtoms.wmProtocols, XCB_ATOM_ATOM, 32, fSync ? 3 : 2, protocols);
	xcb_sync_counter_t counter = 0;
	if (fSync) {
		counter = xcb_generate_id(fConnection);
		xcb_sync_create_counter(fConnection, counter, xcb_sync_int64_t{0, 0});
		SetProperty(window, fAtoms.netWmSyncRequestCounter, XCB_ATOM_CARDINAL, 32, 1, &counter);
	}
	SetProperty(window, fAtoms.netWmIcon, XCB_ATOM_CARDINAL, 32, uint32(x11::kWindowIconWords),
		x11::kWindowIcon);

	const x11::SizeHints hints = x11::NormalHintsFor(r, policy);
	SetProperty(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
		uint32(hints.words.size()), hints.words.data());
	// Takes the keyboard focus when the window manager gives it; shown normally.
	const uint32 wmHints[9] = {1 | 2, 1, 1};
	SetProperty(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, wmHints);

	const xcb_atom_t type =
		policy.modal ? fAtoms.netWmWindowTypeDialog : fAtoms.netWmWindowTypeNormal;
	SetProperty(window, fAtoms.netWmWindowType, XCB_ATOM_ATOM, 32, 1, &type);
	// A dialog belongs to its window and stays above that one alone; only a
	// floating window stays above every other program's.
	if (policy.modal)
		SetProperty(window, fAtoms.netWmState, XCB_ATOM_ATOM, 32, 1, &fAtoms.netWmStateModal);
	else if (policy.level == WindowLevel::kFloating)
		SetProperty(window, fAtoms.netWmState, XCB_ATOM_ATOM, 32, 1, &fAtoms.netWmStateAbove);
	if (record.parent != 0) {
		const Window* parent = Find(record.parent);
		if (parent != nullptr && parent->window != 0) {
			SetProperty(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &parent->window);
		}
	}
	// What the window's flags forbid, so that the window manager offers
	// neither a button nor a menu entry the window would ignore.
	const x11::MotifHints motif = x11::MotifHintsFor(policy);
	if (!motif.Empty()) {
		SetProperty(window, fAtoms.motifWmHints, fAtoms.motifWmHints, 32,
			uint32(motif.words.size()), motif.words.data());
	}

	record.window = window;
	record.counter = counter;
	fIds[window] = record.id;
}

void X11Backend::DestroyWindow(int32 id)
{
	Window* window = Find(id);
	if (window == nullptr)
		return;
	if (window->pool != nullptr) {
		std::lock_guard<std::mutex> lock(fPoolMutex);
		window->pool->Close();
		fPools.erase(id);
	}
	if (window->counter != 0)
		xcb_sync_destroy_counter(fConnection, window->counter);
	if (window->window != 0) {
		xcb_destroy_window(fConnection, window->window);
		fIds.erase(window->window);
	}
	fWindows.erase(id);
}

void X11Backend::ShowWindow(int32 id)
{
	Window* window = Find(id);
	if (window == nullptr)
		return;
	if (window->window != 0) {
		xcb_map_window(fConnection, window->window);
		return;
	}
	Realise(*window);
	xcb_map_window(fConnection, window->window);
	xcb_flush(fConnection);
	// The shared memory for the first frame is made once the window manager
	// has the map, while the window's thread draws the frame, and its pages
	// are taken now too (the copy would fault them in one by one): what is
	// left for the frame is a copy. A frame that comes sooner goes over the
	// socket.
	const PixelRect& r = window->geometry;
	const size_t bytes = size_t(r.width) * size_t(r.height) * 4;
	// A first frame that came sooner did not wait for the spares either.
	if (MakePool(*window, bytes) && window->frame != nullptr)
		window->pool->PrepareSpares(bytes);
}

void X11Backend::HideWindow(int32 id)
{
	Window* window = Find(id);
	if (window == nullptr || window->window == 0)
		return;
	xcb_unmap_window(fConnection, window->window);
	// Withdrawn, as the window manager learns from this.
	xcb_unmap_notify_event_t notify = {};
	notify.response_type = XCB_UNMAP_NOTIFY;
	notify.event = fScreen->root;
	notify.window = window->window;
	xcb_send_event(fConnection, 0, fScreen->root,
		XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
		reinterpret_cast<const char*>(&notify));
}

void X11Backend::ActivateWindow(int32 id)
{
	Window* window = Find(id);
	if (window == nullptr || window->window == 0)
		return;
	// The window manager decides; without one the window is raised and
	// takes the keyboard itself.
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = window->window;
	message.type = fAtoms.netActiveWindow;
	message.data.data32[0] = 1; // from an application
	message.data.data32[1] = XCB_CURRENT_TIME;
	xcb_send_event(fConnection, 0, fScreen->root,
		XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
		reinterpret_cast<const char*>(&message));
	const uint32 above = XCB_STACK_MODE_ABOVE;
	xcb_configure_window(fConnection, window->window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

void X11Backend::SetTitle(int32 id, const std::string& title)
{
	Window* window = Find(id);
	if (window == nullptr)
		return;
	window->title = title;
	if (window->window != 0)
		SetTitleOf(window->window, title);
}

void X11Backend::Configure(const Window& window, const PixelRect& r)
{
	const uint32 values[] = {uint32(r.x), uint32(r.y), uint32(r.width), uint32(r.height)};
	xcb_configure_window(fConnection, window.window,
		XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
			| XCB_CONFIG_WINDOW_HEIGHT,
		values);
}

void X11Backend::SetFrame(int32 id, BRect frame)
{
	Window* window = Find(id);
	if (window == nullptr)
		return;
	const PixelRect r = ToPixels(frame, fScale);
	if (window->window == 0) {
		window->geometry = r;
		return;
	}
	// A fixed size is fixed in the hints too, or the window manager refuses it.
	if (r.width != window->geometry.width || r.height != window->geometry.height) {
		const x11::SizeHints hints = x11::NormalHintsFor(r, window->policy);
		SetProperty(window->window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
			uint32(hints.words.size()), hints.words.data());
	}
	Configure(*window, r);
}

void X11Backend::UserResize(int32 id, float width, float height)
{
	Window* window = Find(id);
	if (window == nullptr)
		return;
	const uint32 values[] = {
		uint32(ExtentToPixels(width, fScale)), uint32(ExtentToPixels(height, fScale))};
	if (window->window == 0) {
		window->geometry.width = int32(values[0]);
		window->geometry.height = int32(values[1]);
		return;
	}
	xcb_configure_window(
		fConnection, window->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
}

void X11Backend::UserMove(int32 id, BPoint leftTop)
{
	Window* window = Find(id);
	if (window == nullptr)
		return;
	const uint32 values[] = {
		uint32(UnitToPixel(leftTop.x, fScale)), uint32(UnitToPixel(leftTop.y, fScale))};
	if (window->window == 0) {
		window->geometry.x = int32(values[0]);
		window->geometry.y = int32(values[1]);
		return;
	}
	xcb_configure_window(
		fConnection, window->window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
}

void X11Backend::Present(int32 id, std::shared_ptr<const Frame> frame)
{
	Window* window = Find(id);
	if (window == nullptr || frame == nullptr)
		return;
	window->unsent = UnionOf(window->unsent, frame->Damaged());
	window->frame = std::move(frame);
	Upload(*window);
}

// The X server fills a window's new pixels with its background itself, at
// once, before its program has heard that the window grew.
void X11Backend::SetBackdrop(int32 id, uint32 colour)
{
	Window* window = Find(id);
	if (window == nullptr || window->backdrop == colour)
		return;
	window->backdrop = colour;
	if (window->window == 0)
		return;
	// The screen's visual takes 0x00RRGGBB words as they are (see Open).
	const uint32 pixel = colour & 0xffffff;
	xcb_change_window_attributes(fConnection, window->window, XCB_CW_BACK_PIXEL, &pixel);
}

std::shared_ptr<FrameStore> X11Backend::NewFrameStore(int32 id, int32 width, int32 height)
{
	std::shared_ptr<x11::FramePool> pool;
	{
		std::lock_guard<std::mutex> lock(fPoolMutex);
		auto found = fPools.find(id);
		if (found == fPools.end())
			return nullptr;
		pool = found->second;
	}
	return pool->Take(width, height);
}

// The first frame holds the window's one segment until the next has been
// sent, and the next come when the user does something: more segments, their
// pages touched, spare those frames a new segment's page faults.
void X11Backend::PrepareFrameStores(int32 id, int32 width, int32 height)
{
	std::shared_ptr<x11::FramePool> pool;
	{
		std::lock_guard<std::mutex> lock(fPoolMutex);
		auto found = fPools.find(id);
		if (found == fPools.end())
			return;
		pool = found->second;
	}
	pool->PrepareSpares(size_t(width) * size_t(height) * 4);
}

// Shared memory for the window's frames, the first segment of `bytes`; false
// when the server shares none, and then, after the first refusal, never
// again.
bool X11Backend::MakePool(Window& window, size_t bytes)
{
	if (!fSharedMemory)
		return false;
	auto pool = std::make_shared<x11::FramePool>(fConnection);
	if (pool->Prepare(bytes, !fSharedMemoryChecked)) {
		fSharedMemoryChecked = true;
		window.pool = pool;
		std::lock_guard<std::mutex> lock(fPoolMutex);
		fPools[window.id] = std::move(pool);
		return true;
	}
	if (!fSharedMemoryChecked) {
		// The server would not share memory with us: the socket it is.
		fSharedMemory = false;
		fSharedMemoryChecked = true;
	}
	return false;
}

// A rectangle of a frame in shared memory, read by the server when it gets
// to the request: the segment stays unwritten until it says it has.
void X11Backend::PutShared(
	const Window& window, xcb_shm_seg_t segment, int32 width, int32 height, const PixelRect& area)
{
	window.pool->Reading(segment);
	xcb_shm_put_image(fConnection, window.window, fGc, uint16(width), uint16(height),
		uint16(area.x), uint16(area.y), uint16(area.width), uint16(area.height), int16(area.x),
		int16(area.y), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, segment, 0);
}

// What the latest frame changed, to the server: from the shared memory the
// frame was copied into, else over the socket straight from the frame.
void X11Backend::Upload(Window& window)
{
	// A window not shown yet gets its frame at its first exposure.
	if (window.frame == nullptr || window.window == 0)
		return;
	const Frame& frame = *window.frame;
	const PixelRect whole{0, 0, frame.width, frame.height};
	// A window of another size shows nothing of the frame before.
	const PixelRect changed = window.sentWidth == frame.width && window.sentHeight == frame.height
		? ClampedTo(window.unsent, frame.width, frame.height)
		: whole;
	const xcb_shm_seg_t segment =
		window.pool != nullptr ? window.pool->SegmentOf(frame.store.get()) : 0;
	if (segment != 0) {
		if (!IsEmpty(changed))
			PutShared(window, segment, frame.width, frame.height, changed);
	} else {
		PaintInBands(frame, window.window, changed);
	}
	Sent(window, frame.width, frame.height);
}

// The server has (or will have, in the order it takes requests) the whole
// frame of this size.
void X11Backend::Sent(Window& window, int32 width, int32 height)
{
	window.unsent = PixelRect{0, 0, 0, 0};
	window.sentWidth = width;
	window.sentHeight = height;
	// After the frame's requests: the server shows the frame before the
	// window manager hears that it may show the window at its size.
	SetCounter(window, window.resizeSync.Sent(width, height));
}

void X11Backend::SetCounter(const Window& window, std::optional<int64> value)
{
	if (!value || window.counter == 0)
		return;
	const xcb_sync_int64_t to = {int32(uint64(*value) >> 32), uint32(uint64(*value))};
	xcb_sync_set_counter(fConnection, window.counter, to);
}

// A rectangle of the frame as PutImage requests, straight from the frame's
// own memory, so that nothing is copied on the way but into the socket: a
// band of whole rows is one piece of it, a narrower band one piece a row.
void X11Backend::PaintInBands(const Frame& frame, xcb_window_t window, const PixelRect& area)
{
	const PixelRect r = ClampedTo(area, frame.width, frame.height);
	if (IsEmpty(r))
		return;
	const bool wholeRows = r.width == frame.width;
	std::vector<iovec> parts;
	for (const x11::Band& band : x11::SplitIntoBands(r.width, r.y, r.height, fMaximumRequestBytes,
			 wholeRows ? 0 : x11::kMaximumRowsPerBand)) {
		xcb_put_image_request_t request = {};
		request.major_opcode = XCB_PUT_IMAGE;
		request.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
		request.drawable = window;
		request.gc = fGc;
		request.width = uint16(r.width);
		request.height = uint16(band.rows);
		request.dst_x = int16(r.x);
		request.dst_y = int16(band.top);
		request.depth = 24;
		const size_t pieces = wholeRows ? 1 : size_t(band.rows);
		// The two pieces before the request are XCB's, for its own use.
		parts.assign(pieces + 3, iovec{});
		parts[2] = {&request, sizeof(request)};
		for (size_t piece = 0; piece < pieces; piece++) {
			const uint32* pixels = frame.pixels.data()
				+ (size_t(band.top) + piece) * size_t(frame.width) + size_t(r.x);
			const size_t rows = wholeRows ? size_t(band.rows) : 1;
			parts[piece + 3] = {const_cast<uint32*>(pixels), rows * size_t(r.width) * 4};
		}
		const xcb_protocol_request_t kind = {pieces + 1, nullptr, XCB_PUT_IMAGE, 1};
		xcb_send_request(fConnection, 0, parts.data() + 2, &kind);
	}
}

// A part of the window the server lost, from what it was last sent: the
// latest frame, which every upload sends at once.
void X11Backend::Paint(Window& window, int32 x, int32 y, int32 width, int32 height)
{
	if (window.frame == nullptr || window.sentWidth != window.frame->width
		|| window.sentHeight != window.frame->height)
		return;
	const Frame& frame = *window.frame;
	const xcb_shm_seg_t segment =
		window.pool != nullptr ? window.pool->SegmentOf(frame.store.get()) : 0;
	const PixelRect r = ClampedTo(PixelRect{x, y, width, height}, frame.width, frame.height);
	if (segment == 0)
		PaintInBands(frame, window.window, r);
	else if (!IsEmpty(r))
		PutShared(window, segment, frame.width, frame.height, r);
}

void X11Backend::Handle(const xcb_generic_event_t* event)
{
	const uint8 type = event->response_type & 0x7f;
	if (type == 0) {
		HandleError(reinterpret_cast<const xcb_generic_error_t*>(event));
		return;
	}
	if (fShmCompletion != 0 && type == fShmCompletion) {
		const auto* done = reinterpret_cast<const xcb_shm_completion_event_t*>(event);
		Window* window = FindX(done->drawable);
		if (window != nullptr && window->pool != nullptr)
			window->pool->Finished(done->shmseg);
		return;
	}
	if (fKeymap.XkbEventCode() != 0 && type == fKeymap.XkbEventCode()) {
		fKeymap.HandleXkbEvent(event);
		return;
	}
	if (fMonitors.Handle(event))
		return;
	switch (type) {
		case XCB_EXPOSE:
		{
			const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
			if (Window* window = FindX(expose->window))
				Paint(*window, expose->x, expose->y, expose->width, expose->height);
			break;
		}
		case XCB_CONFIGURE_NOTIFY:
			HandleConfigure(reinterpret_cast<const xcb_configure_notify_event_t*>(event));
			break;
		case XCB_REPARENT_NOTIFY:
		{
			const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
			if (Window* window = FindX(reparent->window))
				window->reparented = reparent->parent != fScreen->root;
			break;
		}
		case XCB_FOCUS_IN:
		case XCB_FOCUS_OUT:
		{
			const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
			Window* window = FindX(focus->event);
			if (window == nullptr || focus->mode == kNotifyGrab || focus->mode == kNotifyUngrab
				|| focus->detail == kNotifyPointer)
				break;
			InputEvent input;
			input.kind = InputEvent::kActivated;
			input.active = type == XCB_FOCUS_IN;
			Send(*window, input);
			break;
		}
		case XCB_BUTTON_PRESS:
		case XCB_BUTTON_RELEASE:
			HandleButton(
				reinterpret_cast<const xcb_button_press_event_t*>(event), type == XCB_BUTTON_PRESS);
			break;
		case XCB_MOTION_NOTIFY:
		{
			const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
			Window* window = FindX(motion->event);
			if (window == nullptr)
				break;
			InputEvent input;
			input.kind = InputEvent::kMouseMoved;
			input.where =
				BPoint(PixelToUnit(motion->event_x, fScale), PixelToUnit(motion->event_y, fScale));
			input.buttons = ButtonsIn(motion->state);
			input.modifiers = keys::ModifiersFor(motion->state & kModifierBits);
			Send(*window, input);
			break;
		}
		case XCB_KEY_PRESS:
		case XCB_KEY_RELEASE:
			HandleKey(reinterpret_cast<const xcb_key_press_event_t*>(event), type == XCB_KEY_PRESS);
			break;
		case XCB_MAPPING_NOTIFY:
		{
			const auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
			if (mapping->request == XCB_MAPPING_KEYBOARD)
				fKeymap.HandleMappingNotify();
			break;
		}
		case XCB_CLIENT_MESSAGE:
			HandleClientMessage(reinterpret_cast<const xcb_client_message_event_t*>(event));
			break;
		default:
			break;
	}
}

void X11Backend::HandleConfigure(const xcb_configure_notify_event_t* event)
{
	Window* window = FindX(event->window);
	if (window == nullptr)
		return;
	PixelRect now = window->geometry;
	now.width = event->width;
	now.height = event->height;
	// The new size goes to the window's thread before anything is asked of
	// the X server: during an interactive resize the window manager may
	// hold the server, and the window can draw at its new size meanwhile.
	if (now.width != window->geometry.width || now.height != window->geometry.height) {
		window->geometry.width = now.width;
		window->geometry.height = now.height;
		InputEvent input;
		input.kind = InputEvent::kResized;
		input.width = PixelsToExtent(now.width, fScale);
		input.height = PixelsToExtent(now.height, fScale);
		Send(*window, input);
	}
	// The frame the window draws for this size (whole units of it) answers
	// a resize the window manager waits on; it may have been sent already.
	const int32 frameWidth = ExtentToPixels(PixelsToExtent(now.width, fScale), fScale);
	const int32 frameHeight = ExtentToPixels(PixelsToExtent(now.height, fScale), fScale);
	SetCounter(*window,
		window->resizeSync.Configured(
			frameWidth, frameHeight, window->sentWidth, window->sentHeight));
	// Synthetic events (the window manager's) and those of a window still
	// on the root say where it is on the screen; a real one of a window in
	// the manager's frame says where in the frame, so the screen is asked.
	if ((event->response_type & 0x80) != 0 || !window->reparented) {
		now.x = event->x;
		now.y = event->y;
	} else {
		xcb_translate_coordinates_reply_t* where = xcb_translate_coordinates_reply(fConnection,
			xcb_translate_coordinates(fConnection, window->window, fScreen->root, 0, 0), nullptr);
		if (where != nullptr) {
			now.x = where->dst_x;
			now.y = where->dst_y;
			free(where);
		}
	}
	const PixelRect before = window->geometry;
	window->geometry = now;
	if (now.x != before.x || now.y != before.y) {
		InputEvent input;
		input.kind = InputEvent::kMoved;
		input.position = BPoint(PixelToUnit(now.x, fScale), PixelToUnit(now.y, fScale));
		Send(*window, input);
	}
}

void X11Backend::HandleButton(const xcb_button_press_event_t* event, bool pressed)
{
	const uint32 button = ButtonOf(event->detail);
	if (button == 0)
		return;
	if (pressed)
		fButtons |= button;
	else
		fButtons &= ~button;
	Window* window = FindX(event->event);
	if (window == nullptr)
		return;
	if (pressed)
		fClicks.Press(event->event, event->detail, event->time, event->event_x, event->event_y);
	InputEvent input;
	input.kind = pressed ? InputEvent::kMouseDown : InputEvent::kMouseUp;
	input.where = BPoint(PixelToUnit(event->event_x, fScale), PixelToUnit(event->event_y, fScale));
	input.buttons = fButtons;
	input.clicks = std::max<int32>(1, fClicks.Count());
	input.modifiers = keys::ModifiersFor(event->state & kModifierBits);
	Send(*window, input);
}

void X11Backend::HandleKey(const xcb_key_press_event_t* event, bool pressed)
{
	Window* window = FindX(event->event);
	if (window == nullptr)
		return;
	const uint32 keysym = fKeymap.Keysym(event->detail, event->state);
	const std::string bytes = keys::BytesFor(keysym);
	if (bytes.empty())
		return;
	InputEvent input;
	input.kind = pressed ? InputEvent::kKeyDown : InputEvent::kKeyUp;
	input.bytes = bytes;
	input.key = keys::KeyCodeFor(keysym);
	input.modifiers = keys::ModifiersFor(event->state & kModifierBits);
	Send(*window, input);
}

void X11Backend::HandleClientMessage(const xcb_client_message_event_t* event)
{
	if (event->type != fAtoms.wmProtocols || event->format != 32)
		return;
	const xcb_atom_t protocol = event->data.data32[0];
	if (protocol == fAtoms.netWmPing) {
		// Answered here, whatever the window's thread is doing: the
		// program is alive as long as its server thread is.
		xcb_client_message_event_t pong = *event;
		pong.response_type = XCB_CLIENT_MESSAGE;
		pong.window = fScreen->root;
		xcb_send_event(fConnection, 0, fScreen->root,
			XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
			reinterpret_cast<const char*>(&pong));
		return;
	}
	if (protocol == fAtoms.netWmSyncRequest) {
		// The number for the configure that follows, low word first.
		if (Window* window = FindX(event->window)) {
			window->resizeSync.Requested(
				int64(uint64(event->data.data32[3]) << 32 | uint64(event->data.data32[2])));
		}
		return;
	}
	if (protocol != fAtoms.wmDeleteWindow)
		return;
	Window* window = FindX(event->window);
	// The window manager offers a close on every window; one without a
	// close box of its own does not hear of it.
	if (window == nullptr || !window->policy.closable)
		return;
	InputEvent input;
	input.kind = InputEvent::kCloseRequested;
	Send(*window, input);
}

void X11Backend::HandleError(const xcb_generic_error_t* error)
{
	// Requests for a window that has just gone (the window manager's frame
	// destroyed, an event in flight) are no fault of the program's.
	if (error->error_code == kBadWindow)
		return;
	fprintf(stderr, "display server: the X server refused a request (error %u, request %u.%u)\n",
		unsigned(error->error_code), unsigned(error->major_code), unsigned(error->minor_code));
}

} // namespace

} // namespace kit

// The module's one entry, which BackendRegistry.cpp finds by name.
extern "C" __attribute__((visibility("default"))) kit::Backend* kit_make_x11_backend()
{
	return new kit::X11Backend();
}
