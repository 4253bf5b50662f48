// SPDX-License-Identifier: MIT
// What every window of the Wayland backend shares: the compositor's globals
// it draws and asks through, the scale, and where its events go.
#ifndef KIT_SERVER_WAYLAND_GLOBALS_H
#define KIT_SERVER_WAYLAND_GLOBALS_H

#include <SupportDefs.h>

struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;

namespace kit {

class BackendHost;

namespace wayland {

struct Globals {
	wl_compositor* compositor = nullptr;
	wl_shm* shm = nullptr;
	wl_seat* seat = nullptr;
	xdg_wm_base* wmBase = nullptr;
	zxdg_decoration_manager_v1* decorations = nullptr;  // null where none is offered
	BackendHost* host = nullptr;
	float scale = 1;        // pixels a unit
	int32 bufferScale = 1;  // pixels a surface coordinate
};

} // namespace wayland
} // namespace kit

#endif
