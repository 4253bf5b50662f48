// SPDX-License-Identifier: MIT
#include "automation/AutomationServer.h"

#include "automation/Commands.h"
#include "automation/client/TrustedDirectory.h"
#include "server/ProgramName.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kit {
namespace automation {

namespace {

const size_t kMaxRequest = 64 * 1024;
// Each connection is a thread; beyond these a newcomer is answered and closed.
const size_t kMaxConnections = 32;
// How long accepting pauses when the process is out of descriptors (or
// threads), for connections to end and give theirs back.
const std::chrono::milliseconds kBackOff(100);
// How long a closing connection waits for its peer to finish sending.
const std::chrono::milliseconds kLinger(1000);

// Removed at exit, for programs that end without shutting the server down.
// Plain storage: it must outlive every static destructor.
char sSocketPath[sizeof(sockaddr_un::sun_path)];
std::once_flag sAtExitOnce;

void RemoveSocketAtExit()
{
	if (sSocketPath[0] != '\0')
		unlink(sSocketPath);
}

std::string Errno(const std::string& what)
{
	return what + ": " + strerror(errno);
}

bool FillAddress(sockaddr_un* address, const std::string& path, std::string* error)
{
	memset(address, 0, sizeof(*address));
	address->sun_family = AF_UNIX;
	if (path.size() >= sizeof(address->sun_path)) {
		*error = "the automation socket path is too long for a Unix socket: " + path;
		return false;
	}
	memcpy(address->sun_path, path.c_str(), path.size());
	return true;
}

bool PeerIsOwner(int fd)
{
	ucred peer;
	socklen_t length = sizeof(peer);
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
		return false;
	return peer.uid == geteuid();
}

// Reads what the peer has sent until it closes, nothing comes for `patience`,
// or `patience` has passed.
void Drain(int fd, std::chrono::milliseconds patience)
{
	const auto deadline = std::chrono::steady_clock::now() + patience;
	char chunk[4096];
	for (;;) {
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now())
							  .count();
		pollfd waiting = {fd, POLLIN, 0};
		const int ready = poll(&waiting, 1, int(std::max<decltype(left)>(left, 0)));
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready <= 0 || recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT) <= 0)
			return;
	}
}

bool SendLine(int fd, const nlohmann::json& reply)
{
	std::string line = reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
	line += '\n';
	size_t sent = 0;
	while (sent < line.size()) {
		const ssize_t n = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		sent += size_t(n);
	}
	return true;
}

// Answers each complete line of `pending` and keeps the rest; false when
// the connection has to close.
bool AnswerLines(Host& host, int fd, std::string& pending)
{
	for (size_t newline; (newline = pending.find('\n')) != std::string::npos;) {
		if (newline > kMaxRequest)
			break;
		const std::string line = pending.substr(0, newline);
		pending.erase(0, newline + 1);
		if (line.find_first_not_of(" \t\r") == std::string::npos)
			continue;
		if (!SendLine(fd, HandleLine(host, line)))
			return false;
	}
	if (pending.size() <= kMaxRequest)
		return true;
	SendLine(fd,
		ErrorReply("request longer than " + std::to_string(kMaxRequest)
			+ " bytes; closing the connection"));
	return false;
}

// The directory as a descriptor passed in (KIT_AUTOMATION_FD), which
// boot-volume opens after looking at every folder above it where their
// owners are real: in a user namespace root's folders show as nobody's, and
// the check by path would refuse every directory. Used only when it is the
// very directory named and this user's own; its path through /proc then
// serves, so that the socket lands in the directory that was looked at.
std::string PassedInDirectory(const std::string& directory)
{
	const char* passed = getenv("KIT_AUTOMATION_FD");
	if (passed == nullptr || *passed == '\0')
		return std::string();
	char* end = nullptr;
	errno = 0;
	const long fd = strtol(passed, &end, 10);
	if (errno != 0 || *end != '\0' || fd < 3 || fd > 1 << 20)
		return std::string();
	const std::string held = "/proc/self/fd/" + std::to_string(fd);
	struct stat given, named, throughProc;
	if (fstat(int(fd), &given) != 0 || !S_ISDIR(given.st_mode) || !TrustedLevel(given, true)
		|| stat(directory.c_str(), &named) != 0 || stat(held.c_str(), &throughProc) != 0)
		return std::string();
	const auto same = [&](const struct stat& other) {
		return other.st_dev == given.st_dev && other.st_ino == given.st_ino;
	};
	return same(named) && same(throughProc) ? held : std::string();
}

} // namespace

struct AutomationServer::Connection {
	explicit Connection(int socket)
		: fd(socket)
	{
	}
	int fd; // -1 once the connection's thread has closed it
	std::thread thread;
	bool done = false;
};

AutomationServer::AutomationServer(Host& host)
	: fHost(host)
{
}

AutomationServer::~AutomationServer()
{
	Stop();
}

bool AutomationServer::Start(const std::string& directory, std::string* error)
{
	std::string served = PassedInDirectory(directory);
	if (served.empty()) {
		if (!MakeTrustedDirectory(directory, error))
			return false;
		served = directory;
	}
	const std::string name = ProgramName() + "-" + std::to_string(getpid()) + ".sock";
	const std::string path = served + "/" + name;
	// Bound under a hidden name and renamed once it listens, so that whoever
	// sees the socket can connect to it.
	const std::string bound = served + "/." + name;
	sockaddr_un address;
	if (!FillAddress(&address, path, error) || !FillAddress(&address, bound, error))
		return false;

	fListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fListener < 0) {
		*error = Errno("cannot create the automation socket");
		return false;
	}
	unlink(bound.c_str());
	// Made the owner's only as it is made: a chmod afterwards would act on
	// whatever the name leads to by then.
	const mode_t mask = umask(0177);
	const int bindResult = bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	umask(mask);
	if (bindResult != 0 || listen(fListener, 16) != 0 || rename(bound.c_str(), path.c_str()) != 0) {
		*error = Errno("cannot serve automation at " + path);
		if (bindResult == 0)
			unlink(bound.c_str());
		close(fListener);
		fListener = -1;
		return false;
	}
	try {
		fAcceptThread = std::thread(&AutomationServer::AcceptLoop, this);
	} catch (const std::system_error& failure) {
		*error = "cannot serve automation at " + path + ": " + failure.what();
		unlink(path.c_str());
		close(fListener);
		fListener = -1;
		return false;
	}
	fPath = path;
	memcpy(sSocketPath, path.c_str(), path.size() + 1);
	std::call_once(sAtExitOnce, [] { atexit(RemoveSocketAtExit); });
	return true;
}

void AutomationServer::Stop()
{
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (fListener < 0)
			return;
		fStopping = true;
		fWake.notify_all();
	}
	// Wakes the accept, and below each connection's read.
	shutdown(fListener, SHUT_RDWR);
	if (fAcceptThread.joinable())
		fAcceptThread.join();
	close(fListener);
	fListener = -1;

	std::list<std::unique_ptr<Connection>> connections;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		// Reading stops; a request already being answered still gets its reply.
		for (auto& connection : fConnections) {
			if (connection->fd >= 0)
				shutdown(connection->fd, SHUT_RD);
		}
		connections.swap(fConnections);
	}
	for (auto& connection : connections)
		connection->thread.join();
	unlink(fPath.c_str());
	sSocketPath[0] = '\0';
}

void AutomationServer::AcceptLoop()
{
	pthread_setname_np(pthread_self(), "kit-automation");
	for (;;) {
		const int fd = accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC);
		std::unique_lock<std::mutex> lock(fMutex);
		if (fStopping) {
			if (fd >= 0)
				close(fd);
			return;
		}
		if (fd < 0) {
			if (errno == EINTR || errno == ECONNABORTED)
				continue;
			if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
				// Connections that end give their descriptors back.
				ReapLocked();
				fWake.wait_for(lock, kBackOff, [this] { return fStopping; });
				continue;
			}
			// Retrying would spin: automation ends, the program goes on.
			fprintf(stderr, "automation: %s\n", Errno("cannot accept connections").c_str());
			return;
		}
		ReapLocked();
		if (fConnections.size() >= kMaxConnections) {
			lock.unlock();
			Refuse(fd,
				"refused: " + std::to_string(kMaxConnections)
					+ " connections are open already; close one and try again");
			continue;
		}
		fConnections.push_back(std::make_unique<Connection>(fd));
		Connection& connection = *fConnections.back();
		try {
			connection.thread = std::thread(&AutomationServer::Serve, this, std::ref(connection));
		} catch (const std::system_error&) {
			fConnections.pop_back();
			lock.unlock();
			Refuse(fd, "refused: the program cannot start a thread for another connection");
			lock.lock();
			fWake.wait_for(lock, kBackOff, [this] { return fStopping; });
		}
	}
}

// Answered from the accepting thread: the reply is short, and a peer that
// does not read it cannot hold the thread up for long.
void AutomationServer::Refuse(int fd, const std::string& why)
{
	const timeval patience = {0, 200 * 1000};
	setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof(patience));
	SendLine(fd, ErrorReply(why));
	shutdown(fd, SHUT_WR);
	Drain(fd, std::chrono::milliseconds(0));
	close(fd);
}

// Threads whose connection ended are joined when the next one comes; their
// descriptors are closed already.
void AutomationServer::ReapLocked()
{
	for (auto it = fConnections.begin(); it != fConnections.end();) {
		if (!(*it)->done) {
			++it;
			continue;
		}
		(*it)->thread.join();
		it = fConnections.erase(it);
	}
}

void AutomationServer::Serve(Connection& connection)
{
	pthread_setname_np(pthread_self(), "kit-automation");
	const int fd = connection.fd;
	if (PeerIsOwner(fd)) {
		std::string pending;
		char chunk[4096];
		for (;;) {
			const ssize_t n = read(fd, chunk, sizeof(chunk));
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0 || !AnswerLines(fHost, fd, pending.append(chunk, size_t(n))))
				break;
		}
	} else {
		SendLine(fd, ErrorReply("refused: the peer is not this program's user"));
	}
	// The peer reads the end rather than a reset for what it sent unread:
	// that is read and dropped first, for a moment at most.
	shutdown(fd, SHUT_WR);
	Drain(fd, kLinger);
	// Closed under the lock, so that Stop never shuts down a number that
	// has been reused.
	std::lock_guard<std::mutex> lock(fMutex);
	close(fd);
	connection.fd = -1;
	connection.done = true;
}

} // namespace automation
} // namespace kit
