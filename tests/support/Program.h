// SPDX-License-Identifier: MIT
// Runs a real program of the project the way a user would start it, with the
// kit's headless screen and automation socket, and drives it from outside.
#ifndef TVK_TESTS_PROGRAM_H
#define TVK_TESTS_PROGRAM_H

#include <Remote.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tvk {

namespace fs = std::filesystem;
using json = nlohmann::json;

inline std::string ReadFile(const fs::path& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << bytes;
}

// A fresh folder under the system's temporary directory, removed afterwards.
class TempDir {
public:
	TempDir()
	{
		std::string pattern = (fs::temp_directory_path() / "tvk-test-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back('\0');
		fPath = mkdtemp(buffer.data());
	}
	~TempDir()
	{
		std::error_code ignored;
		fs::permissions(fPath, fs::perms::owner_all, fs::perm_options::add, ignored);
		fs::remove_all(fPath, ignored);
	}
	const fs::path& Path() const { return fPath; }

private:
	fs::path fPath;
};

// This process's environment for a child, without a display of its own
// (tests say which one a child gets), with `env` added or replacing.
inline std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& env)
{
	std::vector<std::string> environment;
	for (char** e = environ; *e != nullptr; e++) {
		std::string entry = *e;
		std::string name = entry.substr(0, entry.find('='));
		if (env.count(name) == 0 && name != "DISPLAY" && name != "WAYLAND_DISPLAY")
			environment.push_back(entry);
	}
	for (const auto& [name, value] : env)
		environment.push_back(name + "=" + value);
	return environment;
}

// A child process with its standard output and error kept in files.
class Process {
public:
	Process(std::vector<std::string> argv, const std::map<std::string, std::string>& env,
		const fs::path& outputDir, const fs::path& workDir = fs::path())
		: fStdout(outputDir / "stdout.txt"),
		  fStderr(outputDir / "stderr.txt")
	{
		std::vector<std::string> environment = ChildEnvironment(env);

		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
		posix_spawn_file_actions_addopen(
			&actions, 1, fStdout.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		posix_spawn_file_actions_addopen(
			&actions, 2, fStderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		if (!workDir.empty())
			posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
		std::vector<char*> args, envp;
		for (auto& a : argv)
			args.push_back(a.data());
		args.push_back(nullptr);
		for (auto& e : environment)
			envp.push_back(e.data());
		envp.push_back(nullptr);
		// Its own process group, so that whatever it starts ends with it.
		posix_spawnattr_t attributes;
		posix_spawnattr_init(&attributes);
		posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
		posix_spawnattr_setpgroup(&attributes, 0);
		if (posix_spawn(&fPid, args[0], &actions, &attributes, args.data(), envp.data()) != 0)
			fPid = -1;
		posix_spawnattr_destroy(&attributes);
		posix_spawn_file_actions_destroy(&actions);
	}

	~Process()
	{
		if (fPid > 0)
			kill(-fPid, SIGKILL);
		if (fPid > 0 && !fExited) {
			int status;
			waitpid(fPid, &status, 0);
		}
	}

	pid_t Pid() const { return fPid; }

	// The exit status, or -1 when it did not end in time (or died by a signal:
	// 128 + the signal).
	int Wait(int timeoutMs = 20000)
	{
		auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
		while (!fExited) {
			int status;
			pid_t done = waitpid(fPid, &status, WNOHANG);
			if (done == fPid) {
				fExited = true;
				fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
				break;
			}
			if (std::chrono::steady_clock::now() > deadline)
				return -1;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return fStatus;
	}

	bool Running() { return Wait(0) == -1; }
	std::string Stdout() const { return ReadFile(fStdout); }
	std::string Stderr() const { return ReadFile(fStderr); }

private:
	pid_t fPid = -1;
	bool fExited = false;
	int fStatus = -1;
	fs::path fStdout;
	fs::path fStderr;
};

inline fs::path BinaryDir()
{
	return TVK_BINARY_DIR;
}
inline fs::path SourceDir()
{
	return TVK_SOURCE_DIR;
}

// Waits until `done` holds, checking every few milliseconds.
template <typename Condition>
bool Eventually(Condition done, int timeoutMs = 10000)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (!done()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}

// A 24-bit BMP, bottom-up, from rows of 0xRRGGBB given top row first.
inline std::string MakeBmp(int width, int height, const std::vector<uint32_t>& pixelsTopDown)
{
	int rowBytes = (width * 3 + 3) & ~3;
	int imageBytes = rowBytes * height;
	std::string out;
	auto put16 = [&](uint32_t v) {
		out.push_back(char(v & 0xff));
		out.push_back(char(v >> 8));
	};
	auto put32 = [&](uint32_t v) {
		put16(v & 0xffff);
		put16(v >> 16);
	};
	out += "BM";
	put32(54 + imageBytes);
	put32(0);
	put32(54);
	put32(40);
	put32(width);
	put32(height);
	put16(1);
	put16(24);
	put32(0);
	put32(imageBytes);
	put32(2835);
	put32(2835);
	put32(0);
	put32(0);
	for (int y = height - 1; y >= 0; y--) {
		for (int x = 0; x < width; x++) {
			uint32_t p = pixelsTopDown[y * width + x];
			out.push_back(char(p & 0xff));
			out.push_back(char((p >> 8) & 0xff));
			out.push_back(char((p >> 16) & 0xff));
		}
		out.append(rowBytes - width * 3, '\0');
	}
	return out;
}

} // namespace tvk

#endif
