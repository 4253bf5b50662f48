// SPDX-License-Identifier: MIT
// A press dragged over a list on the kit's own Wayland backend, under a
// real compositor (weston on a private Xvfb, whose pointer is weston's
// seat): xdotool presses over a kit program's list
// (tests/programs/list_echo.cpp), moves down over three more items and
// lets go; the program is told of each item the pointer reached, and
// Control held over a click adds one more.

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

TEST(ListDragOnWeston, APressDraggedOverItemsSelectsThem)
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

	auto xdotool = [&](std::vector<std::string> argv) {
		argv.insert(argv.begin(), "xdotool");
		const ToolOutput done = weston.Output().Tool(argv);
		ASSERT_TRUE(done.Ok()) << done.err;
	};
	// Weston follows the X pointer by its relative motion only: into the
	// corner first, then to the middle of the second row.
	xdotool({"mousemove_relative", "--", "-4000", "-4000", "sleep", "0.1", "mousemove_relative",
		"--", std::to_string(list.left + 20), std::to_string(list.top + step + step / 2), "sleep",
		"0.2"});
	const std::string down = std::to_string(step);
	xdotool({"mousedown", "1", "sleep", "0.05", "mousemove_relative", "--", "0", down, "sleep",
		"0.05", "mousemove_relative", "--", "0", down, "sleep", "0.05", "mousemove_relative", "--",
		"0", down, "sleep", "0.05", "mouseup", "1"});
	WaitUntil([&] { return Last(echo.Stdout(), "selected ") == "1 2 3 4"; });
	EXPECT_EQ(Last(echo.Stdout(), "selected "), "1 2 3 4") << "stdout:\n"
														   << echo.Stdout() << "stderr:\n"
														   << echo.Stderr();

	// Two rows further down, with Control held: one more.
	xdotool({"mousemove_relative", "--", "0", std::to_string(2 * step), "sleep", "0.1", "keydown",
		"ctrl", "click", "1", "keyup", "ctrl"});
	WaitUntil([&] { return Last(echo.Stdout(), "selected ") == "1 2 3 4 6"; });
	EXPECT_EQ(Last(echo.Stdout(), "selected "), "1 2 3 4 6") << "stdout:\n"
															 << echo.Stdout() << "stderr:\n"
															 << echo.Stderr();
	EXPECT_EQ(Last(echo.Stdout(), "invoked "), "");
	kill(echo.Pid(), SIGTERM);
	echo.Wait(kPatienceMs);
}
