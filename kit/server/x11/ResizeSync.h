// SPDX-License-Identifier: MIT
// The window's side of a resize without torn or stale frames
// (_NET_WM_SYNC_REQUEST): the window manager sends a number, then the new
// size; the window sets its counter to that number once a frame of the new
// size is on the X server, and the manager shows the window at that size
// (and sends the next) only then. This is the bookkeeping, apart from the
// requests that carry it.
#ifndef KIT_SERVER_X11_RESIZE_SYNC_H
#define KIT_SERVER_X11_RESIZE_SYNC_H

#include <SupportDefs.h>

#include <optional>

namespace kit {
namespace x11 {

class ResizeSync {
public:
	// The manager's number for the configure that follows.
	void Requested(int64 value);
	// The window was configured; a frame `width` × `height` answers it, and
	// the last frame sent is `sentWidth` × `sentHeight`. The value to set
	// the counter to now, when a number waits and that frame already fits.
	std::optional<int64> Configured(int32 width, int32 height, int32 sentWidth, int32 sentHeight);
	// A frame of this size has been sent: the value to set the counter to,
	// when it is the frame the configure waited on asks for. (Should the
	// program never draw that size, the manager stops waiting on its own.)
	std::optional<int64> Sent(int32 width, int32 height);

private:
	std::optional<int64> fRequested; // the number came, its configure not yet
	std::optional<int64> fAwaited; // the configure came, its frame not yet
	int32 fWidth = 0;
	int32 fHeight = 0;
};

} // namespace x11
} // namespace kit

#endif
