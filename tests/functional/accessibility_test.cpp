// SPDX-License-Identifier: MIT
// The launcher on the desktop's accessibility bus, as a screen reader meets
// it: a private session bus with at-spi2-core's bus launcher and registry,
// the real program on the headless screen, and pyatspi (what Orca and
// Accerciser are built on) reading and driving it. Automation is the second
// witness: what the reader is told must be what the windows show.
// ctest-label: threads

#include "support/AtSpi.h"

using namespace tvk;
using namespace tvk::atspi;

namespace {

TEST(Accessibility, AScreenReaderReadsAndDrivesTheLauncherToItsEnd)
{
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	Launcher launcher(session, session.Environment());
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);

	const json app = session.Read({"app", kProgram});
	ASSERT_FALSE(app.contains("error")) << app.dump();
	EXPECT_EQ(app["role"], "application");
	EXPECT_EQ(app["toolkit"], "Tolvanek kit");
	EXPECT_FALSE(app["version"].get<std::string>().empty());
	EXPECT_EQ(app["windows"], json::array({kWelcomeTitle})) << "hidden windows are not shown";
	EXPECT_EQ(app["listed"], 1) << "registered once";

	// The welcome alert: read by its text, its default button a click away.
	const json welcome = session.Read({"window", kProgram, kWelcomeTitle});
	ASSERT_FALSE(welcome.contains("error")) << welcome.dump();
	const json welcomeTree = launcher.Ask({{"cmd", "tree"}, {"window", kWelcomeTitle}})["tree"];
	const std::string welcomeText = welcomeTree["children"][0]["children"][0]["text"];
	EXPECT_EQ(welcome["role"], "alert");
	EXPECT_EQ(welcome["name"], kWelcomeTitle);
	EXPECT_EQ(welcome["description"], welcomeText);
	EXPECT_EQ(welcomeText.rfind("This is a simple Tolvanik lame app", 0), 0u) << welcomeText;
	EXPECT_TRUE(Has(welcome, "modal") && Has(welcome, "active") && Has(welcome, "showing"))
		<< welcome["states"].dump();
	std::vector<std::string> views;
	Flatten(welcome, &views);
	EXPECT_EQ(views,
		(std::vector<std::string>{"filler ", "label " + welcomeText, "push button Continue"}));
	const json& text = welcome["children"][0]["children"][0];
	EXPECT_EQ(text["text"], welcomeText);
	EXPECT_EQ(text["characters"], welcomeText.size() - 1) << "characters, not bytes: ´ is two";
	// The alert and its text point at each other, so a reader that lands on
	// either knows what the alert says.
	EXPECT_EQ(welcome["relations"], json::array({"described by: label " + welcomeText}));
	EXPECT_EQ(
		text["relations"], json::array({std::string("description for: alert ") + kWelcomeTitle}));
	const json& button = welcome["children"][0]["children"][1];
	EXPECT_EQ(button["relations"], json::array());
	EXPECT_EQ(button["actions"], json::array({"click"}));
	EXPECT_TRUE(Has(button, "is default") && Has(button, "focusable") && Has(button, "enabled")
		&& Has(button, "sensitive"))
		<< button["states"].dump();
	// The button Space and Enter press has the focus a reader announces with the alert.
	EXPECT_TRUE(Has(button, "focused")) << button["states"].dump();
	EXPECT_EQ(button["said"], "Continue push button");
	EXPECT_EQ(welcome["said"], std::string(kWelcomeTitle) + " alert. " + welcomeText);

	EXPECT_EQ(session.Read({"click", kProgram, kWelcomeTitle, "Continue"}), json({{"done", true}}));
	launcher.WaitShown(kLauncherTitle);
	launcher.Ask(
		{{"cmd", "wait"}, {"title", kWelcomeTitle}, {"state", "gone"}, {"timeout_ms", 60000}});

	// The launcher: its buttons, logo and labels in the order they stand.
	const json frame = session.Read({"window", kProgram, kLauncherTitle});
	ASSERT_FALSE(frame.contains("error")) << frame.dump();
	EXPECT_EQ(frame["role"], "frame");
	EXPECT_TRUE(Has(frame, "active") && !Has(frame, "modal")) << frame["states"].dump();
	views.clear();
	Flatten(frame, &views);
	EXPECT_EQ(views,
		(std::vector<std::string>{"filler ", "push button CheckBFS", "push button BootMan",
			"image ", "panel ", "label Check Boot File System for errors", "panel ",
			"label Manage your boot menu"}));
	const json window = launcher.Window(kLauncherTitle);
	EXPECT_EQ(frame["screen"], Extents(PixelsOf(window["frame"], 1)));
	const json launcherTree = launcher.Ask({{"cmd", "tree"}, {"window", kLauncherTitle}})["tree"];
	ExpectExtentsMatch(frame, launcherTree, window, 1, "launcher");
	const json& logo = frame["children"][0]["children"][2];
	EXPECT_EQ(logo["image"], logo["screen"]);
	// Each boxed label names its box, and describes the button beside it: the
	// reader says the caption after the button's name and role.
	const json& content = frame["children"][0];
	const struct {
		size_t button, box;
		const char* name;
		const char* label;
	} kBoxes[] = {{0, 3, "CheckBFS", "Check Boot File System for errors"},
		{1, 4, "BootMan", "Manage your boot menu"}};
	for (const auto& b : kBoxes) {
		const json& box = content["children"][b.box];
		EXPECT_EQ(box["relations"], json::array({std::string("labelled by: label ") + b.label}));
		EXPECT_EQ(box["children"][0]["relations"],
			json::array(
				{"label for: panel ", std::string("description for: push button ") + b.name}))
			<< b.label;
		const json& button = content["children"][b.button];
		EXPECT_EQ(button["name"], b.name);
		EXPECT_EQ(button["description"], b.label);
		EXPECT_EQ(
			button["relations"], json::array({std::string("described by: label ") + b.label}));
		EXPECT_EQ(button["said"], std::string(b.name) + " push button. " + b.label);
		// Automation's tree says the same, by the label's path.
		EXPECT_EQ(launcherTree["children"][0]["children"][b.button]["described_by"],
			json::array({0, b.box, 0}))
			<< b.name;
	}
	for (const json& view : {content, logo})
		EXPECT_EQ(view["relations"], json::array()) << view["name"];
	EXPECT_EQ(frame["relations"], json::array());

	EXPECT_EQ(
		session.Read({"click", kProgram, kLauncherTitle, "CheckBFS"}), json({{"done", true}}));
	const json check = session.Read({"window", kProgram, kCheckTitle});
	EXPECT_EQ(check["role"], "alert") << check.dump();
	EXPECT_EQ(check["description"].get<std::string>().rfind("This will do a check-up", 0), 0u);
	const json busy = session.Read({"window", kProgram, kLauncherTitle});
	EXPECT_TRUE(Has(busy, "busy") && !Has(busy, "active")) << busy["states"].dump();
	EXPECT_EQ(
		session.Read({"click", kProgram, kCheckTitle, "Ok check it"}), json({{"done", true}}));
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}, {"timeout_ms", 60000}});

	// Closing says goodbye; its button ends the program, which leaves the bus.
	launcher.Ask({{"cmd", "close"}, {"window", kLauncherTitle}});
	const json goodbye = session.Read({"window", kProgram, kGoodbyeTitle});
	EXPECT_EQ(goodbye["role"], "alert") << goodbye.dump();
	EXPECT_EQ(
		goodbye["description"].get<std::string>().rfind("Tks for trying this lame app", 0), 0u)
		<< goodbye.dump();
	EXPECT_EQ(session.Read({"click", kProgram, kGoodbyeTitle, "Bye, Bye"}), json({{"done", true}}));
	EXPECT_EQ(launcher.Proc().Wait(60000), 0) << launcher.Proc().Stderr();
	EXPECT_EQ(session.Read({"gone", kProgram}), json({{"gone", true}}));
	EXPECT_EQ(launcher.Proc().Stderr(), "");
}

// Extents are pixels: at two pixels a unit every view is twice as far and
// twice as large, and still where automation's tree puts it.
TEST(Accessibility, ExtentsAreWhereThePixelsAreAtAnyScale)
{
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	std::map<std::string, std::string> env = session.Environment();
	env["KIT_SCALE"] = "2";
	Launcher launcher(session, env);
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);
	const json welcome = session.Read({"window", kProgram, kWelcomeTitle});
	ASSERT_FALSE(welcome.contains("error")) << welcome.dump();
	const json window = launcher.Window(kWelcomeTitle);
	EXPECT_EQ(welcome["screen"], Extents(PixelsOf(window["frame"], 2)));
	EXPECT_EQ(welcome["window"][2],
		2 * (window["frame"][2].get<int>() - window["frame"][0].get<int>() + 1));
	ExpectExtentsMatch(welcome, launcher.Ask({{"cmd", "tree"}, {"window", kWelcomeTitle}})["tree"],
		window, 2, "welcome");
}

// Nonsense from a peer is answered with an error, and the program, its
// windows and its objects go on as before.
TEST(Accessibility, BadCallsGetErrorsAndTheProgramGoesOn)
{
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	Launcher launcher(session, session.Environment());
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);
	ASSERT_FALSE(session.Read({"app", kProgram}).contains("error"));
	// The program's name on the bus, as the registry lists it under the desktop.
	const std::string listed =
		session.BusCall({"--dest=org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
							"org.a11y.atspi.Accessible.GetChildren"},
			session.AccessibilityAddress());
	const size_t quote = listed.find("\":");
	ASSERT_NE(quote, std::string::npos) << listed;
	const std::string bus = listed.substr(quote + 1, listed.find('"', quote + 1) - quote - 1);
	const std::string window = "/org/a11y/atspi/accessible/"
		+ std::to_string(launcher.Window(kWelcomeTitle)["id"].get<int>());
	const std::string button = window + "/0/1";

	const struct {
		const char* what;
		std::string path;
		std::vector<std::string> call;
		const char* error;
	} kCases[] = {
		{"a window that never was", "/org/a11y/atspi/accessible/9999",
			{"org.a11y.atspi.Accessible.GetRole"}, "org.freedesktop.DBus.Error.UnknownObject"},
		{"a view past the last", window + "/0/7", {"org.a11y.atspi.Accessible.GetRole"},
			"org.freedesktop.DBus.Error.UnknownObject"},
		{"an index that is no number", window + "/x", {"org.a11y.atspi.Accessible.GetRole"},
			"org.freedesktop.DBus.Error.UnknownObject"},
		{"a path of no scheme", "/org/a11y/atspi/accessible", {"org.a11y.atspi.Accessible.GetRole"},
			"org.freedesktop.DBus.Error.UnknownObject"},
		{"a string for an index", window,
			{"org.a11y.atspi.Accessible.GetChildAtIndex", "string:one"},
			"org.freedesktop.DBus.Error.InvalidArgs"},
		{"no argument at all", window, {"org.a11y.atspi.Accessible.GetChildAtIndex"},
			"org.freedesktop.DBus.Error.InvalidArgs"},
		{"a coordinate type of none", button, {"org.a11y.atspi.Component.GetExtents", "uint32:7"},
			"org.freedesktop.DBus.Error.InvalidArgs"},
		{"an action a button has not", button, {"org.a11y.atspi.Action.DoAction", "int32:3"},
			"org.freedesktop.DBus.Error.InvalidArgs"},
		{"an action on a label", window + "/0/0", {"org.a11y.atspi.Action.DoAction", "int32:0"},
			"org.freedesktop.DBus.Error.UnknownMethod"},
		{"a method of no interface", window, {"org.a11y.atspi.Accessible.Explode"},
			"org.freedesktop.DBus.Error.UnknownMethod"},
	};
	for (const auto& c : kCases) {
		std::vector<std::string> args = {"--dest=" + bus, c.path};
		args.insert(args.end(), c.call.begin(), c.call.end());
		const std::string answer = session.BusCall(args, session.AccessibilityAddress());
		EXPECT_NE(answer.find(c.error), std::string::npos) << c.what << ": " << answer;
	}
	// A child index out of range is the null object, as AT-SPI2 has it.
	EXPECT_NE(session
				  .BusCall({"--dest=" + bus, window, "org.a11y.atspi.Accessible.GetChildAtIndex",
							   "int32:-5"},
					  session.AccessibilityAddress())
				  .find("/org/a11y/atspi/null"),
		std::string::npos);
	// What is not offered from outside is refused, not failed: false comes back.
	const struct {
		std::string path;
		std::vector<std::string> call;
	} kRefused[] = {
		{button, {"org.a11y.atspi.Component.GrabFocus"}},
		{window,
			{"org.a11y.atspi.Component.SetExtents", "int32:0", "int32:0", "int32:10", "int32:10",
				"uint32:0"}},
		{window + "/0/0", {"org.a11y.atspi.Text.SetCaretOffset", "int32:3"}},
	};
	for (const auto& c : kRefused) {
		std::vector<std::string> args = {"--dest=" + bus, c.path};
		args.insert(args.end(), c.call.begin(), c.call.end());
		const std::string answer = session.BusCall(args, session.AccessibilityAddress());
		EXPECT_NE(answer.find("boolean false"), std::string::npos) << c.call[0] << ": " << answer;
	}

	// A peer that floods: every call answered, a quarter of them wrongly
	// typed and an eighth on objects that are not there, all with errors.
	const json flood = session.Read({"flood", bus, window, "4000"}, 120000);
	EXPECT_EQ(flood, json({{"answered", 4000}, {"errors", 1000 + 500}})) << flood.dump();

	const json welcome = session.Read({"window", kProgram, kWelcomeTitle});
	EXPECT_EQ(welcome["role"], "alert") << welcome.dump();
	EXPECT_TRUE(launcher.Window(kWelcomeTitle)["idle"].get<bool>());
	launcher.Ask({{"cmd", "click"}, {"window", kWelcomeTitle}, {"view", "Continue"}});
	launcher.WaitShown(kLauncherTitle);
	EXPECT_TRUE(launcher.Proc().Running());
}

// The number of characters of UTF-8 before `piece` in `text`.
int32_t CharactersBefore(const std::string& text, const std::string& piece)
{
	const std::string before = text.substr(0, text.find(piece));
	return int32_t(
		std::count_if(before.begin(), before.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

// The Text interface over the bus, as a reader asks it: offsets are
// characters, so around the "´" of "it´s" (two bytes) every answer would
// be off by one were they bytes; labels and the alert's text alike.
TEST(Accessibility, TheTextInterfaceCountsCharacters)
{
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	Launcher launcher(session, session.Environment());
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);
	ASSERT_FALSE(session.Read({"app", kProgram}).contains("error"));
	const std::string listed =
		session.BusCall({"--dest=org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
							"org.a11y.atspi.Accessible.GetChildren"},
			session.AccessibilityAddress());
	const size_t quote = listed.find("\":");
	ASSERT_NE(quote, std::string::npos) << listed;
	const std::string bus = listed.substr(quote + 1, listed.find('"', quote + 1) - quote - 1);
	auto ask = [&](const std::string& path, std::vector<std::string> call) {
		call.insert(call.begin(), {"--dest=" + bus, path});
		return session.BusCall(call, session.AccessibilityAddress());
	};
	const json welcomeTree = launcher.Ask({{"cmd", "tree"}, {"window", kWelcomeTitle}})["tree"];
	const std::string text = welcomeTree["children"][0]["children"][0]["text"];
	const int32_t k = CharactersBefore(text, "\xC2\xB4");
	ASSERT_LT(size_t(k), text.size());
	ASSERT_EQ(text.substr(text.find("\xC2\xB4") - 2, 5), "it\xC2\xB4s");
	const int32_t count = CharactersBefore(text + "\x01", "\x01");
	const std::string alert = "/org/a11y/atspi/accessible/"
		+ std::to_string(launcher.Window(kWelcomeTitle)["id"].get<int>()) + "/0/0";
	auto i32 = [](int32_t n) { return "int32:" + std::to_string(n); };

	const struct {
		const char* what;
		std::vector<std::string> call;
		std::vector<std::string> said;
	} kAlertCases[] = {
		{"the count",
			{"org.freedesktop.DBus.Properties.Get", "string:org.a11y.atspi.Text",
				"string:CharacterCount"},
			{"int32 " + std::to_string(count)}},
		{"the accent alone", {"org.a11y.atspi.Text.GetText", i32(k), i32(k + 1)},
			{"string \"\xC2\xB4\""}},
		{"the word around it", {"org.a11y.atspi.Text.GetText", i32(k - 2), i32(k + 2)},
			{"string \"it\xC2\xB4s\""}},
		{"the character after it", {"org.a11y.atspi.Text.GetText", i32(k + 1), i32(k + 2)},
			{"string \"s\""}},
		{"the accent's code point", {"org.a11y.atspi.Text.GetCharacterAtOffset", i32(k)},
			{"int32 180"}},
		{"the code point after it", {"org.a11y.atspi.Text.GetCharacterAtOffset", i32(k + 1)},
			{"int32 115"}},
		{"the last character", {"org.a11y.atspi.Text.GetCharacterAtOffset", i32(count - 1)},
			{"int32 " + std::to_string(int(text.back()))}},
		{"past the end", {"org.a11y.atspi.Text.GetCharacterAtOffset", i32(count)}, {"int32 0"}},
		{"the character at the accent",
			{"org.a11y.atspi.Text.GetStringAtOffset", i32(k), "uint32:0"},
			{"string \"\xC2\xB4\"", "int32 " + std::to_string(k),
				"int32 " + std::to_string(k + 1)}},
		{"the text at the accent", {"org.a11y.atspi.Text.GetTextAtOffset", i32(k + 1), "uint32:0"},
			{"string \"s\"", "int32 " + std::to_string(k + 1), "int32 " + std::to_string(k + 2)}},
		{"the tail", {"org.a11y.atspi.Text.GetText", i32(count - 3), "int32:-1"},
			{"string \"" + text.substr(text.size() - 3) + "\""}},
	};
	for (const auto& c : kAlertCases) {
		const std::string answer = ask(alert, c.call);
		for (const std::string& part : c.said)
			EXPECT_NE(answer.find(part), std::string::npos) << c.what << ": " << answer;
	}

	launcher.Ask({{"cmd", "click"}, {"window", kWelcomeTitle}, {"view", "Continue"}});
	launcher.WaitShown(kLauncherTitle);
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}, {"timeout_ms", 60000}});
	ASSERT_TRUE(Eventually([&] {
		return ask(alert, {"org.a11y.atspi.Accessible.GetRole"}).find("UnknownObject")
			!= std::string::npos;
	}));
	const std::string label = "/org/a11y/atspi/accessible/"
		+ std::to_string(launcher.Window(kLauncherTitle)["id"].get<int>()) + "/0/3/0";
	const struct {
		const char* what;
		std::vector<std::string> call;
		const char* said;
	} kLabelCases[] = {
		{"the count",
			{"org.freedesktop.DBus.Properties.Get", "string:org.a11y.atspi.Text",
				"string:CharacterCount"},
			"int32 33"},
		{"a word", {"org.a11y.atspi.Text.GetText", "int32:6", "int32:10"}, "string \"Boot\""},
		{"the first code point", {"org.a11y.atspi.Text.GetCharacterAtOffset", "int32:0"},
			"int32 67"},
		{"the whole", {"org.a11y.atspi.Text.GetText", "int32:0", "int32:-1"},
			"string \"Check Boot File System for errors\""},
	};
	for (const auto& c : kLabelCases) {
		const std::string answer = ask(label, c.call);
		EXPECT_NE(answer.find(c.said), std::string::npos) << c.what << ": " << answer;
	}
}

// A bus whose policy lets every user in, as a desktop's may: its own
// daemon, its socket where anyone can reach it, and no registry.
class OpenBus {
public:
	explicit OpenBus(Session& session)
		: fDir(session.Dir("open-bus"))
	{
		// Every user must reach the socket: the test's folder is made 0700.
		fs::permissions(fDir.parent_path(), fs::perms::owner_all | fs::perms::others_exec,
			fs::perm_options::replace);
		fs::permissions(fDir,
			fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec,
			fs::perm_options::replace);
		WriteFile(fDir / "bus.conf",
			"<busconfig>\n"
			"  <type>custom</type>\n"
			"  <listen>unix:path="
				+ (fDir / "socket").string()
				+ "</listen>\n"
				  "  <auth>EXTERNAL</auth>\n"
				  "  <policy context=\"default\">\n"
				  "    <allow user=\"*\"/>\n"
				  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
				  "    <allow eavesdrop=\"true\"/>\n"
				  "    <allow own=\"*\"/>\n"
				  "  </policy>\n"
				  "</busconfig>\n");
		fDaemon = std::make_unique<Process>(std::vector<std::string>{"/usr/bin/dbus-daemon",
												"--config-file=" + (fDir / "bus.conf").string(),
												"--nofork", "--nopidfile", "--print-address=1"},
			std::map<std::string, std::string>{}, session.Dir("open-bus-daemon"));
		Eventually([&] {
			const std::string out = fDaemon->Stdout();
			fAddress = out.substr(0, out.find('\n'));
			return out.find('\n') != std::string::npos;
		});
	}

	const std::string& Address() const { return fAddress; }

	// dbus-send's answer, or its error, the call made as `uid` (0: as the test).
	std::string Call(uid_t uid, const std::vector<std::string>& args)
	{
		std::vector<std::string> argv;
		if (uid != 0)
			argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
				"--regid=" + std::to_string(uid), "--clear-groups", "--"};
		for (const char* each : {"/usr/bin/dbus-send", "--print-reply", "--reply-timeout=5000"})
			argv.push_back(each);
		argv.push_back("--bus=" + fAddress);
		argv.insert(argv.end(), args.begin(), args.end());
		const fs::path out = fDir / ("call-" + std::to_string(fCalls++));
		fs::create_directories(out);
		Process call(argv, {}, out);
		call.Wait(10000);
		return call.Stdout() + call.Stderr();
	}

	// The program's name on the bus: the one connection that stays, the
	// first to have come (a caller's own is the last).
	std::string ProgramName()
	{
		std::string found;
		Eventually(
			[&] {
				const std::string names = Call(0,
					{"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
						"org.freedesktop.DBus.ListNames"});
				std::vector<long> unique;
				for (size_t at = names.find("\":1."); at != std::string::npos;
					 at = names.find("\":1.", at + 1))
					unique.push_back(std::stol(names.substr(at + 4)));
				if (unique.size() < 2)
					return false;
				found = ":1." + std::to_string(*std::min_element(unique.begin(), unique.end()));
				return true;
			},
			20000);
		return found;
	}

private:
	fs::path fDir;
	std::unique_ptr<Process> fDaemon;
	std::string fAddress;
	int fCalls = 0;
};

// Another user on a bus that admits everyone may read the program, but not
// act on it: its DoAction on "CheckBFS" is denied, and no alert comes of it.
// The program's own user's call works.
TEST(Accessibility, OnlyTheProgramsUserMayActOnIt)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root, to call as another user (nobody)";
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	OpenBus bus(session);
	ASSERT_FALSE(bus.Address().empty());
	std::map<std::string, std::string> env = session.Environment();
	env["DBUS_SESSION_BUS_ADDRESS"] = "";
	env["AT_SPI_BUS_ADDRESS"] = bus.Address();
	Launcher launcher(session, env);
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);
	launcher.Ask({{"cmd", "click"}, {"window", kWelcomeTitle}, {"view", "Continue"}});
	launcher.WaitShown(kLauncherTitle);
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}, {"timeout_ms", 60000}});
	const std::string name = bus.ProgramName();
	ASSERT_FALSE(name.empty()) << "the program never joined the bus: " << launcher.Proc().Stderr();
	const std::string check = "/org/a11y/atspi/accessible/"
		+ std::to_string(launcher.Window(kLauncherTitle)["id"].get<int>()) + "/0/0";
	const uid_t nobody = 65534;

	// The bus lets the other user in: reading is open to it.
	EXPECT_NE(bus.Call(nobody, {"--dest=" + name, check, "org.a11y.atspi.Accessible.GetRole"})
				  .find("uint32 43"),
		std::string::npos)
		<< "the other user reads the push button's role";
	const struct {
		const char* what;
		std::vector<std::string> call;
	} kChanges[] = {
		{"DoAction", {"org.a11y.atspi.Action.DoAction", "int32:0"}},
		{"GrabFocus", {"org.a11y.atspi.Component.GrabFocus"}},
	};
	for (const auto& c : kChanges) {
		std::vector<std::string> args = {"--dest=" + name, check};
		args.insert(args.end(), c.call.begin(), c.call.end());
		const std::string answer = bus.Call(nobody, args);
		EXPECT_NE(answer.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos)
			<< c.what << ": " << answer;
	}
	// Had the click gone through, the launcher would be busy in its alert.
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}, {"timeout_ms", 20000}});
	const json windows = launcher.Ask({{"cmd", "windows"}})["windows"];
	for (const json& window : windows)
		EXPECT_NE(window["title"], kCheckTitle) << "the other user's click opened the alert";

	EXPECT_NE(bus.Call(0, {"--dest=" + name, check, "org.a11y.atspi.Action.DoAction", "int32:0"})
				  .find("boolean true"),
		std::string::npos);
	launcher.WaitShown(kCheckTitle);
}

// The accessibility bus going away mid-session takes nothing of the program
// with it: it runs to its end as a person would take it there.
TEST(Accessibility, ABusThatGoesLeavesTheProgramWorking)
{
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	Launcher launcher(session, session.Environment());
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);
	ASSERT_FALSE(session.Read({"app", kProgram}).contains("error"));
	session.EndAccessibilityBus();

	launcher.Ask({{"cmd", "click"}, {"window", kWelcomeTitle}, {"view", "Continue"}});
	launcher.WaitShown(kLauncherTitle);
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}, {"timeout_ms", 60000}});
	launcher.Ask({{"cmd", "close"}, {"window", kLauncherTitle}});
	launcher.WaitShown(kGoodbyeTitle);
	launcher.Ask({{"cmd", "click"}, {"window", kGoodbyeTitle}, {"view", "Bye, Bye"}});
	EXPECT_EQ(launcher.Proc().Wait(60000), 0) << launcher.Proc().Stderr();
	EXPECT_EQ(launcher.Proc().Stderr(), "");
}

// With a screen reader attached, a program nobody uses sleeps: the module's
// watcher waits for the next change and wakes for nothing else.
TEST(Accessibility, AnIdleProgramWithAReaderAttachedDoesNotWake)
{
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	Launcher launcher(session, session.Environment());
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);
	ASSERT_FALSE(session.Read({"app", kProgram}).contains("error"));
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kWelcomeTitle}, {"state", "idle"}, {"timeout_ms", 60000}});

	const fs::path tasks = "/proc/" + std::to_string(launcher.Proc().Pid()) + "/task";
	std::string watcher;
	for (const auto& task : fs::directory_iterator(tasks)) {
		std::string name = ReadFile(task.path() / "comm");
		if (name == "kit-a11y-watch\n")
			watcher = task.path().filename();
	}
	ASSERT_FALSE(watcher.empty()) << "the module's watcher thread";
	auto switches = [&] {
		const std::string status = ReadFile(tasks / watcher / "status");
		const size_t at = status.find("voluntary_ctxt_switches:");
		return std::stol(status.substr(status.find(':', at) + 1));
	};
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	const long before = switches();
	std::this_thread::sleep_for(std::chrono::milliseconds(2500));
	EXPECT_EQ(switches() - before, 0) << "the watcher woke with nothing changed";
}

// Only a session with an accessibility bus costs the program anything: with
// none (or with one refused), the module is not loaded.
TEST(Accessibility, TheModuleIsLoadedOnlyWhenThereIsABus)
{
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	const struct {
		const char* what;
		std::map<std::string, std::string> env;
		bool loaded;
	} kCases[] = {
		{"no bus", {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"AT_SPI_BUS_ADDRESS", ""}}, false},
		{"a session bus that is not there",
			{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + session.Dir("nothing").string() + "/bus"}},
			false},
		{"a session bus", {}, true},
		{"the accessibility bus itself",
			{{"DBUS_SESSION_BUS_ADDRESS", ""},
				{"AT_SPI_BUS_ADDRESS", session.AccessibilityAddress()}},
			true},
		{"a bus, refused", {{"NO_AT_BRIDGE", "1"}}, false},
	};
	for (const auto& c : kCases) {
		std::map<std::string, std::string> env = session.Environment();
		for (const auto& [name, value] : c.env)
			env[name] = value;
		Launcher launcher(session, env);
		ASSERT_TRUE(launcher.Connected()) << c.what << ": " << launcher.Proc().Stderr();
		launcher.WaitShown(kWelcomeTitle);
		if (c.loaded) {
			const json app = session.Read({"app", kProgram});
			EXPECT_EQ(app["toolkit"], "Tolvanek kit") << c.what << ": " << app.dump();
		}
		launcher.Ask({{"cmd", "click"}, {"window", kWelcomeTitle}, {"view", "Continue"}});
		launcher.WaitShown(kLauncherTitle);
		// The module is loaded off the first window's way: by the second
		// window it is there, if it is to be.
		const std::string maps = launcher.Maps();
		EXPECT_EQ(maps.find("libkit-accessibility.so") != std::string::npos, c.loaded) << c.what;
	}
}

// What a screen reader speaks as it happens: windows that come and go and
// become active, and the focus as Tab moves it from button to button.
TEST(Accessibility, AScreenReaderHearsWindowsComeAndFocusMove)
{
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	// The reader runs before the program starts, as Orca does: the welcome
	// alert, shown before the program has joined the bus, comes to it too.
	Process listener({"/usr/bin/python3", Reader().string(), "listen", kProgram, "8"},
		session.Environment(), session.Dir("listener"));
	ASSERT_TRUE(
		Eventually([&] { return listener.Stderr().find("listening") != std::string::npos; }, 30000))
		<< listener.Stderr();
	Launcher launcher(session, session.Environment());
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);
	ASSERT_FALSE(session.Read({"app", kProgram}).contains("error"));

	launcher.Ask({{"cmd", "click"}, {"window", kWelcomeTitle}, {"view", "Continue"}});
	launcher.WaitShown(kLauncherTitle);
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}, {"timeout_ms", 60000}});
	for (int i = 0; i < 2; i++) {
		launcher.Ask({{"cmd", "key"}, {"window", kLauncherTitle}, {"key", "Tab"}});
		launcher.Ask({{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"},
			{"timeout_ms", 60000}});
		// A fifth of a second apart at least: each focus is seen on its own.
		std::this_thread::sleep_for(std::chrono::milliseconds(400));
	}
	ASSERT_EQ(listener.Wait(60000), 0) << listener.Stdout() << listener.Stderr();
	const json heard = json::parse(listener.Stdout(), nullptr, false);
	ASSERT_TRUE(heard.is_object()) << listener.Stdout();

	std::vector<std::string> spoken;
	for (const json& event : heard["events"]) {
		const std::string type = event["type"];
		const std::string source = event.value("source", json()).is_string()
			? event["source"].get<std::string>()
			: std::string("(gone)");
		if (type.rfind("window:", 0) == 0
			|| (type == "object:state-changed:focused" && event["detail1"] == 1))
			spoken.push_back(type + " " + source);
	}
	auto at = [&](const std::string& what) {
		return std::find(spoken.begin(), spoken.end(), what) - spoken.begin();
	};
	const std::string all = json(spoken).dump();
	const std::string launcherTitle = kLauncherTitle;
	const std::string welcomeTitle = kWelcomeTitle;
	EXPECT_LT(at("window:create " + welcomeTitle), at("window:activate " + welcomeTitle)) << all;
	EXPECT_LT(at("window:activate " + welcomeTitle), at("window:create " + launcherTitle)) << all;
	EXPECT_EQ(std::count(spoken.begin(), spoken.end(), "window:create " + welcomeTitle), 1) << all;
	EXPECT_LT(at("window:create " + launcherTitle), long(spoken.size())) << all;
	EXPECT_LT(at("window:activate " + launcherTitle), long(spoken.size())) << all;
	// A reader that has met the alert may still know its name once it is gone.
	EXPECT_LT(std::min(at("window:destroy (gone)"), at("window:destroy " + welcomeTitle)),
		long(spoken.size()))
		<< all;
	EXPECT_LT(
		at("object:state-changed:focused CheckBFS"), at("object:state-changed:focused BootMan"))
		<< all;
	EXPECT_LT(at("object:state-changed:focused BootMan"), long(spoken.size())) << all;
	// The welcome alert is announced with its text, then its button.
	const std::string continueFocused = "object:state-changed:focused Continue";
	EXPECT_LT(at("window:activate " + welcomeTitle), at(continueFocused)) << all;
	EXPECT_LT(at(continueFocused), at("window:create " + launcherTitle)) << all;
	for (const json& event : heard["events"]) {
		if (event["type"] == "window:activate" && event["source"] == welcomeTitle) {
			EXPECT_EQ(event["said"].get<std::string>().rfind(
						  welcomeTitle + " alert. This is a simple Tolvanik lame app", 0),
				0u)
				<< event.dump();
		}
		if (event["type"] == "object:state-changed:focused" && event["source"] == "Continue") {
			EXPECT_EQ(event["said"], "Continue push button") << event.dump();
		}
	}
	// What a reader says as the focus lands: each button's caption after it.
	std::vector<std::string> focusSaid;
	for (const json& event : heard["events"]) {
		if (event["type"] == "object:state-changed:focused" && event["detail1"] == 1
			&& event.contains("said") && event["role"] == "push button")
			focusSaid.push_back(event["said"]);
	}
	auto heardSaid = [&](const std::string& what) {
		return std::find(focusSaid.begin(), focusSaid.end(), what) != focusSaid.end();
	};
	EXPECT_TRUE(heardSaid("CheckBFS push button. Check Boot File System for errors"))
		<< json(focusSaid).dump();
	EXPECT_TRUE(heardSaid("BootMan push button. Manage your boot menu")) << json(focusSaid).dump();
}

} // namespace

// An action from the bus is input like a click: behind a modal alert it is
// dropped, and nothing comes of it once the alert has gone.
TEST(Accessibility, AnActionBehindAnAlertLeavesNoTrace)
{
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	Launcher launcher(session, session.Environment());
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);
	launcher.Ask({{"cmd", "click"}, {"window", kWelcomeTitle}, {"view", "Continue"}});
	launcher.WaitShown(kLauncherTitle);
	launcher.Ask({{"cmd", "click"}, {"window", kLauncherTitle}, {"view", "CheckBFS"}});
	launcher.WaitShown("Check BFS");

	session.Read({"click", kProgram, kLauncherTitle, "BootMan"});
	launcher.Ask({{"cmd", "click"}, {"window", "Check BFS"}, {"view", "Ok check it"}});
	launcher.Ask(
		{{"cmd", "wait"}, {"title", "Check BFS"}, {"state", "gone"}, {"timeout_ms", 60000}});
	launcher.Ask(
		{{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}, {"timeout_ms", 60000}});
	const json windows = launcher.Ask({{"cmd", "windows"}})["windows"];
	for (const json& window : windows)
		EXPECT_NE(window["title"], "BootMan") << "an alert came of the action";
	const std::string out = launcher.Proc().Stdout();
	EXPECT_EQ(out.find("'L2ch'"), std::string::npos) << out;
}
