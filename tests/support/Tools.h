// SPDX-License-Identifier: MIT
// The programs of the machine a test runs: which are installed, and running
// one to its end with what it printed.
#ifndef TVK_TESTS_TOOLS_H
#define TVK_TESTS_TOOLS_H

#include "support/Program.h"

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace tvk {

// The full path of `name` on PATH, or "" when it is not installed.
std::string FindProgram(const std::string& name);

// Which of these programs are not installed, as a readable list ("" when all are).
std::string MissingPrograms(const std::vector<std::string>& names);

// How long a test waits for what a user would see: generous, for loaded
// machines and sanitizer builds; a passing test never waits this long.
const int kPatienceMs = 30000;

// Checks `done` every `intervalMs` until it holds or `timeoutMs` has passed.
template <typename Condition>
bool WaitUntil(Condition done, int timeoutMs = kPatienceMs, int intervalMs = 20)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (!done()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
	}
	return true;
}

struct ToolOutput {
	int status = -1; // -1: could not start, or killed at the time limit
	std::string out;
	std::string err;
	bool Ok() const { return status == 0; }
};

// Runs a program found on PATH to its end, with `env` added to (and DISPLAY
// and WAYLAND_DISPLAY taken out of) the test's environment.
ToolOutput RunTool(const std::vector<std::string>& argv,
	const std::map<std::string, std::string>& env, int timeoutMs = 20000);

} // namespace tvk

#endif
