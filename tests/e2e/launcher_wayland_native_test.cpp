// SPDX-License-Identifier: MIT
// The launcher on the kit's own Wayland backend, chosen by WAYLAND_DISPLAY
// alone, on a real compositor that draws no decorations (weston): the kit
// draws its tab and border, acts on presses on them, the whole session runs
// through automation, and standard error stays empty.

#include "support/LauncherTitles.h"
#include "support/Weston.h"

#include "look/Look.h"

#include <cstdlib>

using namespace tvk;

namespace {

const Rgb kFill{100, 100, 150};
const Rgb kTabYellow{255, 203, 0};

class LauncherOnWeston : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string missing = MissingPrograms({"weston", "Xvfb", "xdotool"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fWeston = std::make_unique<Weston>(fOutputScale, fWestonEnv);
		ASSERT_TRUE(fWeston->Ok()) << fWeston->Error();
		fVolume = fDir.Path() / "volume";
		fAutomation = fDir.Path() / "automation";
		fs::copy(BinaryDir() / "volume", fVolume, fs::copy_options::recursive);
		fs::create_directories(fAutomation);
		std::map<std::string, std::string> env = fWeston->ClientEnv();
		env["KIT_AUTOMATION"] = fAutomation.string();
		if (fKitScale > 0)
			env["KIT_SCALE"] = std::to_string(fKitScale);
		env.insert(fLauncherEnv.begin(), fLauncherEnv.end());
		fLauncher = std::make_unique<Process>(
			std::vector<std::string>{(SourceDir() / "system" / "boot-volume").string(),
				fVolume.string(), (BinaryDir() / "src" / "launchcheckbfs").string()},
			env, fDir.Path());
		ASSERT_NO_FATAL_FAILURE(Connect(fRemote, "launchcheckbfs"));
		EXPECT_EQ(Ask(fRemote.Info())["backend"], "wayland");
		Ask(fRemote.Wait(kWelcomeTitle, "shown", kPatienceMs));
	}

	void Connect(kit::Remote& remote, const char* program)
	{
		std::string socket;
		WaitUntil(
			[&] {
				socket = kit::Remote::WaitForSocket(fAutomation.string(), program, 0);
				return !socket.empty() || !fLauncher->Running();
			},
			kPatienceMs, 20);
		ASSERT_FALSE(socket.empty())
			<< program << " made no automation socket; launcher " << Seen();
		std::string error;
		ASSERT_TRUE(remote.Connect(socket, &error)) << error;
	}

	json Ask(const json& reply)
	{
		EXPECT_TRUE(reply.value("ok", false)) << reply.dump() << Seen();
		return reply;
	}

	std::string Seen()
	{
		return "\nstatus " + std::to_string(fLauncher->Wait(0)) + ", stderr:\n"
			+ fLauncher->Stderr() + "\nweston:\n" + fWeston->Log();
	}

	void ShowLauncher()
	{
		Ask(fRemote.Click(kWelcomeTitle, "Continue"));
		Ask(fRemote.Wait(kLauncherTitle, "shown", kPatienceMs));
		Ask(fRemote.Wait(kWelcomeTitle, "gone", kPatienceMs));
	}

	Screenshot Shoot()
	{
		std::string error;
		Screenshot shot = fWeston->Output().Shoot(&error);
		EXPECT_TRUE(error.empty()) << error;
		return shot;
	}

	// The launcher's tab once it shows on the compositor's output: the
	// topmost yellow, in the rows of a tab (the logo's yellow lies lower).
	Area AwaitTab()
	{
		Area tab;
		EXPECT_TRUE(WaitUntil(
			[&] {
				const Screenshot shot = Shoot();
				tab = Find(shot, kTabYellow);
				tab = Find(
					shot, kTabYellow, tab.top, tab.top + int(Drawn() * kit::look::kTabHeight) - 3);
				return tab.count > 500;
			},
			kPatienceMs, 50))
			<< "the output shows " << tab.count << " yellow pixels in a tab";
		return tab;
	}

	// xdotool on weston's X screen, whose pointer and keyboard are the
	// compositor's seat.
	void Pointer(const std::vector<std::string>& argv)
	{
		std::vector<std::string> command = {"xdotool"};
		command.insert(command.end(), argv.begin(), argv.end());
		const ToolOutput done = fWeston->Output().Tool(command);
		ASSERT_TRUE(done.Ok()) << done.err;
	}

	// Weston's X11 backend follows the X pointer by its relative motion
	// only, not by where a warp puts it: the pointer is pushed into the
	// output's corner, where both stop, then moved by the point's offset.
	void PointerTo(int x, int y)
	{
		Pointer({"mousemove_relative", "--", "-4000", "-4000", "sleep", "0.1", "mousemove_relative",
			"--", std::to_string(x), std::to_string(y), "sleep", "0.2"});
	}

	void Save(const Screenshot& shot, const char* name)
	{
		const char* folder = getenv("TVK_SAVE_SCREENSHOTS");
		if (folder == nullptr || folder[0] == '\0')
			return;
		std::string error;
		fs::create_directories(folder);
		EXPECT_TRUE(shot.Save(fs::path(folder) / name, &error)) << error;
	}

	void SayGoodbye()
	{
		Ask(fRemote.Wait(kGoodbyeTitle, "shown", kPatienceMs));
		Ask(fRemote.Click(kGoodbyeTitle, "Bye, Bye"));
		EXPECT_EQ(fLauncher->Wait(kPatienceMs), 0) << Seen();
		EXPECT_EQ(fLauncher->Stderr(), "");
	}

	// Pixels a unit on the output.
	float Drawn() const { return fKitScale > 0 ? fKitScale : float(fOutputScale); }

	int fOutputScale = 1;
	float fKitScale = 0; // KIT_SCALE, 0 for none
	std::map<std::string, std::string> fWestonEnv;
	std::map<std::string, std::string> fLauncherEnv;
	TempDir fDir;
	fs::path fVolume;
	fs::path fAutomation;
	std::unique_ptr<Weston> fWeston;
	std::unique_ptr<Process> fLauncher;
	kit::Remote fRemote;
};

} // namespace

TEST_F(LauncherOnWeston, WholeSessionRunsAndEndsWithStatusZeroAndNothingOnStderr)
{
	// The welcome alert is a dialog: the kit's border, no tab.
	EXPECT_TRUE(WaitUntil(
		[&] {
			return Find(Shoot(), Rgb{216, 216, 216}).count > 10000;
		},
		kPatienceMs, 50))
		<< "no alert on the compositor's output";
	EXPECT_EQ(Find(Shoot(), kTabYellow).count, 0) << "the welcome alert shows a tab";

	// The windows are the Wayland backend's: nothing of X11 is mapped.
	const json info = Ask(fRemote.Info());
	ASSERT_TRUE(info.contains("pid")) << info.dump();
	const std::string maps = ReadFile("/proc/" + std::to_string(info["pid"].get<int>()) + "/maps");
	EXPECT_NE(maps.find("libkit-wayland.so"), std::string::npos) << "not the launcher's maps";
	EXPECT_EQ(maps.find("libkit-x11.so"), std::string::npos);
	EXPECT_EQ(maps.find("libxcb"), std::string::npos);

	ShowLauncher();
	EXPECT_EQ(Ask(fRemote.Pixel(kLauncherTitle, 160, 31))["rgb"], json::array({100, 100, 150}));
	const Area tab = AwaitTab();
	const Screenshot output = Shoot();
	const Area fill = Find(output, kFill);
	Save(output, "wayland-native-launcher.png");
	EXPECT_GT(fill.count, 10000);
	// The tab sits on the window's top left, over the border above the content.
	EXPECT_LT(tab.bottom, fill.top);
	EXPECT_GT(tab.bottom, fill.top - 12);
	EXPECT_NEAR(tab.left, fill.left, 12);
	EXPECT_LT(tab.right, fill.right);
	// Its title: dark text on the yellow.
	EXPECT_GT(output.Count(tab.left + 20, tab.top + 3, tab.right - 20, tab.bottom - 3,
				  [](Rgb c) { return c.r < 80 && c.g < 80 && c.b < 80; }),
		40);

	Ask(fRemote.Click(kLauncherTitle, "CheckBFS"));
	Ask(fRemote.Wait(kCheckTitle, "shown", kPatienceMs));
	// The alert comes up over its window and takes the focus: the
	// launcher's tab turns from yellow to grey.
	EXPECT_TRUE(WaitUntil(
		[&] {
			const Screenshot shot = Shoot();
			return Find(shot, kTabYellow, tab.top, tab.bottom).count == 0
				&& Find(shot, Rgb{216, 216, 216}).count > 10000;
		},
		kPatienceMs, 50))
		<< "no alert over an inactive launcher on the output";
	Ask(fRemote.Key(kCheckTitle, "Enter"));
	Ask(fRemote.Wait(kCheckTitle, "gone", kPatienceMs));
	const fs::path report = fVolume / "home" / "TVK_Report.txt";
	EXPECT_TRUE(WaitUntil([&] {
		return ReadFile(report).find("/boot: clean") != std::string::npos;
	})) << ReadFile(report)
		<< Seen();

	Ask(fRemote.Click(kLauncherTitle, "BootMan"));
	Ask(fRemote.Wait(kBootManTitle, "shown", kPatienceMs));
	Ask(fRemote.Key(kBootManTitle, "Enter"));
	kit::Remote manager;
	ASSERT_NO_FATAL_FAILURE(Connect(manager, "bootman"));
	Ask(manager.Wait(kBootManagerTitle, "shown", kPatienceMs));
	EXPECT_EQ(Ask(manager.Info())["backend"], "wayland");
	Ask(manager.Click(kBootManagerTitle, "Cancel"));
	Ask(fRemote.Wait(kBootManTitle, "gone", kPatienceMs));

	Ask(fRemote.Close(kLauncherTitle));
	SayGoodbye();
}

// The compositor's real pointer, as a user has it: the close box of the
// kit's own tab asks the launcher to quit, and it says goodbye.
TEST_F(LauncherOnWeston, ClickingTheCloseBoxBringsTheGoodbyeAlert)
{
	ShowLauncher();
	const Area tab = AwaitTab();
	ASSERT_GT(tab.count, 0);
	ASSERT_NO_FATAL_FAILURE(PointerTo(tab.left + 8, tab.top + 8));
	ASSERT_NO_FATAL_FAILURE(Pointer({"click", "1"}));
	SayGoodbye();
}

// Dragging the tab moves the window where the compositor puts it; the
// program's own idea of where it is stays a hint.
TEST_F(LauncherOnWeston, DraggingTheTabMovesTheWindow)
{
	ShowLauncher();
	const Area before = AwaitTab();
	ASSERT_GT(before.count, 0);
	ASSERT_NO_FATAL_FAILURE(PointerTo(before.left + 60, before.top + 8));
	ASSERT_NO_FATAL_FAILURE(Pointer({"mousedown", "1", "sleep", "0.2", "mousemove_relative", "100",
		"50", "sleep", "0.2", "mousemove_relative", "100", "50", "sleep", "0.2", "mouseup", "1"}));
	Area after;
	EXPECT_TRUE(WaitUntil(
		[&] {
			after = AwaitTab();
			return after.left >= before.left + 150;
		},
		kPatienceMs, 50))
		<< "the tab is at " << after.left << ", " << after.top << "; it was at " << before.left
		<< ", " << before.top;
	EXPECT_NEAR(after.left - before.left, 200, 4);
	EXPECT_NEAR(after.top - before.top, 100, 4);
	EXPECT_EQ(Ask(fRemote.Pixel(kLauncherTitle, 160, 31))["rgb"], json::array({100, 100, 150}));
	Ask(fRemote.Close(kLauncherTitle));
	SayGoodbye();
}

// The border's corner resizes the window through the compositor: the
// program hears of the new size and draws at it.
TEST_F(LauncherOnWeston, DraggingTheBorderCornerResizesTheWindow)
{
	ShowLauncher();
	AwaitTab();
	const json before = Ask(fRemote.Windows())["windows"][0]["frame"];
	const Area fill = Find(Shoot(), kFill);
	ASSERT_GT(fill.count, 0);
	ASSERT_NO_FATAL_FAILURE(PointerTo(fill.right + 3, fill.bottom + 3));
	ASSERT_NO_FATAL_FAILURE(Pointer({"mousedown", "1", "sleep", "0.2", "mousemove_relative", "40",
		"30", "sleep", "0.2", "mousemove_relative", "40", "30", "sleep", "0.2", "mouseup", "1"}));
	json frame;
	auto width = [](const json& f) { return f[2].get<float>() - f[0].get<float>(); };
	auto height = [](const json& f) { return f[3].get<float>() - f[1].get<float>(); };
	EXPECT_TRUE(WaitUntil([&] {
		frame = Ask(fRemote.Windows())["windows"][0]["frame"];
		return width(frame) >= width(before) + 70;
	})) << "the window is "
		<< frame.dump() << ", it was " << before.dump();
	EXPECT_NEAR(width(frame) - width(before), 80, 4);
	EXPECT_NEAR(height(frame) - height(before), 60, 4);
	// The launcher's blue-grey reaches the new edges on the output.
	EXPECT_TRUE(WaitUntil(
		[&] {
			const Area now = Find(Shoot(), kFill);
			return std::abs(now.right - fill.right - 80) <= 4
				&& std::abs(now.bottom - fill.bottom - 60) <= 4;
		},
		kPatienceMs, 50))
		<< "the output does not show the new size";
	Ask(fRemote.Close(kLauncherTitle));
	SayGoodbye();
}

// The zoom box fills the screen with the window, and a second press gives
// it back its size.
TEST_F(LauncherOnWeston, ZoomBoxMaximisesAndRestores)
{
	ShowLauncher();
	const json before = Ask(fRemote.Windows())["windows"][0]["frame"];
	const Area tab = AwaitTab();
	ASSERT_GT(tab.count, 0);
	ASSERT_NO_FATAL_FAILURE(PointerTo(tab.right - 8, tab.top + 8));
	ASSERT_NO_FATAL_FAILURE(Pointer({"click", "1"}));
	json frame;
	EXPECT_TRUE(WaitUntil([&] {
		frame = Ask(fRemote.Windows())["windows"][0]["frame"];
		return frame[2].get<float>() - frame[0].get<float>() > 900;
	})) << "the window is "
		<< frame.dump();
	// On the output: the tab at its left edge, the border at its right one.
	Area zoomed;
	EXPECT_TRUE(WaitUntil([&] {
		zoomed = AwaitTab();
		return zoomed.left < 8;
	})) << "the tab is at "
		<< zoomed.left << ", " << zoomed.top;
	EXPECT_GT(Find(Shoot(), kFill).right, 1000);

	ASSERT_NO_FATAL_FAILURE(PointerTo(zoomed.right - 8, zoomed.top + 8));
	ASSERT_NO_FATAL_FAILURE(Pointer({"click", "1"}));
	EXPECT_TRUE(WaitUntil([&] {
		frame = Ask(fRemote.Windows())["windows"][0]["frame"];
		return frame[2].get<float>() - frame[0].get<float>()
			== before[2].get<float>() - before[0].get<float>();
	})) << "the window is "
		<< frame.dump() << ", it was " << before.dump();
	Ask(fRemote.Close(kLauncherTitle));
	SayGoodbye();
}

// The compositor's keyboard, through its keymap: Tab moves the focus to
// the first button, space presses it, Return answers the alert it brings.
TEST_F(LauncherOnWeston, KeysFromTheCompositorsKeyboardPressTheButtons)
{
	ShowLauncher();
	AwaitTab();
	ASSERT_NO_FATAL_FAILURE(Pointer({"key", "--delay", "100", "Tab", "space"}));
	Ask(fRemote.Wait(kCheckTitle, "shown", kPatienceMs));
	ASSERT_NO_FATAL_FAILURE(Pointer({"sleep", "0.3", "key", "Return"}));
	Ask(fRemote.Wait(kCheckTitle, "gone", kPatienceMs));
	const fs::path report = fVolume / "home" / "TVK_Report.txt";
	EXPECT_TRUE(WaitUntil([&] {
		return ReadFile(report).find("/boot: clean") != std::string::npos;
	})) << ReadFile(report)
		<< Seen();
	Ask(fRemote.Close(kLauncherTitle));
	SayGoodbye();
}

// The compositor's keyboard reaches the alert's focused default button:
// Space answers the welcome; then Alt+W, the platform's Command+W, asks
// the launcher to close.
TEST_F(LauncherOnWeston, SpaceAnswersTheAlertAndAltWClosesTheWindow)
{
	Ask(fRemote.Wait(kWelcomeTitle, "shown", kPatienceMs));
	ASSERT_NO_FATAL_FAILURE(Pointer({"sleep", "0.3", "key", "space"}));
	Ask(fRemote.Wait(kLauncherTitle, "shown", kPatienceMs));
	Ask(fRemote.Wait(kWelcomeTitle, "gone", kPatienceMs));
	AwaitTab();
	ASSERT_NO_FATAL_FAILURE(Pointer({"sleep", "0.3", "key", "alt+w"}));
	SayGoodbye();
}

class LauncherOnHiDpiWeston : public LauncherOnWeston {
protected:
	LauncherOnHiDpiWeston() { fOutputScale = 2; }
};

// On an output of scale 2 the kit draws at two pixels a unit, in buffers of
// that scale: the tab is twice as tall on the output, and the text crisp
// rather than stretched (the buffer's own pixels reach the output).
TEST_F(LauncherOnHiDpiWeston, DrawsAtTheOutputsScale)
{
	EXPECT_EQ(Ask(fRemote.Info())["scale"], 2.0);
	ShowLauncher();
	const Area tab = AwaitTab();
	EXPECT_NEAR(tab.bottom - tab.top + 1, 2 * (kit::look::kTabHeight - 2), 4);
	// The window's frame holds its size in units, at twice the pixels.
	EXPECT_EQ(Ask(fRemote.Pixel(kLauncherTitle, 160, 31))["rgb"], json::array({100, 100, 150}));
	const Area fill = Find(Shoot(), kFill);
	const json frame = Ask(fRemote.Windows())["windows"][0]["frame"];
	EXPECT_NEAR(
		fill.right - fill.left + 1, 2 * (frame[2].get<float>() - frame[0].get<float>() + 1), 6);
	Ask(fRemote.Close(kLauncherTitle));
	SayGoodbye();
}

class LauncherAtKitScaleOnWeston : public LauncherOnWeston,
								   public testing::WithParamInterface<float> {
protected:
	LauncherAtKitScaleOnWeston() { fKitScale = GetParam(); }
};

// KIT_SCALE is pixels a unit on the output, as on X11, whatever the
// compositor's own scale: on an output of scale 1 the tab and the content
// are that many times as large as their size in units (drawn at that size,
// not drawn at 1 and stretched, nor at 2 and shrunk into the same size).
TEST_P(LauncherAtKitScaleOnWeston, DrawsAtTheKitsScalePixelForPixel)
{
	const float scale = GetParam();
	EXPECT_EQ(Ask(fRemote.Info())["scale"], scale);
	ShowLauncher();
	const Area tab = AwaitTab();
	EXPECT_NEAR(tab.bottom - tab.top + 1, scale * (kit::look::kTabHeight - 2), 3);
	const Screenshot shot = Shoot();
	Save(shot, ("weston-kit-scale-" + std::to_string(scale) + ".png").c_str());
	const Area fill = Find(shot, kFill);
	const json frame = Ask(fRemote.Windows())["windows"][0]["frame"];
	EXPECT_NEAR(
		fill.right - fill.left + 1, scale * (frame[2].get<float>() - frame[0].get<float>() + 1), 4);
	Ask(fRemote.Close(kLauncherTitle));
	SayGoodbye();
}

INSTANTIATE_TEST_SUITE_P(Scales, LauncherAtKitScaleOnWeston, testing::Values(1.5f, 2.0f));

// A compositor that goes away takes the program with it: one line that
// says why, status 1, no hang and no core.
TEST_F(LauncherOnWeston, CompositorGoingAwayEndsTheLauncherWithOneLine)
{
	ShowLauncher();
	fWeston->Kill();
	const int status = fLauncher->Wait(kPatienceMs);
	ASSERT_NE(status, -1) << "the launcher is still running without its compositor";
	EXPECT_EQ(status, 1);
	const std::string err = fLauncher->Stderr();
	EXPECT_NE(err.find("Wayland compositor"), std::string::npos) << err;
	EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

class LauncherOnWestonThatLogs : public LauncherOnWeston {
protected:
	// Weston logs every request it gets and every event it sends.
	LauncherOnWestonThatLogs() { fWestonEnv = {{"WAYLAND_DEBUG", "server"}}; }
};

// While system() holds the launcher's window thread (the boot manager is
// open), the compositor's pings are still answered: weston pings a program
// each time the pointer comes onto one of its windows, and one that does
// not answer gets the busy cursor, "not responding".
TEST_F(LauncherOnWestonThatLogs, PingsAreAnsweredWhileTheLauncherWaitsForItsTool)
{
	ShowLauncher();
	AwaitTab();
	// A point of the launcher's content that the boot manager leaves in view.
	// Weston puts each new window at a place of its own choosing, which
	// can hide the whole launcher; the boot manager is then closed and
	// opened again, as a user would.
	std::unique_ptr<kit::Remote> manager;
	int x = -1, y = -1;
	for (int attempt = 0; attempt < 8 && x < 0; attempt++) {
		if (manager) {
			Ask(manager->Click(kBootManagerTitle, "Cancel"));
			Ask(fRemote.WaitIdle(kLauncherTitle, kPatienceMs));
		}
		Ask(fRemote.Click(kLauncherTitle, "BootMan"));
		Ask(fRemote.Wait(kBootManTitle, "shown", kPatienceMs));
		Ask(fRemote.Key(kBootManTitle, "Enter"));
		manager = std::make_unique<kit::Remote>();
		ASSERT_NO_FATAL_FAILURE(Connect(*manager, "bootman"));
		Ask(manager->Wait(kBootManagerTitle, "shown", kPatienceMs));
		WaitUntil(
			[&] {
				const Screenshot shot = Shoot();
				for (int row = 4; row + 4 < shot.Height() && x < 0; row += 4) {
					for (int column = 4; column + 4 < shot.Width(); column += 4) {
						if (Near(shot.At(column, row), kFill, 4)
							&& Near(shot.At(column - 4, row - 4), kFill, 4)
							&& Near(shot.At(column + 4, row + 4), kFill, 4)) {
							x = column;
							y = row;
							break;
						}
					}
				}
				return x >= 0;
			},
			2000, 100);
	}
	ASSERT_GE(x, 0) << "the boot manager hid the whole launcher each time" << Seen();
	// The pointer goes there from the output's corner, over weston's panel,
	// which is no program's window: the pings that follow are the launcher's.
	const size_t logged = fWeston->Log().size();
	ASSERT_NO_FATAL_FAILURE(PointerTo(x, y));
	std::vector<std::string> unanswered;
	int pings = 0;
	const auto answered = [&] {
		const std::string log = fWeston->Log().substr(logged);
		unanswered.clear();
		pings = 0;
		const std::string ping = ".ping(";
		for (size_t at = log.find(ping); at != std::string::npos; at = log.find(ping, at + 1)) {
			const size_t start = at + ping.size();
			const std::string serial = log.substr(start, log.find(')', start) - start);
			pings++;
			if (log.find(".pong(" + serial + ")", start) == std::string::npos)
				unanswered.push_back(serial);
		}
		return pings > 0 && unanswered.empty();
	};
	EXPECT_TRUE(WaitUntil(answered, 5000, 50))
		<< pings << " pings, " << unanswered.size() << " unanswered while the boot manager runs"
		<< Seen();

	Ask(manager->Click(kBootManagerTitle, "Cancel"));
	Ask(fRemote.Wait(kBootManTitle, "gone", kPatienceMs));
	Ask(fRemote.Close(kLauncherTitle));
	SayGoodbye();
}

class LauncherThatLogsOnWeston : public LauncherOnWeston {
protected:
	// The launcher logs every request it makes and every event it gets, on
	// its standard error.
	LauncherThatLogsOnWeston() { fLauncherEnv = {{"WAYLAND_DEBUG", "client"}}; }
};

// What the launcher's log says of its surfaces' frames from `from` on.
struct FrameLog {
	int attaches = 0; // of a buffer, each a frame shown
	int early = 0; // attaches while the surface's last frame callback had not come
	int damages = 0;
	int wholeDamages = 0; // damage of half the buffer or more
	std::string firstEarly; // the request, for the message
	std::string firstWhole;
};

// The request on an object of `interface` in a log line: the object's id,
// and what follows it (".attach(wl_buffer@12, 0, 0)"); id 0 for none.
long Request(const std::string& line, const std::string& interface, std::string* rest)
{
	const std::string marker = "-> " + interface + "@";
	const size_t at = line.find(marker);
	if (at == std::string::npos)
		return 0;
	char* end = nullptr;
	const long id = std::strtol(line.c_str() + at + marker.size(), &end, 10);
	*rest = end;
	return id;
}

// The numbers in `text` after `prefix`, as many as there are, each ended by
// a comma or a parenthesis; none when `text` does not start with `prefix`.
std::vector<long> Numbers(const std::string& text, const std::string& prefix)
{
	std::vector<long> numbers;
	if (text.rfind(prefix, 0) != 0)
		return numbers;
	const char* at = text.c_str() + prefix.size();
	for (;;) {
		char* end = nullptr;
		const long value = std::strtol(at, &end, 10);
		if (end == at)
			break;
		numbers.push_back(value);
		at = end;
		while (*at == ',' || *at == ' ')
			at++;
	}
	return numbers;
}

FrameLog ReadFrames(const std::string& log, size_t from)
{
	std::map<long, long> bufferArea; // by wl_buffer
	std::map<long, long> surfaceArea; // by wl_surface, of its buffer
	std::map<long, long> waiting; // wl_callback -> its wl_surface
	std::set<long> pending; // surfaces whose frame has not come
	FrameLog seen;
	std::istringstream in(log);
	size_t at = 0;
	for (std::string line; std::getline(in, line); at += line.size() + 1) {
		const bool counted = at >= from;
		std::string rest;
		if (Request(line, "wl_shm_pool", &rest) != 0) {
			// create_buffer(new id wl_buffer@B, offset, width, height, stride, format)
			const std::vector<long> n = Numbers(rest, ".create_buffer(new id wl_buffer@");
			if (n.size() >= 4)
				bufferArea[n[0]] = n[2] * n[3];
			continue;
		}
		if (const long surface = Request(line, "wl_surface", &rest); surface != 0) {
			if (const std::vector<long> n = Numbers(rest, ".attach(wl_buffer@"); !n.empty()) {
				surfaceArea[surface] = bufferArea[n[0]];
				if (counted) {
					seen.attaches++;
					if (pending.count(surface) && seen.early++ == 0)
						seen.firstEarly = line;
				}
			} else if (rest.rfind(".attach(nil", 0) == 0) {
				// Hidden: the frame callback it waited for is dropped with it.
				pending.erase(surface);
			} else if (const std::vector<long> d = Numbers(rest, ".damage_buffer(");
					   d.size() == 4) {
				if (counted) {
					seen.damages++;
					if (2 * d[2] * d[3] >= surfaceArea[surface] && seen.wholeDamages++ == 0)
						seen.firstWhole = line;
				}
			} else if (const std::vector<long> f = Numbers(rest, ".frame(new id wl_callback@");
					   !f.empty()) {
				waiting[f[0]] = surface;
				pending.insert(surface);
			}
			continue;
		}
		// An event: "[time] wl_callback@C.done(...)".
		const size_t done = line.find("] wl_callback@");
		if (done != std::string::npos) {
			char* end = nullptr;
			const long callback = std::strtol(line.c_str() + done + 14, &end, 10);
			if (std::string(end).rfind(".done(", 0) == 0) {
				const auto found = waiting.find(callback);
				if (found != waiting.end()) {
					pending.erase(found->second);
					waiting.erase(found);
				}
			}
		}
	}
	return seen;
}

// Redraws reach the compositor as they should: a change to part of a window
// damages that part only, and however fast the window changes, a surface
// gets its next buffer only once the compositor has shown the last one (its
// frame callback came). Seen on the launcher's own protocol log: the focus
// goes round the buttons as fast as keys can be typed.
TEST_F(LauncherThatLogsOnWeston, RedrawsDamageWhatChangedOnlyAndWaitForTheFrame)
{
	ShowLauncher();
	AwaitTab();
	// Until the log holds still: nothing more is drawn.
	const auto settle = [&] {
		size_t size = 0;
		WaitUntil(
			[&] {
				const size_t now = fLauncher->Stderr().size();
				const bool still = now == size;
				size = now;
				return still;
			},
			kPatienceMs, 300);
		return size;
	};
	// The window's first frames are whole.
	const size_t from = settle();
	ASSERT_NO_FATAL_FAILURE(Pointer({"key", "--delay", "1", "Tab", "Tab", "Tab", "Tab", "Tab",
		"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"}));
	settle();
	const FrameLog frames = ReadFrames(fLauncher->Stderr(), from);
	EXPECT_GE(frames.attaches, 1) << "nothing drawn for the focus moving";
	EXPECT_EQ(frames.early, 0) << "a buffer before the last frame was shown: " << frames.firstEarly;
	EXPECT_GE(frames.damages, frames.attaches);
	EXPECT_EQ(frames.wholeDamages, 0)
		<< "the focus moving damaged half the window or more: " << frames.firstWhole;

	Ask(fRemote.Close(kLauncherTitle));
	Ask(fRemote.Wait(kGoodbyeTitle, "shown", kPatienceMs));
	Ask(fRemote.Click(kGoodbyeTitle, "Bye, Bye"));
	EXPECT_EQ(fLauncher->Wait(kPatienceMs), 0) << Seen();
	// Over the whole session, none of its surfaces ever had a buffer early.
	EXPECT_EQ(ReadFrames(fLauncher->Stderr(), 0).early, 0);
}
