// SPDX-License-Identifier: MIT
#include "support/Display.h"

#include <cstring>

#include <poll.h>
#include <xcb/xcb.h>

namespace tvk {

// Runs Xvfb and an optional window manager as child processes, and reads and drives the screen
// through command-line X tools, except for one direct xcb connection in AwaitManager. The
// constructor tries display numbers until one serves, which sets fName. The tools and the manager
// get that name through DISPLAY, so the server has to be up before either can run. A start that
// fails leaves its reason in fError, which Ok() tests. The Await methods repeat the plain queries
// until they hold or the time is up.
XDisplay::XDisplay(WindowManager manager, std::vector<std::string> serverOptions)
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
		// fError may already hold what an earlier attempt left, which begins with a semicolon so
		// that it reads on from this sentence.
		fError = "no free display from :90 to :189 for Xvfb" + fError;
		return;
	}
	if (manager == kOpenbox)
		StartOpenbox();
	else if (manager == kIceWm)
		StartIceWm();
}

// The manager goes before the server, since it is a client of it. The negative pid signals the
// whole process group, so children of either process end too.
XDisplay::~XDisplay()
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

std::vector<unsigned long> XDisplay::VisibleIds(const std::string& wmClass) const
{
	std::vector<unsigned long> ids;
	// The anchors make xdotool match the whole class, not a part of it: "Echo" does not find
	// "TextEcho". The class is used as a regular expression. No match means no output, and so an
	// empty list.
	ToolOutput found = Tool({"xdotool", "search", "--onlyvisible", "--class", "^" + wmClass + "$"});
	std::stringstream lines(found.out);
	unsigned long id;
	while (lines >> id)
		ids.push_back(id);
	return ids;
}

std::optional<XWindow> XDisplay::Describe(unsigned long id) const
{
	ToolOutput info = Tool({"xwininfo", "-id", std::to_string(id)});
	if (!info.Ok())
		return std::nullopt;
	XWindow window;
	window.id = id;
	int found = 0;
	std::stringstream lines(info.out);
	std::string line;
	// Looks for the label in the current line and counts a hit; stoi skips the blanks after it, so
	// "  Width: 200" gives 200.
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
	// All four numbers have to be found; a window that went away or was described only in part
	// gives nullopt rather than a half-filled XWindow.
	if (found < 4)
		return std::nullopt;
	ToolOutput name = Tool({"xdotool", "getwindowname", std::to_string(id)});
	window.title = name.out.substr(0, name.out.find('\n'));
	return window;
}

std::vector<XWindow> XDisplay::VisibleWindows(const std::string& wmClass) const
{
	std::vector<XWindow> windows;
	for (unsigned long id : VisibleIds(wmClass)) {
		// A window can close or be unmapped between the search and this query, so it is asked
		// again and dropped if it no longer shows.
		if (auto window = Describe(id); window && window->viewable)
			windows.push_back(*window);
	}
	return windows;
}

std::optional<XWindow> XDisplay::AwaitWindow(
	const std::string& wmClass, const std::string& title, int timeoutMs) const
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

bool XDisplay::AwaitGone(unsigned long id, int timeoutMs) const
{
	return WaitUntil(
		[&] {
			// A destroyed window has no description and an unmapped one is not viewable; both
			// count as gone.
			auto window = Describe(id);
			return !window || !window->viewable;
		},
		timeoutMs, 30);
}

unsigned long XDisplay::ActiveWindow() const
{
	ToolOutput active = Tool({"xdotool", "getactivewindow"});
	// 0 stands for no active window, as no X window has that id.
	return active.Ok() ? std::strtoul(active.out.c_str(), nullptr, 10) : 0;
}

bool XDisplay::AwaitActive(unsigned long id, int timeoutMs) const
{
	return WaitUntil([&] { return ActiveWindow() == id; }, timeoutMs, 30);
}

std::string XDisplay::Property(unsigned long id, const std::string& name) const
{
	ToolOutput shown = Tool({"xprop", "-notype", "-id", std::to_string(id), name});
	std::string text = shown.out;
	while (!text.empty() && text.back() == '\n')
		text.pop_back();
	// Only the first line is searched for the failure texts, so a later line of a property's value
	// that contains them is still returned.
	const std::string first = text.substr(0, text.find('\n'));
	if (!shown.Ok() || first.find("not found") != std::string::npos
		|| first.find("no such atom") != std::string::npos)
		return std::string();
	return text;
}

Screenshot XDisplay::Shoot(std::string* error) const
{
	ToolOutput dump = Tool({"xwd", "-root", "-silent"});
	if (!dump.Ok()) {
		*error = "xwd failed: " + dump.err;
		return Screenshot();
	}
	return Screenshot::FromXwd(dump.out, error);
}

ToolOutput XDisplay::Click(int x, int y) const
{
	return Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

ToolOutput XDisplay::Keys(const std::vector<std::string>& keys) const
{
	// Each element is one press in order: {"alt+F4", "Tab"} is a chord and then a single key.
	std::vector<std::string> argv = {"xdotool", "key"};
	argv.insert(argv.end(), keys.begin(), keys.end());
	return Tool(argv);
}

void XDisplay::TryDisplay(const std::string& xvfb, int number)
{
	// Xvfb reports the display on this pipe once it serves it, and exits
	// when the number is taken: no race with another server starting.
	int ready[2];
	// Both ends start as close-on-exec; the flag is then cleared on the write end alone, so that
	// Xvfb inherits that descriptor but not the read end.
	if (pipe2(ready, O_CLOEXEC) != 0)
		return;
	fcntl(ready[1], F_SETFD, 0);
	fs::path output = fDir.Path() / ("xvfb-" + std::to_string(number));
	fs::create_directories(output);
	std::vector<std::string> argv = {xvfb, ":" + std::to_string(number), "-displayfd",
		std::to_string(ready[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
	argv.insert(argv.end(), fServerOptions.begin(), fServerOptions.end());
	auto server = std::make_unique<Process>(argv, std::map<std::string, std::string>{}, output);
	// With this copy closed, Xvfb holds the write end, and its exit shows as end of file below
	// instead of a wait for the whole timeout.
	close(ready[1]);
	std::string reported;
	pollfd fd = {ready[0], POLLIN, 0};
	// The number may arrive in pieces, so reading goes on until its newline. The timeout applies
	// to each wait, not to their sum.
	while (reported.find('\n') == std::string::npos && poll(&fd, 1, kPatienceMs) > 0) {
		char buffer[16];
		ssize_t got = read(ready[0], buffer, sizeof(buffer));
		if (got <= 0)
			break;
		reported.append(buffer, size_t(got));
	}
	close(ready[0]);
	if (reported.find('\n') == std::string::npos) {
		// No error is set here: the constructor's loop simply goes on to the next number.
		server.reset();
		return;
	}
	const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
	if (!WaitUntil([&] { return fs::exists(socket); }, kPatienceMs, 10)) {
		fError = "; Xvfb :" + std::to_string(number) + " made no socket " + socket.string();
		return;
	}
	// Set only once the server has both reported and made its socket; a non-empty fName is what
	// stops the constructor's loop.
	fServer = std::move(server);
	fName = ":" + std::to_string(number);
}

void XDisplay::StartOpenbox()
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
void XDisplay::StartIceWm()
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

void XDisplay::StartManager(const std::vector<std::string>& argv,
	std::map<std::string, std::string> env, const fs::path& output, const std::string& name)
{
	env["DISPLAY"] = fName;
	fManager = std::make_unique<Process>(argv, env, output);
	// The name has to occur in what wmctrl reports for the running manager; a started process
	// alone does not prove that it manages the display.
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
	// keymap changed; the window manager then takes its key bindings anew,
	// and keys pressed before it has (a test's alt+F4) reach the focused
	// window instead. Have that happen now, and wait until it is past it.
	ToolOutput warmed = Tool({"xdotool", "key", "shift"});
	if (!warmed.Ok())
		fError = "xdotool could not press a key on " + fName + ": " + warmed.err;
	else if (!AwaitManager())
		fError =
			name + " did not answer after the first key on " + fName + ": " + fManager->Stderr();
}

bool XDisplay::AwaitManager() const
{
	// xcb_connect returns an object even when it fails, so the error is tested separately and the
	// disconnect at the end runs in either case.
	xcb_connection_t* c = xcb_connect(fName.c_str(), nullptr);
	auto atom = [c](const char* name) {
		xcb_intern_atom_reply_t* reply =
			xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
		const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
		free(reply);
		return found;
	};
	bool answered = false;
	if (xcb_connection_has_error(c) == 0) {
		const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
		const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
		// The probe is never mapped; it only gives the manager a window to set the property on.
		// Its event mask is given at creation, before any request goes out, so the answer cannot
		// be missed.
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
			// Client messages to a window manager go to the root window with these two masks,
			// which select the client that manages its children.
			xcb_send_event(c, 0, root,
				XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
				reinterpret_cast<const char*>(&message));
			xcb_flush(c);
			pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
			// Waits at most 250 ms before the request is sent again, and less near the deadline:
			// with 90 ms left it waits 90.
			poll(&fd, 1, int(std::min<long long>(left, 250)));
			while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
				const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
				// The top bit only marks events sent by another client, so it is masked off before
				// the type is compared. The |= keeps an answer already seen while the rest of the
				// queue is drained and freed.
				answered |= (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
					&& change->window == probe && change->atom == extents;
				free(event);
			}
		}
	}
	// Closing the connection also makes the server destroy the probe window.
	xcb_disconnect(c);
	return answered;
}

} // namespace tvk
