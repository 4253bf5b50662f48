// SPDX-License-Identifier: MIT
// What every window of the Wayland backend shares: the compositor's globals
// it draws and asks through, the scale, and where its events go.
#ifndef KIT_SERVER_WAYLAND_GLOBALS_H
#define KIT_SERVER_WAYLAND_GLOBALS_H

#include <SupportDefs.h>

#include "server/wayland/SurfaceScale.h"

struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;

namespace kit {

class BackendHost;

namespace wayland {

struct Globals {
	wl_compositor* compositor = nullptr;
	wl_shm* shm = nullptr;
	wl_seat* seat = nullptr;
	xdg_wm_base* wmBase = nullptr;
	zxdg_decoration_manager_v1* decorations = nullptr; // null where none is offered
	wp_viewporter* viewporter = nullptr; // null where none is offered
	wp_fractional_scale_manager_v1* fractional = nullptr; // likewise
	BackendHost* host = nullptr;
	float scale = 1; // pixels a unit
	SurfaceScale surface; // pixels a surface coordinate on the output, a window's first guess
};

} // namespace wayland
} // namespace kit

#endif
