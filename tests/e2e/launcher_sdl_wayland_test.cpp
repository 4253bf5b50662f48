// SPDX-License-Identifier: MIT
// The launcher as a Wayland client through SDL's Wayland driver
// (KIT_BACKEND=sdl), no X display of its own, on a real compositor (weston),
// driven through the kit's automation. The kit's own Wayland backend has its
// tests in launcher_wayland_native_test.cpp.
//
// The kit turns SDL's libdecor decorations off by default: with them, SDL 2.26
// and libdecor 0.1.1 have crashed the launcher in a libdecor callback shortly
// after its window came up. This test runs with the kit's default, so it
// would catch that crash again. Weston 10 offers no server-side decorations,
// so the windows show without title bars.

#include "support/LauncherTitles.h"
#include "support/Weston.h"

#include <sys/stat.h>

using namespace tvk;

namespace {

const Rgb kFill{100, 100, 150};

} // namespace

TEST(LauncherOnWayland, WelcomeThenWindowThenGoodbyeAndExitZero)
{
	const std::string missing = MissingPrograms({"weston", "Xvfb"});
	if (!missing.empty())
		GTEST_SKIP() << "needs " << missing << ", which are not installed";
	Weston weston;
	ASSERT_TRUE(weston.Ok()) << weston.Error();

	TempDir dir;
	const fs::path volume = dir.Path() / "volume";
	const fs::path automation = dir.Path() / "automation";
	fs::copy(BinaryDir() / "volume", volume, fs::copy_options::recursive);
	fs::create_directories(automation);
	std::map<std::string, std::string> env = {{"WAYLAND_DISPLAY", weston.Socket()},
		{"XDG_RUNTIME_DIR", weston.RuntimeDir().string()}, {"KIT_BACKEND", "sdl"},
		{"SDL_VIDEODRIVER", "wayland"}, {"KIT_AUTOMATION", automation.string()},
		{"DBUS_SESSION_BUS_ADDRESS", weston.Output().NoSessionBus()}};
#if defined(__SANITIZE_ADDRESS__)
	// On Wayland SDL gives windows their surfaces through Mesa's GL driver,
	// which it unloads when it quits: what the driver still held then counts
	// as leaked, from a library no longer there to name in a suppression.
	// The launcher's own leaks are checked on X11; here the rest of ASan is.
	const char* asan = getenv("ASAN_OPTIONS");
	env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
#endif
	Process launcher({(SourceDir() / "system" / "boot-volume").string(), volume.string(),
						 (BinaryDir() / "src" / "launchcheckbfs").string()},
		env, dir.Path());

	std::string socket;
	WaitUntil(
		[&] {
			socket = kit::Remote::WaitForSocket(automation.string(), "launchcheckbfs", 0);
			return !socket.empty() || !launcher.Running();
		},
		kPatienceMs, 20);
	if (socket.empty()
		&& launcher.Stderr().find("cannot open the display through SDL") != std::string::npos)
		GTEST_SKIP() << "SDL cannot use Wayland here: " << launcher.Stderr();
	ASSERT_FALSE(socket.empty()) << "status " << launcher.Wait(0) << "\n"
								 << launcher.Stderr() << "\nweston:\n"
								 << weston.Log();
	kit::Remote remote;
	std::string error;
	ASSERT_TRUE(remote.Connect(socket, &error)) << error;
	auto ask = [&](const json& reply) {
		EXPECT_TRUE(reply.value("ok", false)) << reply.dump() << "\n" << launcher.Stderr();
		return reply;
	};

	EXPECT_EQ(ask(remote.Info())["backend"], "sdl");
	ask(remote.Wait(kWelcomeTitle, "shown", kPatienceMs));
	std::vector<std::string> shown;
	const json windows = ask(remote.Windows());
	for (const json& w : windows["windows"]) {
		if (w.value("shown", false))
			shown.push_back(w.value("title", ""));
	}
	EXPECT_EQ(shown, std::vector<std::string>{kWelcomeTitle});

	ask(remote.Click(kWelcomeTitle, "Continue"));
	ask(remote.Wait(kLauncherTitle, "shown", kPatienceMs));
	ask(remote.Wait(kWelcomeTitle, "gone", kPatienceMs));
	EXPECT_EQ(ask(remote.Pixel(kLauncherTitle, 160, 31))["rgb"], json::array({100, 100, 150}));

	// What the compositor put on its output: the launcher's blue-grey.
	auto fillPixels = [&](Screenshot* shot) {
		*shot = weston.Output().Shoot(&error);
		return shot->Count(
			0, 0, shot->Width() - 1, shot->Height() - 1, [](Rgb c) { return Near(c, kFill); });
	};
	Screenshot output;
	EXPECT_TRUE(WaitUntil([&] { return fillPixels(&output) > 10000; }, kPatienceMs, 50))
		<< "the compositor's output shows " << fillPixels(&output) << " blue-grey pixels " << error;
	if (const char* folder = getenv("TVK_SAVE_SCREENSHOTS"); folder != nullptr && folder[0]) {
		fs::create_directories(folder);
		EXPECT_TRUE(output.Save(fs::path(folder) / "wayland-launcher.png", &error)) << error;
	}

	ask(remote.Close(kLauncherTitle));
	ask(remote.Wait(kGoodbyeTitle, "shown", kPatienceMs));
	ask(remote.Click(kGoodbyeTitle, "Bye, Bye"));
	EXPECT_EQ(launcher.Wait(kPatienceMs), 0) << launcher.Stderr();
	// No workaround of SDL's X11 start-up runs here, nor complains.
	EXPECT_EQ(launcher.Stderr(), "");
}
