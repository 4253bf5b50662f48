// SPDX-License-Identifier: MIT
// Typing on a real X server's keyboard into a kit program that prints what
// it receives (tests/programs/key_echo.cpp), while the keyboard layout is
// changed under it (setxkbmap), as a user does who switches to a German or
// a French keyboard: from the next key on, the program types what the new
// layout prints on the key.

#include "support/Display.h"

using namespace tvk;

namespace {

// Keys by their place on the keyboard, as the X server numbers them
// (setxkbmap gives Xvfb the evdev key codes). xdotool presses a number as
// that key, whatever the layout makes of it.
const char* kKeyY = "29"; // y on a US keyboard, z on a German one
const char* kKeyZ = "52"; // z, y on a German one, w on a French one
const char* kKeyQ = "24"; // q, a on a French one
const char* kKeyA = "38"; // a, q on a French one
const char* kShiftKey = "50"; // the left shift

struct LayoutStep {
	const char* name;
	std::vector<std::string> setxkbmap; // its arguments
	std::vector<std::string> xdotool; // what is pressed, in xdotool's words
	std::string typed; // what the program says it got, in order
};

// One program through them all, in this order: each layout change comes
// while it runs.
const LayoutStep kSteps[] = {
	{"Us", {"-layout", "us"}, {"key", kKeyY, kKeyZ, kKeyQ, kKeyA}, "yzqa"},
	{"German", {"-layout", "de"}, {"key", kKeyY, kKeyZ, kKeyQ, kKeyA}, "zyqa"},
	{"GermanShifted", {}, {"keydown", kShiftKey, "key", kKeyY, "keyup", kShiftKey}, "Z"},
	// The first key after a change, with shift pressed right after it: the
	// server may have seen the shift by the time the program reads the new
	// keymap, but the key came before it.
	{"UsShiftRightAfterTheFirstKey", {"-layout", "us"},
		{"key", "--delay", "0", kKeyY, "keydown", "--delay", "0", kShiftKey, "key", kKeyZ, "keyup",
			kShiftKey},
		"yZ"},
	{"French", {"-layout", "fr"}, {"key", kKeyY, kKeyZ, kKeyQ, kKeyA}, "ywaq"},
	{"BackToUs", {"-layout", "us"},
		{"key", kKeyY, kKeyZ, "keydown", kShiftKey, "key", kKeyQ, "keyup", kShiftKey}, "yzQ"},
};

const char* kEchoClass = "key-echo";
const char* kEchoTitle = "Key echo";

// What the program has said it received, one character a line ("typed y").
std::string Typed(const std::string& out)
{
	std::string typed;
	std::stringstream lines(out);
	std::string line;
	while (std::getline(lines, line)) {
		if (line.rfind("typed ", 0) == 0)
			typed += line.substr(6);
	}
	return typed;
}

class KeyboardLayouts : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string missing =
			MissingPrograms({"Xvfb", "openbox", "xdotool", "setxkbmap", "wmctrl"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fDisplay = std::make_unique<XDisplay>(XDisplay::kOpenbox);
		ASSERT_TRUE(fDisplay->Ok()) << fDisplay->Error();
	}

	const XDisplay& Screen() const { return *fDisplay; }

	void SetLayout(const std::vector<std::string>& arguments)
	{
		if (arguments.empty())
			return;
		std::vector<std::string> argv = {"setxkbmap"};
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		ToolOutput set = Screen().Tool(argv);
		ASSERT_TRUE(set.Ok()) << "setxkbmap failed: " << set.err;
	}

	std::unique_ptr<XDisplay> fDisplay;
	TempDir fDir;
};

} // namespace

TEST_F(KeyboardLayouts, ALayoutChangedWhileTheProgramRunsTypesFromTheNextKey)
{
	// The program starts on a US keyboard.
	ASSERT_NO_FATAL_FAILURE(SetLayout(kSteps[0].setxkbmap));
	Process echo({(BinaryDir() / "tests" / "key-echo").string()}, Screen().Env(), fDir.Path());
	auto window = Screen().AwaitWindow(kEchoClass, kEchoTitle);
	ASSERT_TRUE(window) << "the program showed no window; stderr:\n" << echo.Stderr();
	ASSERT_TRUE(Screen().AwaitActive(window->id)) << "its window never got the keyboard focus";
	// The keymaps are read by a module of the kit's own, loaded at the first
	// key: until then neither it nor xkbcommon is in the program.
	const std::string maps = "/proc/" + std::to_string(echo.Pid()) + "/maps";
	const std::string before = ReadFile(maps);
	ASSERT_NE(before.find("libbe.so"), std::string::npos) << "not the program's maps";
	EXPECT_EQ(before.find("libkit-x11-keymap.so"), std::string::npos);
	EXPECT_EQ(before.find("libxkbcommon"), std::string::npos);

	std::string expected;
	for (const LayoutStep& step : kSteps) {
		SCOPED_TRACE(step.name);
		ASSERT_NO_FATAL_FAILURE(SetLayout(step.setxkbmap));
		std::vector<std::string> argv = {"xdotool"};
		argv.insert(argv.end(), step.xdotool.begin(), step.xdotool.end());
		ToolOutput pressed = Screen().Tool(argv);
		ASSERT_TRUE(pressed.Ok()) << pressed.err;
		expected += step.typed;
		// As many characters as were typed, then a look at which.
		WaitUntil([&] { return Typed(echo.Stdout()).size() >= expected.size(); });
		ASSERT_EQ(Typed(echo.Stdout()), expected) << "stderr:\n" << echo.Stderr();
	}
	EXPECT_NE(ReadFile(maps).find("libkit-x11-keymap.so"), std::string::npos)
		<< "the keys were not typed through XKB's keymaps";

	// Closed as a user closes it: it ends cleanly, having said nothing amiss.
	ToolOutput closed = Screen().Tool({"wmctrl", "-ic", std::to_string(window->id)});
	ASSERT_TRUE(closed.Ok()) << closed.err;
	EXPECT_EQ(echo.Wait(kPatienceMs), 0);
	EXPECT_EQ(echo.Stderr(), "");
}
