#include "Remote.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace kit {

namespace {

using json = nlohmann::json;

bool ProcessExists(long pid)
{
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
	const size_t dash = stem.rfind('-');
	if (dash == std::string::npos || dash == 0)
		return 0;
	if (!program.empty() && stem.compare(0, dash, program) != 0)
		return 0;
	const std::string digits = stem.substr(dash + 1);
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
		if (owner == 0 || (pid != 0 && owner != pid) || !ProcessExists(owner))
			continue;
		const std::string path = dir + "/" + entry->d_name;
		struct stat status;
		if (lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
			continue;
		const struct timespec& time = status.st_mtim;
		if (best.empty() || time.tv_sec > bestTime.tv_sec
			|| (time.tv_sec == bestTime.tv_sec && time.tv_nsec > bestTime.tv_nsec)) {
			best = path;
			bestTime = time;
		}
	}
	closedir(directory);
	return best;
}

// mkdir -p, each new level the owner's only, as the server makes them.
void MakeFolders(const std::string& dir)
{
	for (size_t slash = dir.find('/', 1); slash != std::string::npos;
		slash = dir.find('/', slash + 1))
		mkdir(dir.substr(0, slash).c_str(), 0700);
	mkdir(dir.c_str(), 0700);
}

} // namespace

Remote::~Remote()
{
	Disconnect();
}

std::string Remote::WaitForSocket(const std::string& dir, const std::string& program,
	int timeoutMs, int pid)
{
	using Clock = std::chrono::steady_clock;
	const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
	// Watched before it is looked into, so that no socket slips in between.
	// The folder may not exist yet (the program makes it, as deep as it is
	// named); made here the same way, so that there is something to watch.
	MakeFolders(dir);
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
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - Clock::now()).count();
		if (!found.empty() || left <= 0 || watch < 0)
			break;
		pollfd waiting = {watch, POLLIN, 0};
		if (poll(&waiting, 1, int(left)) < 0 && errno != EINTR)
			break;
		char events[4096];
		while (read(watch, events, sizeof(events)) > 0) {
		}
	}
	if (watch >= 0)
		close(watch);
	return found;
}

bool Remote::Connect(const std::string& path, std::string* error)
{
	Disconnect();
	sockaddr_un address;
	memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	if (path.size() >= sizeof(address.sun_path)) {
		if (error != nullptr)
			*error = "socket path too long: " + path;
		return false;
	}
	memcpy(address.sun_path, path.c_str(), path.size());
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		if (error != nullptr)
			*error = "cannot connect to " + path + ": " + strerror(errno);
		if (fd >= 0)
			close(fd);
		return false;
	}
	fSocket = fd;
	return true;
}

void Remote::Disconnect()
{
	if (fSocket >= 0)
		close(fSocket);
	fSocket = -1;
	fPending.clear();
}

json Remote::Broken(const std::string& why)
{
	Disconnect();
	return {{"ok", false}, {"error", "connection: " + why}};
}

json Remote::Request(const json& request)
{
	if (fSocket < 0)
		return Broken("not connected");
	std::string line = request.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
	for (size_t sent = 0; sent < line.size();) {
		const ssize_t n = send(fSocket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return Broken(std::string("cannot send: ") + strerror(errno));
		sent += size_t(n);
	}
	size_t newline;
	while ((newline = fPending.find('\n')) == std::string::npos) {
		char chunk[4096];
		const ssize_t n = read(fSocket, chunk, sizeof(chunk));
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return Broken(std::string("cannot receive: ") + strerror(errno));
		if (n == 0)
			return Broken("closed by the program");
		fPending.append(chunk, size_t(n));
	}
	const std::string reply = fPending.substr(0, newline);
	fPending.erase(0, newline + 1);
	json parsed = json::parse(reply, nullptr, false);
	if (parsed.is_discarded() || !parsed.is_object())
		return Broken("the reply is not a JSON object: " + reply);
	return parsed;
}

json Remote::Info()
{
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
	return Request({{"cmd", "click"}, {"window", window}, {"point", {x, y}}});
}

json Remote::Mouse(const json& window, const std::string& action, float x, float y)
{
	return Request({{"cmd", "mouse"}, {"window", window}, {"action", action}, {"point", {x, y}}});
}

json Remote::Key(const json& window, const std::string& key,
	const std::vector<std::string>& modifiers)
{
	return Request({{"cmd", "key"}, {"window", window}, {"key", key}, {"modifiers", modifiers}});
}

json Remote::Type(const json& window, const std::string& text)
{
	return Request({{"cmd", "type"}, {"window", window}, {"text", text}});
}

json Remote::Wait(const std::string& title, const std::string& state, int timeoutMs)
{
	return Request({{"cmd", "wait"}, {"title", title}, {"state", state},
		{"timeout_ms", timeoutMs}});
}

json Remote::WaitIdle(const json& window, int timeoutMs)
{
	return Request({{"cmd", "wait"}, {"window", window}, {"state", "idle"},
		{"timeout_ms", timeoutMs}});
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
