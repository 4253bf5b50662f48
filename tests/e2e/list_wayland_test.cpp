// SPDX-License-Identifier: MIT
// A list on the kit's own Wayland backend, under a real compositor (weston
// on a private Xvfb, whose pointer is weston's seat), driven with xdotool
// over a kit program's list (tests/programs/list_echo.cpp):
// - the mouse wheel reaches the program as wl_pointer axis events and
//   scrolls the list by three items a notch;
// - a press moved down over three more items and let go selects each item
//   the pointer reached, and Control held over a click adds one more.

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

// The program with its list shown under weston: where the list is, and the
// height of one of its items.
class ListOnWeston : public ::testing::Test {
protected:
	void SetUp() override
	{
		const std::string missing = MissingPrograms({"weston", "Xvfb", "xdotool"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fWeston = std::make_unique<Weston>();
		ASSERT_TRUE(fWeston->Ok()) << fWeston->Error();
		std::map<std::string, std::string> env = fWeston->ClientEnv();
		env["KIT_BACKEND"] = "wayland";
		fEcho = std::make_unique<Process>(
			std::vector<std::string>{(BinaryDir() / "tests" / "list-echo").string()}, env,
			fDir.Path());
		ASSERT_TRUE(WaitUntil([&] { return !Last(Stdout(), "ready step ").empty(); }))
			<< fEcho->Stderr();
		fStep = std::stoi(Last(Stdout(), "ready step "));
		ASSERT_TRUE(WaitUntil([&] {
			std::string error;
			fList = Find(fWeston->Output().Shoot(&error), kListColour);
			return fList.count > 5000;
		})) << "the list never showed; stderr:\n"
			<< fEcho->Stderr() << "\nweston:\n"
			<< fWeston->Log();
	}

	void TearDown() override
	{
		if (fEcho != nullptr) {
			kill(fEcho->Pid(), SIGTERM);
			fEcho->Wait(kPatienceMs);
		}
	}

	void Xdotool(std::vector<std::string> argv)
	{
		argv.insert(argv.begin(), "xdotool");
		const ToolOutput done = fWeston->Output().Tool(argv);
		ASSERT_TRUE(done.Ok()) << done.err;
	}

	// Weston follows the X pointer by its relative motion only: into the
	// corner first, then by the point's offset in the list.
	void PointAt(int x, int y)
	{
		Xdotool({"mousemove_relative", "--", "-4000", "-4000", "sleep", "0.1", "mousemove_relative",
			"--", std::to_string(fList.left + x), std::to_string(fList.top + y), "sleep", "0.2"});
	}

	std::string Stdout() const { return fEcho->Stdout(); }
	std::string Seen() const { return "stdout:\n" + Stdout() + "stderr:\n" + fEcho->Stderr(); }

	std::unique_ptr<Weston> fWeston;
	TempDir fDir;
	std::unique_ptr<Process> fEcho;
	int fStep = 0;
	Area fList;
};

} // namespace

TEST_F(ListOnWeston, TheWheelScrollsTheListUnderThePointer)
{
	ASSERT_NO_FATAL_FAILURE(PointAt(20, fStep / 2));
	const struct {
		const char* button;
		int topInSteps;
	} turns[] = {{"5", 3}, {"5", 6}, {"4", 3}};
	for (const auto& turn : turns) {
		SCOPED_TRACE(turn.button);
		const size_t before = Stdout().size();
		Xdotool({"click", turn.button});
		const std::string expected = std::to_string(turn.topInSteps * fStep);
		WaitUntil([&] { return Last(Stdout().substr(before), "top ") == expected; });
		EXPECT_EQ(Last(Stdout().substr(before), "top "), expected) << Seen();
	}
	// A click on the first row it shows selects the item there.
	const size_t before = Stdout().size();
	Xdotool({"click", "1"});
	WaitUntil([&] { return !Last(Stdout().substr(before), "selected ").empty(); });
	EXPECT_EQ(Last(Stdout().substr(before), "selected "), "3");
}

TEST_F(ListOnWeston, APressDraggedOverItemsSelectsThem)
{
	// The middle of the second row.
	ASSERT_NO_FATAL_FAILURE(PointAt(20, fStep + fStep / 2));
	const std::string down = std::to_string(fStep);
	Xdotool({"mousedown", "1", "sleep", "0.05", "mousemove_relative", "--", "0", down, "sleep",
		"0.05", "mousemove_relative", "--", "0", down, "sleep", "0.05", "mousemove_relative", "--",
		"0", down, "sleep", "0.05", "mouseup", "1"});
	WaitUntil([&] { return Last(Stdout(), "selected ") == "1 2 3 4"; });
	EXPECT_EQ(Last(Stdout(), "selected "), "1 2 3 4") << Seen();

	// Two rows further down, with Control held: one more.
	Xdotool({"mousemove_relative", "--", "0", std::to_string(2 * fStep), "sleep", "0.1", "keydown",
		"ctrl", "click", "1", "keyup", "ctrl"});
	WaitUntil([&] { return Last(Stdout(), "selected ") == "1 2 3 4 6"; });
	EXPECT_EQ(Last(Stdout(), "selected "), "1 2 3 4 6") << Seen();
	EXPECT_EQ(Last(Stdout(), "invoked "), "");
}
