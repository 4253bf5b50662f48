// SPDX-License-Identifier: MIT
// A real X display for end-to-end tests: Xvfb on a display number of its own,
// optionally a real window manager (openbox) on it, and the X tools a user's
// session has (xdotool, xwininfo, xwd) to find windows, click, type and take
// screenshots. Nothing here talks to the kit: what the tests see is what the
// X server shows.
#ifndef TVK_TESTS_DISPLAY_H
#define TVK_TESTS_DISPLAY_H

#include "support/Program.h"

#include "automation/PngWriter.h"
#include "server/Frame.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>

#include <poll.h>
#include <xcb/xcb.h>

namespace tvk {

// The full path of `name` on PATH, or "" when it is not installed.
inline std::string FindProgram(const std::string& name)
{
	const char* path = getenv("PATH");
	std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
	std::string folder;
	while (std::getline(folders, folder, ':')) {
		fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
		if (access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate))
			return candidate.string();
	}
	return std::string();
}

// Which of these programs are not installed, as a readable list ("" when all are).
inline std::string MissingPrograms(const std::vector<std::string>& names)
{
	std::string missing;
	for (const std::string& name : names) {
		if (FindProgram(name).empty())
			missing += (missing.empty() ? "" : ", ") + name;
	}
	return missing;
}

// How long a test waits for what a user would see: generous, for loaded
// machines and sanitizer builds; a passing test never waits this long.
const int kPatienceMs = 30000;

// Checks `done` every `intervalMs` until it holds or `timeoutMs` has passed.
template <typename Condition>
bool WaitUntil(Condition done, int timeoutMs = kPatienceMs, int intervalMs = 20)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (!done()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
	}
	return true;
}

struct ToolOutput {
	int status = -1; // -1: could not start, or killed at the time limit
	std::string out;
	std::string err;
	bool Ok() const { return status == 0; }
};

// Runs a program found on PATH to its end, with `env` added to (and DISPLAY
// and WAYLAND_DISPLAY taken out of) the test's environment.
inline ToolOutput RunTool(const std::vector<std::string>& argv,
	const std::map<std::string, std::string>& env, int timeoutMs = 20000)
{
	ToolOutput result;
	const std::string program = FindProgram(argv.at(0));
	if (program.empty()) {
		result.err = argv[0] + " is not installed";
		return result;
	}
	int outPipe[2], errPipe[2];
	if (pipe2(outPipe, O_CLOEXEC) != 0) {
		result.err = std::string("pipe: ") + strerror(errno);
		return result;
	}
	if (pipe2(errPipe, O_CLOEXEC) != 0) {
		result.err = std::string("pipe: ") + strerror(errno);
		close(outPipe[0]);
		close(outPipe[1]);
		return result;
	}

	std::vector<std::string> environment = ChildEnvironment(env);
	std::vector<std::string> arguments = argv;
	std::vector<char*> args, envp;
	for (auto& a : arguments)
		args.push_back(a.data());
	args.push_back(nullptr);
	for (auto& e : environment)
		envp.push_back(e.data());
	envp.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
	posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
	pid_t pid = -1;
	const int spawned =
		posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	close(outPipe[1]);
	close(errPipe[1]);
	if (spawned != 0) {
		result.err = "cannot start " + program + ": " + strerror(spawned);
		close(outPipe[0]);
		close(errPipe[0]);
		return result;
	}

	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
	std::string* sinks[2] = {&result.out, &result.err};
	int open = 2;
	bool timedOut = false;
	while (open > 0) {
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now())
						.count();
		if (left <= 0) {
			timedOut = true;
			break;
		}
		if (poll(fds, 2, int(left)) < 0 && errno != EINTR)
			break;
		for (int i = 0; i < 2; i++) {
			if (fds[i].fd < 0 || fds[i].revents == 0)
				continue;
			char buffer[65536];
			ssize_t got = read(fds[i].fd, buffer, sizeof(buffer));
			if (got > 0) {
				sinks[i]->append(buffer, size_t(got));
				continue;
			}
			if (got < 0 && errno == EINTR)
				continue;
			close(fds[i].fd);
			fds[i].fd = -1;
			open--;
		}
	}
	for (pollfd& fd : fds) {
		if (fd.fd >= 0)
			close(fd.fd);
	}
	if (timedOut)
		kill(pid, SIGKILL);
	int status = 0;
	waitpid(pid, &status, 0);
	if (timedOut) {
		result.err +=
			"\n" + argv[0] + " did not finish within " + std::to_string(timeoutMs) + " ms";
		return result;
	}
	result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	return result;
}

struct Rgb {
	int r = -1, g = -1, b = -1;
	bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
	return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 8)
{
	return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance
		&& std::abs(a.b - b.b) <= tolerance;
}

// The screen as the X server holds it, read from the dump `xwd` writes.
class Screenshot {
public:
	// An xwd dump (ZPixmap, 24 or 32 bits a pixel, true colour) decoded;
	// empty with `error` set when it is something else.
	static Screenshot FromXwd(const std::string& dump, std::string* error)
	{
		Screenshot shot;
		const size_t kHeaderWords = 25;
		if (dump.size() < kHeaderWords * 4) {
			*error =
				"xwd dump too short for its header (" + std::to_string(dump.size()) + " bytes)";
			return shot;
		}
		// The header is always big-endian.
		auto word = [&](size_t i) {
			const unsigned char* p = reinterpret_cast<const unsigned char*>(dump.data()) + i * 4;
			return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
		};
		const uint32_t headerSize = word(0), format = word(2), width = word(4), height = word(5),
					   byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12),
					   redMask = word(14), greenMask = word(15), blueMask = word(16),
					   colours = word(19);
		const uint32_t kZPixmap = 2;
		if (format != kZPixmap || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
			*error = "xwd dump is not a 24/32-bit ZPixmap (format " + std::to_string(format) + ", "
				+ std::to_string(bitsPerPixel) + " bits a pixel)";
			return shot;
		}
		const size_t start = size_t(headerSize) + size_t(colours) * 12;
		if (dump.size() < start + size_t(bytesPerLine) * height) {
			*error = "xwd dump is shorter than its " + std::to_string(width) + "x"
				+ std::to_string(height) + " pixels";
			return shot;
		}
		auto channel = [](uint32_t pixel, uint32_t mask) {
			if (mask == 0)
				return 0u;
			int shift = std::countr_zero(mask);
			uint32_t maximum = mask >> shift;
			return ((pixel & mask) >> shift) * 255u / maximum;
		};
		const int bytes = int(bitsPerPixel / 8);
		shot.fFrame = kit::Frame(int32(width), int32(height), 0xff000000u);
		for (uint32_t y = 0; y < height; y++) {
			const unsigned char* row = reinterpret_cast<const unsigned char*>(dump.data()) + start
				+ size_t(y) * bytesPerLine;
			for (uint32_t x = 0; x < width; x++) {
				const unsigned char* p = row + size_t(x) * bytes;
				uint32_t pixel = 0;
				for (int i = 0; i < bytes; i++) {
					int shift = byteOrder == 0 ? 8 * i : 8 * (bytes - 1 - i);
					pixel |= uint32_t(p[i]) << shift;
				}
				shot.fFrame.pixels[size_t(y) * width + x] = 0xff000000u
					| channel(pixel, redMask) << 16 | channel(pixel, greenMask) << 8
					| channel(pixel, blueMask);
			}
		}
		return shot;
	}

	bool Empty() const { return fFrame.width == 0; }
	int Width() const { return fFrame.width; }
	int Height() const { return fFrame.height; }

	// {-1, -1, -1} outside the screen.
	Rgb At(int x, int y) const
	{
		if (!fFrame.Contains(x, y))
			return Rgb();
		uint32_t p = fFrame.At(x, y);
		return Rgb{int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff)};
	}

	// How many pixels of the inclusive rectangle satisfy `test`.
	template <typename Test>
	int Count(int left, int top, int right, int bottom, Test test) const
	{
		int count = 0;
		for (int y = top; y <= bottom; y++) {
			for (int x = left; x <= right; x++) {
				if (test(At(x, y)))
					count++;
			}
		}
		return count;
	}

	// The inclusive rectangle, clipped to the screen.
	Screenshot Crop(int left, int top, int right, int bottom) const
	{
		Screenshot part;
		left = std::max(left, 0);
		top = std::max(top, 0);
		right = std::min(right, fFrame.width - 1);
		bottom = std::min(bottom, fFrame.height - 1);
		if (right < left || bottom < top)
			return part;
		part.fFrame = kit::Frame(right - left + 1, bottom - top + 1, 0);
		for (int y = top; y <= bottom; y++) {
			for (int x = left; x <= right; x++)
				part.fFrame.pixels[size_t(y - top) * part.fFrame.width + (x - left)] =
					fFrame.At(x, y);
		}
		return part;
	}

	bool operator==(const Screenshot& other) const
	{
		return fFrame.width == other.fFrame.width && fFrame.height == other.fFrame.height
			&& fFrame.pixels == other.fFrame.pixels;
	}

	bool Save(const fs::path& path, std::string* error) const
	{
		return kit::automation::WritePng(path.string(), fFrame, error);
	}

private:
	kit::Frame fFrame;
};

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
	explicit XDisplay(WindowManager manager = kOpenbox, std::vector<std::string> serverOptions = {})
		: fServerOptions(std::move(serverOptions))
	{
		const std::string xvfb = FindProgram("Xvfb");
		if (xvfb.empty()) {
			fError = "Xvfb is not installed";
			return;
		}
		for (int number = 90; number < 190 && fName.empty(); number++)
			TryDisplay(xvfb, number);
		if (fName.empty()) {
			fError = "no free display from :90 to :189 for Xvfb" + fError;
			return;
		}
		if (manager == kOpenbox)
			StartOpenbox();
		else if (manager == kIceWm)
			StartIceWm();
	}

	~XDisplay()
	{
		// Politely first, so that Xvfb takes its socket and lock file with it.
		for (std::unique_ptr<Process>* process : {&fManager, &fServer}) {
			if (*process == nullptr || (*process)->Pid() <= 0)
				continue;
			kill(-(*process)->Pid(), SIGTERM);
			(*process)->Wait(5000);
			process->reset();
		}
	}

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
	std::vector<unsigned long> VisibleIds(const std::string& wmClass) const
	{
		std::vector<unsigned long> ids;
		ToolOutput found =
			Tool({"xdotool", "search", "--onlyvisible", "--class", "^" + wmClass + "$"});
		std::stringstream lines(found.out);
		unsigned long id;
		while (lines >> id)
			ids.push_back(id);
		return ids;
	}

	std::optional<XWindow> Describe(unsigned long id) const
	{
		ToolOutput info = Tool({"xwininfo", "-id", std::to_string(id)});
		if (!info.Ok())
			return std::nullopt;
		XWindow window;
		window.id = id;
		int found = 0;
		std::stringstream lines(info.out);
		std::string line;
		auto number = [&](const char* label, int* value) {
			size_t at = line.find(label);
			if (at == std::string::npos)
				return;
			*value = std::stoi(line.substr(at + strlen(label)));
			found++;
		};
		while (std::getline(lines, line)) {
			number("Absolute upper-left X:", &window.left);
			number("Absolute upper-left Y:", &window.top);
			number("Width:", &window.width);
			number("Height:", &window.height);
			if (line.find("Map State:") != std::string::npos)
				window.viewable = line.find("IsViewable") != std::string::npos;
		}
		if (found < 4)
			return std::nullopt;
		ToolOutput name = Tool({"xdotool", "getwindowname", std::to_string(id)});
		window.title = name.out.substr(0, name.out.find('\n'));
		return window;
	}

	std::vector<XWindow> VisibleWindows(const std::string& wmClass) const
	{
		std::vector<XWindow> windows;
		for (unsigned long id : VisibleIds(wmClass)) {
			if (auto window = Describe(id); window && window->viewable)
				windows.push_back(*window);
		}
		return windows;
	}

	// The visible window of that class and title, once there is one.
	std::optional<XWindow> AwaitWindow(
		const std::string& wmClass, const std::string& title, int timeoutMs = kPatienceMs) const
	{
		std::optional<XWindow> shown;
		WaitUntil(
			[&] {
				for (const XWindow& w : VisibleWindows(wmClass)) {
					if (w.title == title) {
						shown = w;
						return true;
					}
				}
				return false;
			},
			timeoutMs, 30);
		return shown;
	}

	bool AwaitGone(unsigned long id, int timeoutMs = kPatienceMs) const
	{
		return WaitUntil(
			[&] {
				auto window = Describe(id);
				return !window || !window->viewable;
			},
			timeoutMs, 30);
	}

	unsigned long ActiveWindow() const
	{
		ToolOutput active = Tool({"xdotool", "getactivewindow"});
		return active.Ok() ? std::strtoul(active.out.c_str(), nullptr, 10) : 0;
	}

	bool AwaitActive(unsigned long id, int timeoutMs = kPatienceMs) const
	{
		return WaitUntil([&] { return ActiveWindow() == id; }, timeoutMs, 30);
	}

	// A property of a window as xprop prints it without its type
	// ("WM_CLASS = \"a\", \"B\"", some on several lines), or "" when the
	// window has none.
	std::string Property(unsigned long id, const std::string& name) const
	{
		ToolOutput shown = Tool({"xprop", "-notype", "-id", std::to_string(id), name});
		std::string text = shown.out;
		while (!text.empty() && text.back() == '\n')
			text.pop_back();
		const std::string first = text.substr(0, text.find('\n'));
		if (!shown.Ok() || first.find("not found") != std::string::npos
			|| first.find("no such atom") != std::string::npos)
			return std::string();
		return text;
	}

	// The whole screen, or an empty one with `error` set.
	Screenshot Shoot(std::string* error) const
	{
		ToolOutput dump = Tool({"xwd", "-root", "-silent"});
		if (!dump.Ok()) {
			*error = "xwd failed: " + dump.err;
			return Screenshot();
		}
		return Screenshot::FromXwd(dump.out, error);
	}

	// A click of the first button at a point of the screen, as the pointer
	// would make it. The server takes the move before the click, as they come
	// in order; "mousemove --sync" would hang when the pointer is there already.
	ToolOutput Click(int x, int y) const
	{
		return Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
	}

	// Key presses on whatever window has the keyboard focus ("Return", "Tab",
	// "alt+F4" ...).
	ToolOutput Keys(const std::vector<std::string>& keys) const
	{
		std::vector<std::string> argv = {"xdotool", "key"};
		argv.insert(argv.end(), keys.begin(), keys.end());
		return Tool(argv);
	}

private:
	void TryDisplay(const std::string& xvfb, int number)
	{
		// Xvfb reports the display on this pipe once it serves it, and exits
		// when the number is taken: no race with another server starting.
		int ready[2];
		if (pipe2(ready, O_CLOEXEC) != 0)
			return;
		fcntl(ready[1], F_SETFD, 0);
		fs::path output = fDir.Path() / ("xvfb-" + std::to_string(number));
		fs::create_directories(output);
		std::vector<std::string> argv = {xvfb, ":" + std::to_string(number), "-displayfd",
			std::to_string(ready[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
			"-noreset"};
		argv.insert(argv.end(), fServerOptions.begin(), fServerOptions.end());
		auto server = std::make_unique<Process>(argv, std::map<std::string, std::string>{}, output);
		close(ready[1]);
		std::string reported;
		pollfd fd = {ready[0], POLLIN, 0};
		while (reported.find('\n') == std::string::npos && poll(&fd, 1, kPatienceMs) > 0) {
			char buffer[16];
			ssize_t got = read(ready[0], buffer, sizeof(buffer));
			if (got <= 0)
				break;
			reported.append(buffer, size_t(got));
		}
		close(ready[0]);
		if (reported.find('\n') == std::string::npos) {
			server.reset();
			return;
		}
		const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
		if (!WaitUntil([&] { return fs::exists(socket); }, kPatienceMs, 10)) {
			fError = "; Xvfb :" + std::to_string(number) + " made no socket " + socket.string();
			return;
		}
		fServer = std::move(server);
		fName = ":" + std::to_string(number);
	}

	void StartOpenbox()
	{
		const std::string openbox = FindProgram("openbox");
		if (openbox.empty()) {
			fError = "openbox is not installed";
			return;
		}
		fs::path output = fDir.Path() / "openbox";
		fs::create_directories(output / "config");
		fs::create_directories(output / "cache");
		// Its configuration and cache stay in the test's own folder.
		StartManager({openbox, "--sm-disable"},
			{{"XDG_CONFIG_HOME", (output / "config").string()},
				{"XDG_CACHE_HOME", (output / "cache").string()}},
			output, "Openbox");
	}

	// IceWM, without its task bar, its settings in the test's folder.
	void StartIceWm()
	{
		const std::string icewm = FindProgram("icewm");
		if (icewm.empty()) {
			fError = "icewm is not installed";
			return;
		}
		fs::path output = fDir.Path() / "icewm";
		fs::create_directories(output / "config");
		WriteFile(output / "config" / "preferences", "ShowTaskBar=0\n");
		StartManager({icewm},
			{{"HOME", output.string()}, {"ICEWM_PRIVCFG", (output / "config").string()}}, output,
			"IceWM");
	}

	void StartManager(const std::vector<std::string>& argv, std::map<std::string, std::string> env,
		const fs::path& output, const std::string& name)
	{
		env["DISPLAY"] = fName;
		fManager = std::make_unique<Process>(argv, env, output);
		const bool managing = WaitUntil(
			[&] {
				ToolOutput manager = Tool({"wmctrl", "-m"});
				return manager.Ok() && manager.out.find(name) != std::string::npos;
			},
			kPatienceMs, 30);
		if (!managing) {
			fError = name + " did not take over " + fName + ": " + fManager->Stderr();
			return;
		}
		// The first key pressed through XTEST switches the server's core
		// keyboard over to the XTEST device, which tells every client the
		// keymap changed; openbox then takes its key bindings anew, and keys
		// pressed before it has (a test's alt+F4) reach the focused window
		// instead. Have that happen now, and wait until openbox is past it.
		ToolOutput warmed = Tool({"xdotool", "key", "shift"});
		if (!warmed.Ok())
			fError = "xdotool could not press a key on " + fName + ": " + warmed.err;
		else if (!AwaitManager())
			fError = name + " did not answer after the first key on " + fName + ": "
				+ fManager->Stderr();
	}

public:
	// True once the window manager has handled every event that reached it
	// before this call: it answers a _NET_REQUEST_FRAME_EXTENTS by setting
	// _NET_FRAME_EXTENTS on the window, in the order its events came. While
	// it is still starting it may throw away what is queued for it, so the
	// request goes again until an answer comes.
	bool AwaitManager() const
	{
		xcb_connection_t* c = xcb_connect(fName.c_str(), nullptr);
		auto atom = [c](const char* name) {
			xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
				c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
			const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
			free(reply);
			return found;
		};
		bool answered = false;
		if (xcb_connection_has_error(c) == 0) {
			const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
			const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
			const xcb_window_t probe = xcb_generate_id(c);
			const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
			xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 8, 8, 0,
				XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &watch);
			xcb_client_message_event_t message = {};
			message.response_type = XCB_CLIENT_MESSAGE;
			message.format = 32;
			message.window = probe;
			message.type = atom("_NET_REQUEST_FRAME_EXTENTS");
			const auto deadline =
				std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
			while (!answered && xcb_connection_has_error(c) == 0) {
				const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
					deadline - std::chrono::steady_clock::now())
									  .count();
				if (left <= 0)
					break;
				xcb_send_event(c, 0, root,
					XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
					reinterpret_cast<const char*>(&message));
				xcb_flush(c);
				pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
				poll(&fd, 1, int(std::min<long long>(left, 250)));
				while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
					const auto* change =
						reinterpret_cast<const xcb_property_notify_event_t*>(event);
					answered |= (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
						&& change->window == probe && change->atom == extents;
					free(event);
				}
			}
		}
		xcb_disconnect(c);
		return answered;
	}

private:
	std::vector<std::string> fServerOptions;
	TempDir fDir;
	std::unique_ptr<Process> fServer;
	std::unique_ptr<Process> fManager;
	std::string fName;
	std::string fError;
};

} // namespace tvk

#endif
