// SPDX-License-Identifier: MIT
// The clipboard shared with other X clients: text another program (xclip)
// puts on the CLIPBOARD selection pastes into a kit text control with
// Ctrl+V, and text copied there with Ctrl+C (or cut with Alt+X, the
// Command key) is what xclip reads back, small and large.

#include "support/Display.h"

using namespace tvk;

namespace {

const char* kEchoClass = "text-echo";
const char* kEchoTitle = "Text echo";

// The program's latest "text ..." line.
std::string LastText(const std::string& out)
{
	std::string last;
	std::stringstream lines(out);
	std::string line;
	while (std::getline(lines, line)) {
		if (line.rfind("text ", 0) == 0)
			last = line.substr(5);
	}
	return last;
}

class Clipboard : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string missing = MissingPrograms({"Xvfb", "openbox", "xdotool", "xclip"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fDisplay = std::make_unique<XDisplay>(XDisplay::kOpenbox);
		ASSERT_TRUE(fDisplay->Ok()) << fDisplay->Error();
	}

	// xclip keeps serving what it copied until another client takes the
	// selection; it is ended with the test.
	void OfferWithXclip(const std::string& text)
	{
		const std::string file = (fDir.Path() / "offer.txt").string();
		WriteFile(file, text);
		fXclip = std::make_unique<Process>(std::vector<std::string>{FindProgram("xclip"), "-quiet",
											   "-selection", "clipboard", "-i", file},
			fDisplay->Env(), fDir.Path());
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
};

} // namespace

TEST_F(Clipboard, TextGoesBothWaysBetweenXclipAndATextControl)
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
