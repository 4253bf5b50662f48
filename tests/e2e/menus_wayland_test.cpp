// SPDX-License-Identifier: MIT
// A menu field's pop-up on a real Wayland compositor (weston on Xvfb), with
// the compositor's pointer driven through the X screen it runs on: the
// pop-up opens as an xdg_popup over the field, from the press that asked
// for it, and the compositor's dismissal when the user clicks elsewhere
// closes it; a click on an item chooses it once.

#include "support/Weston.h"

#include "look/Look.h"

#include <sstream>

using namespace tvk;

namespace {

const Rgb kPanel{112, 128, 144}; // the demo's panel, below its menu bar
const Rgb kSelection{152, 152, 152};
const char* kPopUp = "partitions";
// The field's button, from the panel's left-top.
const int kButtonX = 160;
const int kButtonY = 29;

class MenusOnWeston : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string missing = MissingPrograms({"weston", "Xvfb", "xdotool"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fWeston = std::make_unique<Weston>();
		ASSERT_TRUE(fWeston->Ok()) << fWeston->Error();
		fs::create_directories(fAutomation);
		std::map<std::string, std::string> env = fWeston->ClientEnv();
		env["KIT_AUTOMATION"] = fAutomation.string();
		fProgram = std::make_unique<Process>(
			std::vector<std::string>{(BinaryDir() / "tests" / "menu-demo").string()}, env,
			fDir.Path());
		std::string socket;
		WaitUntil(
			[&] {
				socket = kit::Remote::WaitForSocket(fAutomation.string(), "menu-demo", 0);
				return !socket.empty() || !fProgram->Running();
			},
			kPatienceMs, 20);
		ASSERT_FALSE(socket.empty()) << Seen();
		std::string error;
		ASSERT_TRUE(fRemote.Connect(socket, &error)) << error;
		EXPECT_EQ(Ask(fRemote.Info())["backend"], "wayland");
		Ask(fRemote.Wait("Menus", "shown", kPatienceMs));
		ASSERT_TRUE(WaitUntil(
			[&] {
				fPanel = Find(Shoot(), kPanel);
				return fPanel.count > 10000;
			},
			kPatienceMs, 50))
			<< "the panel never showed" << Seen();
	}

	json Ask(const json& reply)
	{
		EXPECT_TRUE(reply.value("ok", false)) << reply.dump() << Seen();
		return reply;
	}

	std::string Seen()
	{
		return "\nstatus " + std::to_string(fProgram->Wait(0)) + ", stderr:\n" + fProgram->Stderr()
			+ "\nweston:\n" + fWeston->Log();
	}

	Screenshot Shoot()
	{
		std::string error;
		return fWeston->Output().Shoot(&error);
	}

	void Pointer(const std::vector<std::string>& argv)
	{
		std::vector<std::string> command = {"xdotool"};
		command.insert(command.end(), argv.begin(), argv.end());
		const ToolOutput done = fWeston->Output().Tool(command);
		ASSERT_TRUE(done.Ok()) << done.err;
	}

	// Weston follows the X pointer by its relative motion only: into the
	// corner first, then by the point's offset.
	void ClickAt(int x, int y)
	{
		ASSERT_NO_FATAL_FAILURE(Pointer(
			{"mousemove_relative", "--", "-4000", "-4000", "sleep", "0.1", "mousemove_relative",
				"--", std::to_string(x), std::to_string(y), "sleep", "0.2", "click", "1"}));
	}

	bool PopUpShown()
	{
		const json reply = fRemote.Windows();
		for (const json& window : reply["windows"]) {
			if (window["title"] == kPopUp && window.value("shown", false))
				return true;
		}
		return false;
	}

	std::vector<std::string> Lines() const
	{
		std::vector<std::string> lines;
		std::stringstream in(fProgram->Stdout());
		for (std::string line; std::getline(in, line);)
			lines.push_back(line);
		return lines;
	}

	TempDir fDir;
	fs::path fAutomation = fDir.Path() / "automation";
	std::unique_ptr<Weston> fWeston;
	std::unique_ptr<Process> fProgram;
	kit::Remote fRemote;
	Area fPanel;
};

} // namespace

TEST_F(MenusOnWeston, ThePopUpOpensOverTheFieldAndTheCompositorsDismissalClosesIt)
{
	const int x = fPanel.left + kButtonX;
	const int y = fPanel.top + kButtonY;
	ASSERT_NO_FATAL_FAILURE(ClickAt(x, y));
	Ask(fRemote.Wait(kPopUp, "shown", kPatienceMs));
	// The marked item is under the pointer, highlighted, on the output
	// (just left of the pointer, whose arrow weston draws).
	EXPECT_TRUE(
		WaitUntil([&] { return Near(Shoot().At(x - 8, y), kSelection, 4); }, kPatienceMs, 50))
		<< "the output shows " << Shoot().At(x - 8, y) << " under the pointer" << Seen();

	// A click on the desktop: the compositor dismisses the pop-up.
	ASSERT_NO_FATAL_FAILURE(
		ClickAt(fWeston->Output().Width() - 30, fWeston->Output().Height() - 30));
	Ask(fRemote.Wait(kPopUp, "gone", kPatienceMs));
	EXPECT_TRUE(Lines().empty());

	// Opened again, a click on the item below chooses it, once.
	ASSERT_NO_FATAL_FAILURE(ClickAt(x, y));
	Ask(fRemote.Wait(kPopUp, "shown", kPatienceMs));
	ASSERT_TRUE(
		WaitUntil([&] { return Near(Shoot().At(x - 8, y), kSelection, 4); }, kPatienceMs, 50));
	ASSERT_NO_FATAL_FAILURE(Pointer({"mousemove_relative", "--", "0",
		std::to_string(int(kit::look::MenuItemHeight())), "sleep", "0.2", "click", "1"}));
	Ask(fRemote.Wait(kPopUp, "gone", kPatienceMs));
	EXPECT_TRUE(WaitUntil([&] { return !Lines().empty(); }, kPatienceMs, 20)) << Seen();
	EXPECT_EQ(Lines(), std::vector<std::string>{"chose hda3 Windows index 2 marked hda3 Windows"});
	EXPECT_FALSE(PopUpShown());
	Ask(fRemote.Close("Menus"));
	EXPECT_EQ(fProgram->Wait(kPatienceMs), 0) << Seen();
}

// From the keyboard: F10 opens the bar's first menu as a pop-up, Right the
// next, Down and Return choose; Alt with an item's letter chooses it with
// the menus closed.
TEST_F(MenusOnWeston, TheKeyboardOpensTheBarAndShortcutsChoose)
{
	// A click on the panel, clear of the field, gives the window the keys.
	ASSERT_NO_FATAL_FAILURE(ClickAt(fPanel.left + 250, fPanel.top + 120));
	auto keys = [&](const std::vector<std::string>& names) {
		std::vector<std::string> argv = {"key"};
		argv.insert(argv.end(), names.begin(), names.end());
		Pointer(argv);
	};
	// The compositor gives the window the keyboard a moment after the click,
	// and a key before that goes nowhere: as a user would, press F10 again
	// while no menu came up.
	bool opened = false;
	for (int tries = 0; tries < 10 && !opened; tries++) {
		ASSERT_NO_FATAL_FAILURE(keys({"F10"}));
		opened = fRemote.Wait("File", "shown", 2000).value("ok", false);
	}
	ASSERT_TRUE(opened) << "F10 opened no menu" << Seen();
	ASSERT_NO_FATAL_FAILURE(keys({"Right"}));
	Ask(fRemote.Wait("Edit", "shown", kPatienceMs));
	Ask(fRemote.Wait("File", "gone", kPatienceMs));
	ASSERT_NO_FATAL_FAILURE(keys({"Down", "Return"}));
	Ask(fRemote.Wait("Edit", "gone", kPatienceMs));
	ASSERT_TRUE(WaitUntil([&] { return !Lines().empty(); }, kPatienceMs, 20)) << Seen();
	ASSERT_NO_FATAL_FAILURE(keys({"alt+o"}));
	ASSERT_TRUE(WaitUntil([&] { return Lines().size() >= 2; }, kPatienceMs, 20)) << Seen();
	EXPECT_EQ(Lines(),
		(std::vector<std::string>{"chose Paste Special index 2 marked hda2 Linux",
			"chose Open index 0 marked hda2 Linux"}));
	Ask(fRemote.Close("Menus"));
	EXPECT_EQ(fProgram->Wait(kPatienceMs), 0) << Seen();
}
