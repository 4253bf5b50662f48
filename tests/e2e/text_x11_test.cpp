// SPDX-License-Identifier: MIT
// Text on a real X server: keys typed with the desktop's layout, dead keys
// among them, into a kit text control; and the clipboard shared with other
// X clients: text another program (xclip) puts on the CLIPBOARD selection
// pastes with Ctrl+V, and text copied there with Ctrl+C (or cut with Alt+X,
// the Command key) is what xclip reads back, small and large.

#include "support/Display.h"

using namespace tvk;

namespace {

const char* kEchoClass = "text-echo";
const char* kEchoTitle = "Text echo";

// The program's latest line that begins with `what` and a space, after them.
std::string Last(const std::string& out, const std::string& what)
{
	std::string last;
	std::stringstream lines(out);
	std::string line;
	while (std::getline(lines, line)) {
		if (line.rfind(what + " ", 0) == 0)
			last = line.substr(what.size() + 1);
	}
	return last;
}

std::string LastText(const std::string& out)
{
	return Last(out, "text");
}

// The lines that say a message came: the text control's and the button's.
std::vector<std::string> Messages(const std::string& out)
{
	std::vector<std::string> messages;
	std::stringstream lines(out);
	std::string line;
	while (std::getline(lines, line)) {
		if (line == "ok" || line.rfind("done ", 0) == 0)
			messages.push_back(line);
	}
	return messages;
}

class TextOnX11 : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string missing =
			MissingPrograms({"Xvfb", "openbox", "xdotool", "xclip", "setxkbmap", "wmctrl"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fDisplay = std::make_unique<XDisplay>(XDisplay::kOpenbox);
		ASSERT_TRUE(fDisplay->Ok()) << fDisplay->Error();
	}

	// xclip keeps serving what it copied until another client takes the
	// selection; it is ended with the test.
	void OfferWithXclip(const std::string& text)
	{
		const std::string file = (fXclipDir.Path() / "offer.txt").string();
		WriteFile(file, text);
		fXclip = std::make_unique<Process>(std::vector<std::string>{FindProgram("xclip"), "-quiet",
											   "-selection", "clipboard", "-i", file},
			fDisplay->Env(), fXclipDir.Path());
		// Pasted only once xclip holds the selection.
		ASSERT_TRUE(WaitUntil([&] { return Read() == text; })) << "xclip never offered it";
	}

	std::string Read()
	{
		ToolOutput out = fDisplay->Tool({"xclip", "-selection", "clipboard", "-o"});
		return out.Ok() ? out.out : std::string();
	}

	std::string ReadWithXclip()
	{
		ToolOutput out = fDisplay->Tool({"xclip", "-selection", "clipboard", "-o"});
		EXPECT_TRUE(out.Ok()) << out.err;
		return out.out;
	}

	std::unique_ptr<XDisplay> fDisplay;
	std::unique_ptr<Process> fXclip;
	TempDir fDir;
	TempDir fXclipDir; // xclip's output, apart from the program's
};

} // namespace

TEST_F(TextOnX11, TextGoesBothWaysBetweenXclipAndATextControl)
{
	Process echo({(BinaryDir() / "tests" / "text-echo").string()}, fDisplay->Env(), fDir.Path());
	auto window = fDisplay->AwaitWindow(kEchoClass, kEchoTitle);
	ASSERT_TRUE(window) << "the program showed no window; stderr:\n" << echo.Stderr();
	ASSERT_TRUE(fDisplay->AwaitActive(window->id)) << "its window never got the keyboard focus";

	// In: another program's text, UTF-8, pasted twice.
	ASSERT_NO_FATAL_FAILURE(OfferWithXclip("Grüße aus xclip"));
	ASSERT_TRUE(fDisplay->Tool({"xdotool", "key", "ctrl+v", "ctrl+v"}).Ok());
	WaitUntil([&] { return LastText(echo.Stdout()).size() >= 2 * strlen("Grüße aus xclip"); });
	EXPECT_EQ(LastText(echo.Stdout()), "Grüße aus xclipGrüße aus xclip") << echo.Stderr();

	// Out: the selection copied, then read by xclip.
	ASSERT_TRUE(fDisplay->Tool({"xdotool", "key", "ctrl+a", "ctrl+c"}).Ok());
	WaitUntil([&] { return Read() == "Grüße aus xclipGrüße aus xclip"; });
	EXPECT_EQ(ReadWithXclip(), "Grüße aus xclipGrüße aus xclip");

	// Large text both ways: in steps (INCR) where the X server needs them.
	std::string large;
	while (large.size() < 300000)
		large += "0123456789abcdef ";
	ASSERT_NO_FATAL_FAILURE(OfferWithXclip(large));
	ASSERT_TRUE(fDisplay->Tool({"xdotool", "key", "ctrl+a", "ctrl+v"}).Ok());
	WaitUntil([&] { return LastText(echo.Stdout()).size() >= large.size(); });
	EXPECT_TRUE(LastText(echo.Stdout()) == large) << LastText(echo.Stdout()).size();
	ASSERT_TRUE(fDisplay->Tool({"xdotool", "key", "ctrl+a", "alt+x"}).Ok());
	WaitUntil([&] { return Read().size() >= large.size(); });
	EXPECT_TRUE(ReadWithXclip() == large);
	EXPECT_EQ(LastText(echo.Stdout()), "");

	fXclip.reset();
	ToolOutput closed = fDisplay->Tool({"wmctrl", "-ic", std::to_string(window->id)});
	EXPECT_EQ(echo.Wait(kPatienceMs), 0);
}

// What a layout's keys type, by their place on the keyboard (the evdev
// codes setxkbmap gives Xvfb): a dead accent then a letter is one accented
// letter; a letter beyond ASCII is itself.
struct LayoutCase {
	const char* name;
	std::vector<std::string> setxkbmap;
	std::vector<std::string> keys; // key codes, in order
	const char* typed;
};

TEST_F(TextOnX11, LayoutsAndDeadKeysTypeTheirCharacters)
{
	const LayoutCase cases[] = {
		{"IntlDeadAcute", {"-layout", "us", "-variant", "intl"}, {"48", "26"}, "\xc3\xa9"},
		{"IntlDeadThenSpace", {"-layout", "us", "-variant", "intl"}, {"48", "65"}, "'"},
		{"GermanUmlaut", {"-layout", "de"}, {"34"}, "\xc3\xbc"},
		{"GermanDeadCircumflex", {"-layout", "de"}, {"49", "30"}, "\xc3\xbb"},
	};
	Process echo({(BinaryDir() / "tests" / "text-echo").string()}, fDisplay->Env(), fDir.Path());
	auto window = fDisplay->AwaitWindow(kEchoClass, kEchoTitle);
	ASSERT_TRUE(window) << "the program showed no window; stderr:\n" << echo.Stderr();
	ASSERT_TRUE(fDisplay->AwaitActive(window->id)) << "its window never got the keyboard focus";
	std::string expected;
	for (const LayoutCase& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> layout = {"setxkbmap"};
		layout.insert(layout.end(), c.setxkbmap.begin(), c.setxkbmap.end());
		ASSERT_TRUE(fDisplay->Tool(layout).Ok());
		std::vector<std::string> press = {"xdotool", "key"};
		press.insert(press.end(), c.keys.begin(), c.keys.end());
		ASSERT_TRUE(fDisplay->Tool(press).Ok());
		expected += c.typed;
		WaitUntil([&] { return LastText(echo.Stdout()).size() >= expected.size(); });
		ASSERT_EQ(LastText(echo.Stdout()), expected) << echo.Stderr();
	}
	ToolOutput closed = fDisplay->Tool({"wmctrl", "-ic", std::to_string(window->id)});
	EXPECT_EQ(echo.Wait(kPatienceMs), 0);
}

// Tab, Enter and undo from the keyboard of a real X server: in the text
// control Enter sends its message and then presses the default button, Tab
// moves on to the notes; there Tab and Enter are characters, Ctrl+Z takes
// back the run of typing and Alt+Z (the Command key) does it again;
// Shift+Tab goes back to the control.
TEST_F(TextOnX11, TabEnterAndUndoFromTheKeyboard)
{
	Process echo({(BinaryDir() / "tests" / "text-echo").string()}, fDisplay->Env(), fDir.Path());
	auto window = fDisplay->AwaitWindow(kEchoClass, kEchoTitle);
	ASSERT_TRUE(window) << "the program showed no window; stderr:\n" << echo.Stderr();
	ASSERT_TRUE(fDisplay->AwaitActive(window->id)) << "its window never got the keyboard focus";
	auto keys = [&](std::vector<std::string> names) {
		names.insert(names.begin(), {"xdotool", "key", "--delay", "20"});
		ASSERT_TRUE(fDisplay->Tool(names).Ok());
	};

	keys({"A", "d", "a", "Return"});
	WaitUntil([&] { return Messages(echo.Stdout()).size() >= 2; });
	EXPECT_EQ(Messages(echo.Stdout()), (std::vector<std::string>{"done Ada", "ok"}))
		<< echo.Stdout();
	EXPECT_EQ(LastText(echo.Stdout()), "Ada") << "no line break in the control";

	keys({"Tab", "x", "Tab", "y", "Return", "z"});
	WaitUntil([&] { return Last(echo.Stdout(), "notes") == "x\\ty\\nz"; });
	EXPECT_EQ(Last(echo.Stdout(), "notes"), "x\\ty\\nz");
	EXPECT_EQ(Messages(echo.Stdout()).size(), 2u) << "Enter in the notes pressed no button";

	keys({"ctrl+z"});
	WaitUntil([&] { return Last(echo.Stdout(), "notes").empty(); });
	EXPECT_EQ(Last(echo.Stdout(), "notes"), "");
	keys({"alt+z"});
	WaitUntil([&] { return Last(echo.Stdout(), "notes") == "x\\ty\\nz"; });
	EXPECT_EQ(Last(echo.Stdout(), "notes"), "x\\ty\\nz");

	keys({"shift+Tab", "B"}); // the control selects all as it takes the focus
	WaitUntil([&] { return LastText(echo.Stdout()) == "B"; });
	EXPECT_EQ(LastText(echo.Stdout()), "B");
	EXPECT_EQ(Last(echo.Stdout(), "notes"), "x\\ty\\nz");

	ToolOutput closed = fDisplay->Tool({"wmctrl", "-ic", std::to_string(window->id)});
	EXPECT_EQ(echo.Wait(kPatienceMs), 0);
}
