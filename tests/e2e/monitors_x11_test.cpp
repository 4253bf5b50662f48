// SPDX-License-Identifier: MIT
// The launcher's welcome alert on an X screen split into two monitors
// (`xrandr --setmonitor`, as a desktop with two displays side by side
// reports them): it comes up centred on the monitor the pointer is on, as
// a person at that monitor expects, not across the seam in the middle of
// the whole screen.

#include "support/Display.h"
#include "support/LauncherTitles.h"

using namespace tvk;

namespace {

const char* kLauncherClass = "launchcheckbfs";

struct Point {
	int x, y;
};

struct MonitorCase {
	const char* name;
	Point pointer;
	Point centre; // of the monitor the alert belongs on
};

// Xvfb's 1024 × 768 screen, halved.
const MonitorCase kCases[] = {
	{"PointerOnTheRightHalf", {800, 400}, {768, 384}},
	{"PointerOnTheLeftHalf", {100, 600}, {256, 384}},
};

void PrintTo(const MonitorCase& c, std::ostream* out)
{
	*out << c.name;
}

class TwoMonitors : public testing::TestWithParam<MonitorCase> {
protected:
	void SetUp() override
	{
		const std::string missing =
			MissingPrograms({"Xvfb", "openbox", "xdotool", "xrandr", "xwininfo"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		// The monitors belong to the X server: a display of the test's own.
		fDisplay = std::make_unique<XDisplay>(XDisplay::kOpenbox);
		ASSERT_TRUE(fDisplay->Ok()) << fDisplay->Error();
		// The left half takes over the screen's one output, whose monitor
		// it replaces; the right half has none, as a second display on
		// a card the server cannot see.
		for (const std::vector<std::string>& argv :
			{std::vector<std::string>{
				 "xrandr", "--setmonitor", "left", "512/135x768/203+0+0", "screen"},
				std::vector<std::string>{
					"xrandr", "--setmonitor", "right", "512/135x768/203+512+0", "none"}}) {
			ToolOutput set = Screen().Tool(argv);
			ASSERT_TRUE(set.Ok()) << "xrandr failed: " << set.err;
		}
		ToolOutput listed = Screen().Tool({"xrandr", "--listmonitors"});
		ASSERT_TRUE(listed.Ok()) << listed.err;
		ASSERT_EQ(listed.out.rfind("Monitors: 2\n", 0), 0u) << "the screen was not split:\n"
															<< listed.out;
	}

	void TearDown() override
	{
		fLauncher.reset();
		fDisplay.reset();
	}

	const XDisplay& Screen() const { return *fDisplay; }

	// The real launcher on a copy of its BeOS volume.
	void StartLauncher()
	{
		const fs::path volume = fDir.Path() / "volume";
		fs::copy(BinaryDir() / "volume", volume, fs::copy_options::recursive);
		fs::create_directories(fDir.Path() / "output");
		fLauncher = std::make_unique<Process>(
			std::vector<std::string>{(SourceDir() / "system" / "boot-volume").string(),
				volume.string(), (BinaryDir() / "src" / "launchcheckbfs").string()},
			Screen().Env(), fDir.Path() / "output");
	}

	std::string Said() const
	{
		return "\nlauncher stdout:\n" + fLauncher->Stdout() + "\nstderr:\n" + fLauncher->Stderr();
	}

	std::unique_ptr<XDisplay> fDisplay;
	TempDir fDir;
	std::unique_ptr<Process> fLauncher;
};

} // namespace

TEST_P(TwoMonitors, WelcomeAlertIsCentredOnTheMonitorThePointerIsOn)
{
	const MonitorCase& c = GetParam();
	ToolOutput moved = Screen().Tool(
		{"xdotool", "mousemove", std::to_string(c.pointer.x), std::to_string(c.pointer.y)});
	ASSERT_TRUE(moved.Ok()) << moved.err;
	StartLauncher();
	auto welcome = Screen().AwaitWindow(kLauncherClass, kWelcomeTitle);
	ASSERT_TRUE(welcome) << "the welcome alert never came up" << Said();
	// Across: to the pixel, as the kit centres it. Down: the window
	// manager's title bar, above the content, may push it lower.
	EXPECT_NEAR(welcome->left + welcome->width / 2, c.centre.x, 1) << *welcome;
	EXPECT_NEAR(welcome->top + welcome->height / 2, c.centre.y, 30) << *welcome;
	// Wholly on that monitor.
	EXPECT_GE(welcome->left, c.centre.x - 256) << *welcome;
	EXPECT_LE(welcome->left + welcome->width, c.centre.x + 256) << *welcome;
}

INSTANTIATE_TEST_SUITE_P(XrandrSplit, TwoMonitors, testing::ValuesIn(kCases),
	[](const testing::TestParamInfo<MonitorCase>& info) { return std::string(info.param.name); });
