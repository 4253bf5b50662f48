// SPDX-License-Identifier: MIT
// The desktop around an installed `tolvanek`, for the tests of how its
// report is found: a session bus of the test's own, a notification service
// on it, and an xdg-open that notes what it is asked to open.
#ifndef TVK_TESTS_NOTIFICATIONS_H
#define TVK_TESTS_NOTIFICATIONS_H

#include "support/Program.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

namespace tvk {

// A session bus of the test's own, its socket in the test's folder; the
// address is empty when none could be started.
class PrivateSessionBus {
public:
	explicit PrivateSessionBus(const fs::path& dir)
	{
		fs::create_directories(dir);
		const fs::path config = dir / "session.conf";
		WriteFile(config,
			"<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
			" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
			"<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
				+ dir.string()
				+ "</listen>\n  <auth>EXTERNAL</auth>\n"
				  "  <policy context=\"default\">\n    <allow send_destination=\"*\"/>\n"
				  "    <allow receive_sender=\"*\"/>\n    <allow own=\"*\"/>\n"
				  "  </policy>\n</busconfig>\n");
		fDaemon = std::make_unique<Process>(
			std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + config.string(),
				"--nofork", "--nopidfile", "--print-address=1"},
			std::map<std::string, std::string>{}, dir);
		Eventually([&] { return fDaemon->Stdout().find('\n') != std::string::npos; });
		const std::string out = fDaemon->Stdout();
		if (out.find('\n') != std::string::npos)
			fAddress = out.substr(0, out.find('\n'));
	}

	const std::string& Address() const { return fAddress; }

private:
	std::unique_ptr<Process> fDaemon;
	std::string fAddress;
};

// The desktop's notification service on `bus`, answering each notification
// as `answer` says (default, close, none), noting each in `log`.
inline std::unique_ptr<Process> StartNotificationService(
	const PrivateSessionBus& bus, const fs::path& log, const std::string& answer)
{
	const fs::path dir = log.parent_path() / ("service-" + answer);
	fs::create_directories(dir);
	auto service = std::make_unique<Process>(
		std::vector<std::string>{
			(BinaryDir() / "tests" / "fake-notifications").string(), log.string(), answer},
		std::map<std::string, std::string>{{"DBUS_SESSION_BUS_ADDRESS", bus.Address()}}, dir);
	Eventually([&] { return service->Stdout() == "ready\n"; });
	return service;
}

// The notifications the service was asked to show, each its fields.
inline std::vector<std::map<std::string, std::string>> Notifications(const fs::path& log)
{
	std::vector<std::map<std::string, std::string>> shown(1);
	std::istringstream in(ReadFile(log));
	for (std::string line; std::getline(in, line);) {
		if (line.empty()) {
			shown.emplace_back();
			continue;
		}
		const size_t colon = line.find(": ");
		shown.back()[line.substr(0, colon)] =
			colon == std::string::npos ? "" : line.substr(colon + 2);
	}
	shown.pop_back();
	return shown;
}

// A folder with an xdg-open that only notes what it was asked to open, to
// put first on PATH.
inline fs::path FakeOpener(const fs::path& dir, const fs::path& opened)
{
	fs::create_directories(dir);
	WriteFile(dir / "xdg-open",
		"#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + opened.string() + ".new' && mv '"
			+ opened.string() + ".new' '" + opened.string() + "'\n");
	fs::permissions(dir / "xdg-open", fs::perms(0755));
	return dir;
}

inline std::string WithOpener(const fs::path& dir)
{
	const char* path = getenv("PATH");
	return dir.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

// The launcher prints the message each button sends, and nothing else.
inline bool OnlyTheLaunchersOwnOutput(const std::string& out)
{
	std::istringstream in(out);
	for (std::string line; std::getline(in, line);) {
		if (line.rfind("Performing....:  BMessage(", 0) != 0 && line.rfind("    ", 0) != 0
			&& line != "}")
			return false;
	}
	return true;
}

// Whether the report watch `program` still runs.
inline bool WatchRuns(const fs::path& program)
{
	const std::string watch = program.string();
	std::error_code error;
	for (const auto& entry : fs::directory_iterator("/proc", error)) {
		std::string command = ReadFile(entry.path() / "cmdline");
		if (command.compare(0, watch.size() + 1, watch + '\0') == 0)
			return true;
	}
	return false;
}

} // namespace tvk

#endif
