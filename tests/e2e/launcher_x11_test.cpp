// SPDX-License-Identifier: MIT
// The launcher on a real X server under a real window manager (openbox),
// used the way a person would: the pointer and keyboard through the X server
// (xdotool), the window manager's own close and resize, and what is on screen
// read back from screenshots (xwd). The kit's automation is not used.
//
// Every test runs on both of the kit's X11 backends: its own (the default
// wherever DISPLAY is set) and SDL's (KIT_BACKEND=sdl). What only the kit's
// own backend promises (what the windows tell the window manager) is checked
// on the windows' properties, with xprop and xwininfo.
//
// TVK_SAVE_SCREENSHOTS=DIR keeps a few of the screenshots there as PNG.

#include "support/Display.h"
#include "support/LauncherTitles.h"

#include "look/Look.h"

#include <xcb/sync.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <optional>
#include <signal.h>
#include <tuple>

using namespace tvk;

namespace {

const char* kLauncherClass = "launchcheckbfs";
const char* kBootManagerClass = "bootman";

const int kAlertWidth = 310;
const int kLauncherWidth = 321, kLauncherHeight = 66;

const Rgb kFill{100, 100, 150};
const Rgb kAlertGrey{216, 216, 216};
const Rgb kLogoTopLeft{215, 45, 45}, kLogoTopRight{250, 195, 35}, kLogoBottomLeft{35, 160, 80},
	kLogoBottomRight{30, 70, 190};

struct Point {
	int x, y;
};

// In the launcher's content area.
const Point kCheckBFSButton{35, 15};
const Point kBootManButton{35, 50};
const Point kBetweenTheBoxes{160, 31};
const Point kBelowTheLogo{285, 50};

struct Box {
	int left, top, right, bottom;
};
const Box kUpperBox{70, 1, 250, 28};
const Box kLowerBox{70, 36, 250, 63};
const Box kButtons{0, 0, 70, 65};

// Alerts (and the boot manager's window) put their buttons at the bottom
// right; the rightmost one, the default, covers this point of the window.
Point LastButton(const XWindow& window)
{
	return {window.width - 30, window.height - 25};
}

// The boot manager's Cancel, at its bottom left, which ends it on any page.
Point CancelButton(const XWindow& window)
{
	return {45, window.height - 25};
}

// The logo runs from x 251 to the content's right edge, and from the top to
// 32 pixels above its bottom edge; it follows all four sides.
const int kLogoLeft = 251;
const int kLogoBottomGap = 32;

// A backend as KIT_BACKEND names it; "" leaves the choice to the kit.
struct BackendCase {
	const char* name;
	const char* variable;
};

const BackendCase kBackends[] = {
	{"X11", ""},
	{"Sdl", "sdl"},
};

void PrintTo(const BackendCase& c, std::ostream* out)
{
	*out << c.name;
}

std::string BackendName(const testing::TestParamInfo<BackendCase>& info)
{
	return info.param.name;
}

XDisplay* gDisplay = nullptr;
std::string gMissing;

class X11Environment : public testing::Environment {
public:
	void SetUp() override
	{
		gMissing = MissingPrograms({"Xvfb", "openbox", "xdotool"});
		if (gMissing.empty())
			gDisplay = new XDisplay(XDisplay::kOpenbox);
	}
	void TearDown() override
	{
		delete gDisplay;
		gDisplay = nullptr;
	}
};

testing::Environment* const kX11Environment = testing::AddGlobalTestEnvironment(new X11Environment);

// The real launcher on its BeOS volume (a copy, so that its report lands in
// the test's folder), on the test display with the backend asked for.
class ScreenLauncher {
public:
	ScreenLauncher(const XDisplay& display, const std::string& backend,
		const std::map<std::string, std::string>& more = {})
		: fDisplay(display)
	{
		fs::copy(BinaryDir() / "volume", Volume(), fs::copy_options::recursive);
		fs::create_directories(fDir.Path() / "output");
		fProcess = std::make_unique<Process>(
			std::vector<std::string>{(SourceDir() / "system" / "boot-volume").string(),
				Volume().string(), (BinaryDir() / "src" / "launchcheckbfs").string()},
			Environment(display, backend, more), fDir.Path() / "output");
	}

	~ScreenLauncher()
	{
		// The process group holds the sandbox, the launcher and any tool it
		// started; their windows leave the screen with their connections.
		fProcess.reset();
		WaitUntil(
			[&] {
				return fDisplay.VisibleIds(kLauncherClass).empty()
					&& fDisplay.VisibleIds(kBootManagerClass).empty();
			},
			10000, 30);
	}

	fs::path Volume() const { return fDir.Path() / "volume"; }
	fs::path Home() const { return Volume() / "home"; }
	Process& Proc() { return *fProcess; }

private:
	static std::map<std::string, std::string> Environment(const XDisplay& display,
		const std::string& backend, const std::map<std::string, std::string>& more)
	{
		std::map<std::string, std::string> env = display.Env();
		env["KIT_BACKEND"] = backend;
		env.insert(more.begin(), more.end());
		return env;
	}

	const XDisplay& fDisplay;
	TempDir fDir;
	std::unique_ptr<Process> fProcess;
};

// The launcher on the shared display (or one of the test's own), through
// the backend the subclass names.
class LauncherScreenTest : public testing::Test {
protected:
	virtual const char* Backend() const = 0;
	// Another display than the shared one, made on the first call.
	virtual const XDisplay* OwnDisplay() { return nullptr; }
	// More of the launcher's environment.
	virtual std::map<std::string, std::string> MoreEnvironment() const { return {}; }

	void SetUp() override
	{
		if (!gMissing.empty())
			GTEST_SKIP() << "needs " << gMissing << ", which are not installed";
		fDisplay = OwnDisplay();
		if (fDisplay == nullptr)
			fDisplay = gDisplay;
		ASSERT_NE(fDisplay, nullptr);
		ASSERT_TRUE(fDisplay->Ok()) << fDisplay->Error();
		fLauncher = std::make_unique<ScreenLauncher>(*fDisplay, Backend(), MoreEnvironment());
	}

	void TearDown() override { fLauncher.reset(); }

	const XDisplay& Screen() const { return *fDisplay; }
	ScreenLauncher& Launcher() { return *fLauncher; }

	// What the screen and the program say, for failure messages.
	std::string Seen()
	{
		std::stringstream seen;
		seen << "\nwindows on screen:";
		for (const char* wmClass : {kLauncherClass, kBootManagerClass}) {
			for (const XWindow& w : Screen().VisibleWindows(wmClass))
				seen << "\n  " << wmClass << ": " << w;
		}
		ToolOutput named = Screen().Tool({"xdotool", "search", "--onlyvisible", "--name", "."});
		seen << "\n  any visible: " << named.out;
		seen << "\nlauncher " << (Launcher().Proc().Running() ? "running" : "ended")
			 << ", stdout:\n"
			 << Launcher().Proc().Stdout() << "\nstderr:\n"
			 << Launcher().Proc().Stderr();
		return seen.str();
	}

	std::vector<std::string> VisibleTitles(const char* wmClass = kLauncherClass)
	{
		std::vector<std::string> titles;
		for (const XWindow& w : Screen().VisibleWindows(wmClass))
			titles.push_back(w.title);
		return titles;
	}

	void AwaitWindow(const char* title, XWindow* window, const char* wmClass = kLauncherClass)
	{
		auto shown = Screen().AwaitWindow(wmClass, title);
		ASSERT_TRUE(shown) << "no window \"" << title << "\" came up" << Seen();
		*window = *shown;
	}

	Screenshot Shot()
	{
		std::string error;
		Screenshot shot = Screen().Shoot(&error);
		EXPECT_FALSE(shot.Empty()) << error;
		return shot;
	}

	Rgb Pixel(const Screenshot& shot, const XWindow& w, Point p)
	{
		return shot.At(w.ScreenX(p.x), w.ScreenY(p.y));
	}

	// Until the window shows `colour` at `p`: it has mapped before it drew.
	bool AwaitPixel(const XWindow& w, Point p, Rgb colour)
	{
		return WaitUntil(
			[&] {
				std::string error;
				return Near(Screen().Shoot(&error).At(w.ScreenX(p.x), w.ScreenY(p.y)), colour);
			},
			kPatienceMs, 50);
	}

	// Clicks the point of the window, as the pointer would.
	void ClickAt(const XWindow& w, Point p)
	{
		ToolOutput click = Screen().Click(w.ScreenX(p.x), w.ScreenY(p.y));
		ASSERT_TRUE(click.Ok()) << click.err;
	}

	// Keys go to the window with the focus, so that window is waited for.
	void PressKeys(const XWindow& w, const std::vector<std::string>& keys)
	{
		ASSERT_TRUE(Screen().AwaitActive(w.id))
			<< "\"" << w.title << "\" never got the keyboard focus" << Seen();
		ToolOutput pressed = Screen().Keys(keys);
		ASSERT_TRUE(pressed.Ok()) << pressed.err;
	}

	// Through the welcome alert to the launcher window, drawn.
	void ShowLauncherWindow(XWindow* launcher)
	{
		XWindow welcome;
		ASSERT_NO_FATAL_FAILURE(AwaitWindow(kWelcomeTitle, &welcome));
		ASSERT_NO_FATAL_FAILURE(ClickAt(welcome, LastButton(welcome)));
		ASSERT_TRUE(Screen().AwaitGone(welcome.id)) << Seen();
		ASSERT_NO_FATAL_FAILURE(AwaitWindow(kLauncherTitle, launcher));
		ASSERT_TRUE(AwaitPixel(*launcher, kBetweenTheBoxes, kFill))
			<< "the launcher window never showed its blue-grey" << Seen();
	}

	// Keeps the screen around these windows when TVK_SAVE_SCREENSHOTS names
	// a folder.
	void SaveScreenshot(const char* name, const std::vector<XWindow>& windows)
	{
		const char* folder = getenv("TVK_SAVE_SCREENSHOTS");
		if (folder == nullptr || folder[0] == '\0' || windows.empty())
			return;
		// Room for the window manager's frames and a little desktop.
		const int margin = 40;
		int left = Screen().Width(), top = Screen().Height(), right = 0, bottom = 0;
		for (const XWindow& w : windows) {
			left = std::min(left, w.left - margin);
			top = std::min(top, w.top - margin);
			right = std::max(right, w.left + w.width - 1 + margin);
			bottom = std::max(bottom, w.top + w.height - 1 + margin);
		}
		fs::create_directories(folder);
		std::string error;
		EXPECT_TRUE(Shot().Crop(left, top, right, bottom).Save(fs::path(folder) / name, &error))
			<< error;
	}

	int PerformingLines()
	{
		std::string out = Launcher().Proc().Stdout();
		int lines = 0;
		for (size_t at = out.find("Performing....:  "); at != std::string::npos;
			 at = out.find("Performing....:  ", at + 1))
			lines++;
		return lines;
	}

private:
	const XDisplay* fDisplay = nullptr;
	std::unique_ptr<ScreenLauncher> fLauncher;
};

class LauncherOnX11 : public LauncherScreenTest, public testing::WithParamInterface<BackendCase> {
protected:
	const char* Backend() const override { return GetParam().variable; }
};

} // namespace

TEST_P(LauncherOnX11, WelcomeAlertIsTheOnlyWindowUntilContinueIsClicked)
{
	XWindow welcome;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kWelcomeTitle, &welcome));
	EXPECT_EQ(VisibleTitles(), std::vector<std::string>{kWelcomeTitle}) << Seen();
	EXPECT_EQ(welcome.width, kAlertWidth);
	// Centred on the screen; the window manager's title bar may push it down.
	EXPECT_NEAR(welcome.left + welcome.width / 2, Screen().Width() / 2, 2) << welcome;
	EXPECT_NEAR(welcome.top + welcome.height / 2, Screen().Height() / 2, 30) << welcome;
	ASSERT_TRUE(WaitUntil([&] {
		return Near(Pixel(Shot(), welcome, {welcome.width / 2, 4}), kAlertGrey, 24);
	})) << "the welcome alert never showed its grey"
		<< Seen();
	SaveScreenshot("x11-welcome.png", {welcome});

	ASSERT_NO_FATAL_FAILURE(ClickAt(welcome, LastButton(welcome)));
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kLauncherTitle, &launcher));
	EXPECT_TRUE(Screen().AwaitGone(welcome.id)) << Seen();
	EXPECT_EQ(VisibleTitles(), std::vector<std::string>{kLauncherTitle}) << Seen();
	EXPECT_EQ(launcher.width, kLauncherWidth);
	EXPECT_EQ(launcher.height, kLauncherHeight);
}

TEST_P(LauncherOnX11, LauncherWindowShowsBlueGreyWhiteLabelsAndTheLogo)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	Screenshot shot = Shot();
	SaveScreenshot("x11-launcher.png", {launcher});

	EXPECT_TRUE(Near(Pixel(shot, launcher, kBetweenTheBoxes), kFill));
	EXPECT_TRUE(Near(Pixel(shot, launcher, kBelowTheLogo), kFill));
	for (const Box& box : {kUpperBox, kLowerBox}) {
		SCOPED_TRACE("box at " + std::to_string(box.left) + ", " + std::to_string(box.top));
		auto whiteish = [](Rgb c) { return c.r >= 200 && c.g >= 200 && c.b >= 200; };
		// Inside the border: the label's white text on the blue-grey.
		int text = shot.Count(launcher.ScreenX(box.left + 5), launcher.ScreenY(box.top + 4),
			launcher.ScreenX(box.right - 5), launcher.ScreenY(box.bottom - 4), whiteish);
		EXPECT_GT(text, 50) << "too little white text in the box";
		EXPECT_TRUE(Near(Pixel(shot, launcher, {box.left + 4, (box.top + box.bottom) / 2}), kFill));
	}

	const int right = launcher.width - 1;
	const int bottom = launcher.height - 1 - kLogoBottomGap;
	struct Corner {
		const char* name;
		Point at;
		Rgb colour;
	};
	const Corner corners[] = {
		{"top left", {kLogoLeft + 2, 1}, kLogoTopLeft},
		{"top right", {right - 2, 1}, kLogoTopRight},
		{"bottom left", {kLogoLeft + 2, bottom - 1}, kLogoBottomLeft},
		{"bottom right", {right - 2, bottom - 1}, kLogoBottomRight},
	};
	for (const Corner& corner : corners) {
		Rgb seen = Pixel(shot, launcher, corner.at);
		EXPECT_TRUE(Near(seen, corner.colour))
			<< "logo's " << corner.name << " is " << seen << ", not " << corner.colour;
	}
}

TEST_P(LauncherOnX11, ResizeByTheWindowManagerTakesTheLogoAlongButNotTheButtons)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	auto buttons = [&](const Screenshot& shot, const XWindow& w) {
		return shot.Crop(w.ScreenX(kButtons.left), w.ScreenY(kButtons.top),
			w.ScreenX(kButtons.right), w.ScreenY(kButtons.bottom));
	};
	Screenshot before = buttons(Shot(), launcher);

	const int width = 500, height = 200;
	ToolOutput resized = Screen().Tool({"xdotool", "windowsize", std::to_string(launcher.id),
		std::to_string(width), std::to_string(height)});
	ASSERT_TRUE(resized.Ok()) << resized.err;
	const Point topRight{width - 3, 1};
	ASSERT_TRUE(WaitUntil([&] {
		auto now = Screen().Describe(launcher.id);
		if (!now || now->width != width || now->height != height)
			return false;
		launcher = *now;
		return Near(Pixel(Shot(), launcher, topRight), kLogoTopRight);
	})) << "the logo's top right never reached the new right edge"
		<< Seen();

	Screenshot shot = Shot();
	EXPECT_TRUE(buttons(shot, launcher) == before) << "the buttons moved or changed";
	const int bottom = height - 1 - kLogoBottomGap;
	EXPECT_TRUE(Near(Pixel(shot, launcher, {width - 3, bottom - 1}), kLogoBottomRight));
	EXPECT_TRUE(Near(Pixel(shot, launcher, {kLogoLeft + 2, 1}), kLogoTopLeft));
	// Where the logo's right part was at the old size, its left part is now.
	EXPECT_TRUE(Near(Pixel(shot, launcher, {kLauncherWidth - 3, 1}), kLogoTopLeft));
	// The content view grew with the window.
	EXPECT_TRUE(Near(Pixel(shot, launcher, {width - 3, height - 3}), kFill));
}

// The window manager changing one side only: the sdl backend forwards it
// like any other resize, and the launcher follows it on that side.
TEST_P(LauncherOnX11, ResizeOfOneSideByTheWindowManagerIsFollowed)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	const struct {
		const char* name;
		int width, height;
	} steps[] = {
		{"wider only", 480, kLauncherHeight},
		{"taller only", 480, 180},
	};
	for (const auto& step : steps) {
		ToolOutput resized = Screen().Tool({"xdotool", "windowsize", std::to_string(launcher.id),
			std::to_string(step.width), std::to_string(step.height)});
		ASSERT_TRUE(resized.Ok()) << resized.err;
		const Point bottomRight{step.width - 3, step.height - 1 - kLogoBottomGap - 1};
		ASSERT_TRUE(WaitUntil([&] {
			auto now = Screen().Describe(launcher.id);
			if (!now || now->width != step.width || now->height != step.height)
				return false;
			launcher = *now;
			return Near(Pixel(Shot(), launcher, bottomRight), kLogoBottomRight);
		})) << step.name
			<< ": the logo's bottom right never reached the new corner" << Seen();
		Screenshot shot = Shot();
		EXPECT_TRUE(Near(Pixel(shot, launcher, {step.width - 3, 1}), kLogoTopRight)) << step.name;
		EXPECT_TRUE(Near(Pixel(shot, launcher, {kLogoLeft + 2, 1}), kLogoTopLeft)) << step.name;
		EXPECT_TRUE(Near(Pixel(shot, launcher, {step.width - 3, step.height - 3}), kFill))
			<< step.name;
	}
}

namespace {

struct ButtonCase {
	const char* name;
	std::optional<Point> click; // in the launcher window
	std::vector<std::string> keys; // when not clicking
	const char* alert;
	const char* message; // as the launcher logs it
	const char* screenshot = nullptr;
};

void PrintTo(const ButtonCase& c, std::ostream* out)
{
	*out << c.name;
}

const ButtonCase kButtonCases[] = {
	{"ClickCheckBFS", kCheckBFSButton, {}, kCheckTitle, "BMessage('Lnch')", "x11-check-alert.png"},
	{"ClickBootMan", kBootManButton, {}, kBootManTitle, "BMessage('L2ch')"},
	{"TabThenSpace", std::nullopt, {"Tab", "space"}, kCheckTitle, "BMessage('Lnch')"},
	{"TabTabThenSpace", std::nullopt, {"Tab", "Tab", "space"}, kBootManTitle, "BMessage('L2ch')"},
};

class LauncherButtons : public LauncherScreenTest,
						public testing::WithParamInterface<std::tuple<BackendCase, ButtonCase>> {
protected:
	const char* Backend() const override { return std::get<0>(GetParam()).variable; }
};

} // namespace

// The alert comes up, Enter presses its one button, and the tool runs: the
// check writes its report, the boot manager opens its window.
TEST_P(LauncherButtons, OpenTheirAlertAndEnterRunsTheTool)
{
	const ButtonCase& c = std::get<1>(GetParam());
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	if (c.click)
		ASSERT_NO_FATAL_FAILURE(ClickAt(launcher, *c.click));
	else
		ASSERT_NO_FATAL_FAILURE(PressKeys(launcher, c.keys));

	XWindow alert;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(c.alert, &alert));
	EXPECT_EQ(alert.width, kAlertWidth);
	EXPECT_NE(Launcher().Proc().Stdout().find(std::string("Performing....:  ") + c.message),
		std::string::npos)
		<< Launcher().Proc().Stdout();
	if (c.screenshot != nullptr) {
		ASSERT_TRUE(WaitUntil([&] {
			return Near(Pixel(Shot(), alert, {alert.width / 2, 4}), kAlertGrey, 24);
		})) << Seen();
		SaveScreenshot(c.screenshot, {launcher, alert});
	}

	ASSERT_NO_FATAL_FAILURE(PressKeys(alert, {"Return"}));
	EXPECT_TRUE(Screen().AwaitGone(alert.id)) << Seen();
	if (std::string(c.alert) == kCheckTitle) {
		const fs::path report = Launcher().Home() / "TVK_Report.txt";
		EXPECT_TRUE(WaitUntil([&] {
			return ReadFile(report).find("/boot: clean") != std::string::npos;
		})) << ReadFile(report)
			<< Seen();
	} else {
		XWindow manager;
		EXPECT_NO_FATAL_FAILURE(AwaitWindow(kBootManagerTitle, &manager, kBootManagerClass));
	}
}

INSTANTIATE_TEST_SUITE_P(Ways, LauncherButtons,
	testing::Combine(testing::ValuesIn(kBackends), testing::ValuesIn(kButtonCases)),
	[](const testing::TestParamInfo<std::tuple<BackendCase, ButtonCase>>& info) {
		return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
	});

// system() holds the launcher's thread while the boot manager runs: a click
// then waits, unanswered, and is handled once the boot manager has closed.
TEST_P(LauncherOnX11, LauncherWaitsWhileTheBootManagerIsOpen)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	ASSERT_NO_FATAL_FAILURE(ClickAt(launcher, kBootManButton));
	XWindow alert;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kBootManTitle, &alert));
	ASSERT_NO_FATAL_FAILURE(ClickAt(alert, LastButton(alert)));
	XWindow manager;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kBootManagerTitle, &manager, kBootManagerClass));

	// Out of the way of the launcher's buttons, and whole on the screen, as
	// a user would drag it.
	ToolOutput moved =
		Screen().Tool({"xdotool", "windowmove", std::to_string(manager.id), "400", "300"});
	ASSERT_TRUE(moved.Ok()) << moved.err;
	ASSERT_TRUE(WaitUntil([&] {
		auto now = Screen().Describe(manager.id);
		if (!now || now->left < 400 || now->top < 300)
			return false;
		manager = *now;
		return true;
	})) << Seen();

	const int performed = PerformingLines();
	ASSERT_NO_FATAL_FAILURE(ClickAt(launcher, kCheckBFSButton));
	// Nothing can show that a click is not handled but time: give it a while.
	EXPECT_FALSE(WaitUntil(
		[&] {
			return Screen().AwaitWindow(kLauncherClass, kCheckTitle, 0).has_value()
				|| PerformingLines() != performed;
		},
		1000, 50))
		<< "the launcher answered while the boot manager was open" << Seen();

	ASSERT_NO_FATAL_FAILURE(ClickAt(manager, CancelButton(manager)));
	EXPECT_TRUE(Screen().AwaitGone(manager.id)) << Seen();
	XWindow check;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kCheckTitle, &check));
	EXPECT_EQ(PerformingLines(), performed + 1);
	ASSERT_NO_FATAL_FAILURE(PressKeys(check, {"Return"}));
	EXPECT_TRUE(Screen().AwaitGone(check.id)) << Seen();
}

INSTANTIATE_TEST_SUITE_P(Backends, LauncherOnX11, testing::ValuesIn(kBackends), BackendName);

namespace {

struct CloseCase {
	const char* name;
	std::vector<std::string> close; // a command, or keys when it starts with "keys"
	bool answerWithEnter; // else a click on "Bye, Bye"
};

void PrintTo(const CloseCase& c, std::ostream* out)
{
	*out << c.name;
}

const CloseCase kCloseCases[] = {
	{"WmctrlThenClickBye", {"wmctrl", "-c", kLauncherTitle}, false},
	{"AltF4ThenEnter", {"keys", "alt+F4"}, true},
	// The platform's shortcuts, Command being Alt, and the desktop's Ctrl.
	{"AltWThenEnter", {"keys", "alt+w"}, true},
	{"CtrlWThenEnter", {"keys", "ctrl+w"}, true},
	{"AltQThenEnter", {"keys", "alt+q"}, true},
	{"CtrlQThenClickBye", {"keys", "ctrl+q"}, false},
};

class ClosingThroughTheWindowManager
	: public LauncherScreenTest,
	  public testing::WithParamInterface<std::tuple<BackendCase, CloseCase>> {
protected:
	const char* Backend() const override { return std::get<0>(GetParam()).variable; }
};

} // namespace

TEST_P(ClosingThroughTheWindowManager, SaysGoodbyeOnceThenExitsWithStatusZero)
{
	const CloseCase& c = std::get<1>(GetParam());
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	if (c.close.front() == "keys") {
		ASSERT_NO_FATAL_FAILURE(
			PressKeys(launcher, std::vector<std::string>(c.close.begin() + 1, c.close.end())));
	} else {
		ToolOutput closed = Screen().Tool(c.close);
		ASSERT_TRUE(closed.Ok()) << closed.err;
	}

	XWindow goodbye;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kGoodbyeTitle, &goodbye));
	if (c.answerWithEnter)
		ASSERT_NO_FATAL_FAILURE(PressKeys(goodbye, {"Return"}));
	else
		ASSERT_NO_FATAL_FAILURE(ClickAt(goodbye, LastButton(goodbye)));

	// Until the process ends, no second goodbye may come up.
	bool secondGoodbye = false;
	ASSERT_TRUE(WaitUntil(
		[&] {
			for (const XWindow& w : Screen().VisibleWindows(kLauncherClass))
				secondGoodbye |= w.title == kGoodbyeTitle && w.id != goodbye.id;
			return !Launcher().Proc().Running();
		},
		kPatienceMs, 30))
		<< "the launcher did not end" << Seen();
	EXPECT_FALSE(secondGoodbye);
	EXPECT_EQ(Launcher().Proc().Wait(0), 0) << Launcher().Proc().Stderr();
	EXPECT_TRUE(WaitUntil([&] { return Screen().VisibleIds(kLauncherClass).empty(); })) << Seen();
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingThroughTheWindowManager,
	testing::Combine(testing::ValuesIn(kBackends), testing::ValuesIn(kCloseCases)),
	[](const testing::TestParamInfo<std::tuple<BackendCase, CloseCase>>& info) {
		return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
	});

namespace {

// Sends `window` the window manager's ping (_NET_WM_PING) as a window
// manager does and waits for the answer, which the program sends back to
// the root window; false when none came in time.
bool AnswersPing(const XDisplay& display, unsigned long window, int timeoutMs)
{
	xcb_connection_t* connection = xcb_connect(display.Name().c_str(), nullptr);
	if (xcb_connection_has_error(connection)) {
		xcb_disconnect(connection);
		return false;
	}
	const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
	auto intern = [&](const char* name) {
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
			connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
		const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
		free(reply);
		return atom;
	};
	const xcb_atom_t protocols = intern("WM_PROTOCOLS");
	const xcb_atom_t ping = intern("_NET_WM_PING");
	const uint32_t watch = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
	xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &watch);
	const uint32_t stamp = 0x7e57ab1e;
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = xcb_window_t(window);
	message.type = protocols;
	message.data.data32[0] = ping;
	message.data.data32[1] = stamp;
	message.data.data32[2] = xcb_window_t(window);
	xcb_send_event(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
		reinterpret_cast<const char*>(&message));
	xcb_flush(connection);

	bool answered = false;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (!answered && !xcb_connection_has_error(connection)) {
		while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
			const auto* reply = reinterpret_cast<const xcb_client_message_event_t*>(event);
			answered |= (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && reply->window == root
				&& reply->type == protocols && reply->data.data32[0] == ping
				&& reply->data.data32[1] == stamp && reply->data.data32[2] == window;
			free(event);
		}
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now())
							  .count();
		if (answered || left <= 0)
			break;
		pollfd fd = {xcb_get_file_descriptor(connection), POLLIN, 0};
		poll(&fd, 1, int(left));
	}
	xcb_disconnect(connection);
	return answered;
}

// The window a WM_TRANSIENT_FOR names, as xprop prints it ("... # 0x400001").
unsigned long WindowNamedIn(const std::string& property)
{
	const size_t at = property.find("0x");
	return at == std::string::npos ? 0 : std::strtoul(property.c_str() + at, nullptr, 16);
}

bool Has(const std::string& text, const std::string& part)
{
	return text.find(part) != std::string::npos;
}

// The kit's own backend, chosen by default: what its windows tell the
// window manager, read back from their properties.
class DesktopCitizen : public LauncherScreenTest {
protected:
	const char* Backend() const override { return ""; }
};

} // namespace

TEST_F(DesktopCitizen, WindowsNameTheirProgramHostAndProcess)
{
	XWindow welcome;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kWelcomeTitle, &welcome));
	EXPECT_EQ(Screen().Property(welcome.id, "WM_CLASS"),
		"WM_CLASS = \"launchcheckbfs\", \"Launchcheckbfs\"");
	EXPECT_EQ(Screen().Property(welcome.id, "_NET_WM_NAME"),
		std::string("_NET_WM_NAME = \"") + kWelcomeTitle + "\"");
	char host[256] = {};
	gethostname(host, sizeof(host) - 1);
	EXPECT_EQ(Screen().Property(welcome.id, "WM_CLIENT_MACHINE"),
		std::string("WM_CLIENT_MACHINE = \"") + host + "\"");
	const std::string protocols = Screen().Property(welcome.id, "WM_PROTOCOLS");
	EXPECT_TRUE(Has(protocols, "WM_DELETE_WINDOW") && Has(protocols, "_NET_WM_PING")) << protocols;

	// The process the window names is the launcher itself.
	const std::string pid = Screen().Property(welcome.id, "_NET_WM_PID");
	ASSERT_TRUE(Has(pid, " = ")) << pid;
	std::error_code error;
	const fs::path program =
		fs::read_symlink("/proc/" + pid.substr(pid.find(" = ") + 3) + "/exe", error);
	EXPECT_EQ(program.filename(), "launchcheckbfs") << pid << ": " << error.message();
	// Its windows are the kit's own X11 backend's: neither the SDL nor the
	// Wayland backend's module is loaded, nor what they link; nor, before a
	// key is pressed, the module that reads the keymaps, xkbcommon and
	// xcb-xkb; nor,
	// before it is first busy, the library of the busy cursor.
	const std::string maps = ReadFile("/proc/" + pid.substr(pid.find(" = ") + 3) + "/maps");
	EXPECT_NE(maps.find("libbe.so"), std::string::npos) << "not the launcher's maps";
	EXPECT_NE(maps.find("libkit-x11.so"), std::string::npos);
	EXPECT_EQ(maps.find("libkit-sdl.so"), std::string::npos);
	EXPECT_EQ(maps.find("libkit-wayland.so"), std::string::npos);
	EXPECT_EQ(maps.find("libwayland-client"), std::string::npos);
	EXPECT_EQ(maps.find("libSDL2"), std::string::npos);
	EXPECT_EQ(maps.find("libkit-x11-keymap.so"), std::string::npos);
	EXPECT_EQ(maps.find("libxkbcommon"), std::string::npos);
	EXPECT_EQ(maps.find("libxcb-xkb"), std::string::npos);
	EXPECT_EQ(maps.find("libxcb-cursor"), std::string::npos);
}

TEST_F(DesktopCitizen, AlertsAreFixedSizeModalDialogsOfTheirWindowAndNeverAboveAll)
{
	XWindow welcome;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kWelcomeTitle, &welcome));
	struct Expectation {
		const char* property;
		const char* part;
		bool present;
	};
	const Expectation dialog[] = {
		{"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG", true},
		{"_NET_WM_STATE", "_NET_WM_STATE_MODAL", true},
		{"_NET_WM_STATE", "_NET_WM_STATE_ABOVE", false},
		{"WM_NORMAL_HINTS", "program specified minimum size: 310 by", true},
		{"WM_NORMAL_HINTS", "program specified maximum size: 310 by", true},
		// Of the window manager's functions an alert allows moving alone
		// (flags: functions given; functions: move).
		{"_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS = 0x1, 0x4, 0x0, 0x0, 0x0", true},
		{"_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MOVE", true},
		{"_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE", false},
		{"_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE_HORZ", false},
		{"_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE_VERT", false},
	};
	auto check = [&](const XWindow& window) {
		for (const Expectation& e : dialog) {
			const std::string value = Screen().Property(window.id, e.property);
			EXPECT_EQ(Has(value, e.part), e.present) << window.title << ": " << value;
		}
	};
	check(welcome);
	// It comes before any window of the program's: it belongs to none.
	EXPECT_EQ(Screen().Property(welcome.id, "WM_TRANSIENT_FOR"), "");

	ASSERT_NO_FATAL_FAILURE(ClickAt(welcome, LastButton(welcome)));
	ASSERT_TRUE(Screen().AwaitGone(welcome.id)) << Seen();
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kLauncherTitle, &launcher));
	EXPECT_TRUE(
		Has(Screen().Property(launcher.id, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL"));
	ASSERT_TRUE(AwaitPixel(launcher, kBetweenTheBoxes, kFill)) << Seen();
	ASSERT_NO_FATAL_FAILURE(ClickAt(launcher, kCheckBFSButton));
	XWindow checkAlert;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kCheckTitle, &checkAlert));
	check(checkAlert);
	EXPECT_EQ(WindowNamedIn(Screen().Property(checkAlert.id, "WM_TRANSIENT_FOR")), launcher.id)
		<< Screen().Property(checkAlert.id, "WM_TRANSIENT_FOR");
	ASSERT_NO_FATAL_FAILURE(PressKeys(checkAlert, {"Return"}));
	EXPECT_TRUE(Screen().AwaitGone(checkAlert.id)) << Seen();
}

// The launcher puts its window's content at (50, 120); the window manager's
// title bar and border go around it, not over it.
TEST_F(DesktopCitizen, LauncherContentLandsWhereTheProgramPutIt)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	EXPECT_EQ(launcher.left, 50) << launcher;
	EXPECT_EQ(launcher.top, 120) << launcher;
	EXPECT_TRUE(Near(Shot().At(50 + kBetweenTheBoxes.x, 120 + kBetweenTheBoxes.y), kFill));
	const std::string extents = Screen().Property(launcher.id, "_NET_FRAME_EXTENTS");
	EXPECT_TRUE(Has(extents, " = ")) << "openbox framed no window: " << extents;
}

// The X server paints a window's new part the moment the window grows; the
// launcher's own frame follows later. That part shows the launcher's
// blue-grey, never a white band, even while the launcher cannot draw at all.
TEST_F(DesktopCitizen, GrownWindowShowsItsBlueGreyBeforeTheLauncherDraws)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	const pid_t group = Launcher().Proc().Pid();
	ASSERT_GT(group, 0);
	ASSERT_EQ(kill(-group, SIGSTOP), 0);
	struct Resume {
		pid_t group;
		~Resume() { kill(-group, SIGCONT); }
	} resume{group};

	const int width = 420, height = 160;
	ToolOutput resized = Screen().Tool({"xdotool", "windowsize", std::to_string(launcher.id),
		std::to_string(width), std::to_string(height)});
	ASSERT_TRUE(resized.Ok()) << resized.err;
	ASSERT_TRUE(WaitUntil([&] {
		auto now = Screen().Describe(launcher.id);
		if (!now || now->width != width || now->height != height)
			return false;
		launcher = *now;
		return true;
	})) << "the window manager never grew the window"
		<< Seen();
	Screenshot shot = Shot();
	// Below the old bottom edge, and right of the old right edge.
	for (Point p : {Point{3, height - 3}, Point{kLauncherWidth / 2, kLauncherHeight + 20},
			 Point{width - 3, height - 3}, Point{width - 3, kLauncherHeight / 2}})
		EXPECT_TRUE(Near(Pixel(shot, launcher, p), kFill)) << "at " << p.x << "," << p.y;
}

// While system() holds the launcher's thread (the boot manager is open),
// the window manager's pings are still answered: the desktop must not call
// the launcher "not responding" for waiting on its tool.
TEST_F(DesktopCitizen, PingsAreAnsweredWhileTheLauncherWaitsForItsTool)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	EXPECT_TRUE(AnswersPing(Screen(), launcher.id, kPatienceMs)) << "before the tool" << Seen();
	ASSERT_NO_FATAL_FAILURE(ClickAt(launcher, kBootManButton));
	XWindow alert;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kBootManTitle, &alert));
	ASSERT_NO_FATAL_FAILURE(ClickAt(alert, LastButton(alert)));
	XWindow manager;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kBootManagerTitle, &manager, kBootManagerClass));

	EXPECT_TRUE(AnswersPing(Screen(), launcher.id, kPatienceMs))
		<< "no answer while the boot manager runs" << Seen();
	ASSERT_NO_FATAL_FAILURE(ClickAt(manager, CancelButton(manager)));
	EXPECT_TRUE(Screen().AwaitGone(manager.id)) << Seen();
}

namespace {

// Another program on the same display: what any X client may do to a window
// that is not its own.
class OtherClient {
public:
	explicit OtherClient(const XDisplay& display)
		: fConnection(xcb_connect(display.Name().c_str(), nullptr))
	{
	}
	~OtherClient() { xcb_disconnect(fConnection); }

	bool Ok() const { return !xcb_connection_has_error(fConnection); }

	// A ConfigureNotify as a window manager sends one (with send_event),
	// saying that the window has this size.
	void ForgeConfigure(unsigned long window, int width, int height)
	{
		xcb_configure_notify_event_t event = {};
		event.response_type = XCB_CONFIGURE_NOTIFY;
		event.event = xcb_window_t(window);
		event.window = xcb_window_t(window);
		event.x = 100;
		event.y = 100;
		event.width = uint16_t(width);
		event.height = uint16_t(height);
		xcb_send_event(fConnection, 0, xcb_window_t(window), XCB_EVENT_MASK_STRUCTURE_NOTIFY,
			reinterpret_cast<const char*>(&event));
		xcb_flush(fConnection);
	}

	void Destroy(unsigned long window)
	{
		xcb_destroy_window(fConnection, xcb_window_t(window));
		xcb_flush(fConnection);
	}

private:
	xcb_connection_t* fConnection;
};

// The most memory the process showing the window has held so far, in KiB.
long PeakKiB(const XDisplay& display, unsigned long window)
{
	const std::string pid = display.Property(window, "_NET_WM_PID");
	if (pid.find(" = ") == std::string::npos)
		return -1;
	std::ifstream status("/proc/" + pid.substr(pid.find(" = ") + 3) + "/status");
	for (std::string line; std::getline(status, line);) {
		if (line.rfind("VmHWM:", 0) == 0)
			return std::atol(line.c_str() + 6);
	}
	return -1;
}

struct ForgedSize {
	const char* name;
	int width, height;
};

void PrintTo(const ForgedSize& c, std::ostream* out)
{
	*out << c.name;
}

const ForgedSize kForgedSizes[] = {{"Huge", 16000, 16000}, {"Largest", 65535, 65535}};

class ForgedConfigure : public DesktopCitizen, public testing::WithParamInterface<ForgedSize> {};

} // namespace

TEST_P(ForgedConfigure, LauncherKeepsItsSizeAndMemoryAndStillSaysGoodbye)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	const long peakBefore = PeakKiB(Screen(), launcher.id);
	ASSERT_GT(peakBefore, 0);
	OtherClient other(Screen());
	ASSERT_TRUE(other.Ok());
	other.ForgeConfigure(launcher.id, GetParam().width, GetParam().height);
	// The ping comes after the forged event, so its answer follows the
	// event's handling; the click reaches the window's thread after what the
	// event made of it, and its alert comes after the launcher drew that.
	ASSERT_TRUE(AnswersPing(Screen(), launcher.id, kPatienceMs)) << Seen();
	ASSERT_NO_FATAL_FAILURE(ClickAt(launcher, kCheckBFSButton));
	XWindow alert;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kCheckTitle, &alert));
	EXPECT_LT(PeakKiB(Screen(), launcher.id) - peakBefore, 64 * 1024) << "KiB more than before";
	ASSERT_NO_FATAL_FAILURE(ClickAt(alert, LastButton(alert)));
	ASSERT_TRUE(Screen().AwaitGone(alert.id)) << Seen();
	// The logo still ends at the window's own right edge.
	EXPECT_TRUE(AwaitPixel(launcher, {kLauncherWidth - 3, 3}, kLogoTopRight)) << Seen();

	ToolOutput closed = Screen().Tool({"wmctrl", "-c", kLauncherTitle});
	ASSERT_TRUE(closed.Ok()) << closed.err;
	XWindow goodbye;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kGoodbyeTitle, &goodbye));
	ASSERT_NO_FATAL_FAILURE(ClickAt(goodbye, LastButton(goodbye)));
	ASSERT_TRUE(WaitUntil([&] { return !Launcher().Proc().Running(); })) << Seen();
	EXPECT_EQ(Launcher().Proc().Wait(0), 0) << Launcher().Proc().Stderr();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ForgedConfigure, testing::ValuesIn(kForgedSizes),
	[](const testing::TestParamInfo<ForgedSize>& info) { return info.param.name; });

TEST_F(DesktopCitizen, WindowAnotherClientDestroysIsClosedAsByItsCloseBox)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	OtherClient other(Screen());
	ASSERT_TRUE(other.Ok());
	other.Destroy(launcher.id);

	XWindow goodbye;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kGoodbyeTitle, &goodbye));
	// As after a click on the close box, the launcher stays on the screen
	// until the goodbye is answered.
	EXPECT_TRUE(Screen().AwaitWindow(kLauncherClass, kLauncherTitle)) << Seen();
	ASSERT_NO_FATAL_FAILURE(ClickAt(goodbye, LastButton(goodbye)));
	ASSERT_TRUE(WaitUntil([&] { return !Launcher().Proc().Running(); })) << Seen();
	EXPECT_EQ(Launcher().Proc().Wait(0), 0) << Launcher().Proc().Stderr();
	EXPECT_FALSE(Has(Launcher().Proc().Stderr(), "refused a request"))
		<< Launcher().Proc().Stderr();
}

namespace {

// An X server without MIT-SHM (as over `ssh -X`) and without BIG-REQUESTS,
// so that a frame goes over the socket, in more than one request once the
// window is large.
class LauncherWithoutSharedMemory : public LauncherScreenTest {
public:
	static void TearDownTestSuite() { sDisplay.reset(); }

protected:
	const char* Backend() const override { return ""; }
	const XDisplay* OwnDisplay() override
	{
		if (sDisplay == nullptr) {
			sDisplay = std::make_unique<XDisplay>(XDisplay::kOpenbox,
				std::vector<std::string>{"-extension", "MIT-SHM", "-extension", "BIG-REQUESTS"});
		}
		return sDisplay.get();
	}

private:
	static std::unique_ptr<XDisplay> sDisplay;
};

std::unique_ptr<XDisplay> LauncherWithoutSharedMemory::sDisplay;

} // namespace

TEST_F(LauncherWithoutSharedMemory, ShowsTheWindowWholeAtEverySize)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	ASSERT_TRUE(WaitUntil([&] {
		return Near(Pixel(Shot(), launcher, {kLogoLeft + 2, 1}), kLogoTopLeft);
	})) << Seen();

	// 500 × 200 pixels are 400 kB: more than one request of at most 256 kB.
	const int width = 500, height = 200;
	ToolOutput resized = Screen().Tool({"xdotool", "windowsize", std::to_string(launcher.id),
		std::to_string(width), std::to_string(height)});
	ASSERT_TRUE(resized.Ok()) << resized.err;
	ASSERT_TRUE(WaitUntil([&] {
		auto now = Screen().Describe(launcher.id);
		if (!now || now->width != width || now->height != height)
			return false;
		launcher = *now;
		Screenshot shot = Shot();
		return Near(Pixel(shot, launcher, {width - 3, 1}), kLogoTopRight)
			&& Near(Pixel(shot, launcher, {width - 3, height - 3}), kFill);
	})) << "the bottom of the resized window never came"
		<< Seen();
	Screenshot shot = Shot();
	EXPECT_TRUE(Near(Pixel(shot, launcher, kBetweenTheBoxes), kFill));
	EXPECT_TRUE(Near(
		Pixel(shot, launcher, {width - 3, height - 1 - kLogoBottomGap - 1}), kLogoBottomRight));
	EXPECT_EQ(Launcher().Proc().Stderr(), "");
}

namespace {

// A connection of the test's own to the display, for what no X tool does.
class XConnection {
public:
	explicit XConnection(const XDisplay& display)
		: fConnection(xcb_connect(display.Name().c_str(), nullptr))
	{
	}
	~XConnection() { xcb_disconnect(fConnection); }
	XConnection(const XConnection&) = delete;
	XConnection& operator=(const XConnection&) = delete;

	bool Ok() const { return xcb_connection_has_error(fConnection) == 0; }
	xcb_connection_t* Get() const { return fConnection; }

	xcb_atom_t Atom(const char* name) const
	{
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
			fConnection, xcb_intern_atom(fConnection, 0, uint16_t(strlen(name)), name), nullptr);
		const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
		free(reply);
		return atom;
	}

	// A property of 32-bit words, as the window holds it (empty when none).
	std::vector<uint32_t> Words(unsigned long window, const char* property) const
	{
		xcb_get_property_reply_t* reply = xcb_get_property_reply(fConnection,
			xcb_get_property(fConnection, 0, xcb_window_t(window), Atom(property),
				XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
			nullptr);
		std::vector<uint32_t> words;
		if (reply != nullptr && reply->format == 32) {
			const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
			words.assign(data, data + xcb_get_property_value_length(reply) / 4);
		}
		free(reply);
		return words;
	}

	// The value of a sync counter; nullopt when the server knows no such one.
	std::optional<int64_t> Counter(uint32_t counter) const
	{
		xcb_sync_query_counter_reply_t* reply = xcb_sync_query_counter_reply(
			fConnection, xcb_sync_query_counter(fConnection, counter), nullptr);
		if (reply == nullptr)
			return std::nullopt;
		const int64_t value =
			int64_t(uint64_t(uint32_t(reply->counter_value.hi)) << 32 | reply->counter_value.lo);
		free(reply);
		return value;
	}

	// Sends `window` a window manager's message of WM_PROTOCOLS and waits
	// until the server has passed it on.
	void SendProtocol(
		unsigned long window, const char* protocol, uint32_t a, uint32_t b, uint32_t c)
	{
		xcb_client_message_event_t message = {};
		message.response_type = XCB_CLIENT_MESSAGE;
		message.format = 32;
		message.window = xcb_window_t(window);
		message.type = Atom("WM_PROTOCOLS");
		message.data.data32[0] = Atom(protocol);
		message.data.data32[1] = a;
		message.data.data32[2] = b;
		message.data.data32[3] = c;
		xcb_send_event(fConnection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
			reinterpret_cast<const char*>(&message));
		free(xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr));
	}

	// The window's pixels (0xRRGGBB, rows of `width`) at the very moment
	// `counter` reaches `value`: the server is held (grabbed) from then until
	// they are read, so no client draws in between. Asked for now, answered
	// once `act` has run and the counter got there; empty if it did not
	// within the time, or the window was not that size. `shown`, when given,
	// gets the size of the part inside the window's parent at that moment:
	// the X server has no pixels for the rest, which reads as black. (While
	// a drag resizes it, openbox may grow its frame only after the counter.)
	template <typename Act>
	std::vector<uint32_t> PixelsWhenCounterReaches(uint32_t counter, int64_t value,
		unsigned long window, int width, int height, Act act, Point* shown = nullptr)
	{
		xcb_window_t parent = XCB_WINDOW_NONE;
		if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
				fConnection, xcb_query_tree(fConnection, xcb_window_t(window)), nullptr)) {
			parent = tree->parent;
			free(tree);
		}
		xcb_sync_waitcondition_t condition = {};
		condition.trigger.counter = counter;
		condition.trigger.wait_type = XCB_SYNC_VALUETYPE_ABSOLUTE;
		condition.trigger.wait_value = {int32_t(uint64_t(value) >> 32), uint32_t(uint64_t(value))};
		condition.trigger.test_type = XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON;
		xcb_sync_await(fConnection, 1, &condition);
		xcb_grab_server(fConnection);
		const xcb_get_image_cookie_t cookie = xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP,
			xcb_window_t(window), 0, 0, uint16_t(width), uint16_t(height), ~0u);
		const xcb_get_geometry_cookie_t own = xcb_get_geometry(fConnection, xcb_window_t(window));
		const xcb_get_geometry_cookie_t around = xcb_get_geometry(fConnection, parent);
		xcb_ungrab_server(fConnection);
		xcb_flush(fConnection);
		act();

		std::vector<uint32_t> pixels;
		void* reply = nullptr;
		xcb_generic_error_t* error = nullptr;
		const auto deadline =
			std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
		while (xcb_poll_for_reply(fConnection, cookie.sequence, &reply, &error) == 0
			&& std::chrono::steady_clock::now() < deadline && Ok()) {
			pollfd fd = {xcb_get_file_descriptor(fConnection), POLLIN, 0};
			poll(&fd, 1, 50);
		}
		if (reply != nullptr && shown != nullptr) {
			// Asked for before the image's answer, so answered by now.
			xcb_get_geometry_reply_t* inner = xcb_get_geometry_reply(fConnection, own, nullptr);
			xcb_get_geometry_reply_t* outer = xcb_get_geometry_reply(fConnection, around, nullptr);
			*shown = Point{0, 0};
			if (inner != nullptr && outer != nullptr) {
				*shown = Point{std::min(int(inner->width), int(outer->width) - inner->x),
					std::min(int(inner->height), int(outer->height) - inner->y)};
			}
			free(inner);
			free(outer);
		}
		auto* image = static_cast<xcb_get_image_reply_t*>(reply);
		if (image != nullptr && xcb_get_image_data_length(image) >= width * height * 4) {
			const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
			for (int i = 0; i < width * height; i++)
				pixels.push_back(data[i] & 0xffffff);
		}
		free(image);
		free(error);
		return pixels;
	}

private:
	xcb_connection_t* fConnection;
};

} // namespace

// A resize as a window manager paces it (_NET_WM_SYNC_REQUEST, as openbox
// sends it while the user drags a border): a number, then the new size. The
// launcher sets its counter to that number only once the frame of the new
// size is on the server, so at the moment the counter shows it (the server
// held right then) the window shows that frame: the logo at the new right
// and bottom edges, nothing stale and no blank background.
TEST_F(DesktopCitizen, ResizeCounterIsSetOnlyOnceTheNewSizeIsOnScreen)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	XConnection x(Screen());
	ASSERT_TRUE(x.Ok());
	const std::string protocols = Screen().Property(launcher.id, "WM_PROTOCOLS");
	EXPECT_TRUE(Has(protocols, "_NET_WM_SYNC_REQUEST")) << protocols;
	const std::vector<uint32_t> counter = x.Words(launcher.id, "_NET_WM_SYNC_REQUEST_COUNTER");
	ASSERT_EQ(counter.size(), 1u) << "the window names no counter";
	ASSERT_TRUE(x.Counter(counter[0]).has_value()) << "the counter it names does not exist";

	struct Step {
		int width, height;
		int64_t number; // above 32 bits, as a long session's numbers get
	};
	const Step steps[] = {{520, 210, (int64_t(1) << 32) + 7}, {430, 150, (int64_t(1) << 32) + 8}};
	for (const Step& step : steps) {
		SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
		x.SendProtocol(launcher.id, "_NET_WM_SYNC_REQUEST", XCB_CURRENT_TIME,
			uint32_t(uint64_t(step.number)), uint32_t(uint64_t(step.number) >> 32));
		EXPECT_NE(x.Counter(counter[0]), step.number) << "set before the resize came";
		ToolOutput resized;
		const std::vector<uint32_t> seen = x.PixelsWhenCounterReaches(
			counter[0], step.number, launcher.id, step.width, step.height, [&] {
				resized = Screen().Tool({"xdotool", "windowsize", std::to_string(launcher.id),
					std::to_string(step.width), std::to_string(step.height)});
			});
		ASSERT_TRUE(resized.Ok()) << resized.err;
		// (The counter is read on a connection of its own: this one still
		// waits for it.)
		ASSERT_FALSE(seen.empty())
			<< "the counter stayed at " << XConnection(Screen()).Counter(counter[0]).value_or(-1)
			<< ", or the window at another size" << Seen();
		auto at = [&](Point p) {
			const uint32_t c = seen[size_t(p.y) * size_t(step.width) + size_t(p.x)];
			return Rgb{int(c >> 16), int(c >> 8 & 0xff), int(c & 0xff)};
		};
		const int bottom = step.height - 1 - kLogoBottomGap;
		EXPECT_TRUE(Near(at({step.width - 3, 1}), kLogoTopRight)) << at({step.width - 3, 1});
		EXPECT_TRUE(Near(at({step.width - 3, bottom - 1}), kLogoBottomRight))
			<< at({step.width - 3, bottom - 1});
		EXPECT_TRUE(Near(at({step.width - 3, step.height - 3}), kFill))
			<< at({step.width - 3, step.height - 3});
		EXPECT_TRUE(Near(at(kBetweenTheBoxes), kFill)) << at(kBetweenTheBoxes);
		auto now = Screen().Describe(launcher.id);
		ASSERT_TRUE(now);
		EXPECT_EQ(now->width, step.width);
		EXPECT_EQ(now->height, step.height);
		launcher = *now;
	}
}

// A person dragging the bottom-right corner of the launcher's frame: the
// pointer pressed on openbox's grip and moved in steps, as a hand would,
// each one after openbox has taken the last. openbox paces every step with
// _NET_WM_SYNC_REQUEST: it numbers the steps from 1 and sends the next only
// once the counter shows the last. Each number is reached, and at that
// moment (the server held then) the window shows the logo at its new right
// and bottom edges; the content's top-left stays where it was.
TEST_F(DesktopCitizen, DragOfTheFramesCornerResizesAtTheWindowManagersPace)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	const XWindow before = launcher;
	XConnection x(Screen());
	ASSERT_TRUE(x.Ok());
	const std::vector<uint32_t> counter = x.Words(launcher.id, "_NET_WM_SYNC_REQUEST_COUNTER");
	ASSERT_EQ(counter.size(), 1u) << "the window names no counter";
	const std::vector<uint32_t> extents = x.Words(launcher.id, "_NET_FRAME_EXTENTS");
	ASSERT_EQ(extents.size(), 4u) << "openbox framed no window";

	// openbox's handle runs below the content; its right end is the grip.
	const Point grip{launcher.ScreenX(launcher.width - 2),
		launcher.ScreenY(launcher.height) + int(extents[3]) / 2};
	auto pointer = [&](std::vector<std::string> argv) {
		argv.insert(argv.begin(), "xdotool");
		ToolOutput done = Screen().Tool(argv);
		ASSERT_TRUE(done.Ok()) << done.err;
		ASSERT_TRUE(Screen().AwaitManager()) << "openbox stopped answering";
	};
	auto moveTo = [](Point p) {
		return std::vector<std::string>{"mousemove", std::to_string(p.x), std::to_string(p.y)};
	};
	ASSERT_NO_FATAL_FAILURE(pointer(moveTo(grip)));
	ASSERT_NO_FATAL_FAILURE(pointer({"mousedown", "1"}));
	// A failed step leaves no button held for the tests after this one.
	struct Release {
		const XDisplay& display;
		bool held = true;
		~Release()
		{
			if (held)
				display.Tool({"xdotool", "mouseup", "1"});
		}
	} release{Screen()};
	// The first motion starts the drag, from where the button went down.
	ASSERT_NO_FATAL_FAILURE(pointer(moveTo({grip.x + 1, grip.y + 1})));

	struct Step {
		int dx, dy; // from where the button went down
	};
	// Larger, then smaller: openbox grows its frame around the window only
	// after the counter, so a grown part may be read before the server has
	// it; a smaller window is inside the frame throughout.
	const Step steps[] = {{40, 30}, {110, 75}, {190, 140}, {150, 160}, {100, 90}, {60, 50}};
	int64_t number = 0;
	int wholeSteps = 0; // steps at which every point was judged
	int width = launcher.width, height = launcher.height;
	for (const Step& step : steps) {
		number++;
		// The frame held the window at its last size all through this step.
		const int framedWidth = width, framedHeight = height;
		width = before.width + step.dx;
		height = before.height + step.dy;
		SCOPED_TRACE("step " + std::to_string(number) + " to " + std::to_string(width) + "x"
			+ std::to_string(height));
		Point shown{0, 0};
		const std::vector<uint32_t> seen = x.PixelsWhenCounterReaches(
			counter[0], number, launcher.id, width, height,
			[&] {
				pointer(moveTo({grip.x + step.dx, grip.y + step.dy}));
			},
			&shown);
		// (The counter is read on a connection of its own: this one still
		// waits for it.)
		ASSERT_FALSE(seen.empty())
			<< "the counter stayed at " << XConnection(Screen()).Counter(counter[0]).value_or(-1)
			<< ", or the window at another size" << Seen();
		auto at = [&](Point p) {
			const uint32_t c = seen[size_t(p.y) * size_t(width) + size_t(p.x)];
			return Rgb{int(c >> 16), int(c >> 8 & 0xff), int(c & 0xff)};
		};
		// What lay outside openbox's frame while the launcher drew has no
		// pixels, and what the frame uncovered after the counter shows the
		// background until the launcher answers its exposure: only points
		// the frame held all along are judged.
		int judged = 0, points = 0;
		auto expectAt = [&](Point p, Rgb colour) {
			points++;
			if (p.x >= std::min({shown.x, framedWidth}) || p.y >= std::min({shown.y, framedHeight}))
				return;
			judged++;
			EXPECT_TRUE(Near(at(p), colour)) << at(p) << " at " << p.x << "," << p.y;
		};
		const int bottom = height - 1 - kLogoBottomGap;
		expectAt({width - 3, 1}, kLogoTopRight);
		expectAt({width - 3, bottom - 1}, kLogoBottomRight);
		expectAt({kLogoLeft + 2, bottom - 1}, kLogoBottomLeft);
		expectAt({width - 3, height - 3}, kFill);
		expectAt(kBetweenTheBoxes, kFill);
		if (judged == points)
			wholeSteps++;
	}
	// At least the two smaller steps, whose every point the frame held.
	EXPECT_GE(wholeSteps, 2);
	release.held = false;
	ASSERT_NO_FATAL_FAILURE(pointer({"mouseup", "1"}));

	// Let go, the window keeps the last step's size, and openbox sent no
	// number the launcher left unanswered.
	ASSERT_TRUE(WaitUntil([&] {
		auto now = Screen().Describe(launcher.id);
		if (!now || now->width != width || now->height != height)
			return false;
		launcher = *now;
		return true;
	})) << "the window is not "
		<< width << "x" << height << " after the drag" << Seen();
	EXPECT_EQ(x.Counter(counter[0]), number);
	EXPECT_EQ(launcher.left, before.left) << launcher;
	EXPECT_EQ(launcher.top, before.top) << launcher;
	Screenshot shot = Shot();
	const int bottom = height - 1 - kLogoBottomGap;
	EXPECT_TRUE(Near(Pixel(shot, launcher, {width - 3, 1}), kLogoTopRight));
	EXPECT_TRUE(Near(Pixel(shot, launcher, {width - 3, bottom - 1}), kLogoBottomRight));
	EXPECT_TRUE(Near(Pixel(shot, launcher, kBetweenTheBoxes), kFill));
	EXPECT_EQ(Launcher().Proc().Stderr(), "");
}

// The zoom and minimise the window manager offers on a document window:
// zoomed, the window fills the screen inside openbox's frame with the logo
// at its right and bottom edges; unzoomed, it is back where and as large as
// it was; minimised, it leaves the screen and comes back whole.
TEST_F(DesktopCitizen, ZoomAndMinimiseThroughTheWindowManager)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	const XWindow before = launcher;
	const std::string id = std::to_string(launcher.id);
	// A document window forbids nothing, so it tells the window manager
	// nothing of the kind and keeps every function.
	EXPECT_EQ(Screen().Property(launcher.id, "_MOTIF_WM_HINTS"), "");
	const std::string allowed = Screen().Property(launcher.id, "_NET_WM_ALLOWED_ACTIONS");
	for (const char* action : {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE",
			 "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
			 "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"})
		EXPECT_TRUE(Has(allowed, action)) << action << " is not in " << allowed;
	XConnection x(Screen());
	ASSERT_TRUE(x.Ok());

	auto maximised = [&](const char* how) {
		ToolOutput done = Screen().Tool(
			{"wmctrl", "-i", "-r", id, "-b", std::string(how) + ",maximized_vert,maximized_horz"});
		ASSERT_TRUE(done.Ok()) << done.err;
	};
	ASSERT_NO_FATAL_FAILURE(maximised("add"));
	int width = 0, height = 0;
	ASSERT_TRUE(WaitUntil([&] {
		const std::vector<uint32_t> frame = x.Words(launcher.id, "_NET_FRAME_EXTENTS");
		auto now = Screen().Describe(launcher.id);
		if (frame.size() != 4 || !now)
			return false;
		width = Screen().Width() - int(frame[0] + frame[1]);
		height = Screen().Height() - int(frame[2] + frame[3]);
		if (now->width != width || now->height != height)
			return false;
		launcher = *now;
		return Near(Pixel(Shot(), launcher, {width - 3, 1}), kLogoTopRight);
	})) << "the zoomed window never filled the screen with its logo at the right"
		<< Seen();
	const std::string state = Screen().Property(launcher.id, "_NET_WM_STATE");
	EXPECT_TRUE(
		Has(state, "_NET_WM_STATE_MAXIMIZED_VERT") && Has(state, "_NET_WM_STATE_MAXIMIZED_HORZ"))
		<< state;
	Screenshot shot = Shot();
	const int bottom = height - 1 - kLogoBottomGap;
	EXPECT_TRUE(Near(Pixel(shot, launcher, {width - 3, bottom - 1}), kLogoBottomRight));
	EXPECT_TRUE(Near(Pixel(shot, launcher, {width - 3, height - 3}), kFill));
	EXPECT_TRUE(Near(Pixel(shot, launcher, kBetweenTheBoxes), kFill));

	ASSERT_NO_FATAL_FAILURE(maximised("remove"));
	ASSERT_TRUE(WaitUntil([&] {
		auto now = Screen().Describe(launcher.id);
		if (!now || now->width != before.width || now->height != before.height
			|| now->left != before.left || now->top != before.top)
			return false;
		launcher = *now;
		return Near(Pixel(Shot(), launcher, {before.width - 3, 1}), kLogoTopRight);
	})) << "unzoomed, the window is not back at "
		<< before << Seen();

	ToolOutput minimised = Screen().Tool({"xdotool", "windowminimize", id});
	ASSERT_TRUE(minimised.Ok()) << minimised.err;
	ASSERT_TRUE(WaitUntil([&] {
		auto now = Screen().Describe(launcher.id);
		return now && !now->viewable
			&& Has(Screen().Property(launcher.id, "_NET_WM_STATE"), "_NET_WM_STATE_HIDDEN");
	})) << "the window stayed on screen"
		<< Seen();
	EXPECT_TRUE(Launcher().Proc().Running()) << "minimising ended the launcher" << Seen();

	ToolOutput restored = Screen().Tool({"wmctrl", "-i", "-a", id});
	ASSERT_TRUE(restored.Ok()) << restored.err;
	ASSERT_TRUE(WaitUntil([&] {
		auto now = Screen().Describe(launcher.id);
		if (!now || !now->viewable)
			return false;
		launcher = *now;
		// The X server fills the window with the panel's colour the moment
		// it is back; the logo is there only once the launcher's frame is.
		return Near(Pixel(Shot(), launcher, {before.width - 3, 1}), kLogoTopRight);
	})) << "the window never came back"
		<< Seen();
	shot = Shot();
	EXPECT_EQ(launcher.width, before.width);
	EXPECT_EQ(launcher.height, before.height);
	EXPECT_TRUE(Near(Pixel(shot, launcher, {kLogoLeft + 2, 1}), kLogoTopLeft));
	EXPECT_TRUE(Near(Pixel(shot, launcher, kBetweenTheBoxes), kFill));
	EXPECT_EQ(Launcher().Proc().Stderr(), "");
}

// Every window shows the packaging's icon: the sizes window managers use,
// each the logo's four tiles (green bottom left, blue bottom right).
TEST_F(DesktopCitizen, WindowsCarryTheProgramsIcon)
{
	XWindow welcome;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kWelcomeTitle, &welcome));
	const std::string shown = Screen().Property(welcome.id, "_NET_WM_ICON");
	for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)", "Icon (48 x 48)"})
		EXPECT_TRUE(Has(shown, size)) << "no " << size << " in " << shown.substr(0, 200);

	XConnection x(Screen());
	ASSERT_TRUE(x.Ok());
	const std::vector<uint32_t> words = x.Words(welcome.id, "_NET_WM_ICON");
	int icons = 0;
	for (size_t at = 0; at + 2 <= words.size(); icons++) {
		const uint32_t width = words[at], height = words[at + 1];
		ASSERT_LE(at + 2 + size_t(width) * height, words.size()) << "icon " << icons;
		auto pixel = [&](uint32_t px, uint32_t py) {
			const uint32_t p = words[at + 2 + size_t(py) * width + px];
			EXPECT_EQ(p >> 24, 255u) << "not opaque at " << px << "," << py;
			return Rgb{int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff)};
		};
		SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
		EXPECT_TRUE(Near(pixel(width / 4, height * 3 / 4), kLogoBottomLeft, 24));
		EXPECT_TRUE(Near(pixel(width * 3 / 4, height * 3 / 4), kLogoBottomRight, 24));
		at += 2 + size_t(width) * height;
	}
	EXPECT_EQ(icons, 3);
}

// The welcome alert is a dialog of the launcher's, not a window above all:
// another program's window raised over it covers it.
TEST_F(DesktopCitizen, WelcomeAlertGoesBelowAnotherProgramRaisedOverIt)
{
	XWindow welcome;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kWelcomeTitle, &welcome));
	const Point middle{welcome.width / 2, welcome.height / 2};
	ASSERT_TRUE(AwaitPixel(welcome, {welcome.width / 2, 4}, kAlertGrey)) << Seen();

	TempDir dir;
	Process other({(BinaryDir() / "tests" / "other-x11-program").string(), "Another program"},
		Screen().Env(), dir.Path());
	auto shown = Screen().AwaitWindow("otherprogram", "Another program");
	ASSERT_TRUE(shown) << "the other program's window never came"
					   << ReadFile(dir.Path() / "stderr.txt");
	ToolOutput raised =
		Screen().Tool({"xdotool", "windowactivate", "--sync", std::to_string(shown->id)});
	ASSERT_TRUE(raised.Ok()) << raised.err;
	const Rgb kOtherGreen{0x30, 0xa0, 0x70};
	EXPECT_TRUE(WaitUntil([&] { return Near(Pixel(Shot(), welcome, middle), kOtherGreen); }))
		<< "the alert stayed above: " << Pixel(Shot(), welcome, middle) << Seen();
	// Still there below it, and back on top when it is chosen.
	auto still = Screen().Describe(welcome.id);
	ASSERT_TRUE(still);
	EXPECT_TRUE(still->viewable) << *still;
	ToolOutput back =
		Screen().Tool({"xdotool", "windowactivate", "--sync", std::to_string(welcome.id)});
	ASSERT_TRUE(back.Ok()) << back.err;
	EXPECT_TRUE(WaitUntil([&] {
		return Near(Pixel(Shot(), welcome, {welcome.width / 2, 4}), kAlertGrey, 24);
	})) << Seen();
}

namespace {

// A desktop set to 192 dpi the way GTK and Qt read it (Xft.dpi in the
// resource database, as `xrdb` loads it): the kit draws at scale 2.
class LauncherAtDoubleScale : public LauncherScreenTest {
public:
	static void TearDownTestSuite() { sDisplay.reset(); }

protected:
	const char* Backend() const override { return ""; }
	void SetUp() override
	{
		if (FindProgram("xrdb").empty())
			GTEST_SKIP() << "needs xrdb, which is not installed";
		LauncherScreenTest::SetUp();
	}
	const XDisplay* OwnDisplay() override
	{
		if (sDisplay == nullptr) {
			sDisplay = std::make_unique<XDisplay>(XDisplay::kOpenbox);
			TempDir dir;
			WriteFile(dir.Path() / "resources", "Xft.dpi:\t192\n");
			ToolOutput loaded =
				sDisplay->Tool({"xrdb", "-nocpp", "-merge", (dir.Path() / "resources").string()});
			EXPECT_TRUE(loaded.Ok()) << loaded.err;
		}
		return sDisplay.get();
	}

private:
	static std::unique_ptr<XDisplay> sDisplay;
};

std::unique_ptr<XDisplay> LauncherAtDoubleScale::sDisplay;

Point Doubled(Point p)
{
	return {2 * p.x, 2 * p.y};
}

} // namespace

TEST_F(LauncherAtDoubleScale, DrawsEveryWindowTwiceAsLargeWhereTheProgramPutIt)
{
	XWindow welcome;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kWelcomeTitle, &welcome));
	EXPECT_EQ(welcome.width, 2 * kAlertWidth) << welcome;
	EXPECT_NEAR(welcome.left + welcome.width / 2, Screen().Width() / 2, 2) << welcome;
	ASSERT_NO_FATAL_FAILURE(ClickAt(welcome, LastButton(welcome)));
	ASSERT_TRUE(Screen().AwaitGone(welcome.id)) << Seen();

	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kLauncherTitle, &launcher));
	EXPECT_EQ(launcher.width, 2 * kLauncherWidth) << launcher;
	EXPECT_EQ(launcher.height, 2 * kLauncherHeight) << launcher;
	// The frame's (50, 120) in units.
	EXPECT_EQ(launcher.left, 100) << launcher;
	EXPECT_EQ(launcher.top, 240) << launcher;
	ASSERT_TRUE(AwaitPixel(launcher, Doubled(kBetweenTheBoxes), kFill)) << Seen();
	Screenshot shot = Shot();
	SaveScreenshot("x11-launcher-scale2.png", {launcher});
	const int right = launcher.width - 1;
	const int bottom = launcher.height - 1 - 2 * kLogoBottomGap;
	EXPECT_TRUE(Near(Pixel(shot, launcher, {2 * kLogoLeft + 4, 2}), kLogoTopLeft));
	EXPECT_TRUE(Near(Pixel(shot, launcher, {right - 4, 2}), kLogoTopRight));
	EXPECT_TRUE(Near(Pixel(shot, launcher, {right - 4, bottom - 2}), kLogoBottomRight));
	EXPECT_TRUE(Near(Pixel(shot, launcher, Doubled(kBelowTheLogo)), kFill));
	// The labels' text, drawn at twice the size: four times the white.
	auto whiteish = [](Rgb c) { return c.r >= 200 && c.g >= 200 && c.b >= 200; };
	const int text = shot.Count(launcher.ScreenX(2 * kUpperBox.left + 10),
		launcher.ScreenY(2 * kUpperBox.top + 8), launcher.ScreenX(2 * kUpperBox.right - 10),
		launcher.ScreenY(2 * kUpperBox.bottom - 8), whiteish);
	EXPECT_GT(text, 200) << "too little white text in the upper box";
	// A click lands where a person sees the button: CheckBFS opens its alert.
	ASSERT_NO_FATAL_FAILURE(ClickAt(launcher, Doubled(kCheckBFSButton)));
	XWindow check;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kCheckTitle, &check));
	EXPECT_EQ(check.width, 2 * kAlertWidth) << check;
}

// A button pressed and let go outside it redraws that button alone, twice:
// each time only its rectangle goes over the socket, as a band narrower than
// the window. The rest of the window never changes, and once the button is
// up again the window is what it was, pixel for pixel.
TEST_F(LauncherWithoutSharedMemory, RedrawsOfOneButtonLeaveTheRestAsItWas)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	auto window = [&](const Screenshot& shot) {
		return shot.Crop(launcher.left, launcher.top, launcher.left + launcher.width - 1,
			launcher.top + launcher.height - 1);
	};
	auto rest = [&](const Screenshot& shot) {
		// Right of the buttons' column.
		return shot.Crop(launcher.ScreenX(kButtons.right + 1), launcher.top,
			launcher.left + launcher.width - 1, launcher.top + launcher.height - 1);
	};
	const Screenshot before = Shot();
	const Point button = kCheckBFSButton;
	ToolOutput pressed =
		Screen().Tool({"xdotool", "mousemove", std::to_string(launcher.ScreenX(button.x)),
			std::to_string(launcher.ScreenY(button.y)), "mousedown", "1"});
	ASSERT_TRUE(pressed.Ok()) << pressed.err;
	Screenshot down;
	ASSERT_TRUE(WaitUntil([&] {
		down = Shot();
		return !(window(down) == window(before));
	})) << "the pressed button never showed"
		<< Seen();
	EXPECT_TRUE(rest(down) == rest(before)) << "more than the button changed";

	ToolOutput released =
		Screen().Tool({"xdotool", "mousemove", std::to_string(launcher.ScreenX(kBetweenTheBoxes.x)),
			std::to_string(launcher.ScreenY(kBetweenTheBoxes.y)), "mouseup", "1"});
	ASSERT_TRUE(released.Ok()) << released.err;
	EXPECT_TRUE(WaitUntil([&] { return window(Shot()) == window(before); }))
		<< "the window did not come back as it was" << Seen();
	EXPECT_FALSE(Screen().AwaitWindow(kLauncherClass, kCheckTitle, 500).has_value())
		<< "a press let go outside the button clicked it";
	EXPECT_EQ(Launcher().Proc().Stderr(), "");
}

// Through shared memory, every frame of a window goes to the X server from
// memory of its own, which is written again only once the server is done
// with it. A button pressed and let go three times makes more frames than
// the window keeps memory for; a window then laid over the launcher and
// taken away makes the X server ask for what it lost, which the launcher
// sends from the latest frame: the window is what it was, pixel for pixel,
// never the pressed button of an older frame nor a part of one.
TEST_F(DesktopCitizen, UncoveredWindowShowsItsLatestFrameAfterRedrawsOfOneButton)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	auto window = [&](const Screenshot& shot) {
		return shot.Crop(launcher.left, launcher.top, launcher.left + launcher.width - 1,
			launcher.top + launcher.height - 1);
	};
	const Screenshot before = window(Shot());
	for (int round = 0; round < 3; round++) {
		ToolOutput pressed = Screen().Tool(
			{"xdotool", "mousemove", std::to_string(launcher.ScreenX(kCheckBFSButton.x)),
				std::to_string(launcher.ScreenY(kCheckBFSButton.y)), "mousedown", "1"});
		ASSERT_TRUE(pressed.Ok()) << pressed.err;
		ASSERT_TRUE(WaitUntil([&] { return !(window(Shot()) == before); }))
			<< "the pressed button never showed in round " << round << Seen();
		ToolOutput released = Screen().Tool(
			{"xdotool", "mousemove", std::to_string(launcher.ScreenX(kBetweenTheBoxes.x)),
				std::to_string(launcher.ScreenY(kBetweenTheBoxes.y)), "mouseup", "1"});
		ASSERT_TRUE(released.Ok()) << released.err;
		ASSERT_TRUE(WaitUntil([&] { return window(Shot()) == before; }))
			<< "the button did not come back up in round " << round << Seen();
	}

	// An override-redirect window, so that no window manager moves it.
	XConnection x(Screen());
	ASSERT_TRUE(x.Ok());
	const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.Get())).data;
	const xcb_window_t cover = xcb_generate_id(x.Get());
	const uint32_t values[] = {0x000000u, 1};
	xcb_create_window(x.Get(), XCB_COPY_FROM_PARENT, cover, screen->root, int16_t(launcher.left),
		int16_t(launcher.top), uint16_t(launcher.width), uint16_t(launcher.height), 0,
		XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
		XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
	xcb_map_window(x.Get(), cover);
	xcb_flush(x.Get());
	const Point middle{launcher.width / 2, launcher.height / 2};
	ASSERT_TRUE(WaitUntil([&] {
		return Near(Pixel(Shot(), launcher, middle), Rgb{0, 0, 0});
	})) << "the cover never showed"
		<< Seen();
	xcb_destroy_window(x.Get(), cover);
	xcb_flush(x.Get());
	EXPECT_TRUE(WaitUntil([&] { return window(Shot()) == before; }))
		<< "the uncovered window is not its latest frame" << Seen();
	EXPECT_EQ(Launcher().Proc().Stderr(), "");
}

// A window made larger step by step, as a hand drags its corner, gets more
// memory for its frames between the steps; a window then laid over it and
// taken away makes the X server ask for what it lost, which must be the
// latest frame at the latest size, pixel for pixel, never an older or
// unwritten one.
TEST_F(DesktopCitizen, UncoveredWindowShowsItsLatestFrameAfterGrowingInSteps)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	XConnection x(Screen());
	ASSERT_TRUE(x.Ok());
	const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.Get())).data;
	for (int step = 1; step <= 8; step++) {
		SCOPED_TRACE("step " + std::to_string(step));
		const int width = kLauncherWidth + 8 * step, height = kLauncherHeight + 6 * step;
		ToolOutput resized = Screen().Tool({"xdotool", "windowsize", std::to_string(launcher.id),
			std::to_string(width), std::to_string(height)});
		ASSERT_TRUE(resized.Ok()) << resized.err;
		const Point bottomRight{width - 3, height - 1 - kLogoBottomGap - 1};
		ASSERT_TRUE(WaitUntil([&] {
			auto now = Screen().Describe(launcher.id);
			if (!now || now->width != width || now->height != height)
				return false;
			launcher = *now;
			return Near(Pixel(Shot(), launcher, bottomRight), kLogoBottomRight);
		})) << "the logo's bottom right never reached the new corner"
			<< Seen();
		auto window = [&](const Screenshot& shot) {
			return shot.Crop(launcher.left, launcher.top, launcher.left + launcher.width - 1,
				launcher.top + launcher.height - 1);
		};
		const Screenshot before = window(Shot());

		// An override-redirect window, so that no window manager moves it.
		const xcb_window_t cover = xcb_generate_id(x.Get());
		const uint32_t values[] = {0x000000u, 1};
		xcb_create_window(x.Get(), XCB_COPY_FROM_PARENT, cover, screen->root,
			int16_t(launcher.left), int16_t(launcher.top), uint16_t(launcher.width),
			uint16_t(launcher.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
			XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
		xcb_map_window(x.Get(), cover);
		xcb_flush(x.Get());
		const Point middle{launcher.width / 2, launcher.height / 2};
		ASSERT_TRUE(WaitUntil([&] {
			return Near(Pixel(Shot(), launcher, middle), Rgb{0, 0, 0});
		})) << "the cover never showed"
			<< Seen();
		xcb_destroy_window(x.Get(), cover);
		xcb_flush(x.Get());
		EXPECT_TRUE(WaitUntil([&] { return window(Shot()) == before; }))
			<< "the uncovered window is not its latest frame" << Seen();
	}
	EXPECT_EQ(Launcher().Proc().Stderr(), "");
}

namespace {

// An alert, and the launcher's button clicked behind it while it is up.
struct BehindAlertCase {
	const char* name;
	Point opener;
	const char* alert;
	Point behind;
};

void PrintTo(const BehindAlertCase& c, std::ostream* out)
{
	*out << c.name;
}

const BehindAlertCase kBehindAlertCases[] = {
	{"BootManBehindCheckAlert", kCheckBFSButton, kCheckTitle, kBootManButton},
	{"CheckBFSBehindBootManAlert", kBootManButton, kBootManTitle, kCheckBFSButton},
};

class LauncherBehindAlert
	: public LauncherScreenTest,
	  public testing::WithParamInterface<std::tuple<BackendCase, BehindAlertCase>> {
protected:
	const char* Backend() const override { return std::get<0>(GetParam()).variable; }
};

} // namespace

// A modal alert blocks the launcher's input: a click on it while the alert
// is up is dropped, so nothing comes of it once the alert has gone.
TEST_P(LauncherBehindAlert, ClickLeavesNoTraceAfterTheAlertCloses)
{
	const BehindAlertCase& c = std::get<1>(GetParam());
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	ASSERT_NO_FATAL_FAILURE(ClickAt(launcher, c.opener));
	XWindow alert;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(c.alert, &alert));
	ASSERT_NO_FATAL_FAILURE(ClickAt(launcher, c.behind));
	ASSERT_NO_FATAL_FAILURE(ClickAt(alert, LastButton(alert)));
	EXPECT_TRUE(Screen().AwaitGone(alert.id)) << Seen();
	if (std::string(c.alert) == kBootManTitle) {
		XWindow manager;
		ASSERT_NO_FATAL_FAILURE(AwaitWindow(kBootManagerTitle, &manager, kBootManagerClass));
		// Whole on the screen, wherever the window manager put it.
		ASSERT_TRUE(Screen()
						.Tool({"xdotool", "windowmove", std::to_string(manager.id), "400", "300"})
						.Ok());
		ASSERT_TRUE(WaitUntil([&] {
			auto now = Screen().Describe(manager.id);
			if (!now || now->left < 400 || now->top < 300)
				return false;
			manager = *now;
			return true;
		})) << Seen();
		ASSERT_NO_FATAL_FAILURE(ClickAt(manager, CancelButton(manager)));
		EXPECT_TRUE(Screen().AwaitGone(manager.id)) << Seen();
	}

	// Nothing can show that a click is dropped but time: give it a while.
	EXPECT_FALSE(WaitUntil(
		[&] {
			return PerformingLines() != 1
				|| Screen().AwaitWindow(kLauncherClass, kCheckTitle, 0).has_value()
				|| Screen().AwaitWindow(kLauncherClass, kBootManTitle, 0).has_value();
		},
		1000, 50))
		<< "the launcher acted on a click behind its alert" << Seen();
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherBehindAlert,
	testing::Combine(testing::ValuesIn(kBackends), testing::ValuesIn(kBehindAlertCases)),
	[](const testing::TestParamInfo<std::tuple<BackendCase, BehindAlertCase>>& info) {
		return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
	});

// A fresh alert's button has the keyboard focus: Space presses it.
TEST_P(LauncherOnX11, SpaceOnTheFreshWelcomeAlertPressesItsButton)
{
	XWindow welcome;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kWelcomeTitle, &welcome));
	ASSERT_NO_FATAL_FAILURE(PressKeys(welcome, {"space"}));
	ASSERT_TRUE(Screen().AwaitGone(welcome.id)) << Seen();
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kLauncherTitle, &launcher));
}

namespace {

// The cursor the pointer shows now, as XFixes tells it: its size, hot spot
// and pixels. (Its name would do where the cursor is still; the theme's busy
// cursor is animated, and XFixes names the frame it shows, which has none.)
std::vector<uint32_t> PointerCursor(const XConnection& x)
{
	xcb_connection_t* c = x.Get();
	free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 2, 0), nullptr));
	xcb_xfixes_get_cursor_image_reply_t* reply =
		xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
	if (reply == nullptr)
		return {};
	std::vector<uint32_t> cursor = {reply->width, reply->height, reply->xhot, reply->yhot};
	const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply);
	cursor.insert(
		cursor.end(), pixels, pixels + xcb_xfixes_get_cursor_image_cursor_image_length(reply));
	free(reply);
	return cursor;
}

} // namespace

// While the launcher's thread runs the boot manager, the pointer over the
// launcher is the busy cursor; it is the desktop's again once the launcher
// is back, and the window manager's pings are answered all along.
TEST_P(LauncherOnX11, PointerOverTheLauncherIsBusyWhileItsToolRuns)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	XConnection x(Screen());
	ASSERT_TRUE(x.Ok());
	auto pointAt = [&](const XWindow& w, Point p) {
		ToolOutput moved = Screen().Tool({"xdotool", "mousemove", std::to_string(w.ScreenX(p.x)),
			std::to_string(w.ScreenY(p.y))});
		ASSERT_TRUE(moved.Ok()) << moved.err;
	};
	ASSERT_NO_FATAL_FAILURE(pointAt(launcher, kBelowTheLogo));
	const std::vector<uint32_t> idle = PointerCursor(x);
	ASSERT_FALSE(idle.empty());

	ASSERT_NO_FATAL_FAILURE(ClickAt(launcher, kBootManButton));
	XWindow alert;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kBootManTitle, &alert));
	ASSERT_NO_FATAL_FAILURE(ClickAt(alert, LastButton(alert)));
	XWindow manager;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kBootManagerTitle, &manager, kBootManagerClass));
	// Off the launcher, where the window manager may have put it.
	ASSERT_TRUE(
		Screen().Tool({"xdotool", "windowmove", std::to_string(manager.id), "400", "300"}).Ok());
	ASSERT_TRUE(WaitUntil([&] {
		auto now = Screen().Describe(manager.id);
		if (!now || now->left < 400 || now->top < 300)
			return false;
		manager = *now;
		return true;
	})) << Seen();
	ASSERT_NO_FATAL_FAILURE(pointAt(launcher, kBelowTheLogo));
	EXPECT_TRUE(WaitUntil([&] { return PointerCursor(x) != idle; }))
		<< "the pointer shows the desktop's cursor still" << Seen();
	EXPECT_TRUE(AnswersPing(Screen(), launcher.id, 2000));

	ASSERT_NO_FATAL_FAILURE(ClickAt(manager, CancelButton(manager)));
	EXPECT_TRUE(Screen().AwaitGone(manager.id)) << Seen();
	ASSERT_NO_FATAL_FAILURE(pointAt(launcher, kBelowTheLogo));
	EXPECT_TRUE(WaitUntil([&] { return PointerCursor(x) == idle; }))
		<< "the pointer shows the busy cursor still" << Seen();
}

namespace {

struct ManagerCase {
	const char* name;
	XDisplay::WindowManager manager;
};

void PrintTo(const ManagerCase& c, std::ostream* out)
{
	*out << c.name;
}

const ManagerCase kManagers[] = {{"Openbox", XDisplay::kOpenbox}, {"IceWm", XDisplay::kIceWm}};

// The platform's tab and border, drawn by the kit on the X window itself,
// under openbox and under another window manager.
class BeOSDecorations : public LauncherScreenTest, public testing::WithParamInterface<ManagerCase> {
protected:
	const char* Backend() const override { return ""; }
	void SetUp() override
	{
		if (GetParam().manager == XDisplay::kIceWm && FindProgram("icewm").empty())
			GTEST_SKIP() << "needs icewm, which is not installed";
		LauncherScreenTest::SetUp();
	}
	const XDisplay* OwnDisplay() override
	{
		if (GetParam().manager == XDisplay::kOpenbox)
			return nullptr;
		static std::unique_ptr<XDisplay> display;
		if (display == nullptr)
			display = std::make_unique<XDisplay>(GetParam().manager);
		return display.get();
	}
	std::map<std::string, std::string> MoreEnvironment() const override
	{
		return {{"KIT_DECORATIONS", "beos"}};
	}

	// The content of a titled window lies this far into its X window.
	static constexpr int kBorder = 5;
	static constexpr int kTop = 5 + 19;

	// Where the content's point is on the screen.
	static XWindow Content(const XWindow& w)
	{
		XWindow content = w;
		content.left += kBorder;
		content.top += kTop;
		content.width -= 2 * kBorder;
		content.height -= kTop + kBorder;
		return content;
	}

	Rgb TabColour(const XWindow& w) { return Pixel(Shot(), w, {kBorder + 30, 3}); }

	void Drag(int fromX, int fromY, int toX, int toY)
	{
		for (const std::vector<std::string>& step :
			{std::vector<std::string>{"mousemove", std::to_string(fromX), std::to_string(fromY)},
				{"mousedown", "1"},
				{"mousemove", std::to_string((fromX + toX) / 2), std::to_string((fromY + toY) / 2)},
				{"mousemove", std::to_string(toX), std::to_string(toY)}, {"mouseup", "1"}}) {
			std::vector<std::string> argv = {"xdotool"};
			argv.insert(argv.end(), step.begin(), step.end());
			ToolOutput done = Screen().Tool(argv);
			ASSERT_TRUE(done.Ok()) << done.err;
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
	}
};

const Rgb kActiveTab{255, 203, 0};
const Rgb kInactiveTab{232, 232, 232};

} // namespace

TEST_P(BeOSDecorations, AskForNoFrameAndDrawTheTabActiveOrNot)
{
	XWindow welcome;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kWelcomeTitle, &welcome));
	ASSERT_NO_FATAL_FAILURE(ClickAt(welcome, LastButton(welcome)));
	ASSERT_TRUE(Screen().AwaitGone(welcome.id)) << Seen();
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kLauncherTitle, &launcher));
	EXPECT_EQ(launcher.width, kLauncherWidth + 2 * kBorder);
	EXPECT_EQ(launcher.height, kLauncherHeight + kTop + kBorder);
	ASSERT_TRUE(AwaitPixel(Content(launcher), kBetweenTheBoxes, kFill)) << Seen();
	ToolOutput motif =
		Screen().Tool({"xprop", "-id", std::to_string(launcher.id), "_MOTIF_WM_HINTS"});
	EXPECT_TRUE(Has(motif.out, "0x2, 0x0, 0x0")) << motif.out;
	EXPECT_TRUE(WaitUntil([&] { return Near(TabColour(launcher), kActiveTab); })) << Seen();
	SaveScreenshot("x11-beos-launcher.png", {launcher});

	// The check's alert takes the focus: the launcher's tab goes grey.
	ASSERT_NO_FATAL_FAILURE(ClickAt(Content(launcher), kCheckBFSButton));
	XWindow alert;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kCheckTitle, &alert));
	EXPECT_TRUE(WaitUntil([&] { return Near(TabColour(launcher), kInactiveTab); })) << Seen();
	SaveScreenshot("x11-beos-check-alert.png", {launcher, alert});
	ASSERT_NO_FATAL_FAILURE(PressKeys(alert, {"Return"}));
	EXPECT_TRUE(Screen().AwaitGone(alert.id)) << Seen();
	EXPECT_TRUE(WaitUntil([&] { return Near(TabColour(launcher), kActiveTab); })) << Seen();
}

// Through the tab and border the kit draws, the window manager moves and
// resizes the window; the zoom box maximises it and back, the close box
// asks it to quit.
TEST_P(BeOSDecorations, TabMovesBorderResizesAndTheBoxesZoomAndClose)
{
	XWindow launcher;
	ASSERT_NO_FATAL_FAILURE(ShowLauncherWindow(&launcher));
	// ShowLauncherWindow found the content's colour at the X window's
	// point: wait for the decoration to be drawn as well.
	ASSERT_TRUE(WaitUntil([&] { return Near(TabColour(launcher), kActiveTab); })) << Seen();
	const BRect content(0, 0, kLauncherWidth - 1, kLauncherHeight - 1);
	const BRect tab = kit::look::WindowTabFrame(content, kLauncherTitle, kit::Decoration::kTitled);
	const BRect zoom = kit::look::WindowZoomBox(tab);
	const BRect close = kit::look::WindowCloseBox(tab);
	auto onTab = [&](BRect part) {
		return Point{
			kBorder + int(part.left + part.right) / 2, kTop + int(part.top + part.bottom) / 2};
	};
	auto now = [&] { return Screen().Describe(launcher.id).value_or(XWindow{}); };

	const Point title = onTab(BRect(close.right + 10, tab.top, zoom.left - 10, tab.bottom));
	ASSERT_NO_FATAL_FAILURE(Drag(launcher.ScreenX(title.x), launcher.ScreenY(title.y),
		launcher.ScreenX(title.x) + 100, launcher.ScreenY(title.y) + 60));
	EXPECT_TRUE(WaitUntil([&] {
		const XWindow w = now();
		return w.left == launcher.left + 100 && w.top == launcher.top + 60;
	})) << now()
		<< Seen();
	launcher = now();

	ASSERT_NO_FATAL_FAILURE(
		Drag(launcher.ScreenX(launcher.width - 2), launcher.ScreenY(launcher.height - 2),
			launcher.ScreenX(launcher.width - 2) + 80, launcher.ScreenY(launcher.height - 2) + 40));
	EXPECT_TRUE(WaitUntil([&] {
		const XWindow w = now();
		return w.width == launcher.width + 80 && w.height == launcher.height + 40;
	})) << now()
		<< Seen();
	launcher = now();
	// The content follows: the logo's corner is at the new bottom right.
	EXPECT_TRUE(AwaitPixel(Content(launcher),
		{Content(launcher).width - 3, Content(launcher).height - kLogoBottomGap - 3},
		kLogoBottomRight))
		<< Seen();

	ASSERT_NO_FATAL_FAILURE(ClickAt(launcher, onTab(zoom)));
	EXPECT_TRUE(WaitUntil([&] { return now().width > Screen().Width() - 50; })) << now();
	const XWindow zoomed = now();
	ASSERT_NO_FATAL_FAILURE(ClickAt(zoomed, onTab(zoom)));
	EXPECT_TRUE(WaitUntil([&] { return now().width == launcher.width; })) << now();

	ASSERT_NO_FATAL_FAILURE(ClickAt(now(), onTab(close)));
	XWindow goodbye;
	ASSERT_NO_FATAL_FAILURE(AwaitWindow(kGoodbyeTitle, &goodbye));
	ASSERT_NO_FATAL_FAILURE(PressKeys(goodbye, {"Return"}));
	EXPECT_EQ(Launcher().Proc().Wait(20000), 0) << Launcher().Proc().Stderr();
}

INSTANTIATE_TEST_SUITE_P(Managers, BeOSDecorations, testing::ValuesIn(kManagers),
	[](const testing::TestParamInfo<ManagerCase>& info) { return info.param.name; });
