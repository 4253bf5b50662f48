// SPDX-License-Identifier: MIT
// What the launcher's windows tell a real Wayland compositor (weston) about
// themselves, read from the launcher's own protocol log: an alert of the
// launcher's window belongs to that window (xdg_toplevel.set_parent), so
// that the compositor keeps it over its window and moves them together; the
// welcome alert, which comes before any window, belongs to none; an alert's
// size is fixed (least and largest sizes both the size of its window, in
// surface coordinates, at every scale), the launcher's window's is the
// user's.

#include "support/Weston.h"

#include <cstdio>

using namespace tvk;

namespace {

const char* kWelcomeTitle = "Welcome to Tolvanek beta 0.1";
const char* kLauncherTitle = "Tolvanek beta 0.1";
const char* kCheckTitle = "Check BFS";
const char* kBootManTitle = "BootMan";
const char* kGoodbyeTitle = "Tks for trying";

// One xdg_toplevel, from its making to its end, as the log tells of it.
struct Toplevel {
	std::string title;
	std::string parent; // the title of the one it was given, "" for none
	std::string minimum, maximum; // "width, height" as last set
	std::string size; // of its window geometry, as last set
};

// The id in "xdg_toplevel@12" within `text`, "" when there is none.
std::string ToplevelId(const std::string& text)
{
	const std::string marker = "xdg_toplevel@";
	const size_t at = text.find(marker);
	if (at == std::string::npos)
		return std::string();
	const size_t from = at + marker.size();
	return text.substr(from, text.find_first_not_of("0123456789", from) - from);
}

// Whether `text` is "W, H" of two numbers greater than 0.
bool IsSize(const std::string& text)
{
	int width = 0, height = 0;
	char end = 0;
	return std::sscanf(text.c_str(), "%d, %d%c", &width, &height, &end) == 2 && width > 0
		&& height > 0;
}

// The toplevels in the order they were made. An id the compositor hands out
// again after a destroy starts a new one.
std::vector<Toplevel> ReadToplevels(const std::string& log)
{
	std::vector<Toplevel> made;
	std::map<std::string, size_t> live; // by id
	std::map<std::string, size_t> surfaces; // by xdg_surface id
	std::istringstream in(log);
	for (std::string line; std::getline(in, line);) {
		// " -> xdg_toplevel@12.set_title("Check BFS")": a request.
		std::string interface;
		size_t at = std::string::npos;
		for (const char* candidate : {"xdg_surface", "xdg_toplevel"}) {
			at = line.find(std::string("-> ") + candidate + "@");
			if (at != std::string::npos) {
				interface = candidate;
				break;
			}
		}
		const size_t dot = at != std::string::npos ? line.find('.', at) : std::string::npos;
		const size_t open = dot != std::string::npos ? line.find('(', dot) : std::string::npos;
		const size_t close = line.rfind(')');
		if (open == std::string::npos || close == std::string::npos || close < open)
			continue;
		const size_t idStart = at + 4 + interface.size();
		const std::string id = line.substr(idStart, dot - idStart);
		const std::string name = line.substr(dot + 1, open - dot - 1);
		const std::string arguments = line.substr(open + 1, close - open - 1);
		if (interface == "xdg_surface") {
			if (name == "get_toplevel" && !ToplevelId(arguments).empty()) {
				live[ToplevelId(arguments)] = made.size();
				surfaces[id] = made.size();
				made.emplace_back();
			}
			// set_window_geometry(x, y, width, height)
			const size_t second = arguments.find(", ", arguments.find(", ") + 1);
			if (name == "set_window_geometry" && surfaces.count(id) && second != std::string::npos)
				made[surfaces[id]].size = arguments.substr(second + 2);
			if (name == "destroy")
				surfaces.erase(id);
			continue;
		}
		const auto found = live.find(id);
		if (found == live.end())
			continue;
		Toplevel& toplevel = made[found->second];
		if (name == "set_title") {
			toplevel.title = arguments.size() >= 2 ? arguments.substr(1, arguments.size() - 2) : "";
		} else if (name == "set_parent") {
			const std::string parent = ToplevelId(arguments);
			toplevel.parent = live.count(parent) ? made[live[parent]].title : "";
		} else if (name == "set_min_size") {
			toplevel.minimum = arguments;
		} else if (name == "set_max_size") {
			toplevel.maximum = arguments;
		} else if (name == "destroy") {
			live.erase(found);
		}
	}
	return made;
}

class WaylandWindows : public testing::TestWithParam<const char*> {
protected:
	void SetUp() override
	{
		const std::string missing = MissingPrograms({"weston", "Xvfb"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fWeston = std::make_unique<Weston>();
		ASSERT_TRUE(fWeston->Ok()) << fWeston->Error();
		fs::copy(BinaryDir() / "volume", fDir.Path() / "volume", fs::copy_options::recursive);
		fs::create_directories(fDir.Path() / "automation");
		std::map<std::string, std::string> env = fWeston->ClientEnv();
		env["KIT_AUTOMATION"] = (fDir.Path() / "automation").string();
		env["KIT_SCALE"] = GetParam();
		// Every request the launcher makes, on its standard error.
		env["WAYLAND_DEBUG"] = "client";
		fLauncher = std::make_unique<Process>(
			std::vector<std::string>{(SourceDir() / "system" / "boot-volume").string(),
				(fDir.Path() / "volume").string(),
				(BinaryDir() / "src" / "launchcheckbfs").string()},
			env, fDir.Path());
		const std::string socket = kit::Remote::WaitForSocket(
			(fDir.Path() / "automation").string(), "launchcheckbfs", kPatienceMs);
		ASSERT_FALSE(socket.empty()) << "no automation socket\n" << fWeston->Log();
		std::string error;
		ASSERT_TRUE(fRemote.Connect(socket, &error)) << error;
		ASSERT_EQ(Ask(fRemote.Info())["backend"], "wayland");
	}

	json Ask(const json& reply)
	{
		EXPECT_TRUE(reply.value("ok", false)) << reply.dump() << "\nweston:\n" << fWeston->Log();
		return reply;
	}

	// Until the compositor has had a frame of the window titled so: drawn
	// is not yet sent.
	void AwaitCommitted(const char* title)
	{
		Ask(fRemote.Wait(title, "shown", kPatienceMs));
		EXPECT_TRUE(WaitUntil([&] {
			for (const Toplevel& toplevel : ReadToplevels(fLauncher->Stderr())) {
				if (toplevel.title == title && !toplevel.size.empty())
					return true;
			}
			return false;
		})) << "\""
			<< title << "\" never reached the compositor";
	}

	// Answers the alert titled so with its default button, once it shows.
	void Answer(const char* title)
	{
		AwaitCommitted(title);
		Ask(fRemote.Key(title, "Enter"));
		Ask(fRemote.Wait(title, "gone", kPatienceMs));
	}

	TempDir fDir;
	std::unique_ptr<Weston> fWeston;
	std::unique_ptr<Process> fLauncher;
	kit::Remote fRemote;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Scales, WaylandWindows, testing::Values("1", "1.5", "2"),
	[](const testing::TestParamInfo<const char*>& info) {
		std::string name = std::string("Scale") + info.param;
		std::replace(name.begin(), name.end(), '.', '_');
		return name;
	});

TEST_P(WaylandWindows, AlertsBelongToTheirWindowAndKeepTheirSize)
{
	Answer(kWelcomeTitle);
	AwaitCommitted(kLauncherTitle);
	Ask(fRemote.Click(kLauncherTitle, "CheckBFS"));
	Answer(kCheckTitle);
	Ask(fRemote.WaitIdle(kLauncherTitle, kPatienceMs));
	Ask(fRemote.Click(kLauncherTitle, "BootMan"));
	Answer(kBootManTitle);
	kit::Remote manager;
	const std::string socket =
		kit::Remote::WaitForSocket((fDir.Path() / "automation").string(), "bootman", kPatienceMs);
	ASSERT_TRUE(!socket.empty() && manager.Connect(socket)) << fLauncher->Stderr();
	Ask(manager.Wait("Boot Manager", "shown", kPatienceMs));
	Ask(manager.Click("Boot Manager", "Cancel"));
	Ask(fRemote.WaitIdle(kLauncherTitle, kPatienceMs));
	Ask(fRemote.Close(kLauncherTitle));
	// The goodbye's answer ends the program, and its automation with it.
	AwaitCommitted(kGoodbyeTitle);
	Ask(fRemote.Key(kGoodbyeTitle, "Enter"));
	ASSERT_EQ(fLauncher->Wait(kPatienceMs), 0) << fLauncher->Stderr();

	const std::vector<Toplevel> toplevels = ReadToplevels(fLauncher->Stderr());
	std::map<std::string, Toplevel> byTitle;
	for (const Toplevel& toplevel : toplevels)
		byTitle.emplace(toplevel.title, toplevel);
	for (const char* title : {kWelcomeTitle, kLauncherTitle, kCheckTitle, kBootManTitle})
		ASSERT_EQ(byTitle.count(title), 1u) << "no toplevel titled \"" << title << "\"";
	EXPECT_EQ(byTitle[kWelcomeTitle].parent, "");
	EXPECT_EQ(byTitle[kLauncherTitle].parent, "");
	EXPECT_EQ(byTitle[kCheckTitle].parent, kLauncherTitle);
	EXPECT_EQ(byTitle[kBootManTitle].parent, kLauncherTitle);

	// Limits in surface coordinates: "0, 0" is none.
	EXPECT_EQ(byTitle[kLauncherTitle].minimum, "0, 0");
	EXPECT_EQ(byTitle[kLauncherTitle].maximum, "0, 0");
	for (const char* title : {kWelcomeTitle, kCheckTitle, kBootManTitle}) {
		const Toplevel& alert = byTitle[title];
		EXPECT_EQ(alert.minimum, alert.size) << title << ": least size, against its window's";
		EXPECT_EQ(alert.maximum, alert.size) << title << ": largest size, against its window's";
		EXPECT_TRUE(IsSize(alert.minimum)) << title << ": " << alert.minimum;
	}
}
