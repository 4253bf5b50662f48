// SPDX-License-Identifier: MIT
#include "translation/TranslatorProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "translation/Translator.h"
#include "translation/TranslatorProtocol.h"

extern char** environ;

namespace kit {

namespace {

constexpr const char* kTranslatorName = "kit-translator";

// The translator lies beside libbe, in the build tree as once installed.
std::string TranslatorBesideTheKit()
{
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

#ifdef KIT_TRANSLATOR_FROM_ENVIRONMENT
// Whether this libbe is the one the build made, in the build tree, rather
// than a copy installed from it.
bool InTheBuildTree()
{
	static const bool inside = [] {
		Dl_info info;
		if (dladdr(reinterpret_cast<void*>(&TranslateImage), &info) == 0
			|| info.dli_fname == nullptr)
			return false;
		std::unique_ptr<char, decltype(&std::free)> library(
			realpath(info.dli_fname, nullptr), &std::free);
		std::unique_ptr<char, decltype(&std::free)> tree(
			realpath(KIT_TRANSLATOR_FROM_ENVIRONMENT, nullptr), &std::free);
		return library != nullptr && tree != nullptr
			&& std::string(library.get()).rfind(std::string(tree.get()) + "/", 0) == 0;
	}();
	return inside;
}
#endif

// KIT_TRANSLATOR names another translator, and only to the kit a build for
// the tests made, in its build tree (whose tests start translators that
// misbehave on purpose); a kit installed, from the package or from any
// build, never reads it. The translator runs before its own sandbox is up,
// as the program's user, so a variable naming it would run any program of
// the environment's choosing as that user the moment the application
// starts, root included where an environment is passed on (sudo -E).
// Holding the named program to ownership checks would not close that: a
// program owned by root and written by no one else can still be an
// interpreter that runs what the rest of the environment tells it to.
std::string TranslatorPath()
{
#ifdef KIT_TRANSLATOR_FROM_ENVIRONMENT
	const char* chosen = std::getenv("KIT_TRANSLATOR");
	if (chosen != nullptr && chosen[0] != '\0' && InTheBuildTree())
		return chosen;
#endif
	return TranslatorBesideTheKit();
}

// The descriptors a translator gets: its socket as descriptor 3, /dev/null
// as its standard ones, and nothing else of the program's.
void AddDescriptors(posix_spawn_file_actions_t* actions, int socket, bool debug)
{
	posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	// A translator's complaints are the program's only when KIT_DEBUG asks.
	if (!debug)
		posix_spawn_file_actions_addopen(actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_adddup2(actions, socket, kTranslatorSocketFd);
	posix_spawn_file_actions_addclosefrom_np(actions, kTranslatorSocketFd + 1);
}

// Signals the program blocks or ignores are not the translator's business.
void AddSignals(posix_spawnattr_t* attributes)
{
	sigset_t none;
	sigset_t all;
	sigemptyset(&none);
	sigfillset(&all);
	posix_spawnattr_setsigmask(attributes, &none);
	posix_spawnattr_setsigdefault(attributes, &all);
	posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

} // namespace

std::string SystemError(const char* what)
{
	return std::string(what) + ": " + std::strerror(errno);
}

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

// posix_spawn, not fork: the program has many threads, and glibc's spawn
// runs nothing between its vfork-like clone and the exec that a thread
// holding a lock could make wait.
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
	AddDescriptors(&actions, theirs.Get(), launch.debug);
	AddSignals(&attributes);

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

pid_t Kill(Running* translator)
{
	pid_t pid = translator->pid;
	translator->socket.Reset();
	if (pid > 0)
		kill(pid, SIGKILL);
	translator->pid = -1;
	return pid;
}

void End(Running* translator)
{
	pid_t pid = Kill(translator);
	if (pid <= 0)
		return;
	while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
	}
}

bool SendRequest(int socket, int image, ImageFormat format, std::string* error)
{
	TranslatorRequest request = {};
	request.magic = kTranslatorRequestMagic;
	std::strncpy(request.format, FormatName(format), sizeof(request.format) - 1);
	if (!SendWithDescriptor(socket, &request, sizeof(request), image, MSG_DONTWAIT)) {
		*error = SystemError("cannot hand the image to the translator");
		return false;
	}
	return true;
}

} // namespace kit
