// SPDX-License-Identifier: MIT
// Selecting in a list with the real mouse and keyboard on an X server
// (Xvfb under openbox), through XTest with xdotool, over a kit program's
// multiple-selection list (tests/programs/list_echo.cpp), which prints each
// selection message it gets: a press dragged over items, Control and Shift
// held over clicks. Through the kit's X11 backend and through SDL's.

#include "support/Display.h"

using namespace tvk;

namespace {

const char* kEchoClass = "list-echo";
const char* kEchoTitle = "List echo";
// Where the list's first row starts in the window: its scroll view is 10
// units in, and its fancy border 2 wide.
const int kListLeft = 12;
const int kListTop = 12;

// The last line of `out` that starts with `prefix`, without it; empty for
// none.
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

// What the user does, as xdotool commands with "ROW n" where the pointer
// goes to the middle of row n, and the selection the program is last told.
struct Gesture {
	const char* name;
	std::vector<std::string> xdotool;
	const char* selected;
};

// In this order, on one program.
const Gesture kGestures[] = {
	{"PressAndDragDown", {"ROW 2", "mousedown", "1", "ROW 3", "ROW 4", "ROW 5", "mouseup", "1"},
		"2 3 4 5"},
	{"ControlClickAdds", {"ROW 8", "keydown", "ctrl", "click", "1", "keyup", "ctrl"}, "2 3 4 5 8"},
	{"ControlClickTakesAway", {"ROW 3", "keydown", "ctrl", "click", "1", "keyup", "ctrl"},
		"2 4 5 8"},
	{"PressAndDragUp", {"ROW 6", "mousedown", "1", "ROW 4", "ROW 1", "mouseup", "1"},
		"1 2 3 4 5 6"},
	{"ShiftClickExtends",
		{"ROW 9", "click", "1", "ROW 7", "keydown", "shift", "click", "1", "keyup", "shift"},
		"7 8 9"},
};

} // namespace

class ListDrag : public ::testing::TestWithParam<const char*> {};

TEST_P(ListDrag, ThePointerAndTheModifiersSelectAsTheUserMeans)
{
	const std::string missing = MissingPrograms({"Xvfb", "openbox", "xdotool", "wmctrl"});
	if (!missing.empty())
		GTEST_SKIP() << "needs " << missing << ", which are not installed";
	XDisplay screen(XDisplay::kOpenbox);
	ASSERT_TRUE(screen.Ok()) << screen.Error();
	TempDir dir;
	std::map<std::string, std::string> env = screen.Env();
	env["KIT_BACKEND"] = GetParam();
	Process echo({(BinaryDir() / "tests" / "list-echo").string()}, env, dir.Path());
	auto window = screen.AwaitWindow(kEchoClass, kEchoTitle);
	ASSERT_TRUE(window) << "the program showed no window; stderr:\n" << echo.Stderr();
	ASSERT_TRUE(WaitUntil([&] { return !Last(echo.Stdout(), "ready step ").empty(); }));
	const int step = std::stoi(Last(echo.Stdout(), "ready step "));
	ASSERT_GT(step, 0);

	for (const Gesture& gesture : kGestures) {
		SCOPED_TRACE(gesture.name);
		std::vector<std::string> argv = {"xdotool"};
		for (const std::string& word : gesture.xdotool) {
			if (word.rfind("ROW ", 0) != 0) {
				argv.push_back(word);
				continue;
			}
			const int row = std::stoi(word.substr(4));
			argv.insert(argv.end(),
				{"mousemove", std::to_string(window->ScreenX(kListLeft + 20)),
					std::to_string(window->ScreenY(kListTop + row * step + step / 2))});
		}
		ToolOutput done = screen.Tool(argv);
		ASSERT_TRUE(done.Ok()) << done.err;
		WaitUntil([&] { return Last(echo.Stdout(), "selected ") == gesture.selected; });
		EXPECT_EQ(Last(echo.Stdout(), "selected "), gesture.selected)
			<< "stdout:\n"
			<< echo.Stdout() << "stderr:\n"
			<< echo.Stderr();
	}

	ToolOutput closed = screen.Tool({"wmctrl", "-ic", std::to_string(window->id)});
	ASSERT_TRUE(closed.Ok()) << closed.err;
	EXPECT_EQ(echo.Wait(kPatienceMs), 0);
	EXPECT_EQ(echo.Stderr(), "");
	EXPECT_EQ(Last(echo.Stdout(), "invoked "), "") << "nothing was double-clicked";
}

INSTANTIATE_TEST_SUITE_P(Backends, ListDrag, ::testing::Values("x11", "sdl"),
	[](const auto& info) { return std::string(info.param); });
