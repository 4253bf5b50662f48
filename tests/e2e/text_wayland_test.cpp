// SPDX-License-Identifier: MIT
// The clipboard shared with other Wayland clients on weston: what wl-copy
// offers pastes into a kit text control with Ctrl+V, and what is copied
// there with Ctrl+C is what wl-paste reads.

#include "support/Screenshot.h"
#include "support/Weston.h"

using namespace tvk;

namespace {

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

class TextOnWeston : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string missing =
			MissingPrograms({"weston", "Xvfb", "xdotool", "wl-copy", "wl-paste"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fWeston = std::make_unique<Weston>();
		ASSERT_TRUE(fWeston->Ok()) << fWeston->Error();
	}

	// On weston's X screen, whose keyboard is the compositor's seat.
	bool Keys(const std::vector<std::string>& keys)
	{
		std::vector<std::string> command = {"xdotool", "key", "--delay", "50"};
		command.insert(command.end(), keys.begin(), keys.end());
		return fWeston->Output().Tool(command).Ok();
	}

	// wl-copy takes the keyboard for a moment to set the selection; a click
	// into the text field, just below the window's tab (the kit draws it:
	// weston draws none), gives the keyboard back. Weston follows the X pointer by relative motion only:
	// into the corner first, then by the tab's offset.
	void Refocus()
	{
		Area tab;
		ASSERT_TRUE(WaitUntil([&] {
			std::string error;
			tab = Find(fWeston->Output().Shoot(&error), Rgb{255, 203, 0});
			return tab.count > 100;
		})) << "no tab on the output";
		ASSERT_TRUE(
			fWeston->Output()
				.Tool({"xdotool", "mousemove_relative", "--", "-4000", "-4000", "sleep", "0.1",
					"mousemove_relative", "--", std::to_string(tab.left + 60),
					std::to_string(tab.bottom + 20), "sleep", "0.2", "click", "1", "sleep", "0.2"})
				.Ok());
	}

	std::string Paste()
	{
		ToolOutput out = RunTool({FindProgram("wl-paste"), "--no-newline"}, fWeston->ClientEnv());
		return out.Ok() ? out.out : std::string();
	}

	std::unique_ptr<Weston> fWeston;
	TempDir fDir;
	TempDir fCopyDir; // wl-copy's output, apart from the program's
};

} // namespace

TEST_F(TextOnWeston, TextGoesBothWaysBetweenWlClipboardAndATextControl)
{
	Process echo(
		{(BinaryDir() / "tests" / "text-echo").string()}, fWeston->ClientEnv(), fDir.Path());
	// Typed until the window has the keyboard: weston focuses it once shown.
	ASSERT_TRUE(WaitUntil(
		[&] { return Keys({"x"}) && !LastText(echo.Stdout()).empty(); }, kPatienceMs, 300))
		<< "stderr:\n"
		<< echo.Stderr() << "\nweston:\n"
		<< fWeston->Log();

	Process copy({FindProgram("wl-copy"), "--foreground", "Grüße aus wl-copy"},
		fWeston->ClientEnv(), fCopyDir.Path());
	ASSERT_TRUE(WaitUntil([&] { return Paste() == "Grüße aus wl-copy"; }))
		<< "wl-copy never offered it: " << copy.Stderr();
	ASSERT_NO_FATAL_FAILURE(Refocus());
	ASSERT_TRUE(Keys({"ctrl+a", "ctrl+v"}));
	ASSERT_TRUE(WaitUntil([&] { return LastText(echo.Stdout()) == "Grüße aus wl-copy"; }))
		<< LastText(echo.Stdout()) << "\n"
		<< echo.Stderr() << "\n"
		<< echo.Stderr();

	ASSERT_TRUE(Keys({"BackSpace", "ctrl+a", "ctrl+c"}));
	EXPECT_TRUE(WaitUntil([&] { return Paste() == "Grüße aus wl-cop"; })) << Paste();
}
