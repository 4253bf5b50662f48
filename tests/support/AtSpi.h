// SPDX-License-Identifier: MIT
// A desktop session's accessibility for the tests: a private session bus,
// at-spi2-core's bus launcher and registry, the real launcher in it, and
// pyatspi (what Orca and Accerciser are built on) reading and driving it
// through tests/functional/accessibility/reader.py. Everything lives in a
// folder of the test's (XDG_RUNTIME_DIR, HOME) and ends with it.
#ifndef TVK_TESTS_AT_SPI_H
#define TVK_TESTS_AT_SPI_H

#include "support/LauncherTitles.h"
#include "support/Program.h"

#include "render/Units.h"

#include <memory>

namespace tvk {
namespace atspi {

inline const char* kProgram = "launchcheckbfs";
inline const char* kBusLauncher = "/usr/libexec/at-spi-bus-launcher";
inline const char* kRegistry = "/usr/libexec/at-spi2-registryd";

inline fs::path Reader()
{
	return SourceDir() / "tests" / "functional" / "accessibility" / "reader.py";
}

// One session: its own session bus, accessibility bus and registry, all in
// a folder of the test's (XDG_RUNTIME_DIR, HOME), all ended with it.
class Session {
public:
	Session()
	{
		for (const char* path : {"/usr/bin/dbus-daemon", "/usr/bin/dbus-send", kBusLauncher,
				 kRegistry, "/usr/bin/python3"}) {
			if (access(path, X_OK) != 0) {
				fSkip = std::string(path) + " is not installed (scripts/install-deps)";
				return;
			}
		}
		fs::create_directories(Dir("run"));
		fs::permissions(Dir("run"), fs::perms::owner_all, fs::perm_options::replace);
		fs::create_directories(Dir("home"));
		// A session bus of the test's own: its socket in the test's folder,
		// and no services to start but those the test starts.
		const fs::path config = Dir("session-bus") / "session.conf";
		WriteFile(config,
			"<!DOCTYPE busconfig PUBLIC"
			" \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
			" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
			"<busconfig>\n"
			"  <type>session</type>\n"
			"  <listen>unix:dir="
				+ Dir("session-bus").string()
				+ "</listen>\n"
				  "  <auth>EXTERNAL</auth>\n"
				  "  <policy context=\"default\">\n"
				  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
				  "    <allow eavesdrop=\"true\"/>\n"
				  "    <allow own=\"*\"/>\n"
				  "  </policy>\n"
				  "</busconfig>\n");
		fSessionBus = std::make_unique<Process>(
			std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + config.string(),
				"--nofork", "--nopidfile", "--print-address=1"},
			BaseEnvironment(), Dir("session-bus"));
		Eventually([&] {
			std::string out = fSessionBus->Stdout();
			fAddress = out.substr(0, out.find('\n'));
			return out.find('\n') != std::string::npos;
		});
		if (fAddress.empty()) {
			fSkip = "no session bus: " + fSessionBus->Stderr();
			return;
		}
		if (!StartAccessibilityBus())
			fSkip = "at-spi2-core's bus launcher did not start: " + fBusLauncher->Stderr();
	}

	const std::string& Skip() const { return fSkip; }
	const std::string& Address() const { return fAddress; }
	const std::string& AccessibilityAddress() const { return fAccessibilityAddress; }

	// The variables every program of the session has.
	std::map<std::string, std::string> Environment() const
	{
		std::map<std::string, std::string> env = BaseEnvironment();
		env["DBUS_SESSION_BUS_ADDRESS"] = fAddress;
		return env;
	}

	// The accessibility bus goes, as when its daemon dies mid-session.
	void EndAccessibilityBus() { fBusLauncher.reset(); }

	// A bus launcher of the session's starts, and with it an accessibility
	// bus; true once it says where that bus is.
	bool StartAccessibilityBus()
	{
		fBusLauncher = std::make_unique<Process>(
			std::vector<std::string>{kBusLauncher, "--launch-immediately"}, Environment(),
			Dir("bus-launcher-" + std::to_string(fLaunches++)));
		// The launcher names the accessibility bus on the session bus once it is up.
		Eventually(
			[&] {
				fAccessibilityAddress =
					BusCall({"--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"});
				return fAccessibilityAddress.find("unix:") != std::string::npos;
			},
			20000);
		const size_t start = fAccessibilityAddress.find("unix:");
		if (start == std::string::npos)
			return false;
		fAccessibilityAddress =
			fAccessibilityAddress.substr(start, fAccessibilityAddress.find('"', start) - start);
		return true;
	}

	// Whether someone holds the name on the accessibility bus.
	bool Owned(const std::string& name)
	{
		const std::vector<std::string> call = {"--dest=org.freedesktop.DBus",
			"/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name};
		return BusCall(call, fAccessibilityAddress).find("boolean true") != std::string::npos;
	}

	// The registry dies, as a crashed one does; true once its name is free.
	bool KillRegistry()
	{
		const std::vector<std::string> call = {"--dest=org.freedesktop.DBus",
			"/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
			"string:org.a11y.atspi.Registry"};
		const std::string answer = BusCall(call, fAccessibilityAddress);
		const size_t at = answer.find("uint32 ");
		if (at == std::string::npos)
			return false;
		const pid_t registry = pid_t(std::stol(answer.substr(at + 7)));
		if (registry <= 1 || kill(registry, SIGKILL) != 0)
			return false;
		return Eventually([&] { return !Owned("org.a11y.atspi.Registry"); }, 20000);
	}

	// A registry started by hand, as a desktop's session starts one; true once
	// it holds its name.
	bool StartRegistry()
	{
		fRegistry = std::make_unique<Process>(
			std::vector<std::string>{kRegistry}, Environment(), Dir("registry"));
		return Eventually([&] { return Owned("org.a11y.atspi.Registry"); }, 20000);
	}

	// A reader command's JSON; {"error": ...} with what it said when it failed.
	json Read(const std::vector<std::string>& args, int timeoutMs = 60000)
	{
		std::vector<std::string> argv = {"/usr/bin/python3", Reader().string()};
		argv.insert(argv.end(), args.begin(), args.end());
		const fs::path out = Dir("reader-" + std::to_string(fReads++));
		Process reader(argv, Environment(), out);
		const int status = reader.Wait(timeoutMs);
		json result = json::parse(reader.Stdout(), nullptr, false);
		if (status != 0 || result.is_discarded() || !result.is_object()) {
			return {{"error",
				"reader " + json(args).dump() + " exited " + std::to_string(status) + ": "
					+ reader.Stdout() + reader.Stderr()}};
		}
		// libatspi warns of replies it cannot read: a fault of ours.
		EXPECT_EQ(reader.Stderr(), "") << "reader " << json(args).dump();
		return result;
	}

	// dbus-send's answer on the session bus, or its error.
	std::string BusCall(const std::vector<std::string>& args, const std::string& address = "")
	{
		std::vector<std::string> argv = {"/usr/bin/dbus-send",
			"--bus=" + (address.empty() ? fAddress : address), "--print-reply",
			"--reply-timeout=5000"};
		argv.insert(argv.end(), args.begin(), args.end());
		const fs::path out = Dir("call-" + std::to_string(fCalls++));
		Process call(argv, Environment(), out);
		call.Wait(10000);
		return call.Stdout() + call.Stderr();
	}

	fs::path Dir(const std::string& name) const
	{
		fs::path path = fDir.Path() / name;
		fs::create_directories(path);
		return path;
	}

private:
	std::map<std::string, std::string> BaseEnvironment() const
	{
		return {{"XDG_RUNTIME_DIR", (fDir.Path() / "run").string()},
			{"HOME", (fDir.Path() / "home").string()}, {"DBUS_SESSION_BUS_ADDRESS", ""},
			{"AT_SPI_BUS_ADDRESS", ""}, {"NO_AT_BRIDGE", ""}, {"GSETTINGS_BACKEND", "memory"}};
	}

	TempDir fDir;
	std::string fSkip;
	std::string fAddress;
	std::string fAccessibilityAddress;
	std::unique_ptr<Process> fSessionBus;
	std::unique_ptr<Process> fBusLauncher;
	std::unique_ptr<Process> fRegistry;
	int fLaunches = 0;
	int fReads = 0;
	int fCalls = 0;
};

// The launcher on its BeOS volume in the session, driven by automation too.
class Launcher {
public:
	Launcher(Session& session, std::map<std::string, std::string> env)
	{
		const fs::path volume = session.Dir("volume");
		fs::create_directories(volume / "home");
		fs::create_directories(volume / "beos" / "bin");
		WriteFile(
			volume / "home" / "logo.bmp", MakeBmp(2, 2, {0xd72d2d, 0xfac323, 0x23a050, 0x1e46be}));
		fs::copy_file(BinaryDir() / "system" / "CheckBFS", volume / "beos" / "bin" / "CheckBFS",
			fs::copy_options::overwrite_existing);
		env.emplace("KIT_BACKEND", "headless");
		env["KIT_AUTOMATION"] = session.Dir("automation").string();
		fProcess = std::make_unique<Process>(
			std::vector<std::string>{(SourceDir() / "system" / "boot-volume").string(),
				volume.string(), (BinaryDir() / "src" / kProgram).string()},
			env, session.Dir("launcher"));
		const std::string socket =
			kit::Remote::WaitForSocket(session.Dir("automation").string(), kProgram, 60000);
		fConnected = !socket.empty() && fRemote.Connect(socket);
	}

	~Launcher()
	{
		if (fConnected && fProcess->Running())
			fRemote.Request({{"cmd", "close"}, {"window", kLauncherTitle}});
	}

	bool Connected() const { return fConnected; }
	Process& Proc() { return *fProcess; }

	json Ask(const json& request)
	{
		json reply = fRemote.Request(request);
		EXPECT_TRUE(reply.value("ok", false)) << request.dump() << " -> " << reply.dump();
		return reply;
	}

	json Window(const std::string& title)
	{
		const json windows = Ask({{"cmd", "windows"}})["windows"];
		for (const json& window : windows) {
			if (window["title"] == title && window["shown"] == true)
				return window;
		}
		ADD_FAILURE() << "no window " << title;
		return json::object();
	}

	void WaitShown(const std::string& title)
	{
		Ask({{"cmd", "wait"}, {"title", title}, {"timeout_ms", 60000}});
	}

	// The program's mapped files: what it has loaded.
	std::string Maps() { return ReadFile("/proc/" + std::to_string(fProcess->Pid()) + "/maps"); }

private:
	std::unique_ptr<Process> fProcess;
	kit::Remote fRemote;
	bool fConnected = false;
};

inline kit::PixelRect PixelsOf(const json& rect, float scale, float dx = 0, float dy = 0)
{
	BRect r(rect[0].get<float>(), rect[1].get<float>(), rect[2].get<float>(), rect[3].get<float>());
	kit::PixelRect p = kit::ToPixels(r, scale);
	p.x += kit::UnitToPixel(dx, scale);
	p.y += kit::UnitToPixel(dy, scale);
	return p;
}

inline json Extents(const kit::PixelRect& p)
{
	return json::array({p.x, p.y, p.width, p.height});
}

inline bool Has(const json& node, const std::string& state)
{
	for (const json& s : node["states"]) {
		if (s == state)
			return true;
	}
	return false;
}

// The views as the reader lists them, depth first: "role name".
inline void Flatten(const json& node, std::vector<std::string>* out)
{
	for (const json& child : node["children"]) {
		out->push_back(child["role"].get<std::string>() + " " + child["name"].get<std::string>());
		Flatten(child, out);
	}
}

// Every view's extents against automation's view tree of the same window:
// the reader must be told where the pixels are.
inline void ExpectExtentsMatch(const json& accessible, const json& view, const json& window,
	float scale, const std::string& where)
{
	const float left = window["frame"][0].get<float>(), top = window["frame"][1].get<float>();
	ASSERT_EQ(accessible["children"].size(), view["children"].size()) << where;
	for (size_t i = 0; i < view["children"].size(); i++) {
		const json& a = accessible["children"][i];
		const json& v = view["children"][i];
		const std::string here = where + "/" + std::to_string(i) + " " + a["name"].dump();
		kit::PixelRect inWindow = PixelsOf(v["window_frame"], scale);
		kit::PixelRect onScreen = inWindow;
		onScreen.x += kit::UnitToPixel(left, scale);
		onScreen.y += kit::UnitToPixel(top, scale);
		EXPECT_EQ(a["window"], Extents(inWindow)) << here;
		EXPECT_EQ(a["screen"], Extents(onScreen)) << here;
		ExpectExtentsMatch(a, v, window, scale, here);
	}
}

#define SKIP_WITHOUT_ATSPI(session) \
	if (!(session).Skip().empty()) \
	GTEST_SKIP() << "at-spi2-core cannot start here: " << (session).Skip()

} // namespace atspi
} // namespace tvk

#endif
