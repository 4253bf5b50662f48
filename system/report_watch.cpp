// SPDX-License-Identifier: MIT
// report-watch: tells the desktop when CheckBFS has written a new report.
//
//   report-watch HOME PID
//
// Started by the `tolvanek` command beside the launcher it runs: HOME is
// the volume's home folder as the host names it, PID the process that is
// to become the launcher, this program's parent. Each time a report
// TVK_Report.txt is written in HOME, a desktop notification
// (org.freedesktop.Notifications on the session bus) says so and names the
// report's path; its action opens the report with the desktop's viewer.
// When the launcher has ended, the watch waits for the action of a
// notification still shown, for a while, then ends too.
//
// It says "ready" on standard output once it watches, then closes it. It
// never prints anything else: where the session has no bus or no
// notification service, there is simply no notification.

#include "Escaper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

constexpr const char* kReportName = "TVK_Report.txt";
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObject = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kAppName = "Tolvanek";
constexpr const char* kIcon = "tolvanek";
constexpr const char* kDesktopEntry = "launchcheckbfs";
constexpr const char* kSummary = "CheckBFS has written its report";
constexpr const char* kOpenLabel = "Open the report";
// How long a call to the notification service may take, and how long a
// notification's action is waited for once the launcher has ended.
constexpr uint64_t kCallTimeoutUsec = 5 * 1000000ULL;
constexpr uint64_t kLingerUsec = 10 * 60 * 1000000ULL;

// The characters the servers that take markup in a body would read as markup.
std::string WithoutMarkup(const std::string& text)
{
	std::string out;
	for (char c : text) {
		if (c == '&')
			out += "&amp;";
		else if (c == '<')
			out += "&lt;";
		else if (c == '>')
			out += "&gt;";
		else
			out += c;
	}
	return out;
}

class ReportWatch {
public:
	ReportWatch(std::string home, int launcher)
		: fReport(home + "/" + kReportName),
		  fLauncher(launcher)
	{
	}

	~ReportWatch()
	{
		sd_bus_flush_close_unref(fBus);
		sd_event_unref(fEvent);
	}

	bool Start(const std::string& home)
	{
		if (sd_event_default(&fEvent) < 0)
			return false;
		fInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
		if (fInotify < 0
			|| inotify_add_watch(fInotify, home.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR)
				< 0)
			return false;
		return sd_event_add_io(fEvent, nullptr, fInotify, EPOLLIN, &ReportWatch::Written, this) >= 0
			&& sd_event_add_io(
				   fEvent, nullptr, fLauncher, EPOLLIN, &ReportWatch::LauncherEnded, this)
			>= 0;
	}

	int Run() { return sd_event_loop(fEvent); }

private:
	static int Written(sd_event_source*, int fd, uint32_t, void* userdata)
	{
		ReportWatch* watch = static_cast<ReportWatch*>(userdata);
		alignas(inotify_event) char buffer[4096];
		bool written = false;
		for (;;) {
			const ssize_t length = read(fd, buffer, sizeof buffer);
			if (length <= 0)
				break;
			for (ssize_t at = 0; at < length;) {
				const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
				if (event->len > 0 && std::strcmp(event->name, kReportName) == 0)
					written = true;
				at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
			}
		}
		if (written)
			watch->Notify();
		return 0;
	}

	static int LauncherEnded(sd_event_source* source, int, uint32_t, void* userdata)
	{
		ReportWatch* watch = static_cast<ReportWatch*>(userdata);
		sd_event_source_set_enabled(source, SD_EVENT_OFF);
		watch->fLauncherGone = true;
		if (watch->fShown == 0)
			return sd_event_exit(watch->fEvent, 0);
		uint64_t now = 0;
		sd_event_now(watch->fEvent, CLOCK_MONOTONIC, &now);
		return sd_event_add_time(watch->fEvent, nullptr, CLOCK_MONOTONIC, now + kLingerUsec, 0,
			&ReportWatch::LingeredEnough, watch);
	}

	static int LingeredEnough(sd_event_source*, uint64_t, void* userdata)
	{
		return sd_event_exit(static_cast<ReportWatch*>(userdata)->fEvent, 0);
	}

	// The session bus, with the notification service's signals matched;
	// null where there is none.
	sd_bus* Bus()
	{
		if (fBus != nullptr && sd_bus_is_open(fBus) > 0)
			return fBus;
		fBus = sd_bus_flush_close_unref(fBus);
		fService.clear();
		sd_bus* bus = nullptr;
		if (sd_bus_open_user(&bus) < 0)
			return nullptr;
		sd_bus_set_method_call_timeout(bus, kCallTimeoutUsec);
		if (sd_bus_match_signal(
				bus, nullptr, nullptr, kObject, kInterface, "ActionInvoked", &Invoked, this)
				< 0
			|| sd_bus_match_signal(
				   bus, nullptr, nullptr, kObject, kInterface, "NotificationClosed", &Closed, this)
				< 0
			|| sd_bus_attach_event(bus, fEvent, SD_EVENT_PRIORITY_NORMAL) < 0) {
			sd_bus_flush_close_unref(bus);
			return nullptr;
		}
		fBus = bus;
		return fBus;
	}

	// Whether the service reads markup in a body.
	bool TakesMarkup(sd_bus* bus)
	{
		sd_bus_message* reply = nullptr;
		if (sd_bus_call_method(
				bus, kService, kObject, kInterface, "GetCapabilities", nullptr, &reply, "")
			< 0)
			return false;
		bool markup = false;
		if (sd_bus_message_enter_container(reply, 'a', "s") >= 0) {
			const char* capability = nullptr;
			while (sd_bus_message_read(reply, "s", &capability) > 0)
				markup = markup || std::strcmp(capability, "body-markup") == 0;
		}
		sd_bus_message_unref(reply);
		return markup;
	}

	void Notify()
	{
		sd_bus* bus = Bus();
		if (bus == nullptr)
			return;
		std::string body = "The report is in " + tvk::Escaper::Escape(fReport);
		if (TakesMarkup(bus))
			body = WithoutMarkup(body);
		sd_bus_message* reply = nullptr;
		// The latest report takes the place of a notification still shown.
		const int called = sd_bus_call_method(bus, kService, kObject, kInterface, "Notify", nullptr,
			&reply, "susssasa{sv}i", kAppName, fShown, kIcon, kSummary, body.c_str(), 4, "default",
			kOpenLabel, "open", kOpenLabel, 1, "desktop-entry", "s", kDesktopEntry, -1);
		uint32_t id = 0;
		if (called >= 0 && sd_bus_message_read(reply, "u", &id) >= 0 && id != 0) {
			fShown = id;
			const char* sender = sd_bus_message_get_sender(reply);
			fService = sender != nullptr ? sender : "";
		}
		sd_bus_message_unref(reply);
	}

	// A signal of the service that showed our notification, about it.
	bool Ours(sd_bus_message* m, uint32_t id) const
	{
		const char* sender = sd_bus_message_get_sender(m);
		return fShown != 0 && id == fShown && sender != nullptr && fService == sender;
	}

	static int Invoked(sd_bus_message* m, void* userdata, sd_bus_error*)
	{
		ReportWatch* watch = static_cast<ReportWatch*>(userdata);
		uint32_t id = 0;
		const char* action = nullptr;
		if (sd_bus_message_read(m, "us", &id, &action) < 0 || !watch->Ours(m, id))
			return 0;
		if (std::strcmp(action, "default") == 0 || std::strcmp(action, "open") == 0)
			watch->Open();
		return watch->Done();
	}

	static int Closed(sd_bus_message* m, void* userdata, sd_bus_error*)
	{
		ReportWatch* watch = static_cast<ReportWatch*>(userdata);
		uint32_t id = 0, reason = 0;
		if (sd_bus_message_read(m, "uu", &id, &reason) < 0 || !watch->Ours(m, id))
			return 0;
		return watch->Done();
	}

	int Done()
	{
		fShown = 0;
		return fLauncherGone ? sd_event_exit(fEvent, 0) : 0;
	}

	// The desktop's viewer, in a session of its own so that it outlives
	// this watch, with the path as its argument and no shell between.
	void Open()
	{
		posix_spawnattr_t attributes;
		posix_spawnattr_init(&attributes);
		sigset_t signals;
		sigemptyset(&signals);
		sigaddset(&signals, SIGCHLD);
		posix_spawnattr_setsigdefault(&attributes, &signals);
		sigemptyset(&signals);
		posix_spawnattr_setsigmask(&attributes, &signals);
		posix_spawnattr_setflags(
			&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
		const char* const openers[][3] = {{"xdg-open", nullptr}, {"gio", "open"}};
		for (const auto& opener : openers) {
			std::string path = fReport;
			char* argv[4] = {
				const_cast<char*>(opener[0]), const_cast<char*>(opener[1]), nullptr, nullptr};
			argv[opener[1] != nullptr ? 2 : 1] = path.data();
			pid_t pid;
			if (posix_spawnp(&pid, argv[0], nullptr, &attributes, argv, environ) == 0)
				break;
		}
		posix_spawnattr_destroy(&attributes);
	}

	std::string fReport;
	int fLauncher;
	int fInotify = -1;
	sd_event* fEvent = nullptr;
	sd_bus* fBus = nullptr;
	// The notification shown and the service that showed it.
	uint32_t fShown = 0;
	std::string fService;
	bool fLauncherGone = false;
};

} // namespace

int main(int argc, char** argv)
{
	if (argc != 3)
		return 2;
	char* end = nullptr;
	const long pid = std::strtol(argv[2], &end, 10);
	if (end == argv[2] || *end != '\0' || pid <= 1)
		return 2;
	// Only the launcher's own process is watched: once held, it is checked
	// to be this program's parent, so that a number used again is not.
	const int launcher = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
	if (launcher < 0 || getppid() != pid)
		return 1;
	// The viewers started are nobody's to wait for.
	signal(SIGCHLD, SIG_IGN);
	ReportWatch watch(argv[1], launcher);
	if (!watch.Start(argv[1]))
		return 1;
	std::fputs("ready\n", stdout);
	std::fflush(stdout);
	const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
	if (null >= 0) {
		dup2(null, STDOUT_FILENO);
		close(null);
	}
	return watch.Run() < 0 ? 1 : 0;
}
