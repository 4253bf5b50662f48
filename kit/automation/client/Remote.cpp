// SPDX-License-Identifier: MIT
#include "Remote.h"
#include "TrustedDirectory.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace kit {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// A reply longer than this is no reply of a kit program's.
const size_t kMaxReply = 16u << 20;

// Milliseconds left until `deadline`, at least 0; -1 (no limit) without one.
int MsLeft(const Clock::time_point* deadline)
{
	// poll takes a negative timeout as waiting without end, so the result can be handed to it as
	// it is.
	if (deadline == nullptr)
		return -1;
	const auto left =
		std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
	return int(std::max<decltype(left)>(left, 0));
}

bool ProcessExists(long pid)
{
	// Signal 0 delivers nothing and only checks the process. EPERM means that it exists but may
	// not be signalled.
	return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// PROGRAM-PID.sock → PID, or 0; an empty program matches any.
long PidOf(const std::string& name, const std::string& program)
{
	const std::string suffix = ".sock";
	if (name.size() <= suffix.size() || name[0] == '.'
		|| name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
		return 0;
	const std::string stem = name.substr(0, name.size() - suffix.size());
	// The last dash splits the stem, so a program name may hold dashes: "my-app-4711.sock" gives
	// "my-app" and 4711. The whole name before it must match, so "my" does not find this one.
	const size_t dash = stem.rfind('-');
	if (dash == std::string::npos || dash == 0)
		return 0;
	if (!program.empty() && stem.compare(0, dash, program) != 0)
		return 0;
	const std::string digits = stem.substr(dash + 1);
	// Nine digits at most, 999999999, fit a 32-bit long, so stol cannot throw.
	if (digits.empty() || digits.size() > 9
		|| digits.find_first_not_of("0123456789") != std::string::npos)
		return 0;
	return std::stol(digits);
}

std::string FindSocket(const std::string& dir, const std::string& program, int pid)
{
	DIR* directory = opendir(dir.c_str());
	if (directory == nullptr)
		return std::string();
	std::string best;
	struct timespec bestTime = {0, 0};
	while (dirent* entry = readdir(directory)) {
		const long owner = PidOf(entry->d_name, program);
		// The name alone decides first, which spares foreign names the system calls. A process
		// that died may have left its socket file behind.
		if (owner == 0 || (pid != 0 && owner != pid) || !ProcessExists(owner))
			continue;
		const std::string path = dir + "/" + entry->d_name;
		struct stat status;
		// lstat does not follow links, so a symbolic link to a socket is passed over too.
		if (lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)
			|| status.st_uid != geteuid())
			continue;
		const struct timespec& time = status.st_mtim;
		// Nanoseconds break a tie within one second; on equal times the entry read first stays.
		if (best.empty() || time.tv_sec > bestTime.tv_sec
			|| (time.tv_sec == bestTime.tv_sec && time.tv_nsec > bestTime.tv_nsec)) {
			best = path;
			bestTime = time;
		}
	}
	closedir(directory);
	return best;
}

} // namespace

Remote::~Remote()
{
	Disconnect();
}

std::string Remote::WaitForSocket(
	const std::string& dir, const std::string& program, int timeoutMs, int pid, std::string* error)
{
	const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
	// Watched before it is looked into, so that no socket slips in between.
	// The folder may not exist yet (the program makes it, as deep as it is
	// named); made here the same way, so that there is something to watch.
	// One that another user can change may hold anybody's socket.
	std::string distrust;
	if (!automation::MakeTrustedDirectory(dir, &distrust)) {
		if (error != nullptr)
			*error = distrust;
		return std::string();
	}
	// Non-blocking, so that the draining loop below ends when the queue is empty instead of
	// hanging.
	int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
	if (watch >= 0
		&& inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MOVED_TO | IN_ATTRIB) < 0) {
		// Nothing would ever wake the wait: look once and give up.
		close(watch);
		watch = -1;
	}
	std::string found;
	for (;;) {
		found = FindSocket(dir, program, pid);
		const auto left =
			std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
		// Tested after the look, so a timeout of 0 still gets one look at the folder.
		if (!found.empty() || left <= 0 || watch < 0)
			break;
		pollfd waiting = {watch, POLLIN, 0};
		if (poll(&waiting, 1, int(left)) < 0 && errno != EINTR)
			break;
		char events[4096];
		// The events only wake the wait; their contents are ignored and the folder is read again.
		// Draining comes before that look, so an event arriving later wakes the next poll.
		while (read(watch, events, sizeof(events)) > 0) {
		}
	}
	if (watch >= 0)
		close(watch);
	if (found.empty() && error != nullptr) {
		*error = "no socket of " + (program.empty() ? std::string("any program") : program) + " in "
			+ dir + " after " + std::to_string(timeoutMs) + " ms";
	}
	return found;
}

bool Remote::Connect(const std::string& path, std::string* error)
{
	// A reused Remote must not take leftover bytes of the old connection for a reply on the new
	// one.
	Disconnect();
	const auto fail = [&](const std::string& why) {
		if (error != nullptr)
			*error = why;
		return false;
	};
	sockaddr_un address;
	memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	// The test keeps one byte for the terminating zero, which the memset has supplied.
	if (path.size() >= sizeof(address.sun_path))
		return fail("socket path too long: " + path);
	memcpy(address.sun_path, path.c_str(), path.size());
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (fd < 0)
		return fail("cannot connect to " + path + ": " + strerror(errno));
	Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(fTimeoutMs);
	// A null limit makes MsLeft return -1, so a timeout of 0 waits for as long as it takes.
	const Clock::time_point* limit = fTimeoutMs > 0 ? &deadline : nullptr;
	// A program that does not accept (stopped, or busy) fills its backlog,
	// and then a Unix socket refuses with EAGAIN rather than waiting.
	for (;;) {
		if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
			break;
		const int failure = errno;
		if (failure == EINTR)
			continue;
		if (failure == EINPROGRESS) {
			pollfd waiting = {fd, POLLOUT, 0};
			int soError = 0;
			socklen_t length = sizeof(soError);
			// Becoming writable only says that the attempt has ended; SO_ERROR tells whether it
			// succeeded.
			if (poll(&waiting, 1, MsLeft(limit)) <= 0
				|| getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) != 0 || soError != 0) {
				close(fd);
				return fail("cannot connect to " + path + ": "
					+ (soError != 0 ? strerror(soError) : "the program does not answer"));
			}
			break;
		}
		if (failure != EAGAIN || MsLeft(limit) == 0) {
			close(fd);
			return fail("cannot connect to " + path + ": "
				+ (failure == EAGAIN ? "the program does not answer" : strerror(failure)));
		}
		// With no descriptors, poll is a plain sleep before the next try: 20 ms, or less when the
		// deadline is nearer, so 7 ms left sleeps 7.
		poll(nullptr, 0, std::min(MsLeft(limit) < 0 ? 20 : MsLeft(limit), 20));
	}
	// Only a process of this user may be talked to: whoever else serves
	// under the name would get what is typed.
	ucred peer;
	socklen_t length = sizeof(peer);
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid()) {
		close(fd);
		return fail("refusing " + path + ": it is served by another user (uid "
			+ std::to_string(peer.uid) + ")");
	}
	// Stored only once the peer is accepted, so IsConnected stays false after each failure above.
	// The descriptor remains non-blocking, and Request counts on that for its deadline.
	fSocket = fd;
	return true;
}

void Remote::Disconnect()
{
	// May be called repeatedly: the destructor, Connect and Broken all come through here,
	// connected or not.
	if (fSocket >= 0)
		close(fSocket);
	fSocket = -1;
	fPending.clear();
	fScanned = 0;
}

json Remote::Broken(const std::string& why)
{
	// After a failure the stream may be mid-line, or a late reply may still come and pass for the
	// answer to the next request. Dropping the connection rules out both.
	Disconnect();
	return {{"ok", false}, {"error", "connection: " + why}};
}

json Remote::Request(const json& request, int timeoutMs)
{
	if (fSocket < 0)
		return Broken("not connected");
	if (timeoutMs == 0)
		timeoutMs = fTimeoutMs;
	// One deadline covers sending and receiving together, not each step anew.
	const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
	const Clock::time_point* limit = timeoutMs > 0 ? &deadline : nullptr;
	const auto late = [&] {
		return Broken("no reply within " + std::to_string(timeoutMs) + " ms");
	};
	// Invalid UTF-8 is replaced, where the default handler would throw. dump writes one line and
	// escapes line breaks inside strings, so the newline added here is the only one and ends the
	// request.
	std::string line = request.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
	for (size_t sent = 0; sent < line.size();) {
		// A closed peer yields EPIPE here instead of a SIGPIPE that could end the process. A send
		// may take only part of the line, hence the running offset.
		const ssize_t n = send(fSocket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0 && errno == EAGAIN) {
			pollfd waiting = {fSocket, POLLOUT, 0};
			if (poll(&waiting, 1, MsLeft(limit)) == 0)
				return late();
			continue;
		}
		if (n <= 0)
			return Broken(std::string("cannot send: ") + strerror(errno));
		sent += size_t(n);
	}
	size_t newline;
	// Only what came since the last look is searched for the newline.
	while ((newline = fPending.find('\n', fScanned)) == std::string::npos) {
		// With 100 bytes held and no newline among them, the next search starts at byte 100, so a
		// long reply is not rescanned for each chunk.
		fScanned = fPending.size();
		// Checked before each read, so the buffer can pass the limit by at most one chunk.
		if (fPending.size() > kMaxReply)
			return Broken("the reply is longer than " + std::to_string(kMaxReply) + " bytes");
		pollfd waiting = {fSocket, POLLIN, 0};
		const int ready = poll(&waiting, 1, MsLeft(limit));
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready == 0)
			return late();
		char chunk[65536];
		const ssize_t n = read(fSocket, chunk, sizeof(chunk));
		// Readiness is only a hint; with nothing to read after all, wait again under the same
		// deadline.
		if (n < 0 && (errno == EINTR || errno == EAGAIN))
			continue;
		if (n < 0)
			return Broken(std::string("cannot receive: ") + strerror(errno));
		if (n == 0)
			return Broken("closed by the program");
		fPending.append(chunk, size_t(n));
	}
	const std::string reply = fPending.substr(0, newline);
	// Bytes after the newline stay for the next Request. The scan restarts at 0 because they may
	// already hold a whole line.
	fPending.erase(0, newline + 1);
	fScanned = 0;
	// With exceptions off, a syntax error gives a discarded value, which the next test catches.
	json parsed = json::parse(reply, nullptr, false);
	if (parsed.is_discarded() || !parsed.is_object())
		return Broken("the reply is not a JSON object: " + reply.substr(0, 200));
	return parsed;
}

json Remote::Info()
{
	// No timeout is passed, here and in the calls below, so the one from SetTimeout applies.
	return Request({{"cmd", "info"}});
}

json Remote::Windows()
{
	return Request({{"cmd", "windows"}});
}

json Remote::Tree(const json& window)
{
	return Request({{"cmd", "tree"}, {"window", window}});
}

json Remote::Click(const json& window, const std::string& label)
{
	return Request({{"cmd", "click"}, {"window", window}, {"view", label}});
}

json Remote::ClickPoint(const json& window, float x, float y)
{
	// Same command as Click, told apart by "point" in place of "view"; the inner braces become a
	// JSON array of two numbers.
	return Request({{"cmd", "click"}, {"window", window}, {"point", {x, y}}});
}

json Remote::Mouse(const json& window, const std::string& action, float x, float y)
{
	return Request({{"cmd", "mouse"}, {"window", window}, {"action", action}, {"point", {x, y}}});
}

json Remote::Key(
	const json& window, const std::string& key, const std::vector<std::string>& modifiers)
{
	// Without modifiers an empty array is sent, not a missing field.
	return Request({{"cmd", "key"}, {"window", window}, {"key", key}, {"modifiers", modifiers}});
}

json Remote::Type(const json& window, const std::string& text)
{
	return Request({{"cmd", "type"}, {"window", window}, {"text", text}});
}

json Remote::Wait(const std::string& title, const std::string& state, int timeoutMs)
{
	// timeoutMs travels to the program and does not bound this side. If SetTimeout gave 1000 and
	// this asks for 5000, Request gives up after 1000 ms and disconnects.
	return Request(
		{{"cmd", "wait"}, {"title", title}, {"state", state}, {"timeout_ms", timeoutMs}});
}

json Remote::WaitIdle(const json& window, int timeoutMs)
{
	// Shares the command of Wait but names a window instead of a title; the SetTimeout bound
	// applies in the same way.
	return Request(
		{{"cmd", "wait"}, {"window", window}, {"state", "idle"}, {"timeout_ms", timeoutMs}});
}

json Remote::Screenshot(const json& window, const std::string& path)
{
	return Request({{"cmd", "screenshot"}, {"window", window}, {"path", path}});
}

json Remote::Pixel(const json& window, float x, float y)
{
	return Request({{"cmd", "pixel"}, {"window", window}, {"x", x}, {"y", y}});
}

json Remote::Close(const json& window)
{
	return Request({{"cmd", "close"}, {"window", window}});
}

json Remote::Resize(const json& window, float width, float height)
{
	return Request({{"cmd", "resize"}, {"window", window}, {"width", width}, {"height", height}});
}

json Remote::Move(const json& window, float left, float top)
{
	return Request({{"cmd", "move"}, {"window", window}, {"left", left}, {"top", top}});
}

} // namespace kit
