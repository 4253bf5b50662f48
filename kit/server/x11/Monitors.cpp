// SPDX-License-Identifier: MIT
#include "server/x11/Monitors.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace kit {
namespace x11 {

namespace {

// The part of `r` on `screen`; empty (zero size) where they do not meet.
PixelRect Clip(const PixelRect& r, const PixelRect& screen)
{
	// Edges are worked out in 64 bits so that x plus width cannot overflow. A monitor at x 1920,
	// 1920 wide, on a screen 2560 wide keeps 1920 to 2560, a width of 640.
	const int64_t left = std::max<int64_t>(r.x, screen.x);
	const int64_t top = std::max<int64_t>(r.y, screen.y);
	const int64_t right = std::min(int64_t(r.x) + r.width, int64_t(screen.x) + screen.width);
	const int64_t bottom = std::min(int64_t(r.y) + r.height, int64_t(screen.y) + screen.height);
	if (right <= left || bottom <= top)
		return PixelRect{};
	return PixelRect{int32(left), int32(top), int32(right - left), int32(bottom - top)};
}

bool Empty(const PixelRect& r)
{
	return r.width <= 0 || r.height <= 0;
}

// How far outside the rectangle the point lies, squared; 0 inside.
int64_t DistanceSquared(const PixelRect& r, int32 x, int32 y)
{
	auto outside = [](int64_t value, int64_t low, int64_t size) -> int64_t {
		if (value < low)
			return low - value;
		// The last pixel still inside: from 0 with size 1920 it is 1919, so 1920 lies 1 outside.
		const int64_t last = low + size - 1;
		return value > last ? value - last : 0;
	};
	const int64_t dx = outside(x, r.x, r.width);
	const int64_t dy = outside(y, r.y, r.height);
	return dx * dx + dy * dy;
}

} // namespace

PixelRect PlacementArea(
	const std::vector<Monitor>& monitors, const PixelRect& screen, const Pointer& pointer)
{
	// A monitor off the screen (the screen shrank since it was set up) is
	// no place for a window.
	int chosen = -1;
	// Stays the whole screen when the list is empty or no monitor meets the screen.
	PixelRect area = screen;
	int64_t nearest = std::numeric_limits<int64_t>::max();
	for (size_t i = 0; i < monitors.size(); i++) {
		const PixelRect part = Clip(monitors[i].rect, screen);
		if (Empty(part))
			continue;
		// Nearer to the pointer wins (inside is nearest of all), then the
		// primary, then the earlier.
		const int64_t distance = pointer.onScreen ? DistanceSquared(part, pointer.x, pointer.y) : 0;
		// With the pointer not on this screen every distance is 0, so the primary wins, or the
		// first usable monitor if none is primary. Testing chosen < 0 first keeps -1 from being
		// used as an index.
		const bool better = chosen < 0 || distance < nearest
			|| (distance == nearest && monitors[i].primary && !monitors[size_t(chosen)].primary);
		if (!better)
			continue;
		chosen = int(i);
		nearest = distance;
		area = part;
	}
	return area;
}

BRect AreaFrame(const PixelRect& area, float scale)
{
	const float left = PixelToUnit(area.x, scale);
	const float top = PixelToUnit(area.y, scale);
	return BRect(left, top, left + PixelsToExtent(area.width, scale),
		top + PixelsToExtent(area.height, scale));
}

BPoint CentredOrigin(const std::vector<Monitor>& monitors, const PixelRect& screen,
	const Pointer& pointer, float scale, float width, float height)
{
	return CentreIn(AreaFrame(PlacementArea(monitors, screen, pointer), scale), width, height);
}

void MonitorLayout::Prefetch(xcb_connection_t* connection)
{
	// Sends the extension query without waiting, so that Open, which needs its answer, can find it
	// already on the way.
	xcb_prefetch_extension_data(connection, &xcb_randr_id);
}

void MonitorLayout::Open(xcb_connection_t* connection, const xcb_screen_t* screen)
{
	fConnection = connection;
	fRoot = screen->root;
	fScreen = PixelRect{0, 0, screen->width_in_pixels, screen->height_in_pixels};
	const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
	if (randr == nullptr || !randr->present)
		return;
	// Monitors came with RandR 1.5. The reply is left for HasMonitors to collect, so opening does
	// not wait for it.
	fVersion = xcb_randr_query_version(connection, 1, 5);
	fList = List::kAsked;
	fScreenChange = randr->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY;
	xcb_randr_select_input(connection, fRoot, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
}

bool MonitorLayout::Handle(const xcb_generic_event_t* event)
{
	// The mask drops the bit that marks an event sent by another client. Errors arrive with type
	// 0, so a zero fScreenChange must be ruled out before comparing.
	if (fScreenChange == 0 || (event->response_type & 0x7f) != fScreenChange)
		return false;
	const auto* change = reinterpret_cast<const xcb_randr_screen_change_notify_event_t*>(event);
	// Another root's change is still reported as handled, but must not alter this screen's size.
	if (change->root != fRoot)
		return true;
	// Its size is the unrotated one.
	const bool turned =
		(change->rotation & (XCB_RANDR_ROTATION_ROTATE_90 | XCB_RANDR_ROTATION_ROTATE_270)) != 0;
	// A reported 1920 by 1080 turned by 90 degrees becomes 1080 by 1920.
	fScreen = PixelRect{
		0, 0, turned ? change->height : change->width, turned ? change->width : change->height};
	return true;
}

bool MonitorLayout::HasMonitors()
{
	// Waits for the version at most once, as fList leaves kAsked here. Version 1.4 or a failed
	// query gives kNone; 1.5 and 2.0 give kAvailable.
	if (fList == List::kAsked) {
		xcb_generic_error_t* error = nullptr;
		xcb_randr_query_version_reply_t* version =
			xcb_randr_query_version_reply(fConnection, fVersion, &error);
		fList = version != nullptr
				&& (version->major_version > 1
					|| (version->major_version == 1 && version->minor_version >= 5))
			? List::kAvailable
			: List::kNone;
		free(version);
		free(error);
	}
	return fList == List::kAvailable;
}

MonitorLayout::Question MonitorLayout::Ask()
{
	Question question;
	question.listed = HasMonitors();
	// Both questions go out before either reply is read, so they share one round trip.
	question.pointer = xcb_query_pointer(fConnection, fRoot);
	if (question.listed)
		question.monitors = xcb_randr_get_monitors(fConnection, fRoot, 1);
	question.asked = std::chrono::steady_clock::now();
	return question;
}

void MonitorLayout::Forget(const Question& question)
{
	// xcb holds a reply until it is read or discarded, so a question that is dropped has to give
	// up its cookies. The monitors cookie is real only when listed is set.
	xcb_discard_reply(fConnection, question.pointer.sequence);
	if (question.listed)
		xcb_discard_reply(fConnection, question.monitors.sequence);
}

void MonitorLayout::AskAhead()
{
	if (fConnection == nullptr)
		return;
	// Only one question is kept ahead; a newer one replaces it.
	if (fAhead)
		Forget(*fAhead);
	fAhead = Ask();
	// Without the flush the requests could sit in xcb's buffer, and nothing would be gained by
	// asking early.
	xcb_flush(fConnection);
}

BPoint MonitorLayout::CentredOrigin(float scale, float width, float height)
{
	// Answers asked for ahead are the user's now only for the moment it
	// takes to lay out a window; the pointer may have moved on after that.
	const auto kFresh = std::chrono::milliseconds(100);
	// Answers asked for 40 ms ago are used; after 150 ms they are discarded and asked for again
	// below.
	if (fAhead && std::chrono::steady_clock::now() - fAhead->asked > kFresh) {
		Forget(*fAhead);
		fAhead.reset();
	}
	const Question question = fAhead ? *fAhead : Ask();
	// A cookie's reply can be collected only once, so the stored question is cleared before its
	// copy is used.
	fAhead.reset();
	std::vector<Monitor> monitors;
	if (question.listed) {
		xcb_generic_error_t* error = nullptr;
		xcb_randr_get_monitors_reply_t* reply =
			xcb_randr_get_monitors_reply(fConnection, question.monitors, &error);
		// A failed request just leaves the list empty, and PlacementArea then falls back to the
		// whole screen.
		free(error);
		if (reply != nullptr) {
			for (xcb_randr_monitor_info_iterator_t each =
					 xcb_randr_get_monitors_monitors_iterator(reply);
				 each.rem > 0; xcb_randr_monitor_info_next(&each)) {
				const xcb_randr_monitor_info_t& info = *each.data;
				monitors.push_back(
					Monitor{PixelRect{info.x, info.y, info.width, info.height}, info.primary != 0});
			}
			free(reply);
		}
	}
	Pointer pointer;
	xcb_generic_error_t* error = nullptr;
	xcb_query_pointer_reply_t* reply =
		xcb_query_pointer_reply(fConnection, question.pointer, &error);
	free(error);
	if (reply != nullptr)
		pointer = Pointer{reply->root_x, reply->root_y, reply->same_screen != 0};
	free(reply);
	// The qualifier is needed because the member of the same name hides the free function.
	return x11::CentredOrigin(monitors, fScreen, pointer, scale, width, height);
}

} // namespace x11
} // namespace kit
