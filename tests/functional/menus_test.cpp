// SPDX-License-Identifier: MIT
// Menus as a user meets them: a program with a menu bar and a menu field
// (tests/programs/menu_demo.cpp) on the headless screen, driven through
// automation with clicks and keys aimed at its window, as the keyboard and
// the pointer would be; what the program received is what it printed.
// ctest-label: threads

#include "support/Program.h"

#include <sstream>

using namespace tvk;

namespace {

const char* kMain = "Menus";
const char* kPopUp = "partitions";
const char* kField = "Boot from:";

// The grey of a menu and the colour behind its highlighted item.
const std::vector<int> kMenuGrey = {216, 216, 216};
const std::vector<int> kSelection = {152, 152, 152};

class MenuProgram {
public:
	explicit MenuProgram(std::vector<std::string> args = {})
	{
		fs::create_directories(Automation());
		std::vector<std::string> argv = {(BinaryDir() / "tests" / "menu-demo").string()};
		argv.insert(argv.end(), args.begin(), args.end());
		fProcess = std::make_unique<Process>(argv,
			std::map<std::string, std::string>{
				{"KIT_BACKEND", "headless"}, {"KIT_AUTOMATION", Automation().string()}},
			fDir.Path());
		const std::string socket =
			kit::Remote::WaitForSocket(Automation().string(), "menu-demo", 20000);
		fConnected = !socket.empty() && fRemote.Connect(socket);
		if (fConnected)
			WaitShown(kMain);
	}

	bool Connected() const { return fConnected; }
	Process& Proc() { return *fProcess; }
	fs::path Automation() const { return fDir.Path() / "automation"; }

	json Ask(const json& request)
	{
		json reply = fRemote.Request(request);
		EXPECT_TRUE(reply.value("ok", false)) << request.dump() << " -> " << reply.dump();
		return reply;
	}
	void WaitShown(const std::string& title)
	{
		Ask({{"cmd", "wait"}, {"title", title}, {"state", "shown"}, {"timeout_ms", 20000}});
	}
	void WaitGone(const std::string& title)
	{
		Ask({{"cmd", "wait"}, {"title", title}, {"state", "gone"}, {"timeout_ms", 20000}});
	}
	void WaitIdle(const std::string& title)
	{
		Ask({{"cmd", "wait"}, {"window", title}, {"state", "idle"}, {"timeout_ms", 20000}});
	}
	void Click(const std::string& window, const std::string& label)
	{
		Ask({{"cmd", "click"}, {"window", window}, {"view", label}});
	}
	// Every message sent to the window before this has been handled once it
	// returns: a message of no meaning goes after them, and the window is
	// waited for until it has handled that one.
	void Settle()
	{
		Ask({{"cmd", "post"}, {"window", kMain}, {"what", "_NOP"}});
		WaitIdle(kMain);
	}
	void Key(const std::string& key, const std::vector<std::string>& modifiers = {})
	{
		Ask({{"cmd", "key"}, {"window", kMain}, {"key", key}, {"modifiers", modifiers}});
	}

	void OpenField()
	{
		Click(kMain, kField);
		WaitShown(kPopUp);
		WaitIdle(kPopUp);
	}

	json Window(const std::string& title)
	{
		const json reply = Ask({{"cmd", "windows"}});
		for (const json& window : reply["windows"]) {
			if (window["title"] == title)
				return window;
		}
		return json();
	}
	json Tree(const std::string& title)
	{
		return Ask({{"cmd", "tree"}, {"window", title}})["tree"];
	}
	std::vector<int> Pixel(const std::string& title, float x, float y)
	{
		return Ask({{"cmd", "pixel"}, {"window", title}, {"x", x}, {"y", y}})["rgb"]
			.get<std::vector<int>>();
	}

	// Once the program has printed `count` lines (or a while has passed).
	void AwaitLines(size_t count)
	{
		Eventually([&] { return Lines().size() >= count; }, 20000);
		Settle();
	}

	// The lines the program printed for the messages it got.
	std::vector<std::string> Lines() const
	{
		std::vector<std::string> lines;
		std::stringstream out(fProcess->Stdout());
		for (std::string line; std::getline(out, line);)
			lines.push_back(line);
		return lines;
	}

private:
	TempDir fDir;
	std::unique_ptr<Process> fProcess;
	kit::Remote fRemote;
	bool fConnected = false;
};

// The first node, depth first, with that role (and label, when given).
const json* FindNode(const json& node, const std::string& role, const std::string& label = "")
{
	if (node.value("role", "") == role && (label.empty() || node.value("label", "") == label))
		return &node;
	for (const json& child : node["children"]) {
		if (const json* found = FindNode(child, role, label))
			return found;
	}
	return nullptr;
}

// A copy of it, null when there is none: trees are read anew each time.
json Node(const json& tree, const std::string& role, const std::string& label = "")
{
	const json* found = FindNode(tree, role, label);
	return found != nullptr ? *found : json();
}

bool HasState(const json& node, const std::string& state)
{
	for (const json& each : node["states"]) {
		if (each == state)
			return true;
	}
	return false;
}

float Middle(const json& rect, int axis)
{
	return (rect[axis].get<float>() + rect[axis + 2].get<float>()) / 2;
}

} // namespace

TEST(MenuField, OpensItsMenuAtTheFieldWithTheMarkedItemOverTheButton)
{
	MenuProgram program;
	ASSERT_TRUE(program.Connected());
	const json field = Node(program.Tree(kMain), "combo_box", kField);
	ASSERT_FALSE(field.is_null());
	EXPECT_EQ(field["text"], "hda2 Linux");
	EXPECT_FALSE(HasState(field, "expanded"));

	program.OpenField();
	const json main = program.Window(kMain);
	const json popUp = program.Window(kPopUp);
	ASSERT_TRUE(popUp.is_object());
	// The field's button, where it is on the screen.
	const json fieldFrame = Node(program.Tree(kMain), "combo_box", kField)["window_frame"];
	const float buttonTop = main["frame"][1].get<float>() + fieldFrame[1].get<float>();
	const float buttonBottom = main["frame"][1].get<float>() + fieldFrame[3].get<float>();

	const json tree = program.Tree(kPopUp);
	const json* menu = FindNode(tree, "menu", kPopUp);
	ASSERT_NE(menu, nullptr);
	ASSERT_EQ((*menu)["children"].size(), 3u);
	const json* marked = FindNode(tree, "menu_item", "hda2 Linux");
	ASSERT_NE(marked, nullptr);
	EXPECT_TRUE(HasState(*marked, "checked"));
	EXPECT_TRUE(HasState(*marked, "selected"));
	EXPECT_FALSE(HasState(*FindNode(tree, "menu_item", "hda1 BeOS"), "checked"));
	const float markedMiddle =
		popUp["frame"][1].get<float>() + Middle((*marked)["window_frame"], 1);
	EXPECT_GE(markedMiddle, buttonTop);
	EXPECT_LE(markedMiddle, buttonBottom);
	EXPECT_GT(
		popUp["frame"][0].get<float>(), main["frame"][0].get<float>() + fieldFrame[0].get<float>());

	// Drawn as a menu: the highlighted item on the selection colour, the
	// others on the menu's grey.
	EXPECT_EQ(program.Pixel(kPopUp, (*marked)["window_frame"][2].get<float>() - 3,
				  Middle((*marked)["window_frame"], 1)),
		kSelection);
	const json* other = FindNode(tree, "menu_item", "hda3 Windows");
	EXPECT_EQ(program.Pixel(kPopUp, (*other)["window_frame"][2].get<float>() - 3,
				  Middle((*other)["window_frame"], 1)),
		kMenuGrey);
	EXPECT_TRUE(Eventually(
		[&] { return HasState(Node(program.Tree(kMain), "combo_box", kField), "expanded"); }));
	program.Key("Escape");
	program.WaitGone(kPopUp);
}

namespace {

struct Step {
	enum Kind { kKey, kClickItem, kClickMain } kind;
	std::string what; // the key, the item's label
};

struct ChoiceCase {
	const char* name;
	std::vector<Step> steps;
	std::string printed; // the one line the choice makes, "" for none
	std::string shown; // the field's text after
};

void PrintTo(const ChoiceCase& c, std::ostream* out)
{
	*out << c.name;
}

class Choosing : public testing::TestWithParam<ChoiceCase> {};

} // namespace

TEST_P(Choosing, SendsTheItemsMessageOnceAndTheFieldShowsIt)
{
	const ChoiceCase& c = GetParam();
	MenuProgram program;
	ASSERT_TRUE(program.Connected());
	program.OpenField();
	for (const Step& step : c.steps) {
		if (step.kind == Step::kKey)
			program.Key(step.what);
		else if (step.kind == Step::kClickItem)
			program.Click(kPopUp, step.what);
		else
			program.Ask({{"cmd", "click"}, {"window", kMain}, {"point", {280, 170}}});
	}
	program.WaitGone(kPopUp);
	program.AwaitLines(c.printed.empty() ? 0 : 1);
	// The field hears of the choice after the program does.
	Eventually(
		[&] {
			const json field = Node(program.Tree(kMain), "combo_box", kField);
			return field["text"] == c.shown && !HasState(field, "expanded");
		},
		20000);
	const std::vector<std::string> lines = program.Lines();
	if (c.printed.empty())
		EXPECT_TRUE(lines.empty()) << lines.front();
	else
		EXPECT_EQ(lines, std::vector<std::string>{c.printed}) << program.Proc().Stderr();
	const json field = Node(program.Tree(kMain), "combo_box", kField);
	ASSERT_FALSE(field.is_null());
	EXPECT_EQ(field["text"], c.shown);
	EXPECT_FALSE(HasState(field, "expanded"));
	// A choice's mark stays with the item when the menu opens again.
	program.OpenField();
	const json marked = Node(program.Tree(kPopUp), "menu_item", c.shown);
	ASSERT_FALSE(marked.is_null());
	EXPECT_TRUE(HasState(marked, "checked"));
}

INSTANTIATE_TEST_SUITE_P(Table, Choosing,
	testing::Values(ChoiceCase{"ClickOnAnItem", {{Step::kClickItem, "hda3 Windows"}},
						"chose hda3 Windows index 2 marked hda3 Windows", "hda3 Windows"},
		ChoiceCase{"DownThenEnter", {{Step::kKey, "Down"}, {Step::kKey, "Enter"}},
			"chose hda3 Windows index 2 marked hda3 Windows", "hda3 Windows"},
		ChoiceCase{"UpThenSpace", {{Step::kKey, "Up"}, {Step::kKey, " "}},
			"chose hda1 BeOS index 0 marked hda1 BeOS", "hda1 BeOS"},
		ChoiceCase{"UpPastTheTopWrapsToTheLast",
			{{Step::kKey, "Up"}, {Step::kKey, "Up"}, {Step::kKey, "Enter"}},
			"chose hda3 Windows index 2 marked hda3 Windows", "hda3 Windows"},
		ChoiceCase{"EscapeClosesWithoutAChoice", {{Step::kKey, "Down"}, {Step::kKey, "Escape"}}, "",
			"hda2 Linux"},
		ChoiceCase{
			"AClickOutsideClosesWithoutAChoice", {{Step::kClickMain, ""}}, "", "hda2 Linux"}),
	[](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(MenuBar, ArrowsGoBetweenTheBarsMenusAndIntoASubmenu)
{
	MenuProgram program;
	ASSERT_TRUE(program.Connected());
	const json bar = Node(program.Tree(kMain), "menu_bar");
	ASSERT_FALSE(bar.is_null());
	ASSERT_EQ(bar["children"].size(), 2u);
	program.Click(kMain, "File");
	program.WaitShown("File");
	// Nothing highlighted after a click: Right goes on to the next menu.
	program.Key("Right");
	program.WaitShown("Edit");
	program.WaitGone("File");
	const json edit = program.Tree("Edit");
	const json* cut = FindNode(edit, "menu_item", "Cut");
	ASSERT_NE(cut, nullptr);
	EXPECT_FALSE(HasState(*cut, "enabled"));
	EXPECT_TRUE((*cut)["actions"].empty());
	program.Key("Left");
	program.WaitShown("File");
	program.WaitGone("Edit");
	// Opened from the keyboard: its first item is highlighted.
	program.Key("Down");
	program.Key("Right");
	program.WaitShown("Recent");
	program.WaitIdle("Recent");
	EXPECT_TRUE(HasState(Node(program.Tree("Recent"), "menu_item", "First"), "selected"));
	program.Key("Down");
	program.Key("Enter");
	program.WaitGone("Recent");
	program.WaitGone("File");
	program.AwaitLines(1);
	EXPECT_EQ(program.Lines(), std::vector<std::string>{"chose Second index 1 marked hda2 Linux"});
}

TEST(MenuBar, AClickOnADisabledItemKeepsTheMenuOpenAndSendsNothing)
{
	MenuProgram program;
	ASSERT_TRUE(program.Connected());
	program.Click(kMain, "Edit");
	program.WaitShown("Edit");
	const json cut = Node(program.Tree("Edit"), "menu_item", "Cut");
	ASSERT_FALSE(cut.is_null());
	program.Ask({{"cmd", "click"}, {"window", "Edit"},
		{"point", {Middle(cut["window_frame"], 0), Middle(cut["window_frame"], 1)}}});
	program.WaitIdle("Edit");
	EXPECT_TRUE(program.Window("Edit").value("shown", false));
	program.Click("Edit", "Copy");
	program.WaitGone("Edit");
	program.AwaitLines(1);
	EXPECT_EQ(program.Lines(), std::vector<std::string>{"chose Copy index 1 marked hda2 Linux"});
}

TEST(MenuBadInput, AWindowClosedWhileItsMenuIsOpenTakesTheMenuWithIt)
{
	MenuProgram program;
	ASSERT_TRUE(program.Connected());
	program.OpenField();
	program.Ask({{"cmd", "close"}, {"window", kMain}});
	EXPECT_EQ(program.Proc().Wait(20000), 0) << program.Proc().Stderr();
	EXPECT_EQ(program.Proc().Stderr(), "");
	EXPECT_TRUE(program.Lines().empty());
}

TEST(MenuBadInput, AWindowClosedUnderItsBarsMenuAndSubmenuTakesThemWithIt)
{
	MenuProgram program;
	ASSERT_TRUE(program.Connected());
	program.Key("F10");
	program.WaitShown("File");
	program.Key("Down");
	program.Key("Right");
	program.WaitShown("Recent");
	program.Ask({{"cmd", "close"}, {"window", kMain}});
	EXPECT_EQ(program.Proc().Wait(20000), 0) << program.Proc().Stderr();
	EXPECT_EQ(program.Proc().Stderr(), "");
	EXPECT_TRUE(program.Lines().empty());
}

TEST(MenuBadInput, AnItemRemovedWhileTheMenuIsOpenGoesFromIt)
{
	MenuProgram program;
	ASSERT_TRUE(program.Connected());
	program.OpenField();
	program.Ask({{"cmd", "post"}, {"window", kMain}, {"what", "rmvm"}});
	program.AwaitLines(1);
	// The open menu shows it at its next frame.
	Eventually([&] { return Node(program.Tree(kPopUp), "menu", kPopUp)["children"].size() == 2; });
	const json menu = Node(program.Tree(kPopUp), "menu", kPopUp);
	ASSERT_FALSE(menu.is_null());
	EXPECT_EQ(menu["children"].size(), 2u);
	EXPECT_TRUE(Node(program.Tree(kPopUp), "menu_item", "hda2 Linux").is_null());
	program.Click(kPopUp, "hda3 Windows");
	program.WaitGone(kPopUp);
	program.AwaitLines(2);
	EXPECT_EQ(program.Lines(),
		(std::vector<std::string>{
			"removed, 2 left", "chose hda3 Windows index 1 marked hda3 Windows"}));
}

TEST(MenuBadInput, TwoHundredItemsScrollWithinTheScreen)
{
	MenuProgram program({"--items", "200"});
	ASSERT_TRUE(program.Connected());
	program.OpenField();
	const json screen = program.Ask({{"cmd", "info"}});
	const json popUp = program.Window(kPopUp);
	const float screenBottom = screen["screen"][3].get<float>();
	EXPECT_GE(popUp["frame"][1].get<float>(), 0);
	EXPECT_LE(popUp["frame"][3].get<float>(), screenBottom);
	// Up from nothing highlighted goes to the last item, scrolled into view.
	program.Key("Up");
	program.WaitIdle(kPopUp);
	const json last = Node(program.Tree(kPopUp), "menu_item", "Partition 200");
	ASSERT_FALSE(last.is_null());
	EXPECT_TRUE(HasState(last, "selected"));
	const float height = popUp["frame"][3].get<float>() - popUp["frame"][1].get<float>();
	EXPECT_GE(last["window_frame"][1].get<float>(), 0);
	EXPECT_LE(last["window_frame"][3].get<float>(), height);
	EXPECT_EQ(program.Pixel(kPopUp, last["window_frame"][2].get<float>() - 3,
				  Middle(last["window_frame"], 1)),
		kSelection);
	program.Key("Enter");
	program.WaitGone(kPopUp);
	program.AwaitLines(1);
	EXPECT_EQ(program.Lines(),
		std::vector<std::string>{"chose Partition 200 index 199 marked Partition 200"});
}

namespace {

struct ShortcutCase {
	const char* name;
	std::string key;
	std::vector<std::string> modifiers;
	std::string printed; // "" for none
};

void PrintTo(const ShortcutCase& c, std::ostream* out)
{
	*out << c.name;
}

class Shortcut : public testing::TestWithParam<ShortcutCase> {};

} // namespace

TEST_P(Shortcut, ChoosesTheItemWithItsMenusClosed)
{
	const ShortcutCase& c = GetParam();
	MenuProgram program;
	ASSERT_TRUE(program.Connected());
	program.Key(c.key, c.modifiers);
	program.AwaitLines(c.printed.empty() ? 0 : 1);
	const std::vector<std::string> lines = program.Lines();
	if (c.printed.empty())
		EXPECT_TRUE(lines.empty()) << lines.front();
	else
		EXPECT_EQ(lines, std::vector<std::string>{c.printed}) << program.Proc().Stderr();
	// No menu came up for it.
	const json windows = program.Ask({{"cmd", "windows"}})["windows"];
	for (const json& window : windows)
		EXPECT_EQ(window["title"], kMain);
	EXPECT_FALSE(HasState(Node(program.Tree(kMain), "menu_item", "File"), "selected"));
}

INSTANTIATE_TEST_SUITE_P(Table, Shortcut,
	testing::Values(ShortcutCase{"CommandAndTheLetter", "o", {"command"},
						"chose Open index 0 marked hda2 Linux"},
		ShortcutCase{"CtrlStandsForCommand", "c", {"ctrl"}, "chose Copy index 1 marked hda2 Linux"},
		ShortcutCase{"AnItemOfASubmenu", "1", {"command"}, "chose First index 0 marked hda2 Linux"},
		ShortcutCase{"ShiftWhereTheItemAsksForIt", "v", {"command", "shift"},
			"chose Paste Special index 2 marked hda2 Linux"},
		ShortcutCase{"NotWithoutTheShiftItAsksFor", "v", {"command"}, ""},
		ShortcutCase{"NotWithAShiftItDoesNotAskFor", "o", {"command", "shift"}, ""},
		ShortcutCase{"ADisabledItemSendsNothing", "x", {"command"}, ""},
		ShortcutCase{"TheLetterAloneIsNoShortcut", "o", {}, ""}),
	[](const testing::TestParamInfo<ShortcutCase>& info) { return std::string(info.param.name); });

TEST(MenuBar, ItsItemsShortcutsAreTheWindowsOwnAndTheirKeyBinding)
{
	MenuProgram program;
	ASSERT_TRUE(program.Connected());
	program.Click(kMain, "File");
	program.WaitShown("File");
	program.WaitIdle("File");
	const json open = Node(program.Tree("File"), "menu_item", "Open");
	ASSERT_FALSE(open.is_null());
	EXPECT_EQ(open["shortcut"], "<Alt>o");
	EXPECT_TRUE(Node(program.Tree("File"), "menu_item", "Recent")["shortcut"].is_null());
	program.Key("Escape");
	program.WaitGone("File");
	program.Click(kMain, "Edit");
	program.WaitShown("Edit");
	program.WaitIdle("Edit");
	EXPECT_EQ(
		Node(program.Tree("Edit"), "menu_item", "Paste Special")["shortcut"], "<Shift><Alt>v");
	program.Key("Escape");
	program.WaitGone("Edit");
}

namespace {

struct OpeningCase {
	const char* name;
	std::string key;
	std::vector<std::string> modifiers;
	// Keys once the first menu is open, each with the menu it leaves open,
	// "" for none: the next key waits for that menu, as a user would.
	std::vector<std::pair<std::string, std::string>> then;
	std::string printed; // "" for none
};

void PrintTo(const OpeningCase& c, std::ostream* out)
{
	*out << c.name;
}

class OpeningTheBar : public testing::TestWithParam<OpeningCase> {};

} // namespace

TEST_P(OpeningTheBar, OpensItsFirstMenuWhereTheArrowsAndEnterChoose)
{
	const OpeningCase& c = GetParam();
	MenuProgram program;
	ASSERT_TRUE(program.Connected());
	program.Key(c.key, c.modifiers);
	program.WaitShown("File");
	program.WaitIdle("File");
	// Opened from the keyboard: its first item highlighted, as is the bar's.
	EXPECT_TRUE(HasState(Node(program.Tree("File"), "menu_item", "Open"), "selected"));
	// The bar is the main window's, which marks its item on its own thread:
	// the menu's window being idle says nothing of it.
	EXPECT_TRUE(Eventually(
		[&] { return HasState(Node(program.Tree(kMain), "menu_item", "File"), "selected"); }));
	for (const auto& [key, shown] : c.then) {
		program.Key(key);
		if (!shown.empty()) {
			program.WaitShown(shown);
			program.WaitIdle(shown);
		}
	}
	Eventually([&] { return program.Window("File").is_null() && program.Window("Edit").is_null(); },
		20000);
	EXPECT_TRUE(program.Window("File").is_null());
	EXPECT_TRUE(program.Window("Edit").is_null());
	program.AwaitLines(c.printed.empty() ? 0 : 1);
	const std::vector<std::string> lines = program.Lines();
	if (c.printed.empty())
		EXPECT_TRUE(lines.empty()) << lines.front();
	else
		EXPECT_EQ(lines, std::vector<std::string>{c.printed}) << program.Proc().Stderr();
	// Closed, the bar lets go of its item and opens again the same way.
	EXPECT_TRUE(Eventually(
		[&] { return !HasState(Node(program.Tree(kMain), "menu_item", "File"), "selected"); }));
	program.Key(c.key, c.modifiers);
	program.WaitShown("File");
	program.Key("Escape");
	program.WaitGone("File");
}

INSTANTIATE_TEST_SUITE_P(Table, OpeningTheBar,
	testing::Values(OpeningCase{"F10ThenEnter", "F10", {}, {{"Enter", ""}},
						"chose Open index 0 marked hda2 Linux"},
		OpeningCase{"CommandEscapeRightEnter", "Escape", {"command"},
			{{"Right", "Edit"}, {"Enter", ""}}, "chose Copy index 1 marked hda2 Linux"},
		OpeningCase{"IntoASubmenu", "F10", {},
			{{"Down", "File"}, {"Right", "Recent"}, {"Down", "Recent"}, {"Enter", ""}},
			"chose Second index 1 marked hda2 Linux"},
		OpeningCase{"LeftFromTheFirstGoesToTheLast", "F10", {},
			{{"Left", "Edit"}, {"Down", "Edit"}, {"Enter", ""}},
			"chose Paste Special index 2 marked hda2 Linux"},
		OpeningCase{
			"EscapeClosesWithoutAChoice", "F10", {}, {{"Down", "File"}, {"Escape", ""}}, ""}),
	[](const testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

namespace {

struct LayoutCase {
	const char* name;
	std::string layout;
	// Where each item lies in the open menu, by label, in its window.
	std::vector<std::pair<std::string, std::vector<float>>> frames;
	std::vector<std::string> keys;
	std::string printed;
};

void PrintTo(const LayoutCase& c, std::ostream* out)
{
	*out << c.name;
}

class Layouts : public testing::TestWithParam<LayoutCase> {};

} // namespace

TEST_P(Layouts, ItemsLieWhereTheLayoutPutsThemAndTheArrowsFollowIt)
{
	const LayoutCase& c = GetParam();
	MenuProgram program({"--layout", c.layout});
	ASSERT_TRUE(program.Connected());
	program.OpenField();
	const json tree = program.Tree(kPopUp);
	const json* menu = FindNode(tree, "menu", kPopUp);
	ASSERT_NE(menu, nullptr);
	const json& items = (*menu)["children"];
	std::vector<std::pair<std::string, std::vector<float>>> frames = c.frames;
	if (frames.empty()) {
		// A row: side by side, one as tall as the other, left to right.
		ASSERT_EQ(items.size(), 3u);
		for (size_t i = 1; i < items.size(); i++) {
			const std::vector<float> previous = items[i - 1]["window_frame"];
			const std::vector<float> frame = items[i]["window_frame"];
			EXPECT_EQ(frame[0], previous[2] + 1) << i;
			EXPECT_EQ(frame[1], previous[1]) << i;
			EXPECT_EQ(frame[3], previous[3]) << i;
		}
		for (const json& item : items)
			frames.push_back({item["label"], item["window_frame"].get<std::vector<float>>()});
	}
	ASSERT_EQ(items.size(), frames.size());
	for (const auto& [label, frame] : c.frames) {
		const json item = Node(tree, "menu_item", label);
		ASSERT_FALSE(item.is_null()) << label;
		EXPECT_EQ(item["window_frame"].get<std::vector<float>>(), frame) << label;
	}
	// The window holds the items and its border, no more.
	const json popUp = program.Window(kPopUp);
	float right = 0, bottom = 0;
	for (const auto& [label, frame] : frames) {
		right = std::max(right, frame[2]);
		bottom = std::max(bottom, frame[3]);
	}
	EXPECT_EQ(popUp["frame"][2].get<float>() - popUp["frame"][0].get<float>(), right + 1);
	EXPECT_EQ(popUp["frame"][3].get<float>() - popUp["frame"][1].get<float>(), bottom + 1);
	const json marked = Node(tree, "menu_item", "hda2 Linux");
	EXPECT_EQ(program.Pixel(kPopUp, marked["window_frame"][2].get<float>() - 3,
				  Middle(marked["window_frame"], 1)),
		kSelection);
	for (const std::string& key : c.keys)
		program.Key(key);
	program.WaitGone(kPopUp);
	program.AwaitLines(1);
	EXPECT_EQ(program.Lines(), std::vector<std::string>{c.printed});
}

INSTANTIATE_TEST_SUITE_P(Table, Layouts,
	testing::Values(LayoutCase{"MatrixDownGoesToTheItemBelow", "matrix",
						{{"hda1 BeOS", {1, 1, 90, 20}}, {"hda2 Linux", {91, 1, 180, 20}},
							{"hda3 Windows", {1, 21, 90, 40}}, {"hda4 Haiku", {91, 21, 180, 40}}},
						{"Down", "Enter"}, "chose hda4 Haiku index 3 marked hda4 Haiku"},
		LayoutCase{"MatrixLeftGoesToTheItemBeside", "matrix",
			{{"hda1 BeOS", {1, 1, 90, 20}}, {"hda2 Linux", {91, 1, 180, 20}},
				{"hda3 Windows", {1, 21, 90, 40}}, {"hda4 Haiku", {91, 21, 180, 40}}},
			{"Left", "Down", "Right", "Up", "Left", "Enter"},
			"chose hda1 BeOS index 0 marked hda1 BeOS"},
		LayoutCase{"RowRightGoesToTheNext", "row", {}, {"Right", "Enter"},
			"chose hda3 Windows index 2 marked hda3 Windows"},
		LayoutCase{"RowLeftGoesToThePrevious", "row", {}, {"Left", "Enter"},
			"chose hda1 BeOS index 0 marked hda1 BeOS"}),
	[](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

namespace {

struct RemovalCase {
	const char* name;
	std::vector<std::pair<std::string, std::string>> open; // keys, each with the menu it opens
	std::string what; // the message that deletes an item
	std::string removed; // what the program prints for it
	std::vector<std::string> gone; // the menus closed by it
	std::string stays; // the menu still open, "" for none
	std::vector<std::string> then; // keys after
	std::string printed; // "" for none
};

void PrintTo(const RemovalCase& c, std::ostream* out)
{
	*out << c.name;
}

class RemovedWhileOpen : public testing::TestWithParam<RemovalCase> {};

} // namespace

TEST_P(RemovedWhileOpen, TheMenusShowWhatIsLeftAndChooseNothingGone)
{
	const RemovalCase& c = GetParam();
	MenuProgram program;
	ASSERT_TRUE(program.Connected());
	for (const auto& [key, shown] : c.open) {
		program.Key(key);
		program.WaitShown(shown);
		program.WaitIdle(shown);
	}
	program.Ask({{"cmd", "post"}, {"window", kMain}, {"what", c.what}});
	program.AwaitLines(1);
	for (const std::string& menu : c.gone)
		program.WaitGone(menu);
	if (!c.stays.empty()) {
		// Nothing is highlighted in it now: Enter chooses nothing.
		program.Key("Enter");
		program.WaitIdle(c.stays);
		program.Settle();
		EXPECT_TRUE(program.Window(c.stays).value("shown", false)) << c.stays;
	}
	for (const std::string& key : c.then)
		program.Key(key);
	program.Settle();
	Eventually([&] { return program.Window("File").is_null() && program.Window("Edit").is_null(); },
		20000);
	program.AwaitLines(c.printed.empty() ? 1 : 2);
	std::vector<std::string> expected = {c.removed};
	if (!c.printed.empty())
		expected.push_back(c.printed);
	EXPECT_EQ(program.Lines(), expected) << program.Proc().Stderr();
	// The bar opens again with what is left.
	program.Key("F10");
	program.WaitShown("File");
	program.WaitIdle("File");
	EXPECT_EQ(
		Node(program.Tree("File"), "menu", "File")["children"].size(), c.what == "rmrc" ? 2u : 3u);
	program.Key("Escape");
	program.WaitGone("File");
	program.Ask({{"cmd", "close"}, {"window", kMain}});
	EXPECT_EQ(program.Proc().Wait(20000), 0);
	EXPECT_EQ(program.Proc().Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, RemovedWhileOpen,
	testing::Values(
		// Its submenu goes with it, and the menus it opened from close.
		RemovalCase{"TheItemWhoseSubmenuIsOpen",
			{{"F10", "File"}, {"Down", "File"}, {"Right", "Recent"}}, "rmrc", "removed, 3 left",
			{"Recent", "File"}, "", {"Enter"}, ""},
		// The highlighted item goes: Enter then chooses nothing, and Down
		// goes to the first one left that is enabled.
		RemovalCase{"TheHighlightedItem", {{"F10", "File"}, {"Right", "Edit"}}, "rmcp",
			"removed, 2 left", {}, "Edit", {"Down", "Enter"},
			"chose Paste Special index 1 marked hda2 Linux"}),
	[](const testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });
