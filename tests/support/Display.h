// SPDX-License-Identifier: MIT
// A real X display for end-to-end tests: Xvfb on a display number of its own,
// optionally a real window manager (openbox) on it, and the X tools a user's
// session has (xdotool, xwininfo, xwd) to find windows, click, type and take
// screenshots. Nothing here talks to the kit: what the tests see is what the
// X server shows.
#ifndef TVK_TESTS_DISPLAY_H
#define TVK_TESTS_DISPLAY_H

#include "support/Program.h"
#include "support/Screenshot.h"
#include "support/Tools.h"

// The tests that include this have found these through it since it held
// the screenshots and the tools too.
#include "automation/PngWriter.h"
#include "server/Frame.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>

#include <poll.h>
#include <xcb/xcb.h>

namespace tvk {

// A top-level client window as xwininfo describes it: where its content
// sits on the screen (inside the window manager's frame).
struct XWindow {
	unsigned long id = 0;
	std::string title;
	int left = 0, top = 0, width = 0, height = 0;
	bool viewable = false;

	int ScreenX(int x) const { return left + x; }
	int ScreenY(int y) const { return top + y; }
};

inline std::ostream& operator<<(std::ostream& out, const XWindow& w)
{
	return out << w.id << " \"" << w.title << "\" " << w.width << "x" << w.height << "+" << w.left
			   << "+" << w.top << (w.viewable ? "" : " (not viewable)");
}
class XDisplay {
public:
	enum WindowManager { kBare, kOpenbox, kIceWm };

	// Starts Xvfb on the first free display from :90 (with `serverOptions`
	// added, as "-extension MIT-SHM") and, when asked, openbox on it; Ok()
	// says whether both are up.
	explicit XDisplay(
		WindowManager manager = kOpenbox, std::vector<std::string> serverOptions = {});

	~XDisplay();

	XDisplay(const XDisplay&) = delete;
	XDisplay& operator=(const XDisplay&) = delete;

	bool Ok() const { return fError.empty(); }
	const std::string& Error() const { return fError; }

	// The X server goes away under its clients, as when it crashes.
	void KillServer()
	{
		if (fServer != nullptr && fServer->Pid() > 0) {
			kill(-fServer->Pid(), SIGKILL);
			fServer->Wait(5000);
		}
	}
	const std::string& Name() const { return fName; }
	int Width() const { return 1024; }
	int Height() const { return 768; }

	// For the programs on this display. A desktop session names its D-Bus
	// session bus; this one has none, and says so, or else libdbus (which
	// SDL_Init asks for a bus) forks to start one through the X server, and
	// that fork can deadlock in a sanitized, many-threaded program.
	std::map<std::string, std::string> Env() const
	{
		return {{"DISPLAY", fName}, {"DBUS_SESSION_BUS_ADDRESS", NoSessionBus()}};
	}

	std::string NoSessionBus() const
	{
		return "unix:path=" + (fDir.Path() / "no-session-bus").string();
	}

	ToolOutput Tool(const std::vector<std::string>& argv, int timeoutMs = 20000) const
	{
		return RunTool(argv, Env(), timeoutMs);
	}

	// The viewable top-level windows whose WM_CLASS is `wmClass`.
	std::vector<unsigned long> VisibleIds(const std::string& wmClass) const;

	std::optional<XWindow> Describe(unsigned long id) const;

	std::vector<XWindow> VisibleWindows(const std::string& wmClass) const;

	// The visible window of that class and title, once there is one.
	std::optional<XWindow> AwaitWindow(
		const std::string& wmClass, const std::string& title, int timeoutMs = kPatienceMs) const;

	bool AwaitGone(unsigned long id, int timeoutMs = kPatienceMs) const;

	unsigned long ActiveWindow() const;

	bool AwaitActive(unsigned long id, int timeoutMs = kPatienceMs) const;

	// A property of a window as xprop prints it without its type
	// ("WM_CLASS = \"a\", \"B\"", some on several lines), or "" when the
	// window has none.
	std::string Property(unsigned long id, const std::string& name) const;

	// The whole screen, or an empty one with `error` set.
	Screenshot Shoot(std::string* error) const;

	// A click of the first button at a point of the screen, as the pointer
	// would make it. The server takes the move before the click, as they come
	// in order; "mousemove --sync" would hang when the pointer is there already.
	ToolOutput Click(int x, int y) const;

	// Key presses on whatever window has the keyboard focus ("Return", "Tab",
	// "alt+F4" ...).
	ToolOutput Keys(const std::vector<std::string>& keys) const;

	// True once the window manager has handled every event that reached it
	// before this call: it answers a _NET_REQUEST_FRAME_EXTENTS by setting
	// _NET_FRAME_EXTENTS on the window, in the order its events came. While
	// it is still starting it may throw away what is queued for it, so the
	// request goes again until an answer comes.
	bool AwaitManager() const;

private:
	void TryDisplay(const std::string& xvfb, int number);
	void StartOpenbox();
	void StartIceWm();
	void StartManager(const std::vector<std::string>& argv, std::map<std::string, std::string> env,
		const fs::path& output, const std::string& name);

	std::vector<std::string> fServerOptions;
	TempDir fDir;
	std::unique_ptr<Process> fServer;
	std::unique_ptr<Process> fManager;
	std::string fName;
	std::string fError;
};

} // namespace tvk

#endif
