// SPDX-License-Identifier: MIT
/* The floor: the launcher's flow in raw Xlib with core fonts. Any click in
 * the welcome window goes on; a click on the CheckBFS corner of the main
 * window opens the alert. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "texts.h"

static Display* display;
static GC gc;
static Window welcome, main_window, alert;

static Window Open(int x, int y, int w, int h, unsigned long background, const char* title)
{
	Window window =
		XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, w, h, 0, 0, background);
	XStoreName(display, window, title);
	XSelectInput(display, window, ExposureMask | ButtonPressMask);
	XMapWindow(display, window);
	return window;
}

static void Draw(Window window)
{
	XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
	if (window == main_window) {
		XDrawRectangle(display, window, gc, 0, 0, 70, 30);
		XDrawString(display, window, gc, 8, 20, "CheckBFS", 8);
		XDrawRectangle(display, window, gc, 0, 35, 70, 30);
		XDrawString(display, window, gc, 8, 55, "BootMan", 7);
		return;
	}
	const char* text = window == welcome ? WELCOME_TEXT : CHECKBFS_TEXT;
	int length = strlen(text), y = 20;
	for (int start = 0; start < length; start += 40, y += 14)
		XDrawString(
			display, window, gc, 55, y, text + start, length - start < 40 ? length - start : 40);
	XDrawRectangle(display, window, gc, 219, 80, 80, 29);
	XDrawString(display, window, gc, 230, 100, window == welcome ? WELCOME_BUTTON : CHECKBFS_BUTTON,
		window == welcome ? strlen(WELCOME_BUTTON) : strlen(CHECKBFS_BUTTON));
}

/* With --init-only: prints how long opening the display and one round trip
 * took (what any X11 client pays before its first request) and ends. */
int main(int argc, char** argv)
{
	struct timespec start, end;
	clock_gettime(CLOCK_MONOTONIC, &start);
	display = XOpenDisplay(NULL);
	if (display == NULL)
		return 1;
	if (argc > 1 && strcmp(argv[1], "--init-only") == 0) {
		XSync(display, False);
		clock_gettime(CLOCK_MONOTONIC, &end);
		printf("x_connect_ms=%.3f\n",
			(end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6);
		XCloseDisplay(display);
		return 0;
	}
	gc = XCreateGC(display, DefaultRootWindow(display), 0, NULL);
	welcome = Open(805, 480, 310, 120, 0xd8d8d8, WELCOME_TITLE);
	for (;;) {
		XEvent event;
		XNextEvent(display, &event);
		if (event.type == Expose && event.xexpose.count == 0)
			Draw(event.xexpose.window);
		if (event.type != ButtonPress)
			continue;
		if (event.xbutton.window == welcome) {
			XDestroyWindow(display, welcome);
			welcome = 0;
			main_window = Open(WINDOW_X, WINDOW_Y, WINDOW_W, WINDOW_H, 0x646496, WINDOW_TITLE);
		} else if (event.xbutton.window == main_window && event.xbutton.x <= 70
			&& event.xbutton.y <= 30 && alert == 0) {
			alert = Open(805, 480, 310, 120, 0xd8d8d8, CHECKBFS_TITLE);
		}
	}
}
