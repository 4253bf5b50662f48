// SPDX-License-Identifier: MIT
// A WAYLAND_DISPLAY left behind by a compositor that is gone (its socket
// missing, or there and refusing) must not keep the launcher off a working
// X display: it comes up there, and says nothing of the Wayland one, as GTK
// programs do. With neither display to be had it says so in one line and
// ends with status 1.

#include "support/Display.h"
#include "support/LauncherTitles.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tvk;

namespace {

enum class Compositor {
	kMissing, // WAYLAND_DISPLAY names a socket that is not there
	kRefusing, // ... one that is there, that nobody listens on
};

enum class X11 { kRunning, kMissing, kUnset };

struct FallbackCase {
	const char* name;
	Compositor compositor;
	X11 x11;
};

const FallbackCase kFallbackCases[] = {
	{"SocketMissingXRunning", Compositor::kMissing, X11::kRunning},
	{"SocketRefusingXRunning", Compositor::kRefusing, X11::kRunning},
	{"SocketMissingXMissing", Compositor::kMissing, X11::kMissing},
	{"SocketRefusingXMissing", Compositor::kRefusing, X11::kMissing},
	{"SocketMissingNoX", Compositor::kMissing, X11::kUnset},
};

void PrintTo(const FallbackCase& c, std::ostream* out)
{
	*out << c.name;
}

// A socket file that refuses connections, as one whose server died leaves.
void MakeRefusingSocket(const fs::path& path)
{
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	ASSERT_GE(fd, 0) << strerror(errno);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	ASSERT_LT(path.string().size(), sizeof(address.sun_path));
	std::strcpy(address.sun_path, path.c_str());
	const int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	const int error = errno;
	close(fd);
	ASSERT_EQ(bound, 0) << strerror(error);
}

// An X display number no server has: no socket, no lock file.
std::string UnusedXDisplay()
{
	for (int number = 4000;; number++) {
		const std::string n = std::to_string(number);
		if (!fs::exists("/tmp/.X11-unix/X" + n) && !fs::exists("/tmp/.X" + n + "-lock"))
			return ":" + n;
	}
}

class DisplayFallback : public testing::TestWithParam<FallbackCase> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Cases, DisplayFallback, testing::ValuesIn(kFallbackCases),
	[](const testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

TEST_P(DisplayFallback, StaleWaylandDisplayFallsBackToX11OrEndsWithOneLine)
{
	const FallbackCase& c = GetParam();
	const std::string missing = MissingPrograms({"Xvfb", "xdotool", "xprop"});
	if (!missing.empty())
		GTEST_SKIP() << "needs " << missing << ", which are not installed";
	std::unique_ptr<XDisplay> display;
	std::map<std::string, std::string> env;
	if (c.x11 == X11::kRunning) {
		display = std::make_unique<XDisplay>(XDisplay::kBare);
		ASSERT_TRUE(display->Ok()) << display->Error();
		env = display->Env();
	} else if (c.x11 == X11::kMissing) {
		env["DISPLAY"] = UnusedXDisplay();
	}

	TempDir dir;
	const fs::path runtime = dir.Path() / "run";
	fs::create_directories(runtime);
	fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
	if (c.compositor == Compositor::kRefusing) {
		ASSERT_NO_FATAL_FAILURE(MakeRefusingSocket(runtime / "wayland-gone"));
	}
	env["XDG_RUNTIME_DIR"] = runtime.string();
	env["WAYLAND_DISPLAY"] = "wayland-gone";
	fs::copy(BinaryDir() / "volume", dir.Path() / "volume", fs::copy_options::recursive);
	Process launcher(
		{(SourceDir() / "system" / "boot-volume").string(), (dir.Path() / "volume").string(),
			(BinaryDir() / "src" / "launchcheckbfs").string()},
		env, dir.Path());

	if (c.x11 == X11::kRunning) {
		const std::optional<XWindow> welcome =
			display->AwaitWindow("launchcheckbfs", kWelcomeTitle);
		ASSERT_TRUE(welcome.has_value()) << "status " << launcher.Wait(0) << ", stderr:\n"
										 << launcher.Stderr();
		// Drawn, not only mapped: the alert covers the black of the bare screen.
		std::string error;
		const Screenshot shot = display->Shoot(&error);
		ASSERT_TRUE(error.empty()) << error;
		EXPECT_GT(shot.Count(welcome->left, welcome->top, welcome->left + welcome->width - 1,
					  welcome->top + welcome->height - 1,
					  [](Rgb p) {
						  return !(p == Rgb{0, 0, 0});
					  }),
			welcome->width * welcome->height / 2);
		EXPECT_EQ(launcher.Stderr(), "");
		return;
	}
	const int status = launcher.Wait(kPatienceMs);
	ASSERT_NE(status, -1) << "the launcher is still running with no display to show on";
	EXPECT_EQ(status, 1);
	const std::string said = launcher.Stderr();
	EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
	EXPECT_NE(said.find("wayland-gone"), std::string::npos) << said;
	if (c.x11 == X11::kMissing) {
		EXPECT_NE(said.find(env["DISPLAY"]), std::string::npos) << said;
	}
}
