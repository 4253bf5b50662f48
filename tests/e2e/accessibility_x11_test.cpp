// SPDX-License-Identifier: MIT
// The launcher's real windows on an X server (Xvfb, openbox), through the
// kit's own X11 backend and through SDL, as a screen reader finds them on the
// accessibility bus: where the reader is told a button is, the X server's
// pointer finds it, and the reader's "click" does what a person's does. And
// when the registry or the whole accessibility bus dies and starts again,
// the program, working all along, shows itself again to a reader that starts
// afterwards.

#include "support/AtSpi.h"
#include "support/Display.h"

#include <algorithm>
#include <sstream>

using namespace tvk;
using namespace tvk::atspi;

namespace {

json Geometry(const XWindow& w)
{
	return json::array({w.left, w.top, w.width, w.height});
}

// Where the pointer goes to press what the reader describes: its centre.
ToolOutput ClickCentre(const XDisplay& display, const json& accessible)
{
	const json& e = accessible["screen"];
	return display.Click(
		e[0].get<int>() + e[2].get<int>() / 2, e[1].get<int>() + e[3].get<int>() / 2);
}

const json* Child(const json& node, const std::string& name)
{
	for (const json& child : node["children"]) {
		if (child["name"] == name)
			return &child;
		if (const json* found = Child(child, name))
			return found;
	}
	return nullptr;
}

// The kit's backends that put real windows on X, as KIT_BACKEND names them.
struct Backend {
	const char* name;
	const char* variable;
};

class AccessibilityOnX11 : public testing::TestWithParam<Backend> {};

TEST_P(AccessibilityOnX11, TheReaderFindsTheWindowsWhereTheXServerShowsThem)
{
	const std::string missing = MissingPrograms({"Xvfb", "openbox", "xdotool"});
	if (!missing.empty())
		GTEST_SKIP() << "needs " << missing << ", which are not installed";
	XDisplay display(XDisplay::kOpenbox);
	ASSERT_TRUE(display.Ok()) << display.Error();
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	std::map<std::string, std::string> env = session.Environment();
	env["DISPLAY"] = display.Name();
	env["KIT_BACKEND"] = GetParam().variable;
	Launcher launcher(session, env);
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();

	// The welcome alert, placed by the window manager: the reader's frame is
	// the X window's content, and its button is where the pointer presses it.
	const auto welcomeOnX = display.AwaitWindow(kProgram, kWelcomeTitle);
	ASSERT_TRUE(welcomeOnX) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);
	json welcome;
	ASSERT_TRUE(WaitUntil([&] {
		welcome = session.Read({"window", kProgram, kWelcomeTitle});
		const auto onX = display.AwaitWindow(kProgram, kWelcomeTitle);
		return onX && welcome["screen"] == Geometry(*onX);
	})) << welcome.dump()
		<< " on X: " << *welcomeOnX;
	EXPECT_EQ(welcome["role"], "alert");
	const json* proceed = Child(welcome, "Continue");
	ASSERT_NE(proceed, nullptr) << welcome.dump();
	// Announced with the alert: the button the keys press has the focus.
	EXPECT_TRUE(Has(*proceed, "focused")) << (*proceed)["states"].dump();
	EXPECT_EQ((*proceed)["said"], "Continue push button");
	ASSERT_TRUE(ClickCentre(display, *proceed).Ok());
	ASSERT_TRUE(display.AwaitGone(welcomeOnX->id)) << "the pointer missed Continue";

	const auto frameOnX = display.AwaitWindow(kProgram, kLauncherTitle);
	ASSERT_TRUE(frameOnX);
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}, {"timeout_ms", 60000}});
	json frame;
	ASSERT_TRUE(WaitUntil([&] {
		frame = session.Read({"window", kProgram, kLauncherTitle});
		const auto onX = display.AwaitWindow(kProgram, kLauncherTitle);
		return onX && frame["screen"] == Geometry(*onX);
	})) << frame.dump()
		<< " on X: " << *frameOnX;
	const json* check = Child(frame, "CheckBFS");
	ASSERT_NE(check, nullptr) << frame.dump();
	// Each button is described by the caption in the box beside it.
	const struct {
		const char* button;
		const char* caption;
	} kCaptions[] = {
		{"CheckBFS", "Check Boot File System for errors"}, {"BootMan", "Manage your boot menu"}};
	for (const auto& c : kCaptions) {
		const json* button = Child(frame, c.button);
		ASSERT_NE(button, nullptr) << frame.dump();
		EXPECT_EQ((*button)["description"], c.caption);
		EXPECT_EQ(
			(*button)["relations"], json::array({std::string("described by: label ") + c.caption}));
		EXPECT_EQ((*button)["said"], std::string(c.button) + " push button. " + c.caption);
		const json* caption = Child(frame, c.caption);
		ASSERT_NE(caption, nullptr) << frame.dump();
		EXPECT_EQ((*caption)["relations"],
			json::array(
				{"label for: panel ", std::string("description for: push button ") + c.button}));
	}
	ASSERT_TRUE(ClickCentre(display, *check).Ok());
	const auto checkOnX = display.AwaitWindow(kProgram, kCheckTitle);
	ASSERT_TRUE(checkOnX) << "the pointer missed CheckBFS";

	// The reader's own click answers the alert, as the pointer would.
	EXPECT_EQ(
		session.Read({"click", kProgram, kCheckTitle, "Ok check it"}), json({{"done", true}}));
	EXPECT_TRUE(display.AwaitGone(checkOnX->id));
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}, {"timeout_ms", 60000}});
	launcher.Ask({{"cmd", "close"}, {"window", kLauncherTitle}});
	EXPECT_EQ(session.Read({"click", kProgram, kGoodbyeTitle, "Bye, Bye"}), json({{"done", true}}));
	EXPECT_EQ(launcher.Proc().Wait(60000), 0) << launcher.Proc().Stderr();
	EXPECT_EQ(session.Read({"gone", kProgram}), json({{"gone", true}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, AccessibilityOnX11,
	testing::Values(Backend{"X11", "x11"}, Backend{"Sdl", "sdl"}),
	[](const testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

// What Orca has said so far: each utterance of its debug log, in order.
std::vector<std::string> OrcaSaid(const fs::path& log)
{
	std::vector<std::string> said;
	std::istringstream lines(fs::exists(log) ? ReadFile(log) : std::string());
	const std::string mark = "SPEECH OUTPUT: '";
	for (std::string line; std::getline(lines, line);) {
		const size_t at = line.find(mark);
		const size_t end = line.rfind("'{");
		if (at != std::string::npos && end != std::string::npos && end > at + mark.size())
			said.push_back(line.substr(at + mark.size(), end - at - mark.size()));
	}
	return said;
}

// Orca itself, where it is installed: what it speaks as the welcome alert
// comes and Tab moves from button to button. The X server is Orca's, which
// will not start without a desktop; the launcher is on the headless screen.
TEST(AccessibilityWithOrca, OrcaSaysTheAlertsButtonAndEachButtonsCaption)
{
	const std::string missing = MissingPrograms({"Xvfb", "openbox", "orca"});
	if (!missing.empty())
		GTEST_SKIP() << "needs " << missing << ", which are not installed";
	XDisplay display(XDisplay::kOpenbox);
	ASSERT_TRUE(display.Ok()) << display.Error();
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	std::map<std::string, std::string> env = session.Environment();
	env["DISPLAY"] = display.Name();
	const fs::path log = session.Dir("orca") / "speech.log";
	Process orca(
		{"/usr/bin/python3",
			(SourceDir() / "tests" / "functional" / "accessibility" / "speaking_orca.py").string(),
			log.string()},
		env, session.Dir("orca"));
	auto hears = [&](const std::vector<std::string>& words) {
		std::vector<std::string> said;
		const bool heard = Eventually(
			[&] {
				said = OrcaSaid(log);
				return std::search(said.begin(), said.end(), words.begin(), words.end())
					!= said.end();
			},
			60000);
		EXPECT_TRUE(heard) << "Orca said " << json(said).dump() << ", not " << json(words).dump()
						   << "; " << orca.Stderr();
		return heard;
	};
	ASSERT_TRUE(hears({"Screen reader on."}));

	Launcher launcher(session, env);
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);
	// The alert's title and text, then the button that has the focus.
	ASSERT_TRUE(hears({std::string("alert ") + kWelcomeTitle + "."}));
	const std::vector<std::string> said = OrcaSaid(log);
	const auto title =
		std::find(said.begin(), said.end(), std::string("alert ") + kWelcomeTitle + ".");
	ASSERT_NE(title + 1, said.end()) << json(said).dump();
	EXPECT_EQ(title[1].rfind("This is a simple Tolvanik lame app", 0), 0u) << json(said).dump();
	ASSERT_TRUE(hears({"Continue push button."}));

	launcher.Ask({{"cmd", "click"}, {"window", kWelcomeTitle}, {"view", "Continue"}});
	launcher.WaitShown(kLauncherTitle);
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}, {"timeout_ms", 60000}});
	ASSERT_TRUE(hears({std::string(kLauncherTitle) + " frame."}));
	// Each button's name and role, then the caption beside it.
	const struct {
		const char* button;
		const char* caption;
	} kTabs[] = {{"CheckBFS push button.", "Check Boot File System for errors."},
		{"BootMan push button.", "Manage your boot menu."}};
	for (const auto& tab : kTabs) {
		launcher.Ask({{"cmd", "key"}, {"window", kLauncherTitle}, {"key", "Tab"}});
		EXPECT_TRUE(hears({tab.button, tab.caption}));
	}
}

// What dies mid-session, and what the session starts in its place.
struct Restart {
	const char* name;
	bool (*end)(Session& session);
	bool (*start)(Session& session);
};

void PrintTo(const Restart& restart, std::ostream* out)
{
	*out << restart.name;
}

class AccessibilityRestarts : public testing::TestWithParam<Restart> {};

TEST_P(AccessibilityRestarts, TheProgramRegistersAgainAndAReaderStartedAfterFindsIt)
{
	const std::string missing = MissingPrograms({"Xvfb", "openbox", "xdotool"});
	if (!missing.empty())
		GTEST_SKIP() << "needs " << missing << ", which are not installed";
	XDisplay display(XDisplay::kOpenbox);
	ASSERT_TRUE(display.Ok()) << display.Error();
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	std::map<std::string, std::string> env = session.Environment();
	env["DISPLAY"] = display.Name();
	env["KIT_BACKEND"] = "x11";
	Launcher launcher(session, env);
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	const auto welcomeOnX = display.AwaitWindow(kProgram, kWelcomeTitle);
	ASSERT_TRUE(welcomeOnX) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);
	json welcome;
	ASSERT_TRUE(WaitUntil([&] {
		welcome = session.Read({"window", kProgram, kWelcomeTitle});
		const auto onX = display.AwaitWindow(kProgram, kWelcomeTitle);
		return onX && welcome["screen"] == Geometry(*onX);
	})) << welcome.dump()
		<< " on X: " << *welcomeOnX;
	const json* proceed = Child(welcome, "Continue");
	ASSERT_NE(proceed, nullptr) << welcome.dump();

	ASSERT_TRUE(GetParam().end(session)) << GetParam().name << " did not go";
	// Meanwhile a person goes on: the pointer presses Continue, and the
	// launcher's window comes.
	ASSERT_TRUE(ClickCentre(display, *proceed).Ok());
	ASSERT_TRUE(display.AwaitGone(welcomeOnX->id)) << "the pointer missed Continue";
	ASSERT_TRUE(display.AwaitWindow(kProgram, kLauncherTitle)) << launcher.Proc().Stderr();
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}, {"timeout_ms", 60000}});

	ASSERT_TRUE(GetParam().start(session)) << GetParam().name << " did not start again";
	// A reader that starts now finds the program as it is now, and drives it.
	const json app = session.Read({"app", kProgram});
	ASSERT_FALSE(app.contains("error")) << app.dump() << launcher.Proc().Stderr();
	EXPECT_EQ(app["windows"], json::array({kLauncherTitle}));
	EXPECT_EQ(app["listed"], 1) << "registered once with the new registry";
	const json frame = session.Read({"window", kProgram, kLauncherTitle});
	EXPECT_EQ(frame["role"], "frame") << frame.dump();
	EXPECT_EQ(frame["children"][0]["children"].size(), 5u) << frame.dump();
	EXPECT_EQ(
		session.Read({"click", kProgram, kLauncherTitle, "CheckBFS"}), json({{"done", true}}));
	const auto checkOnX = display.AwaitWindow(kProgram, kCheckTitle);
	ASSERT_TRUE(checkOnX) << "the reader's click did not reach CheckBFS";
	EXPECT_EQ(
		session.Read({"click", kProgram, kCheckTitle, "Ok check it"}), json({{"done", true}}));
	EXPECT_TRUE(display.AwaitGone(checkOnX->id));
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}, {"timeout_ms", 60000}});
	launcher.Ask({{"cmd", "close"}, {"window", kLauncherTitle}});
	EXPECT_EQ(session.Read({"click", kProgram, kGoodbyeTitle, "Bye, Bye"}), json({{"done", true}}));
	EXPECT_EQ(launcher.Proc().Wait(60000), 0) << launcher.Proc().Stderr();
	EXPECT_EQ(session.Read({"gone", kProgram}), json({{"gone", true}}));
	EXPECT_EQ(launcher.Proc().Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(What, AccessibilityRestarts,
	testing::Values(Restart{"Registry", [](Session& s) { return s.KillRegistry(); },
						[](Session& s) { return s.StartRegistry(); }},
		Restart{"BusLauncher",
			[](Session& s) {
				s.EndAccessibilityBus();
				return true;
			},
			[](Session& s) { return s.StartAccessibilityBus(); }}),
	[](const testing::TestParamInfo<Restart>& info) { return std::string(info.param.name); });

} // namespace
