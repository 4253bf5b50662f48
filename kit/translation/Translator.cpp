// SPDX-License-Identifier: MIT
#include "translation/Translator.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Bitmap.h>

#include "app/ApplicationEnd.h"
#include "app/ApplicationStart.h"
#include "interface/BitmapLimits.h"
#include "translation/TranslatorProtocol.h"

extern char** environ;

namespace kit {

namespace {

constexpr const char* kTranslatorName = "kit-translator";
constexpr int kRequiredSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
// More descriptors than a translator may send are read, so that every one
// that came is known and closed.
constexpr size_t kMaxReceivedFds = 8;

class Fd {
public:
	explicit Fd(int fd = -1)
		: fFd(fd)
	{
	}
	~Fd() { Reset(); }
	Fd(Fd&& other) noexcept
		: fFd(other.Release())
	{
	}
	Fd& operator=(Fd&& other) noexcept
	{
		Reset(other.Release());
		return *this;
	}
	int Get() const { return fFd; }
	int Release()
	{
		int fd = fFd;
		fFd = -1;
		return fd;
	}
	void Reset(int fd = -1)
	{
		if (fFd >= 0)
			close(fFd);
		fFd = fd;
	}

private:
	int fFd;
};

std::string SystemError(const char* what)
{
	return std::string(what) + ": " + std::strerror(errno);
}

// The translator lies beside libbe, in the build tree as once installed.
// KIT_TRANSLATOR names another, for tests and diagnosis.
std::string TranslatorPath()
{
	const char* chosen = std::getenv("KIT_TRANSLATOR");
	if (chosen != nullptr && chosen[0] != '\0')
		return chosen;
	static const std::string beside = [] {
		Dl_info info;
		if (dladdr(reinterpret_cast<void*>(&TranslateImage), &info) == 0
			|| info.dli_fname == nullptr)
			return std::string(kTranslatorName);
		std::string library = info.dli_fname;
		size_t slash = library.rfind('/');
		if (slash == std::string::npos)
			return std::string("./") + kTranslatorName;
		return library.substr(0, slash + 1) + kTranslatorName;
	}();
	return beside;
}

int TimeoutMs()
{
	const char* chosen = std::getenv("KIT_TRANSLATOR_TIMEOUT_MS");
	int ms = chosen != nullptr ? std::atoi(chosen) : 0;
	return ms > 0 ? ms : kTranslatorTimeoutMs;
}

// The image as a memfd sealed against change: the translator maps it, and
// nothing it does can change the bytes under the program.
Fd ImageMemfd(const std::vector<uint8>& bytes, std::string* error)
{
	Fd fd(memfd_create("kit-image", MFD_CLOEXEC | MFD_ALLOW_SEALING));
	if (fd.Get() < 0) {
		*error = SystemError("cannot make memory for the image");
		return Fd();
	}
	size_t done = 0;
	while (done < bytes.size()) {
		ssize_t wrote = write(fd.Get(), bytes.data() + done, bytes.size() - done);
		if (wrote < 0 && errno == EINTR)
			continue;
		if (wrote <= 0) {
			*error = SystemError("cannot copy the image for the translator");
			return Fd();
		}
		done += size_t(wrote);
	}
	if (fcntl(fd.Get(), F_ADD_SEALS, kRequiredSeals | F_SEAL_SEAL) != 0) {
		*error = SystemError("cannot seal the image");
		return Fd();
	}
	return fd;
}

// A started translator: its process and the program's end of its socket.
struct Running {
	pid_t pid = -1;
	Fd socket;
	std::string path;
};

// Kills the translator whatever it is doing and reaps it.
void End(Running* translator)
{
	if (translator->pid <= 0)
		return;
	translator->socket.Reset();
	kill(translator->pid, SIGKILL);
	while (waitpid(translator->pid, nullptr, 0) < 0 && errno == EINTR) {
	}
	translator->pid = -1;
}

// posix_spawn, not fork: the program has many threads, and glibc's spawn
// runs nothing between its vfork-like clone and the exec that a thread
// holding a lock could make wait. The translator gets its socket as
// descriptor 3, /dev/null as its standard descriptors, and nothing else of
// the program's.
// What a translator is started with, read from the environment on the
// thread that asks for it: the program may change its environment while a
// housekeeper starts the next spare.
struct Launch {
	std::string path;
	bool debug = false; // its complaints go to the program's stderr
	std::vector<std::string> environment;
};

Launch CurrentLaunch()
{
	Launch launch;
	launch.path = TranslatorPath();
	const char* debug = std::getenv("KIT_DEBUG");
	launch.debug = debug != nullptr && std::strcmp(debug, "1") == 0;
	for (char** variable = environ; *variable != nullptr; variable++)
		launch.environment.emplace_back(*variable);
	return launch;
}

bool Start(const Launch& launch, Running* translator, std::string* error)
{
	const std::string& path = launch.path;
	int pair[2];
	if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
		*error = SystemError("cannot make the translator's socket");
		return false;
	}
	Fd ours(pair[0]);
	Fd theirs(pair[1]);

	posix_spawn_file_actions_t actions;
	posix_spawnattr_t attributes;
	posix_spawn_file_actions_init(&actions);
	posix_spawnattr_init(&attributes);
	posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	// A translator's complaints are the program's only when KIT_DEBUG asks.
	if (!launch.debug)
		posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, theirs.Get(), kTranslatorSocketFd);
	posix_spawn_file_actions_addclosefrom_np(&actions, kTranslatorSocketFd + 1);

	// Signals the program blocks or ignores are not the translator's business.
	sigset_t none;
	sigset_t all;
	sigemptyset(&none);
	sigfillset(&all);
	posix_spawnattr_setsigmask(&attributes, &none);
	posix_spawnattr_setsigdefault(&attributes, &all);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

	char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
	std::vector<char*> envp;
	for (const std::string& variable : launch.environment)
		envp.push_back(const_cast<char*>(variable.c_str()));
	envp.push_back(nullptr);
	pid_t pid;
	int result = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp.data());
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	if (result != 0) {
		*error = "cannot start the translator " + path + ": " + std::strerror(result);
		return false;
	}
	// Only the translator holds its end now, so the socket closes when it
	// dies and a wait for its answer ends at once.
	translator->pid = pid;
	translator->socket = std::move(ours);
	translator->path = path;
	return true;
}

bool SendRequest(int socket, int image, ImageFormat format, std::string* error)
{
	TranslatorRequest request = {};
	request.magic = kTranslatorRequestMagic;
	std::strncpy(request.format, FormatName(format), sizeof(request.format) - 1);
	struct iovec part = {&request, sizeof(request)};
	struct msghdr message = {};
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
	message.msg_control = control;
	message.msg_controllen = sizeof(control);
	struct cmsghdr* header = CMSG_FIRSTHDR(&message);
	header->cmsg_level = SOL_SOCKET;
	header->cmsg_type = SCM_RIGHTS;
	header->cmsg_len = CMSG_LEN(sizeof(int));
	std::memcpy(CMSG_DATA(header), &image, sizeof(int));
	ssize_t sent;
	do
		sent = sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
	while (sent < 0 && errno == EINTR);
	if (sent != ssize_t(sizeof(request))) {
		*error = SystemError("cannot hand the image to the translator");
		return false;
	}
	return true;
}

// A program with a BApplication keeps one translator started ahead, its
// libraries loaded and its sandbox entered, so that an image costs the
// decode and not a process start. Each translator still decodes one image
// only: no image ever shares a process with another.
//
// Reaping a used translator waits for the kernel to take down its
// namespaces, which takes milliseconds (an RCU grace period for the mount
// namespace), so a program with spares reaps, and starts the next spare, on
// a short-lived thread of its own while GetBitmap returns. That spare ends
// when no image came for it for a while: a program showing a burst of
// images gets them all quickly, and one that showed its logo keeps no idle
// process. The first spare, started with the application, waits for its
// image however long the program takes to ask.
//
// Never destroyed: a program may end while a housekeeping thread runs.
struct Spares {
	std::mutex lock;
	std::condition_variable changed;
	Running spare;
	uint64 generation = 0; // of the spare, which changes with every one
	bool wanted = false;
	int housekeepers = 0;
};

Spares& TheSpares()
{
	static Spares* spares = new Spares;
	return *spares;
}

// How long a replacement spare waits for an image before it is ended.
std::chrono::milliseconds SpareIdle()
{
	const char* chosen = std::getenv("KIT_TRANSLATOR_IDLE_MS");
	int ms = chosen != nullptr ? std::atoi(chosen) : 0;
	return std::chrono::milliseconds(ms > 0 ? ms : 5000);
}

// Every application object has one, from its start to its end.
[[maybe_unused]] const bool sStartsWithApplications =
	(AtApplicationStart(StartSpareTranslator), true);

// The spare, when it is there and is the translator asked for.
bool TakeSpare(const std::string& path, Running* translator)
{
	Spares& spares = TheSpares();
	Running stale;
	bool taken = false;
	{
		std::lock_guard<std::mutex> lock(spares.lock);
		if (spares.spare.pid <= 0)
			return false;
		if (spares.spare.path == path) {
			*translator = std::move(spares.spare);
			taken = true;
		} else {
			stale = std::move(spares.spare);
		}
		spares.spare = Running();
		spares.changed.notify_all();
	}
	End(&stale);
	return taken;
}

// Starts a spare of the translator at `path` when one is wanted and there is
// none; returns its generation, or 0.
uint64 ReplaceSpare(const Launch& launch)
{
	Spares& spares = TheSpares();
	std::lock_guard<std::mutex> lock(spares.lock);
	if (!spares.wanted || spares.spare.pid > 0)
		return 0;
	std::string ignored;
	if (!Start(launch, &spares.spare, &ignored))
		return 0;
	return ++spares.generation;
}

// Waits until the spare of this generation is taken or no longer wanted,
// or has waited idle too long, and ends it in the last two cases.
void EndWhenIdle(uint64 generation, std::chrono::milliseconds idleFor)
{
	Spares& spares = TheSpares();
	Running idle;
	{
		std::unique_lock<std::mutex> lock(spares.lock);
		auto gone = [&] {
			return spares.generation != generation || spares.spare.pid <= 0 || !spares.wanted;
		};
		spares.changed.wait_for(lock, idleFor, gone);
		if (spares.generation == generation && spares.spare.pid > 0) {
			idle = std::move(spares.spare);
			spares.spare = Running();
		}
	}
	End(&idle);
}

// The environment is read on the caller's thread and handed on: the program
// may change it while the housekeeper runs.
void Housekeep(pid_t used, Launch launch)
{
	const std::chrono::milliseconds idleFor = SpareIdle();
	Spares& spares = TheSpares();
	{
		std::lock_guard<std::mutex> lock(spares.lock);
		spares.housekeepers++;
	}
	std::thread([used, launch = std::move(launch), idleFor, &spares] {
		while (waitpid(used, nullptr, 0) < 0 && errno == EINTR) {
		}
		if (uint64 generation = ReplaceSpare(launch))
			EndWhenIdle(generation, idleFor);
		std::lock_guard<std::mutex> lock(spares.lock);
		spares.housekeepers--;
		spares.changed.notify_all();
	}).detach();
}

void Finish(Running* translator, Launch launch)
{
	bool wanted;
	{
		Spares& spares = TheSpares();
		std::lock_guard<std::mutex> lock(spares.lock);
		wanted = spares.wanted;
	}
	if (!wanted) {
		End(translator);
		return;
	}
	translator->socket.Reset();
	kill(translator->pid, SIGKILL);
	pid_t pid = translator->pid;
	translator->pid = -1;
	Housekeep(pid, std::move(launch));
}

// The refusal's text is only ever shown to a developer, but is still kept
// to one line of printable characters.
std::string RefusalText(const TranslatorReply& reply)
{
	std::string text;
	for (char c : reply.message) {
		if (c == '\0')
			break;
		text += (c >= ' ' && c <= '~') ? c : '?';
	}
	return "the translator refused the image: " + text;
}

bool WaitReadable(int socket, std::chrono::steady_clock::time_point deadline, std::string* error)
{
	for (;;) {
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now())
						.count();
		if (left <= 0) {
			*error = "the translator did not answer in time";
			return false;
		}
		struct pollfd wait = {socket, POLLIN, 0};
		int ready = poll(&wait, 1, int(std::min<long long>(left, 60000)));
		if (ready < 0 && errno != EINTR) {
			*error = SystemError("cannot wait for the translator");
			return false;
		}
		if (ready > 0)
			return true;
	}
}

// Copies the pixels out of the sealed memfd into a bitmap of the program's
// own, checking the memfd first: one that could still shrink would turn a
// read of its mapping into SIGBUS, one that could still be written would
// change under the copy.
BBitmap* BitmapFromMemfd(int fd, const TranslatorReply& reply, std::string* error)
{
	if (!BitmapSizeAllowed(reply.width, reply.height)) {
		*error = "the translator sent a size the kit does not make";
		return nullptr;
	}
	uint64 rowPixels = uint64(reply.width) * kBitmapBytesPerPixel;
	if (reply.bytesPerRow < rowPixels || reply.bytesPerRow - rowPixels >= kMaxRowPadding
		|| reply.bytesPerRow % 4 != 0) {
		*error = "the translator sent a bad row length";
		return nullptr;
	}
	uint64 length = reply.bytesPerRow * reply.height;
	int seals = fcntl(fd, F_GET_SEALS);
	if (seals < 0 || (seals & kRequiredSeals) != kRequiredSeals) {
		*error = "the translator's pixels are not sealed";
		return nullptr;
	}
	struct stat info;
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0
		|| uint64(info.st_size) < length) {
		*error = "the translator sent fewer pixels than it said";
		return nullptr;
	}
	void* map = mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED, fd, 0);
	if (map == MAP_FAILED) {
		*error = SystemError("cannot map the translator's pixels");
		return nullptr;
	}

	BRect bounds(0, 0, float(reply.width - 1), float(reply.height - 1));
	std::unique_ptr<BBitmap> bitmap(new (std::nothrow) BBitmap(bounds, B_RGB32));
	if (bitmap == nullptr || !bitmap->IsValid()) {
		munmap(map, size_t(length));
		*error = "out of memory for the bitmap";
		return nullptr;
	}
	const uint8* from = static_cast<const uint8*>(map);
	uint8* to = static_cast<uint8*>(bitmap->Bits());
	for (uint32 y = 0; y < reply.height; y++) {
		const uint32* source = reinterpret_cast<const uint32*>(from + y * reply.bytesPerRow);
		uint32* target = reinterpret_cast<uint32*>(to + size_t(y) * size_t(bitmap->BytesPerRow()));
		for (uint32 x = 0; x < reply.width; x++)
			target[x] = source[x] | 0xff000000u;
	}
	munmap(map, size_t(length));
	return bitmap.release();
}

} // namespace

BBitmap* ReceiveBitmap(
	int socket, std::chrono::steady_clock::time_point deadline, std::string* error)
{
	if (!WaitReadable(socket, deadline, error))
		return nullptr;

	// One byte more than a reply, to tell a longer message from a reply.
	alignas(TranslatorReply) char buffer[sizeof(TranslatorReply) + 1];
	struct iovec part = {buffer, sizeof(buffer)};
	alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxReceivedFds)];
	struct msghdr message = {};
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	message.msg_control = control;
	message.msg_controllen = sizeof(control);
	ssize_t got;
	do
		got = recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
	while (got < 0 && errno == EINTR);
	if (got < 0) {
		*error = SystemError("cannot read the translator's answer");
		return nullptr;
	}

	std::vector<Fd> fds;
	for (struct cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
		 header = CMSG_NXTHDR(&message, header)) {
		if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS
			|| header->cmsg_len < CMSG_LEN(0))
			continue;
		size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
		for (size_t i = 0; i < count; i++) {
			int fd;
			std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
			fds.emplace_back(fd);
		}
	}

	if (got == 0) {
		*error = "the translator ended without answering";
		return nullptr;
	}
	if (size_t(got) != sizeof(TranslatorReply) || (message.msg_flags & MSG_TRUNC) != 0) {
		*error = "the translator's answer has the wrong size";
		return nullptr;
	}
	if ((message.msg_flags & MSG_CTRUNC) != 0) {
		*error = "the translator sent too many descriptors";
		return nullptr;
	}
	TranslatorReply reply;
	std::memcpy(&reply, buffer, sizeof(reply));
	if (reply.magic != kTranslatorReplyMagic) {
		*error = "the translator's answer is not one";
		return nullptr;
	}
	if (reply.status == kTranslatorRefused && fds.empty()) {
		*error = RefusalText(reply);
		return nullptr;
	}
	if (reply.status != kTranslatorDecoded || fds.size() != 1) {
		*error = "the translator's answer does not hold one image";
		return nullptr;
	}
	return BitmapFromMemfd(fds[0].Get(), reply, error);
}

BBitmap* TranslateImage(const std::vector<uint8>& bytes, ImageFormat format, std::string* error)
{
	Fd image = ImageMemfd(bytes, error);
	if (image.Get() < 0)
		return nullptr;
	Launch launch = CurrentLaunch();
	Running translator;
	bool spare = TakeSpare(launch.path, &translator);
	// A spare that died while it waited is replaced by a fresh translator.
	if (spare && !SendRequest(translator.socket.Get(), image.Get(), format, error)) {
		End(&translator);
		spare = false;
	}
	if (!spare
		&& (!Start(launch, &translator, error)
			|| !SendRequest(translator.socket.Get(), image.Get(), format, error))) {
		End(&translator);
		return nullptr;
	}
	image.Reset();

	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs());
	BBitmap* bitmap = ReceiveBitmap(translator.socket.Get(), deadline, error);
	Finish(&translator, std::move(launch));
	return bitmap;
}

void StartSpareTranslator()
{
	AtApplicationEnd(StopSpareTranslator);
	{
		Spares& spares = TheSpares();
		std::lock_guard<std::mutex> lock(spares.lock);
		spares.wanted = true;
	}
	ReplaceSpare(CurrentLaunch());
}

void StopSpareTranslator()
{
	Spares& spares = TheSpares();
	Running spare;
	{
		// The housekeeping threads end their spares and start none from
		// now on; once they are done, every translator they had is reaped.
		std::unique_lock<std::mutex> lock(spares.lock);
		spares.wanted = false;
		spares.changed.notify_all();
		spares.changed.wait(lock, [&] { return spares.housekeepers == 0; });
		spare = std::move(spares.spare);
		spares.spare = Running();
	}
	End(&spare);
}

} // namespace kit
