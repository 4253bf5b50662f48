// SPDX-License-Identifier: MIT
// Weston on a bare private Xvfb, serving a socket in a private runtime
// folder: a real compositor for the kit's Wayland clients, whose output the
// test reads back from the Xvfb and whose seat is that Xvfb's pointer and
// keyboard.
//
// Its X11 backend rather than its headless one: the headless backend offers
// no wl_seat, and the SDL 2.26 of Debian 12 crashes in SDL_Init on a
// compositor without one (fixed in later SDL).
#ifndef TVK_TESTS_SUPPORT_WESTON_H
#define TVK_TESTS_SUPPORT_WESTON_H

#include "support/Display.h"

namespace tvk {

class Weston {
public:
	// `scale`: the output's, as a HiDPI screen has it; the output covers
	// the X screen whatever it is. `env`: more of weston's environment
	// (WAYLAND_DEBUG=server logs every request its clients make).
	explicit Weston(int scale = 1, const std::map<std::string, std::string>& env = {})
	{
		if (!fDisplay.Ok()) {
			fError = fDisplay.Error();
			return;
		}
		fs::permissions(RuntimeDir(), fs::perms::owner_all, fs::perm_options::replace);
		fs::create_directories(fDir.Path() / "weston");
		fSocket = "tvk-e2e-" + std::to_string(getpid());
		std::map<std::string, std::string> environment = env;
		environment.insert(
			{{"DISPLAY", fDisplay.Name()}, {"DBUS_SESSION_BUS_ADDRESS", fDisplay.NoSessionBus()},
				{"XDG_RUNTIME_DIR", RuntimeDir().string()}});
		fProcess = std::make_unique<Process>(
			std::vector<std::string>{FindProgram("weston"), "--backend=x11-backend.so",
				"--use-pixman", "--no-config", "--idle-time=0", "--socket=" + fSocket,
				"--width=" + std::to_string(fDisplay.Width() / scale),
				"--height=" + std::to_string(fDisplay.Height() / scale),
				"--scale=" + std::to_string(scale)},
			environment, fDir.Path() / "weston");
		const fs::path socket = RuntimeDir() / fSocket;
		if (!WaitUntil([&] { return fs::exists(socket) || !fProcess->Running(); }, kPatienceMs, 10)
			|| !fs::exists(socket))
			fError = "weston made no socket " + socket.string() + ":\n" + fProcess->Stderr();
	}

	~Weston() { Stop(SIGTERM); }

	Weston(const Weston&) = delete;
	Weston& operator=(const Weston&) = delete;

	// As a compositor that crashes goes: at once, without a word to its clients.
	void Kill() { Stop(SIGKILL); }

	bool Ok() const { return fError.empty(); }
	const std::string& Error() const { return fError; }
	const std::string& Socket() const { return fSocket; }
	fs::path RuntimeDir() const { return fRuntime.Path(); }
	// The X screen weston's output window covers, from its left-top corner.
	const XDisplay& Output() const { return fDisplay; }
	std::string Log() const { return fProcess != nullptr ? fProcess->Stderr() : ""; }

	// What a Wayland client of this compositor needs, and no X display.
	std::map<std::string, std::string> ClientEnv() const
	{
		return {{"WAYLAND_DISPLAY", fSocket}, {"XDG_RUNTIME_DIR", RuntimeDir().string()},
			{"DBUS_SESSION_BUS_ADDRESS", fDisplay.NoSessionBus()}};
	}

private:
	void Stop(int signal)
	{
		if (fProcess == nullptr || fProcess->Pid() <= 0 || !fProcess->Running())
			return;
		kill(-fProcess->Pid(), signal);
		fProcess->Wait(5000);
	}

	XDisplay fDisplay{XDisplay::kBare};
	TempDir fDir;
	TempDir fRuntime;
	std::unique_ptr<Process> fProcess;
	std::string fSocket;
	std::string fError;
};

} // namespace tvk

#endif
