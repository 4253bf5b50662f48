// SPDX-License-Identifier: MIT
// The launcher on the kit's own Wayland backend under a compositor that
// draws decorations and tiles (sway, nested on a private Xvfb): the kit
// asks for the compositor's title bars and gets them, so it draws no tab;
// the tiled window fills the output with the logo at its right and bottom
// edges; the welcome alert, fixed in size, floats.
//
// Sway refuses to run as root: as root, the test runs sway, the launcher
// and the automation client as nobody, which must be able to read the
// build; where it cannot, the test is skipped.

#include "support/Display.h"
#include "support/LauncherTitles.h"

#include <sys/stat.h>

using namespace tvk;

namespace {

const Rgb kFill{100, 100, 150};
const Rgb kTabYellow{255, 203, 0};
const Rgb kPanelGrey{216, 216, 216};
// Sway's own title bar of the focused window, by default.
const Rgb kSwayTitle{0x28, 0x55, 0x77};
const uid_t kNobody = 65534;

bool AsRoot()
{
	return geteuid() == 0;
}

// The command as the user the compositor runs as.
std::vector<std::string> AsUser(std::vector<std::string> argv)
{
	if (!AsRoot())
		return argv;
	std::vector<std::string> command = {
		FindProgram("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups"};
	command.insert(command.end(), argv.begin(), argv.end());
	return command;
}

void GiveToUser(const fs::path& path)
{
	if (!AsRoot())
		return;
	for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
		(void)!lchown(entry.path().c_str(), kNobody, kNobody);
	(void)!lchown(path.c_str(), kNobody, kNobody);
}

class LauncherOnSway : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string missing =
			MissingPrograms({"sway", "swaymsg", "Xvfb", "setpriv", "bwrap"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		const fs::path launcher = BinaryDir() / "src" / "launchcheckbfs";
		if (RunTool(AsUser({"test", "-x", launcher.string(), "-a", "-r",
						(BinaryDir() / "kit" / "libbe.so").string()}),
				{})
				.status
			!= 0)
			GTEST_SKIP() << "nobody cannot run " << launcher << ", which sway needs as root";
		ASSERT_TRUE(fDisplay.Ok()) << fDisplay.Error();

		fs::create_directories(fDir.Path() / "run");
		fs::permissions(fDir.Path() / "run", fs::perms::owner_all, fs::perm_options::replace);
		fs::create_directories(fDir.Path() / "logs" / "sway");
		fs::create_directories(fDir.Path() / "logs" / "launcher");
		fs::create_directories(fDir.Path() / "automation");
		fs::copy(BinaryDir() / "volume", fDir.Path() / "volume", fs::copy_options::recursive);
		WriteFile(fDir.Path() / "config", "output * bg #203040 solid_color\n");
		GiveToUser(fDir.Path());
		fs::permissions(fDir.Path(),
			fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
				| fs::perms::others_read | fs::perms::others_exec,
			fs::perm_options::replace);

		fSway = std::make_unique<Process>(
			AsUser({FindProgram("sway"), "-c", (fDir.Path() / "config").string()}),
			std::map<std::string, std::string>{{"DISPLAY", fDisplay.Name()},
				{"XDG_RUNTIME_DIR", (fDir.Path() / "run").string()}, {"HOME", fDir.Path().string()},
				{"WLR_BACKENDS", "x11"}, {"WLR_RENDERER", "pixman"},
				{"WLR_LIBINPUT_NO_DEVICES", "1"},
				{"DBUS_SESSION_BUS_ADDRESS", fDisplay.NoSessionBus()}},
			fDir.Path() / "logs" / "sway");
		ASSERT_TRUE(WaitUntil([&] { return !Socket().empty() || !fSway->Running(); }))
			<< "sway made no socket:\n"
			<< fSway->Stderr();
		ASSERT_FALSE(Socket().empty()) << "sway ended:\n" << fSway->Stderr();

		fLauncher =
			std::make_unique<Process>(AsUser({(SourceDir() / "system" / "boot-volume").string(),
										  (fDir.Path() / "volume").string(), launcher.string()}),
				std::map<std::string, std::string>{{"WAYLAND_DISPLAY", Socket()},
					{"XDG_RUNTIME_DIR", (fDir.Path() / "run").string()},
					{"KIT_AUTOMATION", (fDir.Path() / "automation").string()},
					// bubblewrap keeps the user itself inside the sandbox (unshare
					// would map it to root, and root's folders to nobody), so the
					// automation directory and the folders above it pass as safe.
					{"TVK_BOOT_VOLUME_METHOD", "bwrap"},
					{"DBUS_SESSION_BUS_ADDRESS", fDisplay.NoSessionBus()}},
				fDir.Path() / "logs" / "launcher", fDir.Path());
	}

	void TearDown() override
	{
		if (fLauncher != nullptr && fLauncher->Running()) {
			kill(-fLauncher->Pid(), SIGKILL);
			fLauncher->Wait(5000);
		}
		if (fSway != nullptr && fSway->Running()) {
			kill(-fSway->Pid(), SIGTERM);
			fSway->Wait(5000);
		}
	}

	// The compositor's socket in the private runtime folder.
	std::string Socket() const
	{
		std::error_code ignored;
		for (const fs::directory_entry& entry :
			fs::directory_iterator(fDir.Path() / "run", ignored)) {
			const std::string name = entry.path().filename().string();
			if (name.rfind("wayland-", 0) == 0 && entry.path().extension() != ".lock")
				return name;
		}
		return "";
	}

	// An automation request through kit-remote, as the launcher's own user:
	// the automation socket answers no one else.
	json Ask(const std::vector<std::string>& request)
	{
		std::vector<std::string> argv = {(BinaryDir() / "kit" / "kit-remote").string(), "--dir",
			(fDir.Path() / "automation").string(), "--program", "launchcheckbfs", "--compact"};
		argv.insert(argv.end(), request.begin(), request.end());
		const ToolOutput done = RunTool(AsUser(argv), {}, kPatienceMs + 10000);
		const json reply = json::parse(done.out, nullptr, false);
		EXPECT_TRUE(!reply.is_discarded() && reply.value("ok", false))
			<< done.out << done.err << "\nlauncher:\n"
			<< fLauncher->Stderr();
		return reply.is_discarded() ? json::object() : reply;
	}

	// The app_id sway knows the window titled `title` by, from its tree.
	std::string SwayAppId(const std::string& title)
	{
		std::string ipc;
		std::error_code ignored;
		for (const fs::directory_entry& entry :
			fs::directory_iterator(fDir.Path() / "run", ignored)) {
			if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0)
				ipc = entry.path().string();
		}
		if (ipc.empty())
			return "(no sway-ipc socket)";
		const ToolOutput done =
			RunTool(AsUser({FindProgram("swaymsg"), "-s", ipc, "-r", "-t", "get_tree"}), {});
		const json tree = json::parse(done.out, nullptr, false);
		if (tree.is_discarded())
			return "(swaymsg: " + done.err + ")";
		std::vector<json> nodes = {tree};
		while (!nodes.empty()) {
			const json node = nodes.back();
			nodes.pop_back();
			if (node.value("name", json()).is_string() && node["name"] == title)
				return node.value("app_id", json()).is_string() ? node["app_id"].get<std::string>()
																: "(none)";
			for (const char* children : {"nodes", "floating_nodes"}) {
				if (node.contains(children))
					for (const json& child : node[children])
						nodes.push_back(child);
			}
		}
		return "(no window \"" + title + "\")";
	}

	Screenshot Shoot()
	{
		std::string error;
		Screenshot shot = fDisplay.Shoot(&error);
		EXPECT_TRUE(error.empty()) << error;
		return shot;
	}

	XDisplay fDisplay{XDisplay::kBare};
	TempDir fDir;
	std::unique_ptr<Process> fSway;
	std::unique_ptr<Process> fLauncher;
};

} // namespace

TEST_F(LauncherOnSway, CompositorDrawsTheTitleBarsTheAlertFloatsTheWindowTiles)
{
	EXPECT_EQ(Ask({"info"})["backend"], "wayland");
	Ask({"wait", kWelcomeTitle, "shown"});
	// Fixed in size, the alert floats: the output shows it at its own size.
	Area alert;
	EXPECT_TRUE(WaitUntil(
		[&] {
			alert = Find(Shoot(), kPanelGrey);
			return alert.count > 10000;
		},
		kPatienceMs, 50))
		<< "no alert on the output";
	EXPECT_LT(alert.right - alert.left, 400);
	EXPECT_LT(alert.bottom - alert.top, 200);

	Ask({"click", kWelcomeTitle, "Continue"});
	Ask({"wait", kLauncherTitle, "shown"});
	Area fill;
	Screenshot output;
	EXPECT_TRUE(WaitUntil(
		[&] {
			output = Shoot();
			fill = Find(output, kFill);
			return fill.right > fDisplay.Width() - 12 && fill.bottom > fDisplay.Height() - 12;
		},
		kPatienceMs, 50))
		<< "the launcher's blue-grey reaches " << fill.right << ", " << fill.bottom;
	if (const char* folder = getenv("TVK_SAVE_SCREENSHOTS"); folder != nullptr && folder[0]) {
		std::string error;
		fs::create_directories(folder);
		EXPECT_TRUE(output.Save(fs::path(folder) / "sway-launcher.png", &error)) << error;
	}
	// Above the content: sway's title bar, and no tab of the kit's.
	EXPECT_GT(Find(output, kSwayTitle, 0, fill.top - 1).count, 1000);
	EXPECT_EQ(Find(output, kTabYellow, 0, fill.top - 1).count, 0);
	// The desktop finds the window's menu entry, launchcheckbfs.desktop, by its app_id.
	EXPECT_EQ(SwayAppId(kLauncherTitle), "launchcheckbfs");
	// The tiled window's frame is the output less sway's title bar and borders.
	const json frame = Ask({"windows"})["windows"][0]["frame"];
	EXPECT_GT(frame[2].get<float>() - frame[0].get<float>(), fDisplay.Width() - 20);
	// The logo follows the right and bottom edges: its blue corner is there.
	EXPECT_GT(Find(output, Rgb{30, 70, 190}, fill.bottom - 100, fill.bottom).right,
		fDisplay.Width() - 40);

	Ask({"close", kLauncherTitle});
	Ask({"wait", kGoodbyeTitle, "shown"});
	Ask({"click", kGoodbyeTitle, "Bye, Bye"});
	EXPECT_EQ(fLauncher->Wait(kPatienceMs), 0) << fLauncher->Stderr();
	EXPECT_EQ(fLauncher->Stderr(), "");
}
