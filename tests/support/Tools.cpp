// SPDX-License-Identifier: MIT
#include "support/Tools.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvk {

// The first match in PATH order wins, and an empty string means none was found. Start needs the
// resolved path because posix_spawn does not search PATH itself.
std::string FindProgram(const std::string& name)
{
	const char* path = getenv("PATH");
	std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
	std::string folder;
	while (std::getline(folders, folder, ':')) {
		// An empty PATH entry stands for the current directory.
		fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
		// Directories are ruled out separately, because their search permission also passes X_OK.
		if (access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate))
			return candidate.string();
	}
	return std::string();
}

std::string MissingPrograms(const std::vector<std::string>& names)
{
	std::string missing;
	for (const std::string& name : names) {
		if (FindProgram(name).empty())
			missing += (missing.empty() ? "" : ", ") + name;
	}
	return missing;
}

namespace {

// A started program, with the reading ends of its output's pipes.
struct Started {
	pid_t pid = -1;
	int out = -1;
	int err = -1;
};

// Starts `program` with its standard input on /dev/null and its output on
// pipes; false, and why in `result`, when it cannot.
bool Start(const std::string& program, const std::vector<std::string>& argv,
	const std::map<std::string, std::string>& env, Started* started, ToolOutput* result)
{
	int outPipe[2], errPipe[2];
	// O_CLOEXEC keeps the original pipe ends out of the started program; the copies that dup2
	// makes on 1 and 2 lack the flag and survive.
	if (pipe2(outPipe, O_CLOEXEC) != 0) {
		result->err = std::string("pipe: ") + strerror(errno);
		return false;
	}
	if (pipe2(errPipe, O_CLOEXEC) != 0) {
		result->err = std::string("pipe: ") + strerror(errno);
		close(outPipe[0]);
		close(outPipe[1]);
		return false;
	}

	std::vector<std::string> environment = ChildEnvironment(env);
	// posix_spawn wants mutable, null-terminated arrays, so the strings are copied; the pointers
	// lead into these vectors, which must stay unchanged until the spawn.
	std::vector<std::string> arguments = argv;
	std::vector<char*> args, envp;
	for (auto& a : arguments)
		args.push_back(a.data());
	args.push_back(nullptr);
	for (auto& e : environment)
		envp.push_back(e.data());
	envp.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
	posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
	pid_t pid = -1;
	const int spawned =
		posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	// The parent must drop its writing ends, or Collect would never see the end of the output.
	close(outPipe[1]);
	close(errPipe[1]);
	if (spawned != 0) {
		// posix_spawn returns its error number, so errno is not consulted.
		result->err = "cannot start " + program + ": " + strerror(spawned);
		close(outPipe[0]);
		close(errPipe[0]);
		return false;
	}
	*started = Started{pid, outPipe[0], errPipe[0]};
	return true;
}

// Reads the program's output into `result` until it closes both pipes, or
// until `timeoutMs` has passed (true then). Closes the pipes.
bool Collect(const Started& started, int timeoutMs, ToolOutput* result)
{
	// One deadline covers the whole read, so a program that keeps printing cannot extend it.
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	// Both pipes are polled together: draining one first could leave the program blocked on the
	// other, full one.
	pollfd fds[2] = {{started.out, POLLIN, 0}, {started.err, POLLIN, 0}};
	std::string* sinks[2] = {&result->out, &result->err};
	int open = 2;
	bool timedOut = false;
	while (open > 0) {
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now())
						.count();
		if (left <= 0) {
			timedOut = true;
			break;
		}
		if (poll(fds, 2, int(left)) < 0 && errno != EINTR)
			break;
		for (int i = 0; i < 2; i++) {
			// Any event counts, as a closed pipe may report only POLLHUP; the read then returns 0
			// and ends that stream.
			if (fds[i].fd < 0 || fds[i].revents == 0)
				continue;
			char buffer[65536];
			ssize_t got = read(fds[i].fd, buffer, sizeof(buffer));
			if (got > 0) {
				sinks[i]->append(buffer, size_t(got));
				continue;
			}
			if (got < 0 && errno == EINTR)
				continue;
			close(fds[i].fd);
			// poll skips negative descriptors, and the loop at the end will not close this one
			// again.
			fds[i].fd = -1;
			open--;
		}
	}
	for (pollfd& fd : fds) {
		if (fd.fd >= 0)
			close(fd.fd);
	}
	return timedOut;
}

} // namespace

ToolOutput RunTool(const std::vector<std::string>& argv,
	const std::map<std::string, std::string>& env, int timeoutMs)
{
	ToolOutput result;
	// An empty `argv` throws std::out_of_range here.
	const std::string program = FindProgram(argv.at(0));
	if (program.empty()) {
		result.err = argv[0] + " is not installed";
		return result;
	}
	Started started;
	if (!Start(program, argv, env, &started, &result))
		return result;
	// Output is collected before waiting, since a program stuck on a full pipe would never exit.
	const bool timedOut = Collect(started, timeoutMs, &result);
	// Without the kill, waitpid could block for as long as the late program runs.
	if (timedOut)
		kill(started.pid, SIGKILL);
	int status = 0;
	waitpid(started.pid, &status, 0);
	// A timeout keeps the output read so far and leaves `status` at its default.
	if (timedOut) {
		result.err +=
			"\n" + argv[0] + " did not finish within " + std::to_string(timeoutMs) + " ms";
		return result;
	}
	// Death by a signal becomes 128 plus its number, so SIGKILL, 9, gives 137.
	result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	return result;
}

} // namespace tvk
