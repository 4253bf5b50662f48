// SPDX-License-Identifier: MIT
// The mouse wheel and the mouse on a real X server (Xvfb under openbox),
// turned and clicked with xdotool over a kit program's list in a scroll view
// (tests/programs/list_echo.cpp), which prints how far it has scrolled and
// what it was told of its selection: through the kit's X11 backend and
// through SDL's.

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

// One thing the user does, and what the program says of it then: the
// list's top as a number of items' heights, or a selection line.
struct Gesture {
	const char* name;
	std::vector<std::string> xdotool;
	const char* prefix; // "top ", "selected ", "invoked "
	int topInSteps; // with "top "
	const char* line; // otherwise
};

// In this order, on one program; each wheel notch is three items.
const Gesture kGestures[] = {
	{"WheelDown", {"click", "5"}, "top ", 3, nullptr},
	{"WheelDownAgain", {"click", "5"}, "top ", 6, nullptr},
	{"WheelUp", {"click", "4"}, "top ", 3, nullptr},
	{"ClickTheFirstRowShown", {"click", "1"}, "selected ", 0, "3"},
	{"DoubleClickIt", {"click", "--repeat", "2", "--delay", "80", "1"}, "invoked ", 0, "3"},
	{"WheelUpPastTheStart", {"click", "--repeat", "3", "--delay", "50", "4"}, "top ", 0, nullptr},
};

} // namespace

class ListWheel : public ::testing::TestWithParam<const char*> {};

TEST_P(ListWheel, TheWheelScrollsTheListUnderThePointerAndClicksSelectAndInvoke)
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

	// The pointer rests over the first row the list shows once it has
	// scrolled by three items.
	ToolOutput moved =
		screen.Tool({"xdotool", "mousemove", std::to_string(window->ScreenX(kListLeft + 20)),
			std::to_string(window->ScreenY(kListTop + step / 2))});
	ASSERT_TRUE(moved.Ok()) << moved.err;
	for (const Gesture& gesture : kGestures) {
		SCOPED_TRACE(gesture.name);
		const size_t before = echo.Stdout().size();
		std::vector<std::string> argv = {"xdotool"};
		argv.insert(argv.end(), gesture.xdotool.begin(), gesture.xdotool.end());
		ToolOutput done = screen.Tool(argv);
		ASSERT_TRUE(done.Ok()) << done.err;
		const std::string expected = gesture.line != nullptr
			? std::string(gesture.line)
			: std::to_string(gesture.topInSteps * step);
		WaitUntil([&] {
			const std::string out = echo.Stdout();
			return out.size() > before && Last(out.substr(before), gesture.prefix) == expected;
		});
		EXPECT_EQ(Last(echo.Stdout().substr(before), gesture.prefix), expected)
			<< "stdout:\n"
			<< echo.Stdout() << "stderr:\n"
			<< echo.Stderr();
	}

	ToolOutput closed = screen.Tool({"wmctrl", "-ic", std::to_string(window->id)});
	ASSERT_TRUE(closed.Ok()) << closed.err;
	EXPECT_EQ(echo.Wait(kPatienceMs), 0);
	EXPECT_EQ(echo.Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, ListWheel, ::testing::Values("x11", "sdl"),
	[](const auto& info) { return std::string(info.param); });
