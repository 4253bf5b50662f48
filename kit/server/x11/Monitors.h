// SPDX-License-Identifier: MIT
// The monitors of a screen (RandR 1.5's, as `xrandr --listmonitors` shows
// them), and the part of the screen a window centred on it goes to: the
// monitor the user is at, shown by the pointer.
#ifndef KIT_SERVER_X11_MONITORS_H
#define KIT_SERVER_X11_MONITORS_H

#include "render/Units.h"
#include "server/Placement.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <vector>

namespace kit {
namespace x11 {

struct Monitor {
	PixelRect rect; // screen pixels
	bool primary = false;
};

struct Pointer {
	int32 x = 0;
	int32 y = 0;
	bool onScreen = false; // else it is on another screen of the display
};

// Where on `screen` a centred window goes: the monitor that holds the
// pointer (the primary one where several overlap there), for a pointer in
// a gap between monitors the nearest, for one on another screen the
// primary, else the first; the part of it on the screen. The whole screen
// when no monitor is on it.
PixelRect PlacementArea(
	const std::vector<Monitor>& monitors, const PixelRect& screen, const Pointer& pointer);

// A part of the screen in units, as the screen's frame is given.
BRect AreaFrame(const PixelRect& area, float scale);

// The left-top, in units at `scale`, of a window `width` × `height` units
// (its frame's Width() and Height()) centred on the part of `screen` that
// PlacementArea picks.
BPoint CentredOrigin(const std::vector<Monitor>& monitors, const PixelRect& screen,
	const Pointer& pointer, float scale, float width, float height);

// One screen's monitors and pointer as the X server has them now, asked for
// each time a window is centred: `xrandr --setmonitor` changes the monitors
// without an event.
class MonitorLayout {
public:
	// Before the connection's first requests, so that RandR's presence
	// comes with their answers.
	static void Prefetch(xcb_connection_t* connection);
	// Asks for RandR's version, whose answer is read only when a window is
	// first centred, and for the screen's changes of size.
	void Open(xcb_connection_t* connection, const xcb_screen_t* screen);
	// True for an event of RandR's, which it has taken.
	bool Handle(const xcb_generic_event_t* event);

	// Asks for the monitors and the pointer for a window that is about to
	// be centred, so that its program lays it out while the answers come.
	void AskAhead();
	// CentredOrigin on the monitors and the pointer now, in one round trip,
	// or none when they were asked for ahead just before.
	BPoint CentredOrigin(float scale, float width, float height);

private:
	bool HasMonitors();

	struct Question {
		xcb_query_pointer_cookie_t pointer = {};
		xcb_randr_get_monitors_cookie_t monitors = {};
		bool listed = false;
		std::chrono::steady_clock::time_point asked;
	};
	Question Ask();
	void Forget(const Question& question);

	enum class List { kNone, kAsked, kAvailable };

	xcb_connection_t* fConnection = nullptr;
	xcb_window_t fRoot = XCB_WINDOW_NONE;
	List fList = List::kNone;
	xcb_randr_query_version_cookie_t fVersion = {};
	uint8 fScreenChange = 0;
	// The screen as it is now; the screen's frame keeps its start-up size.
	PixelRect fScreen;
	std::optional<Question> fAhead;
};

} // namespace x11
} // namespace kit

#endif
