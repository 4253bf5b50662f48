// SPDX-License-Identifier: MIT
/* The floor on Wayland: the least a client does to show a window. It binds
 * the compositor, wl_shm and xdg-shell, makes one toplevel of the welcome
 * alert's size, waits for its first configure, fills one wl_shm buffer
 * (the panel's grey with a dark band where the text would be: two colours,
 * so that firstframe sees a paint) and commits it once. Then it waits for
 * the compositor's frame callback and stays, answering pings, until it is
 * ended, so that the window is still there to be seen.
 *
 *   wayland_peer        (WAYLAND_DISPLAY names the compositor)
 */
#define _GNU_SOURCE
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

enum { kWidth = 310, kHeight = 120 };

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* wmBase;
static int configured;

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
	uint32_t version)
{
	(void)data;
	if (strcmp(interface, wl_compositor_interface.name) == 0)
		compositor =
			wl_registry_bind(registry, name, &wl_compositor_interface, version < 4 ? version : 4);
	else if (strcmp(interface, wl_shm_interface.name) == 0)
		shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
	else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
		wmBase = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
}

static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name)
{
	(void)data;
	(void)registry;
	(void)name;
}

static const struct wl_registry_listener registryListener = {OnGlobal, OnGlobalRemove};

static void OnPing(void* data, struct xdg_wm_base* base, uint32_t serial)
{
	(void)data;
	xdg_wm_base_pong(base, serial);
}

static const struct xdg_wm_base_listener wmBaseListener = {OnPing};

static void OnSurfaceConfigure(void* data, struct xdg_surface* surface, uint32_t serial)
{
	(void)data;
	xdg_surface_ack_configure(surface, serial);
	configured = 1;
}

static const struct xdg_surface_listener surfaceListener = {OnSurfaceConfigure};

static void OnToplevelConfigure(void* data, struct xdg_toplevel* toplevel, int32_t width,
	int32_t height, struct wl_array* states)
{
	(void)data;
	(void)toplevel;
	(void)width;
	(void)height;
	(void)states;
}

static void OnToplevelClose(void* data, struct xdg_toplevel* toplevel)
{
	(void)data;
	(void)toplevel;
}

/* Bound at version 1: the later events never come. */
static const struct xdg_toplevel_listener toplevelListener = {
	.configure = OnToplevelConfigure, .close = OnToplevelClose};

static void OnFrameDone(void* data, struct wl_callback* callback, uint32_t time)
{
	(void)time;
	*(int*)data = 1;
	wl_callback_destroy(callback);
}

static const struct wl_callback_listener frameListener = {OnFrameDone};

static int Fail(const char* what)
{
	fprintf(stderr, "wayland_peer: %s\n", what);
	return 1;
}

int main(void)
{
	struct wl_display* display = wl_display_connect(NULL);
	if (display == NULL)
		return Fail("no Wayland compositor (WAYLAND_DISPLAY)");
	struct wl_registry* registry = wl_display_get_registry(display);
	wl_registry_add_listener(registry, &registryListener, NULL);
	wl_display_roundtrip(display);
	if (compositor == NULL || shm == NULL || wmBase == NULL)
		return Fail("the compositor lacks wl_compositor, wl_shm or xdg_wm_base");
	xdg_wm_base_add_listener(wmBase, &wmBaseListener, NULL);

	struct wl_surface* surface = wl_compositor_create_surface(compositor);
	struct xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(wmBase, surface);
	xdg_surface_add_listener(xdgSurface, &surfaceListener, NULL);
	struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
	xdg_toplevel_add_listener(toplevel, &toplevelListener, NULL);
	xdg_toplevel_set_title(toplevel, "Welcome to Tolvanek beta 0.1");
	wl_surface_commit(surface);

	/* The buffer is filled while the compositor answers the first commit. */
	const int stride = kWidth * 4;
	const size_t size = (size_t)stride * kHeight;
	int fd = memfd_create("wayland-peer", MFD_CLOEXEC);
	if (fd < 0 || ftruncate(fd, (off_t)size) != 0)
		return Fail("no shared memory for the buffer");
	uint32_t* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
	if (pixels == MAP_FAILED)
		return Fail("the buffer could not be mapped");
	for (int y = 0; y < kHeight; y++)
		for (int x = 0; x < kWidth; x++)
			pixels[y * kWidth + x] =
				y >= 20 && y < 32 && x >= 60 && x < 290 ? 0xff000000u : 0xffd8d8d8u;
	struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
	struct wl_buffer* buffer =
		wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
	wl_shm_pool_destroy(pool);
	close(fd);

	while (!configured)
		if (wl_display_dispatch(display) < 0)
			return Fail("the compositor went away before the first configure");
	int shown = 0;
	struct wl_callback* frame = wl_surface_frame(surface);
	wl_callback_add_listener(frame, &frameListener, &shown);
	wl_surface_attach(surface, buffer, 0, 0);
	if (wl_proxy_get_version((struct wl_proxy*)surface) >= 4)
		wl_surface_damage_buffer(surface, 0, 0, kWidth, kHeight);
	else
		wl_surface_damage(surface, 0, 0, kWidth, kHeight);
	wl_surface_commit(surface);
	while (!shown)
		if (wl_display_dispatch(display) < 0)
			return Fail("the compositor went away before the frame was shown");
	/* Shown: stay until ended, answering pings. */
	while (wl_display_dispatch(display) >= 0) {
	}
	return 0;
}
