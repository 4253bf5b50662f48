#include "automation/AutomationServer.h"

#include "automation/Commands.h"
#include "server/ProgramName.h"

#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {
namespace automation {

namespace {

const size_t kMaxRequest = 64 * 1024;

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

// mkdir -p, each new level the owner's only.
bool MakeDirectory(const std::string& path, std::string* error)
{
	struct stat status;
	if (stat(path.c_str(), &status) == 0) {
		if (S_ISDIR(status.st_mode))
			return true;
		*error = "KIT_AUTOMATION names " + path + ", which is not a directory";
		return false;
	}
	const size_t slash = path.find_last_of('/');
	if (slash != std::string::npos && slash > 0 && !MakeDirectory(path.substr(0, slash), error))
		return false;
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
		*error = Errno("cannot create " + path);
		return false;
	}
	return true;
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
	SendLine(fd, ErrorReply("request longer than " + std::to_string(kMaxRequest)
		+ " bytes; closing the connection"));
	return false;
}

} // namespace

struct AutomationServer::Connection {
	explicit Connection(int socket) : fd(socket) {}
	int fd;
	std::thread thread;
	std::atomic<bool> done{false};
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
	if (!MakeDirectory(directory, error))
		return false;
	const std::string name = ProgramName() + "-" + std::to_string(getpid()) + ".sock";
	const std::string path = directory + "/" + name;
	// Bound under a hidden name and renamed once it listens, so that whoever
	// sees the socket can connect to it.
	const std::string bound = directory + "/." + name;
	sockaddr_un address;
	if (!FillAddress(&address, path, error) || !FillAddress(&address, bound, error))
		return false;

	fListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fListener < 0) {
		*error = Errno("cannot create the automation socket");
		return false;
	}
	unlink(bound.c_str());
	const mode_t mask = umask(0077);
	const int bindResult = bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	umask(mask);
	if (bindResult != 0 || chmod(bound.c_str(), 0600) != 0 || listen(fListener, 16) != 0
		|| rename(bound.c_str(), path.c_str()) != 0) {
		*error = Errno("cannot serve automation at " + path);
		unlink(bound.c_str());
		close(fListener);
		fListener = -1;
		return false;
	}
	fPath = path;
	memcpy(sSocketPath, path.c_str(), path.size() + 1);
	std::call_once(sAtExitOnce, [] { atexit(RemoveSocketAtExit); });
	fAcceptThread = std::thread(&AutomationServer::AcceptLoop, this);
	return true;
}

void AutomationServer::Stop()
{
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (fListener < 0)
			return;
		fStopping = true;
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
		connections.swap(fConnections);
	}
	// Reading stops; a request already being answered still gets its reply.
	for (auto& connection : connections)
		shutdown(connection->fd, SHUT_RD);
	for (auto& connection : connections) {
		connection->thread.join();
		close(connection->fd);
	}
	unlink(fPath.c_str());
	sSocketPath[0] = '\0';
}

void AutomationServer::AcceptLoop()
{
	pthread_setname_np(pthread_self(), "kit-automation");
	for (;;) {
		const int fd = accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC);
		std::lock_guard<std::mutex> lock(fMutex);
		if (fStopping) {
			if (fd >= 0)
				close(fd);
			return;
		}
		if (fd < 0) {
			if (errno == EINTR || errno == ECONNABORTED)
				continue;
			// Retrying would spin: automation ends, the program goes on.
			fprintf(stderr, "automation: %s\n", Errno("cannot accept connections").c_str());
			return;
		}
		ReapLocked();
		fConnections.push_back(std::make_unique<Connection>(fd));
		Connection& connection = *fConnections.back();
		connection.thread = std::thread(&AutomationServer::Serve, this, std::ref(connection));
	}
}

// Connections that ended are joined when the next one comes.
void AutomationServer::ReapLocked()
{
	for (auto it = fConnections.begin(); it != fConnections.end();) {
		if (!(*it)->done) {
			++it;
			continue;
		}
		(*it)->thread.join();
		close((*it)->fd);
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
	// The fd itself is closed by whoever joins this thread, so that its
	// number cannot be reused while Stop may still shut it down.
	shutdown(fd, SHUT_RDWR);
	connection.done = true;
}

} // namespace automation
} // namespace kit
