// SPDX-License-Identifier: MIT
// A text control on the accessibility bus, as a screen reader edits it:
// EditableText's calls change the text the way the user's keys would, and
// the program sees every change (its modification message), while Text
// reads back what it holds. The program is a kit program with one text
// control (tests/programs/text_echo.cpp) on the headless screen.
// ctest-label: threads

#include "support/AtSpi.h"

using namespace tvk;
using namespace tvk::atspi;

namespace {

const char* kEcho = "text-echo";
const char* kEchoTitle = "Text echo";

std::string LastText(const std::string& out)
{
	std::string last;
	std::stringstream lines(out);
	std::string line;
	while (std::getline(lines, line)) {
		if (line.rfind("text ", 0) == 0)
			last = line.substr(5);
	}
	return last;
}

} // namespace

TEST(EditableText, AReaderSetsInsertsDeletesAndPastesText)
{
	Session session;
	SKIP_WITHOUT_ATSPI(session);
	std::map<std::string, std::string> env = session.Environment();
	env["KIT_BACKEND"] = "headless";
	env["KIT_AUTOMATION"] = session.Dir("automation").string();
	Process echo({(BinaryDir() / "tests" / kEcho).string()}, env, session.Dir("echo"));
	const std::string socket =
		kit::Remote::WaitForSocket(session.Dir("automation").string(), kEcho, 60000);
	kit::Remote remote;
	ASSERT_TRUE(!socket.empty() && remote.Connect(socket)) << echo.Stderr();
	const json shown = remote.Request(
		{{"cmd", "wait"}, {"title", kEchoTitle}, {"state", "shown"}, {"timeout_ms", 60000}});
	ASSERT_TRUE(shown.value("ok", false)) << shown.dump();
	int windowId = -1;
	const json windows = remote.Request({{"cmd", "windows"}});
	for (const json& window : windows["windows"]) {
		if (window["title"] == kEchoTitle)
			windowId = window["id"];
	}
	ASSERT_GE(windowId, 0) << windows.dump();

	std::string bus;
	ASSERT_TRUE(Eventually([&] {
		const std::string listed =
			session.BusCall({"--dest=org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
								"org.a11y.atspi.Accessible.GetChildren"},
				session.AccessibilityAddress());
		const size_t quote = listed.find("\":");
		if (quote == std::string::npos)
			return false;
		bus = listed.substr(quote + 1, listed.find('"', quote + 1) - quote - 1);
		return true;
	})) << "the program never showed on the bus";
	// The panel, the control, its entry.
	const std::string entry = "/org/a11y/atspi/accessible/" + std::to_string(windowId) + "/0/0/0";
	auto ask = [&](std::vector<std::string> call) {
		call.insert(call.begin(), {"--dest=" + bus, entry});
		return session.BusCall(call, session.AccessibilityAddress());
	};
	ASSERT_NE(ask({"org.a11y.atspi.Accessible.GetRole"}).find("uint32 "), std::string::npos);

	// Each edit, then what the program holds and what the reader reads.
	const struct {
		const char* what;
		std::vector<std::string> call;
		std::string text;
	} kEdits[] = {
		{"set", {"org.a11y.atspi.EditableText.SetTextContents", "string:Grüße"}, "Grüße"},
		{"insert at a character",
			{"org.a11y.atspi.EditableText.InsertText", "int32:3", "string:xyz", "int32:2"},
			"Grüxyße"},
		{"delete characters", {"org.a11y.atspi.EditableText.DeleteText", "int32:1", "int32:3"},
			"Gxyße"},
		{"cut", {"org.a11y.atspi.EditableText.CutText", "int32:0", "int32:1"}, "xyße"},
		{"paste", {"org.a11y.atspi.EditableText.PasteText", "int32:4"}, "xyßeG"},
		{"set empty", {"org.a11y.atspi.EditableText.SetTextContents", "string:"}, ""},
	};
	std::string before = "";
	for (const auto& edit : kEdits) {
		SCOPED_TRACE(edit.what);
		const std::string answer = ask(edit.call);
		EXPECT_NE(answer.find("boolean true"), std::string::npos) << answer;
		ASSERT_TRUE(Eventually([&] { return LastText(echo.Stdout()) == edit.text; }))
			<< LastText(echo.Stdout());
		EXPECT_NE(ask({"org.a11y.atspi.Text.GetText", "int32:0", "int32:-1"})
					  .find("string \"" + edit.text + "\""),
			std::string::npos);
	}
	remote.Request({{"cmd", "close"}, {"window", kEchoTitle}});
	EXPECT_EQ(echo.Wait(30000), 0);
}
