// SPDX-License-Identifier: MIT
// The mouse wheel on the kit's own Wayland backend, under a real compositor
// (weston on a private Xvfb, whose pointer is weston's seat): turned with
// xdotool over a kit program's list (tests/programs/list_echo.cpp), it
// reaches the program as wl_pointer axis events and scrolls the list by
// three items a notch.

#include "support/Weston.h"

using namespace tvk;

namespace {

const Rgb kListColour{200, 240, 210};

// The last line of `out` that starts with `prefix`, without it.
std::string Last(const std::string& out, const std::string& prefix)
{
	std::string found;
	std::stringstream lines(out);
	std::string line;
	while (std::getline(lines, line)) {
		if (line.rfind(prefix, 0) == 0)
			found = line.substr(prefix.size());
	}
	return found;
}

} // namespace

TEST(ListWheelOnWeston, TheWheelScrollsTheListUnderThePointer)
{
	const std::string missing = MissingPrograms({"weston", "Xvfb", "xdotool"});
	if (!missing.empty())
		GTEST_SKIP() << "needs " << missing << ", which are not installed";
	Weston weston;
	ASSERT_TRUE(weston.Ok()) << weston.Error();
	TempDir dir;
	std::map<std::string, std::string> env = weston.ClientEnv();
	env["KIT_BACKEND"] = "wayland";
	Process echo({(BinaryDir() / "tests" / "list-echo").string()}, env, dir.Path());
	ASSERT_TRUE(WaitUntil([&] { return !Last(echo.Stdout(), "ready step ").empty(); }))
		<< echo.Stderr();
	const int step = std::stoi(Last(echo.Stdout(), "ready step "));
	Area list;
	ASSERT_TRUE(WaitUntil([&] {
		std::string error;
		list = Find(weston.Output().Shoot(&error), kListColour);
		return list.count > 5000;
	})) << "the list never showed; stderr:\n"
		<< echo.Stderr() << "\nweston:\n"
		<< weston.Log();

	// Weston follows the X pointer by its relative motion only: into the
	// corner first, then by the list's offset.
	auto xdotool = [&](std::vector<std::string> argv) {
		argv.insert(argv.begin(), "xdotool");
		const ToolOutput done = weston.Output().Tool(argv);
		ASSERT_TRUE(done.Ok()) << done.err;
	};
	xdotool({"mousemove_relative", "--", "-4000", "-4000", "sleep", "0.1", "mousemove_relative",
		"--", std::to_string(list.left + 20), std::to_string(list.top + step / 2), "sleep", "0.2"});
	const struct {
		const char* button;
		int topInSteps;
	} turns[] = {{"5", 3}, {"5", 6}, {"4", 3}};
	for (const auto& turn : turns) {
		SCOPED_TRACE(turn.button);
		const size_t before = echo.Stdout().size();
		xdotool({"click", turn.button});
		const std::string expected = std::to_string(turn.topInSteps * step);
		WaitUntil([&] { return Last(echo.Stdout().substr(before), "top ") == expected; });
		EXPECT_EQ(Last(echo.Stdout().substr(before), "top "), expected)
			<< "stdout:\n"
			<< echo.Stdout() << "stderr:\n"
			<< echo.Stderr();
	}
	// A click on the first row it shows selects the item there.
	const size_t before = echo.Stdout().size();
	xdotool({"click", "1"});
	WaitUntil([&] { return !Last(echo.Stdout().substr(before), "selected ").empty(); });
	EXPECT_EQ(Last(echo.Stdout().substr(before), "selected "), "3");
	kill(echo.Pid(), SIGTERM);
	echo.Wait(kPatienceMs);
}
