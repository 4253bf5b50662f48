// SPDX-License-Identifier: MIT
#include "server/x11/Window.h"

#include "server/Backend.h"
#include "server/DecorationLayout.h"
#include "server/InputEvent.h"
#include "server/x11/BusyCursor.h"
#include "server/x11/MotifHints.h"
#include "server/x11/SizeHints.h"
#include "server/x11/WindowIcon.h"

#include <xcb/shape.h>
#include <xcb/xcbext.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace kit {
namespace x11 {

namespace {

const uint32 kToRoot = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
const uint32 kUnnamedBackdrop = 0xffffffff;
// A window whose map waits for its first frame is shown without it after
// this: its program may be slow to draw, and must not seem not to start.
const std::chrono::milliseconds kLongestHeldMap(100);

std::string Capitalised(std::string name)
{
	if (!name.empty())
		name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
	return name;
}

} // namespace

Window::Window(const Globals& globals, Upload& upload, int32 id, const WindowSpec& spec)
	: fGlobals(globals),
	  fUpload(upload),
	  fId(id),
	  fPolicy(spec.policy),
	  fTitle(spec.title),
	  fParent(spec.parent),
	  fGeometry(ToPixels(spec.frame, globals.scale)),
	  fOwnDecoration(globals.ownDecorations && spec.policy.decoration != Decoration::kNone)
{
}

Window::~Window()
{
	ForgetPositionQuestion();
	if (fPool != nullptr)
		fUpload.ClosePool(fId);
	if (fCounter != 0)
		xcb_sync_destroy_counter(fGlobals.connection, fCounter);
	if (fWindow != 0)
		xcb_destroy_window(fGlobals.connection, fWindow);
}

void Window::SetProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8 format,
	uint32 count, const void* data) const
{
	xcb_change_property(
		fGlobals.connection, XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
}

void Window::SetTitleOf(xcb_window_t window) const
{
	const Atoms& atoms = fGlobals.atoms;
	const bool ascii = std::all_of(
		fTitle.begin(), fTitle.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
	SetProperty(window, XCB_ATOM_WM_NAME, ascii ? xcb_atom_t(XCB_ATOM_STRING) : atoms.utf8String, 8,
		uint32(fTitle.size()), fTitle.data());
	SetProperty(window, atoms.netWmName, atoms.utf8String, 8, uint32(fTitle.size()), fTitle.data());
}

void Window::SetNormalHints(xcb_window_t window, const PixelRect& r) const
{
	const SizeHints hints = NormalHintsFor(Decoration().WindowFor(r), fPolicy);
	SetProperty(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
		uint32(hints.words.size()), hints.words.data());
}

// The X window is made when the window is first shown, where the program
// put it by then. A window made early and then placed (every alert is
// centred after its size is known) would reach the window manager as
// requests to configure it, each a round trip of the manager's before it
// gets to the map.
void Window::Realise(xcb_window_t transientFor)
{
	const PixelRect r = Decoration().WindowFor(fGeometry);
	const xcb_screen_t* screen = fGlobals.screen;
	const xcb_window_t window = xcb_generate_id(fGlobals.connection);
	// White until the program names its backdrop; the content stays where
	// it is while the window grows, so a resize shows no black. The
	// screen's visual takes 0x00RRGGBB words as they are (see Open).
	// A menu's window is placed by the program alone: no window manager
	// frames, moves or focuses it.
	const uint32 values[] = {
		fBackdrop == kUnnamedBackdrop ? screen->white_pixel : fBackdrop & 0xffffff,
		XCB_GRAVITY_NORTH_WEST,
		fPolicy.popup ? 1u : 0u,
		XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE
			| XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS
			| XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
	};
	xcb_create_window(fGlobals.connection, XCB_COPY_FROM_PARENT, window, screen->root, int16(r.x),
		int16(r.y), uint16(r.width), uint16(r.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
		screen->root_visual,
		XCB_CW_BACK_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
		values);
	SetTitleOf(window);
	SetIdentity(window);
	SetManagerHints(window, transientFor);
	fWindow = window;
	if (fBusyCursor)
		ShowCursor();
	if (fOwnDecoration)
		DrawDecoration(true);
}

// Whose window it is, and what it answers.
void Window::SetIdentity(xcb_window_t window)
{
	const Atoms& atoms = fGlobals.atoms;
	const std::string& instance = fGlobals.instance;
	const std::string wmClass = instance + '\0' + Capitalised(instance) + '\0';
	SetProperty(
		window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32(wmClass.size()), wmClass.data());
	const std::string& machine = fGlobals.machineName;
	if (!machine.empty()) {
		SetProperty(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, uint32(machine.size()),
			machine.data());
	}
	const uint32 pid = uint32(getpid());
	SetProperty(window, atoms.netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
	const xcb_atom_t protocols[] = {atoms.wmDeleteWindow, atoms.netWmPing, atoms.netWmSyncRequest};
	SetProperty(window, atoms.wmProtocols, XCB_ATOM_ATOM, 32, fGlobals.sync ? 3 : 2, protocols);
	// A window made anew keeps its counter, and the count.
	if (fGlobals.sync && fCounter == 0) {
		fCounter = xcb_generate_id(fGlobals.connection);
		xcb_sync_create_counter(fGlobals.connection, fCounter, xcb_sync_int64_t{0, 0});
	}
	if (fCounter != 0) {
		SetProperty(window, atoms.netWmSyncRequestCounter, XCB_ATOM_CARDINAL, 32, 1, &fCounter);
	}
	SetProperty(
		window, atoms.netWmIcon, XCB_ATOM_CARDINAL, 32, uint32(kWindowIconWords), kWindowIcon);
}

// How the window manager is to treat it.
void Window::SetManagerHints(xcb_window_t window, xcb_window_t transientFor)
{
	const Atoms& atoms = fGlobals.atoms;
	SetNormalHints(window, fGeometry);
	// Takes the keyboard focus when the window manager gives it; shown normally.
	const uint32 wmHints[9] = {1 | 2, 1, 1};
	SetProperty(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, wmHints);

	const xcb_atom_t type = fPolicy.popup ? atoms.netWmWindowTypePopupMenu
		: fPolicy.modal					  ? atoms.netWmWindowTypeDialog
										  : atoms.netWmWindowTypeNormal;
	SetProperty(window, atoms.netWmWindowType, XCB_ATOM_ATOM, 32, 1, &type);
	// A dialog belongs to its window and stays above that one alone; only a
	// floating window stays above every other program's.
	if (fPolicy.modal)
		SetProperty(window, atoms.netWmState, XCB_ATOM_ATOM, 32, 1, &atoms.netWmStateModal);
	else if (fPolicy.level == WindowLevel::kFloating)
		SetProperty(window, atoms.netWmState, XCB_ATOM_ATOM, 32, 1, &atoms.netWmStateAbove);
	if (transientFor != 0)
		SetProperty(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &transientFor);
	// What the window's flags forbid, so that the window manager offers
	// neither a button nor a menu entry the window would ignore.
	MotifHints motif = MotifHintsFor(fPolicy);
	if (fOwnDecoration) {
		motif.words[MotifHints::kFlags] |= MotifHints::kDecorationsGiven;
		motif.words[MotifHints::kDecorations] = 0;
	}
	if (!motif.Empty()) {
		SetProperty(window, atoms.motifWmHints, atoms.motifWmHints, 32, uint32(motif.words.size()),
			motif.words.data());
	}
}

void Window::Show(xcb_window_t transientFor, bool heldForFrame)
{
	fShown = true;
	if (fWindow != 0) {
		Map();
		return;
	}
	Realise(transientFor);
	// Where no window manager frames the window, the map shows it at once:
	// a map before the first frame would show its backdrop alone until the
	// frame comes. The map then goes with the frame (SendLatest); a menu's
	// goes at once, since its grab needs the window viewable.
	fMapHeld = heldForFrame && fFrame == nullptr && !fPolicy.popup;
	if (fMapHeld)
		fMapDue = std::chrono::steady_clock::now() + kLongestHeldMap;
	else
		xcb_map_window(fGlobals.connection, fWindow);
	xcb_flush(fGlobals.connection);
	// Under a window manager the shared memory for the first frame is made
	// once the manager has the map, while the window's thread draws.
	PreparePool();
}

// The window's thread draws its frames straight into the pool's segments;
// the first one's pages are touched here, so that it draws without a page
// fault. A frame drawn before the pool is made goes over the socket.
void Window::PreparePool()
{
	if (fPool != nullptr)
		return;
	fPool = fUpload.MakePool(fId, size_t(fGeometry.width) * size_t(fGeometry.height) * 4);
}

// A window made and not shown while another one is shown (the launcher's
// window behind its welcome alert) gives its first frame's memory back; its
// own show makes it again.
void Window::DropUnshownPool()
{
	if (fShown || fPool == nullptr)
		return;
	fUpload.ClosePool(fId);
	fPool = nullptr;
}

// The frame on the screen holds its segment, and a quick click draws two
// frames (the button pressed, then released) before the server has taken
// the first: two more segments, their pages touched, spare those frames a
// new segment's page faults. Made for a window the user has come to, not
// for every window shown: each costs the memory of a frame.
void Window::Touched()
{
	if (fSparesMade || fPool == nullptr)
		return;
	fSparesMade = true;
	const int32 width = fFrame != nullptr ? fFrame->width : fGeometry.width;
	const int32 height = fFrame != nullptr ? fFrame->height : fGeometry.height;
	fPool->PrepareSpares(size_t(width) * size_t(height) * 4);
}

void Window::Map()
{
	fMapHeld = false;
	fMapExposurePainted = false;
	fMapSequence = xcb_map_window(fGlobals.connection, fWindow).sequence;
}

std::optional<std::chrono::steady_clock::time_point> Window::HeldMapDue() const
{
	if (!fMapHeld)
		return std::nullopt;
	return fMapDue;
}

void Window::MapHeld()
{
	if (fMapHeld)
		Map();
}

void Window::Hide()
{
	fShown = false;
	fMapHeld = false;
	if (fWindow == 0)
		return;
	xcb_unmap_window(fGlobals.connection, fWindow);
	// Withdrawn, as the window manager learns from this.
	xcb_unmap_notify_event_t notify = {};
	notify.response_type = XCB_UNMAP_NOTIFY;
	notify.event = fGlobals.screen->root;
	notify.window = fWindow;
	xcb_send_event(fGlobals.connection, 0, fGlobals.screen->root, kToRoot,
		reinterpret_cast<const char*>(&notify));
}

void Window::Activate()
{
	if (fWindow == 0)
		return;
	// The window manager decides; without one the window is raised and
	// takes the keyboard itself.
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = fWindow;
	message.type = fGlobals.atoms.netActiveWindow;
	message.data.data32[0] = 1; // from an application
	message.data.data32[1] = XCB_CURRENT_TIME;
	xcb_send_event(fGlobals.connection, 0, fGlobals.screen->root, kToRoot,
		reinterpret_cast<const char*>(&message));
	const uint32 above = XCB_STACK_MODE_ABOVE;
	ConfigureWindow(XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

void Window::SetTitle(const std::string& title)
{
	fTitle = title;
	if (fWindow == 0)
		return;
	SetTitleOf(fWindow);
	if (fOwnDecoration)
		DrawDecoration(true);
}

void Window::ConfigureWindow(uint16 mask, const uint32* values) const
{
	xcb_configure_window(fGlobals.connection, fWindow, mask, values);
}

void Window::SetFrame(const PixelRect& r)
{
	if (fWindow == 0) {
		fGeometry = r;
		return;
	}
	// A fixed size is fixed in the hints too, or the window manager refuses it.
	if (r.width != fGeometry.width || r.height != fGeometry.height)
		SetNormalHints(fWindow, r);
	const PixelRect w = Decoration().WindowFor(r);
	const uint32 values[] = {uint32(w.x), uint32(w.y), uint32(w.width), uint32(w.height)};
	ConfigureWindow(XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
			| XCB_CONFIG_WINDOW_HEIGHT,
		values);
}

void Window::UserResize(int32 width, int32 height)
{
	if (fWindow == 0) {
		fGeometry.width = width;
		fGeometry.height = height;
		return;
	}
	const PixelRect w = Decoration().WindowFor(PixelRect{0, 0, width, height});
	const uint32 values[] = {uint32(w.width), uint32(w.height)};
	ConfigureWindow(XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
}

void Window::UserMove(int32 x, int32 y)
{
	if (fWindow == 0) {
		fGeometry.x = x;
		fGeometry.y = y;
		return;
	}
	const PixelRect w = Decoration().WindowFor(PixelRect{x, y, 1, 1});
	const uint32 values[] = {uint32(w.x), uint32(w.y)};
	ConfigureWindow(XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
}

// The X server fills a window's new pixels with its background itself, at
// once, before its program has heard that the window grew.
void Window::SetBackdrop(uint32 colour)
{
	if (fBackdrop == colour)
		return;
	fBackdrop = colour;
	if (fWindow == 0)
		return;
	// The screen's visual takes 0x00RRGGBB words as they are (see Open).
	const uint32 pixel = colour & 0xffffff;
	xcb_change_window_attributes(fGlobals.connection, fWindow, XCB_CW_BACK_PIXEL, &pixel);
}

void Window::Present(std::shared_ptr<const Frame> frame)
{
	fUnsent = UnionOf(fUnsent, frame->Damaged());
	fFrame = std::move(frame);
	SendLatest();
}

void Window::SendLatest()
{
	// A window not shown yet gets its frame at its first exposure.
	if (fFrame == nullptr || fWindow == 0)
		return;
	const Frame& frame = *fFrame;
	// A window of another size shows nothing of the frame before.
	const PixelRect changed = fSentWidth == frame.width && fSentHeight == frame.height
		? ClampedTo(fUnsent, frame.width, frame.height)
		: PixelRect{0, 0, frame.width, frame.height};
	// Mapped before the frame is put: the server shows nothing of an image
	// put into a window that is not viewable.
	const bool mapping = fMapHeld;
	if (mapping)
		Map();
	fUpload.Put(fWindow, fPool.get(), frame, changed, ContentLeft(), ContentTop());
	// The map's exposure comes back after the server has also taken the put
	// behind it; sending the same frame again would copy it twice.
	if (mapping)
		fMapExposurePainted = changed.x == 0 && changed.y == 0 && changed.width == frame.width
			&& changed.height == frame.height;
	// The server has (or will have, in the order it takes requests) the
	// whole frame of this size.
	fUnsent = PixelRect{0, 0, 0, 0};
	fSentWidth = frame.width;
	fSentHeight = frame.height;
	// After the frame's requests: the server shows the frame before the
	// window manager hears that it may show the window at its size.
	SetCounter(fResizeSync.Sent(frame.width, frame.height));
}

// A part of the window the server lost, from what it was last sent: the
// latest frame, which every upload sends at once.
void Window::Exposed(const PixelRect& area, uint32 sequence)
{
	if (fOwnDecoration)
		PaintDecoration();
	if (fFrame == nullptr || fSentWidth != fFrame->width || fSentHeight != fFrame->height)
		return;
	// Lost at the map (the server numbers an event with the request it was
	// taking), and the put of the whole frame after the map is later: the
	// area is painted. Anything lost afterwards, uncovered or mapped again,
	// carries a later number.
	if (fMapExposurePainted && sequence == fMapSequence)
		return;
	const int32 left = ContentLeft();
	const int32 top = ContentTop();
	fUpload.Put(fWindow, fPool.get(), *fFrame,
		PixelRect{area.x - left, area.y - top, area.width, area.height}, left, top);
}

void Window::SetCounter(std::optional<int64> value) const
{
	if (!value || fCounter == 0)
		return;
	const xcb_sync_int64_t to = {int32(uint64(*value) >> 32), uint32(uint64(*value))};
	xcb_sync_set_counter(fGlobals.connection, fCounter, to);
}

void Window::Send(const InputEvent& event) const
{
	fGlobals.host->HostEvent(fId, event);
}

bool Window::Configured(const xcb_configure_notify_event_t* event)
{
	PixelRect now = fGeometry;
	// A synthetic event says where the window manager put the window, and
	// nothing more: any client may send one, and only the X server's own
	// say what size the window has.
	const bool synthetic = (event->response_type & 0x80) != 0;
	if (!synthetic) {
		const PixelRect content =
			Decoration().ContentFor(PixelRect{0, 0, event->width, event->height});
		now.width = content.width;
		now.height = content.height;
	}
	const bool resized = ConfiguredSize(now);
	// Synthetic events (the window manager's) and those of a window still
	// on the root say where it is on the screen; a real one of a window in
	// the manager's frame says where in the frame, so the screen is asked.
	// The answer is taken when it comes (TakePositionAnswer): waiting for it
	// here kept the frame the window draws for its new size waiting too,
	// 0.1 ms a step of a resize under openbox.
	if (!synthetic && fReparented) {
		AskPosition();
		return resized;
	}
	ForgetPositionQuestion();
	MovedTo(event->x, event->y);
	return resized;
}

void Window::MovedTo(int32 x, int32 y)
{
	const PixelRect before = fGeometry;
	fGeometry.x = x + ContentLeft();
	fGeometry.y = y + ContentTop();
	if (fGeometry.x == before.x && fGeometry.y == before.y)
		return;
	InputEvent input;
	input.kind = InputEvent::kMoved;
	input.position =
		BPoint(PixelToUnit(fGeometry.x, fGlobals.scale), PixelToUnit(fGeometry.y, fGlobals.scale));
	Send(input);
}

void Window::AskPosition()
{
	ForgetPositionQuestion();
	fPositionQuestion =
		xcb_translate_coordinates(fGlobals.connection, fWindow, fGlobals.screen->root, 0, 0)
			.sequence;
	fAskingPosition = true;
}

// A later event says where the window is, or it goes: an answer still to
// come is dropped when it does.
void Window::ForgetPositionQuestion()
{
	if (!fAskingPosition)
		return;
	xcb_discard_reply(fGlobals.connection, fPositionQuestion);
	fAskingPosition = false;
}

void Window::TakePositionAnswer()
{
	if (!fAskingPosition)
		return;
	void* reply = nullptr;
	xcb_generic_error_t* error = nullptr;
	if (xcb_poll_for_reply(fGlobals.connection, fPositionQuestion, &reply, &error) == 0)
		return;
	fAskingPosition = false;
	free(error);
	auto* where = static_cast<xcb_translate_coordinates_reply_t*>(reply);
	if (where == nullptr)
		return;
	MovedTo(where->dst_x, where->dst_y);
	free(where);
}

bool Window::ConfiguredSize(const PixelRect& now)
{
	const float scale = fGlobals.scale;
	const bool resized = now.width != fGeometry.width || now.height != fGeometry.height;
	// The new size goes to the window's thread before anything is asked of
	// the X server: during an interactive resize the window manager may
	// hold the server, and the window can draw at its new size meanwhile.
	if (resized) {
		fGeometry.width = now.width;
		fGeometry.height = now.height;
		InputEvent input;
		input.kind = InputEvent::kResized;
		input.width = PixelsToExtent(now.width, scale);
		input.height = PixelsToExtent(now.height, scale);
		Send(input);
		if (fOwnDecoration)
			DrawDecoration(true);
	}
	// The frame the window draws for this size (whole units of it) answers
	// a resize the window manager waits on; it may have been sent already.
	const int32 frameWidth = ExtentToPixels(PixelsToExtent(now.width, scale), scale);
	const int32 frameHeight = ExtentToPixels(PixelsToExtent(now.height, scale), scale);
	SetCounter(fResizeSync.Configured(frameWidth, frameHeight, fSentWidth, fSentHeight));
	return resized;
}

void Window::SetBusyCursor(bool busy)
{
	if (fBusyCursor == busy)
		return;
	fBusyCursor = busy;
	if (fWindow != 0)
		ShowCursor();
}

// The busy cursor, or none of the window's own: the root's shows through.
void Window::ShowCursor()
{
	const uint32 cursor = fBusyCursor && fGlobals.busyCursor != nullptr
		? fGlobals.busyCursor->Get(fGlobals.connection, fGlobals.screen)
		: uint32(XCB_CURSOR_NONE);
	xcb_change_window_attributes(fGlobals.connection, fWindow, XCB_CW_CURSOR, &cursor);
}

x11::OwnDecoration Window::Decoration() const
{
	return x11::OwnDecoration(fOwnDecoration ? fPolicy.decoration : kit::Decoration::kNone, fTitle,
		fGeometry.width, fGeometry.height, fGlobals.scale);
}

bool Window::OnContent(int32 x, int32 y) const
{
	x -= ContentLeft();
	y -= ContentTop();
	return x >= 0 && y >= 0 && x < fGeometry.width && y < fGeometry.height;
}

// Draws the tab and border for the window's size, title and focus, and
// (when its size or title changed) cuts the X window to their shape.
void Window::DrawDecoration(bool reshape)
{
	if (fWindow == 0)
		return;
	const x11::OwnDecoration decoration = Decoration();
	decoration.Draw(&fDecoration, fActive);
	if (reshape && fGlobals.shape) {
		std::vector<xcb_rectangle_t> rects;
		for (const PixelRect& r : decoration.Shape())
			rects.push_back({int16(r.x), int16(r.y), uint16(r.width), uint16(r.height)});
		xcb_shape_rectangles(fGlobals.connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
			XCB_CLIP_ORDERING_UNSORTED, fWindow, 0, 0, uint32(rects.size()), rects.data());
	}
	PaintDecoration();
}

void Window::PaintDecoration()
{
	if (fDecoration.pixels.empty() || fWindow == 0)
		return;
	for (const PixelRect& part : Decoration().Around())
		fUpload.Put(fWindow, nullptr, fDecoration, part);
}

void Window::Focused(bool active)
{
	if (!fOwnDecoration || fActive == active)
		return;
	fActive = active;
	DrawDecoration(false);
}

bool Window::DecorationPressed(bool held)
{
	const bool was = fDecorationPress;
	fDecorationPress = was && held;
	return was;
}

// The close and zoom boxes do what they do here; moves and resizes go to
// the window manager, as through its own frame.
Window::Press Window::PressAt(const xcb_button_press_event_t* event)
{
	if (!fOwnDecoration || OnContent(event->event_x, event->event_y))
		return Press::kContent;
	const DecorationHit hit =
		Decoration().Hit(event->event_x, event->event_y, fPolicy.resizableH, fPolicy.resizableV);
	if (hit.part == DecorationPart::kContent)
		return Press::kContent;
	fDecorationPress = true;
	if (event->detail != 1)
		return Press::kDecoration;
	if (hit.part == DecorationPart::kCloseBox) {
		if (fPolicy.closable) {
			InputEvent input;
			input.kind = InputEvent::kCloseRequested;
			Send(input);
		}
		return Press::kDecoration;
	}
	if (hit.part == DecorationPart::kZoomBox) {
		if (fPolicy.zoomable && fPolicy.Resizable())
			ToggleMaximized();
		return Press::kDecoration;
	}
	const int32 direction = x11::MoveResizeDirection(hit, fPolicy.movable);
	if (direction < 0)
		return Press::kDecoration;
	// The window manager takes the pointer from here on.
	xcb_ungrab_pointer(fGlobals.connection, event->time);
	fDecorationPress = false;
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = fWindow;
	message.type = fGlobals.atoms.netWmMoveResize;
	message.data.data32[0] = uint32(event->root_x);
	message.data.data32[1] = uint32(event->root_y);
	message.data.data32[2] = uint32(direction);
	message.data.data32[3] = event->detail;
	message.data.data32[4] = 1; // from an application
	xcb_send_event(fGlobals.connection, 0, fGlobals.screen->root, kToRoot,
		reinterpret_cast<const char*>(&message));
	return Press::kHandedOver;
}

void Window::ToggleMaximized()
{
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = fWindow;
	message.type = fGlobals.atoms.netWmState;
	message.data.data32[0] = 2; // toggle
	message.data.data32[1] = fGlobals.atoms.netWmStateMaximizedVert;
	message.data.data32[2] = fGlobals.atoms.netWmStateMaximizedHorz;
	message.data.data32[3] = 1; // from an application
	xcb_send_event(fGlobals.connection, 0, fGlobals.screen->root, kToRoot,
		reinterpret_cast<const char*>(&message));
}

bool Window::Destroyed()
{
	// The segments and the counter are the connection's, and serve the
	// window made anew.
	ForgetPositionQuestion();
	fWindow = 0;
	fReparented = false;
	fMapHeld = false;
	return fShown;
}

} // namespace x11
} // namespace kit
