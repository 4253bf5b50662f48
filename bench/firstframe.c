// SPDX-License-Identifier: MIT
/* firstframe: starts a GUI program on an X server, with or without a window
 * manager, and watches it from outside, the way a user's eye would.
 *
 *   firstframe [options] -- COMMAND [ARGS...]
 *
 * It selects SubstructureNotify on the root window, takes t0 just before the
 * fork, and waits until the first new top-level client window (not
 * override-redirect, at least 8x8) is shown: its own MapNotify on a bare
 * server; under a window manager (found by its hold on SubstructureRedirect)
 * the moment the client it reparented into a frame is viewable. From then on
 * it reads the client window's pixels, never the frame's, every millisecond
 * until the window is "painted": at least two distinct colours among the
 * pixels that differ from what the screen showed there before. A
 * server-filled background is one colour; a program's own drawing adds a
 * second, and a window without background that gets its frame put all at
 * once changes to many at once.
 *
 * Options (times in milliseconds unless said):
 *   --root RRGGBB      the root window's colour (default 2d5a87)
 *   --continue X,Y     once the first window is painted, click at screen X,Y
 *                      and wait for the next new top-level to be painted
 *   --continue-rel X,Y the same, X,Y inside the first window
 *   --settle MS        wait this long after the last paint (default 300)
 *   --idle SECONDS     then measure the program's idle cost for this long
 *   --click X,Y        then click at X,Y and time until the next new
 *                      top-level is mapped and painted
 *   --click-rel X,Y    the same, X,Y inside the window shown last (the one
 *                      Continue brought, or the first)
 *   --resize N         before the click, grow the window shown last N times
 *                      with `xdotool windowsize` (8 px wider and 6 px taller
 *                      each step) and time each step from the window's
 *                      ConfigureNotify at its new size until its new rows
 *                      at the left edge (60 px wide) are all the colour of
 *                      --resize-colour (default 646496, the launcher's and
 *                      the peers' panel): what the screen shows first, which
 *                      is the X server's own fill when the window's
 *                      background is that colour (FLTK's and the kit's are),
 *                      else the program's repaint
 *   --resize-probe DX,DY,RRGGBB
 *                      also time each step until the pixel DX left of the
 *                      window's new right edge and DY above its new bottom
 *                      edge is RRGGBB (each channel within 24): a pixel only
 *                      the program's own frame at the new size paints
 *   --still MS         after the first paint, go on reading the window until
 *                      it has not changed for MS: the frame is then whole,
 *                      however many puts it took (still_ms, the read that
 *                      first showed it)
 *   --timeout SECONDS  give up on any wait after this long (default 20)
 *   --smaps PREFIX     copy the program's /proc/PID/smaps to PREFIX.first at
 *                      the first paint (and to PREFIX.continue once the window
 *                      --continue brought is painted), to see where its
 *                      resident pages are (bench/smaps-summary sums them up)
 *   --nested           the program is a client of a nested compositor (weston
 *                      on this X server), whose output is the largest window
 *                      already shown: its first frame is the first paint in
 *                      that window, and nothing is mapped (no map_ms, and
 *                      no --continue, --click or --resize)
 *
 * Prints one line of key=value pairs: map_ms, paint_ms (from the fork), hwm_kb,
 * rss_kb (VmHWM and VmRSS at the first paint), wm (1 under a window manager),
 * first_at (the first window's X,Y,WxH on the screen); with --still: still_ms
 * and still_hwm_kb (VmHWM then); with --continue:
 * continue_ms and main_at (the window it brought); with --idle: idle_cpu_ms,
 * idle_switches and idle_threads (each thread that woke: tid:comm:switches:
 * wchan); with --continue also continue_hwm_kb (VmHWM once that window is
 * painted); with --resize: resize_ms (the median step), resize_max_ms, and
 * with --resize-probe resize_own_ms (the median step to the program's frame);
 * with --click: click_map_ms, click_paint_ms, click_faults (the minor page faults between). The program's standard
 * output goes to /dev/null, its standard error is firstframe's. The program is then
 * ended (SIGTERM to its process group, SIGKILL after a second). Exit 0 when
 * every asked-for measure was taken, 1 otherwise, with the reason on stderr.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static Display* display;
static Window root;
static pid_t child;
static double timeoutSeconds = 20;
static int xErrors;

static double Now(void)
{
	struct timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void SleepMs(double ms)
{
	struct timespec t = {(time_t)(ms / 1e3), (long)((ms - (time_t)(ms / 1e3) * 1e3) * 1e6)};
	while (nanosleep(&t, &t) != 0 && errno == EINTR) {
	}
}

static void EndChild(void)
{
	if (child <= 0)
		return;
	kill(-child, SIGTERM);
	for (int i = 0; i < 100; i++) {
		if (waitpid(child, NULL, WNOHANG) == child) {
			child = 0;
			return;
		}
		SleepMs(10);
	}
	kill(-child, SIGKILL);
	waitpid(child, NULL, 0);
	child = 0;
}

static void Fail(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	fprintf(stderr, "firstframe: ");
	vfprintf(stderr, format, args);
	fprintf(stderr, "\n");
	va_end(args);
	EndChild();
	exit(1);
}

static int IgnoreErrors(Display* d, XErrorEvent* e)
{
	(void)d;
	(void)e;
	xErrors++;
	return 0;
}

static int ParsePoint(const char* text, int* x, int* y)
{
	return sscanf(text, "%d,%d", x, y) == 2;
}

/* The screen's pixels before the program shows anything new. */
static XImage* Snapshot(void)
{
	XWindowAttributes a;
	XGetWindowAttributes(display, root, &a);
	return XGetImage(display, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
}

/* A nested compositor repaints in its own time: what the program before
 * left on its output goes only at the compositor's next frame. So the
 * snapshot is taken once the screen has held still for 100 ms. */
static XImage* StillSnapshot(void)
{
	double deadline = Now() + timeoutSeconds * 1e3;
	XImage* before = Snapshot();
	for (;;) {
		if (before == NULL)
			Fail("cannot read the screen");
		SleepMs(100);
		XImage* now = Snapshot();
		int same = now != NULL && now->height == before->height
			&& now->bytes_per_line == before->bytes_per_line
			&& memcmp(now->data, before->data, (size_t)now->bytes_per_line * now->height) == 0;
		XDestroyImage(before);
		before = now;
		if (same)
			return before;
		if (Now() > deadline)
			Fail("--nested: the compositor's output did not hold still");
	}
}

static int ChildAlive(void)
{
	int status;
	return waitpid(child, &status, WNOHANG) == 0;
}

/* A window manager reparents each client into a frame of its own before it
 * maps the frame. The frame's MapNotify is the WM's, its decoration the WM's
 * drawing; what the program shows is the client inside. So the clients that
 * leave the root for a frame are followed on their own, and one counts as
 * shown once it is viewable, frame and all. */
#define MAX_FRAMED 64
static Window framed[MAX_FRAMED];
static int framedCount;
static int wmPresent;

static void Follow(Window window)
{
	for (int i = 0; i < framedCount; i++)
		if (framed[i] == window)
			return;
	if (framedCount == MAX_FRAMED)
		memmove(framed, framed + 1, sizeof framed[0] * --framedCount);
	framed[framedCount++] = window;
	XSelectInput(display, window, StructureNotifyMask);
}

static int BigEnough(Window window, XWindowAttributes* a, int viewable)
{
	xErrors = 0;
	if (!XGetWindowAttributes(display, window, a) || xErrors)
		return 0;
	if (viewable && a->map_state != IsViewable)
		return 0;
	return a->width >= 8 && a->height >= 8;
}

/* The window's top-left corner on the screen, wherever its frame put it. */
static void ScreenPosition(Window window, int* x, int* y)
{
	Window child;
	*x = *y = 0;
	XTranslateCoordinates(display, window, root, 0, 0, x, y, &child);
}

/* A framed client that has become viewable, taken off the list; or None. */
static Window ShownClient(void)
{
	for (int i = 0; i < framedCount; i++) {
		XWindowAttributes a;
		if (!BigEnough(framed[i], &a, 1))
			continue;
		Window window = framed[i];
		memmove(framed + i, framed + i + 1, sizeof framed[0] * (size_t)(framedCount - i - 1));
		framedCount--;
		return window;
	}
	return None;
}

/* Is another client managing the root's children? Only one may select
 * SubstructureRedirect on it. */
static int WindowManagerRuns(void)
{
	xErrors = 0;
	XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
	XSync(display, False);
	int taken = xErrors != 0;
	XSelectInput(display, root, SubstructureNotifyMask);
	XSync(display, False);
	return taken;
}

/* The nested compositor's output: the largest viewable top-level window. */
static Window NestedOutput(int* x, int* y, int* width, int* height)
{
	Window rootReturn, parent, *children = NULL, output = None;
	unsigned count = 0;
	long largest = 0;
	if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
		Fail("cannot list the screen's windows");
	for (unsigned i = 0; i < count; i++) {
		XWindowAttributes a;
		if (!BigEnough(children[i], &a, 1) || a.override_redirect
			|| (long)a.width * a.height <= largest)
			continue;
		largest = (long)a.width * a.height;
		output = children[i];
		*width = a.width;
		*height = a.height;
	}
	if (children != NULL)
		XFree(children);
	if (output == None)
		Fail("--nested: no compositor's output window is shown");
	ScreenPosition(output, x, y);
	return output;
}

/* Waits until a new top-level client window big enough to be one is shown:
 * without a window manager its own MapNotify on the root, with one the
 * client inside the frame that was mapped. */
static Window WaitForMap(double deadline, int* x, int* y, int* width, int* height)
{
	int fd = ConnectionNumber(display);
	for (;;) {
		while (XPending(display)) {
			XEvent event;
			XNextEvent(display, &event);
			Window shown = None;
			if (event.type == ReparentNotify && event.xreparent.event == root
				&& event.xreparent.parent != root && !event.xreparent.override_redirect) {
				Follow(event.xreparent.window);
				shown = ShownClient();
			} else if (event.type == MapNotify && event.xmap.event == root) {
				XWindowAttributes a;
				if (!wmPresent && !event.xmap.override_redirect
					&& BigEnough(event.xmap.window, &a, 0))
					shown = event.xmap.window;
				else if (wmPresent)
					shown = ShownClient();
			} else if (event.type == MapNotify && wmPresent) {
				shown = ShownClient();
			}
			if (shown == None)
				continue;
			XWindowAttributes a;
			if (!BigEnough(shown, &a, 0))
				continue;
			ScreenPosition(shown, x, y);
			*width = a.width;
			*height = a.height;
			return shown;
		}
		double left = deadline - Now();
		if (left <= 0)
			Fail("no window was mapped in time");
		if (!ChildAlive())
			Fail("the program ended before mapping a window");
		struct pollfd p = {fd, POLLIN, 0};
		poll(&p, 1, left < 100 ? (int)left + 1 : 100);
	}
}

static unsigned long Pixel(XImage* image, int x, int y)
{
	if (image->bits_per_pixel == 32)
		return ((const uint32_t*)(image->data + (size_t)y * image->bytes_per_line))[x] & 0xffffff;
	return XGetPixel(image, x, y) & 0xffffff;
}

/* True when at least two distinct colours differ from the snapshot. */
static int Painted(XImage* now, XImage* before, int left, int top)
{
	unsigned long first = 0;
	int haveFirst = 0;
	for (int y = 0; y < now->height; y++) {
		int by = top + y;
		for (int x = 0; x < now->width; x++) {
			unsigned long pixel = Pixel(now, x, y);
			int bx = left + x;
			if (by >= 0 && by < before->height && bx >= 0 && bx < before->width
				&& Pixel(before, bx, by) == pixel)
				continue;
			if (!haveFirst) {
				first = pixel;
				haveFirst = 1;
			} else if (pixel != first) {
				return 1;
			}
		}
	}
	return 0;
}

/* Reads only the client's part of the screen (XGetImage fails on a window
 * that reaches past the screen's edge), never its frame. */
static void WaitForPaint(
	Window window, int x, int y, int width, int height, XImage* before, double deadline)
{
	int left = x < 0 ? -x : 0, top = y < 0 ? -y : 0;
	int right = x + width > before->width ? before->width - x : width;
	int bottom = y + height > before->height ? before->height - y : height;
	if (right <= left || bottom <= top)
		Fail("the window was mapped off the screen");
	for (;;) {
		xErrors = 0;
		XImage* image = XGetImage(display, window, left, top, (unsigned)(right - left),
			(unsigned)(bottom - top), AllPlanes, ZPixmap);
		if (image != NULL) {
			int done = !xErrors && Painted(image, before, x + left, y + top);
			XDestroyImage(image);
			if (done)
				return;
		}
		if (Now() > deadline)
			Fail("the window was mapped but not painted in time");
		SleepMs(1);
	}
}

/* Reads the window's part on the screen until it has held still for
 * `stillMs` and returns when the read that first showed its final pixels
 * was taken. */
static double WaitForStill(
	Window window, int x, int y, int width, int height, double since, double stillMs)
{
	int screenWidth = DisplayWidth(display, DefaultScreen(display));
	int screenHeight = DisplayHeight(display, DefaultScreen(display));
	int left = x < 0 ? -x : 0, top = y < 0 ? -y : 0;
	int right = x + width > screenWidth ? screenWidth - x : width;
	int bottom = y + height > screenHeight ? screenHeight - y : height;
	XImage* last = NULL;
	double changed = since;
	double deadline = since + timeoutSeconds * 1e3;
	for (;;) {
		double taken = Now();
		xErrors = 0;
		XImage* image = XGetImage(display, window, left, top, (unsigned)(right - left),
			(unsigned)(bottom - top), AllPlanes, ZPixmap);
		if (image == NULL || xErrors)
			Fail("--still: cannot read the window");
		if (last == NULL || last->bytes_per_line != image->bytes_per_line
			|| memcmp(last->data, image->data, (size_t)image->bytes_per_line * image->height)
				!= 0) {
			if (last != NULL)
				changed = taken;
			if (last != NULL)
				XDestroyImage(last);
			last = image;
		} else {
			XDestroyImage(image);
		}
		if (taken - changed >= stillMs)
			break;
		if (taken > deadline)
			Fail("--still: the window did not hold still in time");
		SleepMs(1);
	}
	XDestroyImage(last);
	return changed;
}

static long StatusField(const char* path, const char* field)
{
	FILE* file = fopen(path, "r");
	if (file == NULL)
		return -1;
	char line[256];
	size_t length = strlen(field);
	long value = -1;
	while (fgets(line, sizeof line, file)) {
		if (strncmp(line, field, length) == 0 && line[length] == ':') {
			value = atol(line + length + 1);
			break;
		}
	}
	fclose(file);
	return value;
}

/* Copies the program's smaps as it is now to PREFIX.SUFFIX. */
static void CopySmaps(const char* prefix, const char* suffix)
{
	if (prefix == NULL)
		return;
	char path[64], target[4096];
	snprintf(path, sizeof path, "/proc/%d/smaps", (int)child);
	snprintf(target, sizeof target, "%s.%s", prefix, suffix);
	FILE* in = fopen(path, "r");
	FILE* out = in != NULL ? fopen(target, "w") : NULL;
	if (out == NULL)
		Fail("cannot copy %s to %s", path, target);
	char buffer[65536];
	size_t n;
	while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
		fwrite(buffer, 1, n, out);
	fclose(in);
	fclose(out);
}

/* The program's minor page faults so far, all its threads together. */
static long MinorFaults(void)
{
	char path[64], line[1024];
	snprintf(path, sizeof path, "/proc/%d/stat", (int)child);
	FILE* file = fopen(path, "r");
	if (file == NULL)
		return -1;
	size_t got = fread(line, 1, sizeof line - 1, file);
	fclose(file);
	line[got] = '\0';
	/* After the command's name, which may hold spaces: state, then seven
	 * fields before minflt. */
	const char* rest = strrchr(line, ')');
	long minflt = -1;
	if (rest == NULL || sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %ld", &minflt) != 1)
		return -1;
	return minflt;
}

static void ReadText(const char* path, char* out, size_t size)
{
	out[0] = '\0';
	FILE* file = fopen(path, "r");
	if (file == NULL)
		return;
	if (fgets(out, (int)size, file) == NULL)
		out[0] = '\0';
	fclose(file);
	out[strcspn(out, "\n")] = '\0';
	for (char* c = out; *c; c++)
		if (*c == ' ' || *c == ',')
			*c = '_';
}

#define MAX_THREADS 256
struct ThreadSample {
	long tid;
	long switches;
	unsigned long long cpuNs;
};

/* Context switches and CPU time of every thread of the program. */
static int SampleThreads(struct ThreadSample* out)
{
	char path[128];
	snprintf(path, sizeof path, "/proc/%d/task", (int)child);
	DIR* dir = opendir(path);
	if (dir == NULL)
		return 0;
	int count = 0;
	struct dirent* entry;
	while ((entry = readdir(dir)) != NULL && count < MAX_THREADS) {
		if (entry->d_name[0] == '.')
			continue;
		struct ThreadSample* s = &out[count];
		s->tid = atol(entry->d_name);
		snprintf(path, sizeof path, "/proc/%d/task/%ld/status", (int)child, s->tid);
		s->switches = StatusField(path, "voluntary_ctxt_switches")
			+ StatusField(path, "nonvoluntary_ctxt_switches");
		snprintf(path, sizeof path, "/proc/%d/task/%ld/schedstat", (int)child, s->tid);
		FILE* file = fopen(path, "r");
		s->cpuNs = 0;
		if (file != NULL) {
			if (fscanf(file, "%llu", &s->cpuNs) != 1)
				s->cpuNs = 0;
			fclose(file);
		}
		count++;
	}
	closedir(dir);
	return count;
}

static void MeasureIdle(double seconds)
{
	static struct ThreadSample before[MAX_THREADS], after[MAX_THREADS];
	int beforeCount = SampleThreads(before);
	SleepMs(seconds * 1e3);
	int afterCount = SampleThreads(after);
	long switches = 0;
	unsigned long long cpu = 0;
	char threads[4096] = "";
	for (int i = 0; i < afterCount; i++) {
		long oldSwitches = 0;
		unsigned long long oldCpu = 0;
		for (int j = 0; j < beforeCount; j++) {
			if (before[j].tid == after[i].tid) {
				oldSwitches = before[j].switches;
				oldCpu = before[j].cpuNs;
			}
		}
		long woke = after[i].switches - oldSwitches;
		switches += woke;
		cpu += after[i].cpuNs - oldCpu;
		if (woke <= 0)
			continue;
		char path[128], comm[64], wchan[64], entry[192];
		snprintf(path, sizeof path, "/proc/%d/task/%ld/comm", (int)child, after[i].tid);
		ReadText(path, comm, sizeof comm);
		snprintf(path, sizeof path, "/proc/%d/task/%ld/wchan", (int)child, after[i].tid);
		ReadText(path, wchan, sizeof wchan);
		snprintf(entry, sizeof entry, "%s%ld:%s:%ld:%s", threads[0] ? "," : "", after[i].tid, comm,
			woke, wchan);
		strncat(threads, entry, sizeof threads - strlen(threads) - 1);
	}
	printf(" idle_cpu_ms=%.3f idle_switches=%ld idle_threads=%s", cpu / 1e6, switches,
		threads[0] ? threads : "-");
}

/* A point given inside a window, on the screen now. */
static void AddPosition(Window window, int* x, int* y)
{
	int wx, wy;
	ScreenPosition(window, &wx, &wy);
	*x += wx;
	*y += wy;
}

static void Click(int x, int y)
{
	XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
	XTestFakeButtonEvent(display, 1, True, CurrentTime);
	XTestFakeButtonEvent(display, 1, False, CurrentTime);
	XFlush(display);
}

/* Forgets events that came before now, so the next map is a new one. */
static void Drain(void)
{
	XSync(display, False);
	while (XPending(display)) {
		XEvent event;
		XNextEvent(display, &event);
	}
}

/* Are the rows [top, bottom) of the window, in its first `columns` columns,
 * all of `colour`? */
static int RowsAre(Window window, int top, int bottom, int columns, unsigned long colour)
{
	xErrors = 0;
	XImage* image = XGetImage(
		display, window, 0, top, (unsigned)columns, (unsigned)(bottom - top), AllPlanes, ZPixmap);
	if (image == NULL)
		return 0;
	int all = !xErrors;
	for (int y = 0; all && y < image->height; y++)
		for (int x = 0; all && x < image->width; x++)
			all = Pixel(image, x, y) == colour;
	XDestroyImage(image);
	return all;
}

/* Is the window's pixel at x,y within `tolerance` of `colour` in each channel? */
static int PixelNear(Window window, int x, int y, unsigned long colour, int tolerance)
{
	xErrors = 0;
	XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
	if (image == NULL)
		return 0;
	unsigned long p = Pixel(image, 0, 0);
	XDestroyImage(image);
	if (xErrors)
		return 0;
	for (int shift = 0; shift < 24; shift += 8) {
		int a = (int)((p >> shift) & 0xff), b = (int)((colour >> shift) & 0xff);
		if (abs(a - b) > tolerance)
			return 0;
	}
	return 1;
}

static int CompareMs(const void* a, const void* b)
{
	double x = *(const double*)a, y = *(const double*)b;
	return x < y ? -1 : x > y;
}

/* Grows the window step by step with xdotool, as a user's script would, and
 * times each step from the configure at the new size to the repaint. */
static void MeasureResize(Window window, int steps, unsigned long colour, const char* probe)
{
	enum { kMaxSteps = 100, kStripColumns = 60 };
	double times[kMaxSteps], own[kMaxSteps];
	int probeX = 0, probeY = 0;
	unsigned long probeColour = 0;
	if (probe != NULL && sscanf(probe, "%d,%d,%lx", &probeX, &probeY, &probeColour) != 3)
		Fail("a probe is DX,DY,RRGGBB");
	if (steps > kMaxSteps)
		steps = kMaxSteps;
	XSelectInput(display, window, StructureNotifyMask);
	XWindowAttributes a;
	if (!BigEnough(window, &a, 0))
		Fail("the window to resize is gone");
	int width = a.width, height = a.height;
	Drain();
	for (int step = 0; step < steps; step++) {
		char id[32], w[16], h[16];
		snprintf(id, sizeof id, "%lu", (unsigned long)window);
		snprintf(w, sizeof w, "%d", width + 8);
		snprintf(h, sizeof h, "%d", height + 6);
		pid_t tool = fork();
		if (tool < 0)
			Fail("fork: %s", strerror(errno));
		if (tool == 0) {
			execlp("xdotool", "xdotool", "windowsize", id, w, h, (char*)NULL);
			_exit(127);
		}
		double deadline = Now() + timeoutSeconds * 1e3, configured = 0;
		int newWidth = width, newHeight = height;
		while (configured == 0) {
			while (configured == 0 && XPending(display)) {
				XEvent event;
				XNextEvent(display, &event);
				if (event.type == ConfigureNotify && event.xconfigure.window == window
					&& (event.xconfigure.width != width || event.xconfigure.height != height)) {
					configured = Now();
					newWidth = event.xconfigure.width;
					newHeight = event.xconfigure.height;
				}
			}
			if (configured != 0)
				break;
			if (Now() > deadline)
				Fail("resize step %d: the window was not resized in time", step + 1);
			struct pollfd p = {ConnectionNumber(display), POLLIN, 0};
			poll(&p, 1, 10);
		}
		if (newHeight <= height)
			Fail("resize step %d: the window did not grow taller", step + 1);
		/* The window is read again as soon as the last answer is in: a step
		 * takes a few tenths of a millisecond, and a pause between reads
		 * would be most of what is measured. For the same reason xdotool is
		 * reaped only afterwards (its exit took 0.4 ms of a step on a bare
		 * server, where the configure comes while it is still running). */
		int columns = newWidth < kStripColumns ? newWidth : kStripColumns;
		while (!RowsAre(window, height, newHeight, columns, colour)) {
			if (Now() > configured + timeoutSeconds * 1e3)
				Fail("resize step %d: the window was not repainted in time", step + 1);
		}
		times[step] = Now() - configured;
		if (probe != NULL) {
			while (!PixelNear(window, newWidth - probeX, newHeight - probeY, probeColour, 24)) {
				if (Now() > configured + timeoutSeconds * 1e3)
					Fail("resize step %d: the program never drew its frame at the new size",
						step + 1);
			}
			own[step] = Now() - configured;
		}
		int status;
		waitpid(tool, &status, 0);
		if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
			Fail("resize step %d: xdotool windowsize failed", step + 1);
		width = newWidth;
		height = newHeight;
		/* A second configure of the same size may follow (the manager's). */
		Drain();
	}
	qsort(times, (size_t)steps, sizeof times[0], CompareMs);
	printf(" resize_ms=%.3f resize_max_ms=%.3f", times[steps / 2], times[steps - 1]);
	if (probe != NULL) {
		qsort(own, (size_t)steps, sizeof own[0], CompareMs);
		printf(" resize_own_ms=%.3f", own[steps / 2]);
	}
}

int main(int argc, char** argv)
{
	unsigned long rootColour = 0x2d5a87;
	const char *continueAt = NULL, *clickAt = NULL;
	int continueRelative = 0, clickRelative = 0;
	double settleMs = 300, idleSeconds = 0, stillMs = 0;
	int resizeSteps = 0;
	unsigned long resizeColour = 0x646496;
	const char* resizeProbe = NULL;
	const char* smapsPrefix = NULL;
	int nested = 0;
	int i = 1;
	for (; i < argc && strcmp(argv[i], "--") != 0; i++) {
		if (strcmp(argv[i], "--nested") == 0) {
			nested = 1;
			continue;
		}
		if (i + 1 >= argc)
			Fail("option %s needs a value", argv[i]);
		if (strcmp(argv[i], "--root") == 0)
			rootColour = strtoul(argv[++i], NULL, 16);
		else if (strcmp(argv[i], "--continue") == 0 || strcmp(argv[i], "--continue-rel") == 0) {
			continueRelative = argv[i][10] != '\0';
			continueAt = argv[++i];
		} else if (strcmp(argv[i], "--settle") == 0)
			settleMs = atof(argv[++i]);
		else if (strcmp(argv[i], "--still") == 0)
			stillMs = atof(argv[++i]);
		else if (strcmp(argv[i], "--idle") == 0)
			idleSeconds = atof(argv[++i]);
		else if (strcmp(argv[i], "--click") == 0 || strcmp(argv[i], "--click-rel") == 0) {
			clickRelative = argv[i][7] != '\0';
			clickAt = argv[++i];
		} else if (strcmp(argv[i], "--resize") == 0)
			resizeSteps = atoi(argv[++i]);
		else if (strcmp(argv[i], "--resize-colour") == 0)
			resizeColour = strtoul(argv[++i], NULL, 16);
		else if (strcmp(argv[i], "--resize-probe") == 0)
			resizeProbe = argv[++i];
		else if (strcmp(argv[i], "--smaps") == 0)
			smapsPrefix = argv[++i];
		else if (strcmp(argv[i], "--timeout") == 0)
			timeoutSeconds = atof(argv[++i]);
		else
			Fail("unknown option %s", argv[i]);
	}
	if (i + 1 >= argc)
		Fail("usage: firstframe [options] -- COMMAND [ARGS...]");
	char** command = argv + i + 1;
	int x, y;
	if ((continueAt && !ParsePoint(continueAt, &x, &y))
		|| (clickAt && !ParsePoint(clickAt, &x, &y)))
		Fail("a point is X,Y");
	if (nested && (continueAt || clickAt || resizeSteps > 0 || stillMs > 0))
		Fail("--nested measures the first frame only");

	display = XOpenDisplay(NULL);
	if (display == NULL)
		Fail("cannot open the display");
	XSetErrorHandler(IgnoreErrors);
	root = DefaultRootWindow(display);
	XSetWindowBackground(display, root, rootColour);
	XClearWindow(display, root);
	wmPresent = WindowManagerRuns();
	int wx, wy, ww, wh;
	Window output = nested ? NestedOutput(&wx, &wy, &ww, &wh) : None;
	XImage* before = nested ? StillSnapshot() : Snapshot();
	if (before == NULL)
		Fail("cannot read the screen");
	Drain();

	double t0 = Now();
	child = fork();
	if (child < 0)
		Fail("fork: %s", strerror(errno));
	if (child == 0) {
		setpgid(0, 0);
		/* What the program prints is not a measure; its errors still show. */
		int null = open("/dev/null", O_WRONLY);
		if (null >= 0)
			dup2(null, STDOUT_FILENO);
		execvp(command[0], command);
		fprintf(stderr, "firstframe: cannot run %s: %s\n", command[0], strerror(errno));
		_exit(127);
	}
	setpgid(child, child);

	Window window = output;
	if (!nested)
		window = WaitForMap(t0 + timeoutSeconds * 1e3, &wx, &wy, &ww, &wh);
	double mapped = Now();
	WaitForPaint(window, wx, wy, ww, wh, before, mapped + timeoutSeconds * 1e3);
	double painted = Now();
	char path[64];
	snprintf(path, sizeof path, "/proc/%d/status", (int)child);
	long hwm = StatusField(path, "VmHWM");
	long rss = StatusField(path, "VmRSS");
	CopySmaps(smapsPrefix, "first");
	if (nested) {
		printf("paint_ms=%.3f hwm_kb=%ld rss_kb=%ld", painted - t0, hwm, rss);
	} else {
		printf("map_ms=%.3f paint_ms=%.3f hwm_kb=%ld rss_kb=%ld wm=%d first_at=%d,%d,%dx%d",
			mapped - t0, painted - t0, hwm, rss, wmPresent, wx, wy, ww, wh);
	}
	if (stillMs > 0) {
		double still = WaitForStill(window, wx, wy, ww, wh, painted, stillMs);
		printf(" still_ms=%.3f still_hwm_kb=%ld", still - t0, StatusField(path, "VmHWM"));
	}
	fflush(stdout);

	if (continueAt != NULL) {
		ParsePoint(continueAt, &x, &y);
		if (continueRelative)
			AddPosition(window, &x, &y);
		XDestroyImage(before);
		SleepMs(settleMs);
		before = Snapshot();
		Drain();
		double clicked = Now();
		Click(x, y);
		window = WaitForMap(clicked + timeoutSeconds * 1e3, &wx, &wy, &ww, &wh);
		WaitForPaint(window, wx, wy, ww, wh, before, Now() + timeoutSeconds * 1e3);
		double shown = Now();
		long continueHwm = StatusField(path, "VmHWM");
		CopySmaps(smapsPrefix, "continue");
		printf(" continue_ms=%.3f main_at=%d,%d,%dx%d continue_hwm_kb=%ld", shown - clicked, wx, wy,
			ww, wh, continueHwm);
	}
	SleepMs(settleMs);
	if (idleSeconds > 0)
		MeasureIdle(idleSeconds);
	if (resizeSteps > 0)
		MeasureResize(window, resizeSteps, resizeColour, resizeProbe);
	if (clickAt != NULL) {
		ParsePoint(clickAt, &x, &y);
		if (clickRelative)
			AddPosition(window, &x, &y);
		XDestroyImage(before);
		before = Snapshot();
		Drain();
		long faults = MinorFaults();
		double clicked = Now();
		Click(x, y);
		window = WaitForMap(clicked + timeoutSeconds * 1e3, &wx, &wy, &ww, &wh);
		double clickMapped = Now();
		WaitForPaint(window, wx, wy, ww, wh, before, clickMapped + timeoutSeconds * 1e3);
		double clickPainted = Now();
		printf(" click_map_ms=%.3f click_paint_ms=%.3f click_faults=%ld", clickMapped - clicked,
			clickPainted - clicked, MinorFaults() - faults);
	}
	printf("\n");
	fflush(stdout);
	XDestroyImage(before);
	EndChild();
	XCloseDisplay(display);
	return 0;
}
