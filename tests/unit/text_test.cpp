// SPDX-License-Identifier: MIT
// ctest-label: threads
// Text as a user edits it: text controls and a multi-line text view on the
// headless screen, typed into, clicked, dragged and pasted through the
// automation socket, and read back from the program's side and from the
// view tree; the clipboard inside the program; the text field's pixels.
#include <Application.h>
#include <Button.h>
#include <Clipboard.h>
#include <Message.h>
#include <ScrollView.h>
#include <TextControl.h>
#include <TextView.h>
#include <TypeConstants.h>
#include <Window.h>

#include "Remote.h"
#include "look/Look.h"
#include "render/Painter.h"
#include "support/HeadlessApplication.h"
#include "support/Program.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

using tvk::json;

namespace {

struct Environment : tvk::HeadlessApplication {
	Environment()
		: HeadlessApplication("application/x-vnd.Tolvanek-text-test")
	{
	}
	void SetUp() override
	{
		HeadlessApplication::SetUp();
		fSocket = kit::Remote::WaitForSocket(fDir.Path().string(), "", 0, getpid());
	}

	std::string fSocket;
};

Environment* gEnvironment =
	static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment));

class FormWindow;
std::atomic<FormWindow*> gForm{nullptr};

class Driver {
public:
	Driver()
	{
		std::string socket = gEnvironment->fSocket;
		if (socket.empty())
			socket =
				kit::Remote::WaitForSocket(gEnvironment->fDir.Path().string(), "", 5000, getpid());
		EXPECT_TRUE(fRemote.Connect(socket)) << socket;
	}

	json Ask(const json& request)
	{
		json reply = fRemote.Request(request);
		EXPECT_TRUE(reply.value("ok", false)) << request.dump() << " -> " << reply.dump();
		return reply;
	}

	void Key(const std::string& window, const std::string& key,
		const std::vector<std::string>& modifiers = {})
	{
		Ask({{"cmd", "key"}, {"window", window}, {"key", key}, {"modifiers", modifiers}});
	}

	void Type(const std::string& window, const std::string& text)
	{
		Ask({{"cmd", "type"}, {"window", window}, {"text", text}});
	}

	void Mouse(const std::string& window, const std::string& action, float x, float y)
	{
		Ask({{"cmd", "mouse"}, {"window", window}, {"action", action}, {"point", {x, y}}});
	}

	// The view whose label or name is `name`, as the tree describes it now.
	json View(const std::string& window, const std::string& name)
	{
		Sync(window);
		json tree = Ask({{"cmd", "tree"}, {"window", window}})["tree"];
		json found;
		Find(tree, name, &found);
		return found;
	}

	void WaitShown(const std::string& title)
	{
		Ask({{"cmd", "wait"}, {"title", title}, {"state", "shown"}, {"timeout_ms", 10000}});
	}

	void Close(const std::string& title)
	{
		Ask({{"cmd", "close"}, {"window", title}});
		Ask({{"cmd", "wait"}, {"title", title}, {"state", "gone"}, {"timeout_ms", 10000}});
	}

private:
	static void Find(const json& node, const std::string& name, json* found)
	{
		if (!found->is_null())
			return;
		if (node["role"] != "panel" && (node["label"] == name || node["name"] == name)) {
			*found = node;
			return;
		}
		for (const json& child : node["children"])
			Find(child, name, found);
	}

	// Waits until the window has handled everything sent to it so far: a
	// message posted behind the input, then its arrival on the window's
	// thread (the tree is published after each message before it).
	void Sync(const std::string& window);

	kit::Remote fRemote;
};

const uint32 kSync = 'sync';
const uint32 kNameDone = 'name';
const uint32 kNameChanged = 'nchg';
const uint32 kCityDone = 'city';
const uint32 kOkPressed = 'okay';

// Two text controls and a text view of several lines; counts what each
// control sends, on the window's thread.
class FormWindow : public BWindow {
public:
	explicit FormWindow(const char* title)
		: BWindow(BRect(100, 100, 419, 299), title, B_TITLED_WINDOW, 0)
	{
		gForm = this;
		BView* panel = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		AddChild(panel);
		name =
			new BTextControl(BRect(10, 10, 300, 30), "name", "Name:", "", new BMessage(kNameDone));
		name->SetModificationMessage(new BMessage(kNameChanged));
		name->SetDivider(50);
		panel->AddChild(name);
		city = new BTextControl(
			BRect(10, 40, 300, 60), "city", "City:", "Oslo", new BMessage(kCityDone));
		city->SetDivider(50);
		panel->AddChild(city);
		notes = new BTextView(BRect(10, 70, 150, 190), "notes", BRect(2, 2, 138, 118),
			B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
		panel->AddChild(notes);
	}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(lock);
		switch (message->what) {
			case kNameDone:
				nameDone.push_back(name->Text());
				events.push_back("name");
				break;
			case kOkPressed:
				events.push_back("ok");
				break;
			case kNameChanged:
				nameChanges++;
				break;
			case kCityDone:
				cityDone.push_back(city->Text());
				break;
			case kSync:
				syncs++;
				break;
			default:
				BWindow::MessageReceived(message);
				return;
		}
		changed.notify_all();
	}

	template <typename Condition>
	bool WaitFor(Condition condition)
	{
		std::unique_lock<std::mutex> guard(lock);
		return changed.wait_for(guard, std::chrono::seconds(10), condition);
	}

	// Runs on the window's thread, with the window locked.
	template <typename Call>
	void Locked(Call call)
	{
		ASSERT_TRUE(Lock());
		call();
		Unlock();
	}

	BTextControl* name;
	BTextControl* city;
	BTextView* notes;
	std::mutex lock;
	std::condition_variable changed;
	std::vector<std::string> nameDone;
	std::vector<std::string> cityDone;
	std::vector<std::string> events; // the name's message and the OK button's, in order
	int nameChanges = 0;
	int syncs = 0;
};

// The form as a dialog: an OK button, the default, after the notes.
class DialogWindow : public FormWindow {
public:
	explicit DialogWindow(const char* title)
		: FormWindow(title)
	{
		ok = new BButton(BRect(200, 150, 300, 180), "ok", "OK", new BMessage(kOkPressed));
		ChildAt(0)->AddChild(ok);
		ok->MakeDefault(true);
	}

	BButton* ok;
};

void Driver::Sync(const std::string& window)
{
	FormWindow* form = gForm.load();
	if (form == nullptr)
		return;
	int before = 0;
	{
		std::lock_guard<std::mutex> guard(form->lock);
		before = form->syncs;
	}
	Ask({{"cmd", "post"}, {"window", window}, {"what", "sync"}});
	EXPECT_TRUE(form->WaitFor([&] { return form->syncs > before; }));
}

} // namespace

// What the user typed is the control's text and the entry's, caret and all;
// each change sends the modification message, Enter the control's message.
TEST(TextControl, TypingEditsTheTextAndEnterSendsItsMessage)
{
	FormWindow* window = new FormWindow("typing");
	window->Show();
	Driver driver;
	driver.WaitShown("typing");
	driver.Ask({{"cmd", "click"}, {"window", "typing"}, {"view", "Name:"}});
	driver.Type("typing", "Grüße");
	json entry = driver.View("typing", "Name:");
	EXPECT_EQ(entry["role"], "entry");
	EXPECT_EQ(entry["text"], "Grüße");
	EXPECT_EQ(entry["caret"], 7); // bytes: ü and ß take two each
	EXPECT_TRUE(entry["focused"].get<bool>());

	driver.Key("typing", "Left"); // before e
	driver.Key("typing", "Left"); // before ß: one character, two bytes
	driver.Key("typing", "Backspace"); // the ü goes whole
	driver.Type("typing", "u"); // where it was
	driver.Key("typing", "Home");
	driver.Type("typing", "<");
	driver.Key("typing", "End");
	driver.Type("typing", ">");
	driver.Key("typing", "Home");
	driver.Key("typing", "Delete");
	entry = driver.View("typing", "Name:");
	EXPECT_EQ(entry["text"], "Gruße>");
	EXPECT_EQ(entry["caret"], 0);
	ASSERT_TRUE(window->WaitFor([&] { return window->nameChanges == 10; })) << window->nameChanges;

	driver.Key("typing", "Enter");
	ASSERT_TRUE(window->WaitFor([&] { return window->nameDone.size() == 1; }));
	EXPECT_EQ(window->nameDone[0], "Gruße>");
	EXPECT_EQ(driver.View("typing", "Name:")["text"], "Gruße>"); // no line break in one line
	driver.Close("typing");
}

// Shift with the arrows, Home and End moves one end of the selection; a key
// without shift collapses it; typing replaces it.
struct SelectionCase {
	const char* name;
	std::vector<std::pair<std::string, std::vector<std::string>>> keys;
	int32 start;
	int32 end;
	const char* typed; // then typed over the selection, null for nothing
	const char* text;
};

void PrintTo(const SelectionCase& c, std::ostream* out)
{
	*out << c.name;
}

class Selection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, ShiftKeysSelectAndTypingReplaces)
{
	const SelectionCase& c = GetParam();
	const std::string title = std::string("select ") + c.name;
	FormWindow* window = new FormWindow(title.c_str());
	window->Locked([&] { window->city->SetText("ab\xc3\xa9 cd"); }); // "abé cd"
	window->Show();
	Driver driver;
	driver.WaitShown(title);
	driver.Ask({{"cmd", "click"}, {"window", title}, {"view", "City:"}});
	driver.Key(title, "Home");
	for (const auto& key : c.keys)
		driver.Key(title, key.first, key.second);
	json entry = driver.View(title, "City:");
	if (c.start == c.end) {
		EXPECT_TRUE(entry["selection"].is_null()) << entry.dump();
		EXPECT_EQ(entry["caret"], c.start);
	} else {
		EXPECT_EQ(entry["selection"][0], c.start) << entry.dump();
		EXPECT_EQ(entry["selection"][1], c.end);
	}
	if (c.typed != nullptr) {
		driver.Type(title, c.typed);
		EXPECT_EQ(driver.View(title, "City:")["text"], c.text);
	}
	driver.Close(title);
}

INSTANTIATE_TEST_SUITE_P(Table, Selection,
	::testing::Values(
		SelectionCase{"right3", {{"Right", {"shift"}}, {"Right", {"shift"}}, {"Right", {"shift"}}},
			0, 4, "X", "X cd"},
		SelectionCase{"end", {{"End", {"shift"}}}, 0, 7, "Q", "Q"},
		SelectionCase{"back", {{"End", {}}, {"Left", {"shift"}}, {"Left", {"shift"}}}, 5, 7, "Z",
			"ab\xc3\xa9 Z"},
		SelectionCase{"collapse", {{"End", {"shift"}}, {"Left", {}}}, 0, 0, "-", "-ab\xc3\xa9 cd"},
		SelectionCase{"all", {{"a", {"ctrl"}}}, 0, 7, "new", "new"},
		SelectionCase{"home", {{"End", {}}, {"Home", {"shift"}}}, 0, 7, nullptr, ""}),
	[](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

// Copy from one control and paste into the other, with Ctrl and with Alt
// (the Command key); cut takes the text away.
TEST(TextControl, CopyCutAndPasteBetweenControls)
{
	FormWindow* window = new FormWindow("clip");
	window->Show();
	Driver driver;
	driver.WaitShown("clip");
	driver.Ask({{"cmd", "click"}, {"window", "clip"}, {"view", "City:"}});
	driver.Key("clip", "a", {"ctrl"});
	driver.Key("clip", "c", {"ctrl"});
	driver.Ask({{"cmd", "click"}, {"window", "clip"}, {"view", "Name:"}});
	driver.Key("clip", "v", {"ctrl"});
	driver.Key("clip", "v", {"alt"});
	EXPECT_EQ(driver.View("clip", "Name:")["text"], "OsloOslo");
	driver.Key("clip", "Left", {"shift"});
	driver.Key("clip", "x", {"alt"});
	EXPECT_EQ(driver.View("clip", "Name:")["text"], "OsloOsl");
	ASSERT_TRUE(be_clipboard->Lock());
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	EXPECT_EQ(std::string(static_cast<const char*>(data), size), "o");
	be_clipboard->Unlock();
	driver.Close("clip");
}

// The focus leaving a changed control sends its message; leaving an
// unchanged one sends nothing. Tab and Shift+Tab move it on.
TEST(TextControl, LosingTheFocusAfterAChangeSendsTheMessage)
{
	FormWindow* window = new FormWindow("focus");
	window->Show();
	Driver driver;
	driver.WaitShown("focus");
	driver.Ask({{"cmd", "click"}, {"window", "focus"}, {"view", "Name:"}});
	driver.Key("focus", "Tab"); // to City, Name unchanged
	EXPECT_TRUE(driver.View("focus", "City:")["focused"].get<bool>());
	driver.Type("focus", "!");
	driver.Key("focus", "Tab", {"shift"}); // back to Name: City changed
	ASSERT_TRUE(window->WaitFor([&] { return window->cityDone.size() == 1; }));
	EXPECT_EQ(window->cityDone[0], "!"); // the focus selected all; typing replaced it
	EXPECT_TRUE(driver.View("focus", "Name:")["focused"].get<bool>());
	driver.Key("focus", "Tab");
	driver.Key("focus", "Tab");
	{
		std::lock_guard<std::mutex> guard(window->lock);
		EXPECT_TRUE(window->nameDone.empty());
		EXPECT_EQ(window->cityDone.size(), 1u);
	}
	driver.Close("focus");
}

// In the view of several lines: Enter breaks the line, a drag selects from
// where the button went down to where it came up, Up and Down keep the
// column, and long text wraps at the text rectangle.
TEST(TextView, EnterBreaksLinesAndADragSelects)
{
	FormWindow* window = new FormWindow("lines");
	window->Show();
	Driver driver;
	driver.WaitShown("lines");
	driver.Ask({{"cmd", "click"}, {"window", "lines"}, {"path", {0, 2}}});
	driver.Type("lines", "one\ntwo\nthree");
	json notes = driver.View("lines", "notes");
	EXPECT_EQ(notes["role"], "text");
	EXPECT_EQ(notes["text"], "one\ntwo\nthree");
	EXPECT_NE(std::find(notes["states"].begin(), notes["states"].end(), "multi_line"),
		notes["states"].end());
	driver.Key("lines", "Up"); // from the end of "three" to the end of "two"
	driver.Type("lines", "!");
	EXPECT_EQ(driver.View("lines", "notes")["text"], "one\ntwo!\nthree");

	// The text view is at (10, 70) in the window, its text from (12, 72):
	// a drag from before "one" to past the end of the second line.
	float line = 0;
	window->Locked([&] { line = window->notes->LineHeight(); });
	driver.Mouse("lines", "down", 11, 73);
	driver.Mouse("lines", "moved", 30, 73 + line);
	driver.Mouse("lines", "up", 200, 73 + line); // outside: still the second line, at its end
	notes = driver.View("lines", "notes");
	EXPECT_EQ(notes["selection"][0], 0);
	EXPECT_EQ(notes["selection"][1], 8);

	int32 lines = 0;
	window->Locked([&] {
		window->notes->SetText("the quick brown fox jumps over the lazy dog and runs far away");
		lines = window->notes->CountLines();
	});
	EXPECT_GT(lines, 1);
	window->Locked([&] {
		window->notes->SetWordWrap(false);
		lines = window->notes->CountLines();
	});
	EXPECT_EQ(lines, 1);
	driver.Close("lines");
}

// A text view left alone, as a program makes it before any window: what
// comes in is kept as whole, valid characters, however it comes.
struct BadTextCase {
	const char* name;
	std::string initial;
	int32 maxBytes; // 0 for no limit
	std::string inserted;
	std::string expected;
};

void PrintTo(const BadTextCase& c, std::ostream* out)
{
	*out << c.name;
}

class BadText : public ::testing::TestWithParam<BadTextCase> {};

TEST_P(BadText, KeepsWholeValidCharacters)
{
	const BadTextCase& c = GetParam();
	BTextView view(BRect(0, 0, 99, 19), "t", BRect(0, 0, 99, 19), B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetText(c.initial.c_str());
	if (c.maxBytes > 0)
		view.SetMaxBytes(c.maxBytes);
	view.Select(view.TextLength(), view.TextLength());
	view.Insert(c.inserted.data(), (int32)c.inserted.size());
	EXPECT_EQ(std::string(view.Text()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BadText,
	::testing::Values(BadTextCase{"invalid", "a", 0, "\xff\xc3", "a\xef\xbf\xbd\xef\xbf\xbd"},
		BadTextCase{"overlong", "", 0, "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
		BadTextCase{"surrogate", "", 0, "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
		BadTextCase{"maxcuts", "", 4, "ab\xc3\xa9", "ab\xc3\xa9"},
		BadTextCase{"maxmiddle", "", 3, "ab\xc3\xa9", "ab"},
		BadTextCase{"maxfull", "abc", 3, "d", "abc"},
		BadTextCase{"shrinks", "a\xe2\x82\xac", 2, "", "a"}),
	[](const ::testing::TestParamInfo<BadTextCase>& info) { return info.param.name; });

// Offsets past the ends, backwards or inside a character are taken as the
// whole characters they reach.
TEST(TextView, OffsetsOutsideTheTextAreClamped)
{
	BTextView view(BRect(0, 0, 99, 19), "t", BRect(0, 0, 99, 19), B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetText("x\xc3\xa9y");
	int32 start = -1, end = -1;
	view.Select(2, 100);
	view.GetSelection(&start, &end);
	EXPECT_EQ(start, 1); // inside é: its start
	EXPECT_EQ(end, 4);
	view.Select(9, -3);
	view.GetSelection(&start, &end);
	EXPECT_EQ(start, 0);
	EXPECT_EQ(end, 4);
	view.Delete(2, 3); // from inside é: all of it
	EXPECT_EQ(std::string(view.Text()), "xy");
	view.SetText("x\xc3\xa9y");
	view.Delete(1, 2); // to inside é: all of it
	EXPECT_EQ(std::string(view.Text()), "xy");
	view.Delete(5, 50);
	EXPECT_EQ(std::string(view.Text()), "xy");
	char buffer[8];
	view.GetText(1, 40, buffer);
	EXPECT_EQ(std::string(buffer), "y");
}

// 100 kB of text, typed into at its start key by key, wrapped: every line
// stays within the text rectangle and the text is what was typed.
const json* FindRole(const json& node, const std::string& role)
{
	if (node["role"] == role)
		return &node;
	for (const json& child : node["children"]) {
		if (const json* found = FindRole(child, role))
			return found;
	}
	return nullptr;
}

// The notes in a scroll view with a vertical bar, thirty lines of text in
// them: the bar covers the text, and the bar, the wheel and the caret all
// scroll it, each seen by the others.
TEST(TextView, ItsScrollBarCoversTheTextAndScrollsIt)
{
	FormWindow* window = new FormWindow("scrolled");
	std::string text;
	for (int i = 0; i < 30; i++)
		text += "line " + std::to_string(i) + (i < 29 ? "\n" : "");
	float line = 0;
	BRect frame;
	window->Locked([&] {
		BTextView* notes = window->notes;
		BView* panel = notes->Parent();
		panel->RemoveChild(notes);
		BScrollView* scroller = new BScrollView("scroller", notes, B_FOLLOW_NONE, 0, false, true);
		panel->AddChild(scroller);
		notes->SetText(text.c_str());
		line = notes->LineHeight();
		// The panel is the window's size: its coordinates are the window's.
		frame = notes->Frame().OffsetByCopy(scroller->Frame().left, scroller->Frame().top);
	});
	window->Show();
	Driver driver;
	driver.WaitShown("scrolled");
	ASSERT_GT(line, 0);
	const float visible = frame.Height() + 1;
	// The first line the view shows, and where its bar says it is.
	auto firstShown = [&] {
		int32 offset = -1;
		window->Locked([&] {
			BPoint top = window->notes->Bounds().LeftTop();
			offset = window->notes->OffsetAt(top + BPoint(0, 3));
		});
		return offset;
	};
	auto bar = [&] {
		driver.View("scrolled", "notes"); // handled all input so far
		json tree = driver.Ask({{"cmd", "tree"}, {"window", "scrolled"}})["tree"];
		const json* found = FindRole(tree, "scroll_bar");
		return found != nullptr ? (*found)["value"] : json();
	};

	json value = bar();
	ASSERT_FALSE(value.is_null());
	EXPECT_EQ(value["minimum"], 0);
	EXPECT_EQ(value["maximum"], 2 + 30 * line - visible);
	EXPECT_EQ(value["current"], 0);
	EXPECT_EQ(value["increment"], line);
	EXPECT_EQ(firstShown(), 0);

	// A turn of the wheel over the text scrolls it down whole lines.
	driver.Ask({{"cmd", "wheel"}, {"window", "scrolled"}, {"point", {40, 100}}, {"dy", 1}});
	value = bar();
	const float wheeled = value["current"];
	EXPECT_GT(wheeled, 0);
	EXPECT_GT(firstShown(), 0);
	EXPECT_EQ(firstShown(), text.find("line " + std::to_string(int(wheeled / line))));

	// The bar's down arrow, clicked, scrolls one line further.
	const BPoint arrow(
		frame.right + 1 + B_V_SCROLL_BAR_WIDTH / 2, frame.bottom - B_V_SCROLL_BAR_WIDTH / 2);
	driver.Mouse("scrolled", "down", arrow.x, arrow.y);
	driver.Mouse("scrolled", "up", arrow.x, arrow.y);
	value = bar();
	EXPECT_EQ(value["current"], wheeled + line);
	EXPECT_EQ(firstShown(), text.find("line " + std::to_string(int(wheeled / line) + 1)));

	// Typing at the end of the text brings it into sight: the bar goes to
	// its end, and the caret the tree tells of is after what was typed.
	driver.Mouse("scrolled", "down", 40, 100);
	driver.Mouse("scrolled", "up", 40, 100);
	driver.Key("scrolled", "End", {"ctrl"});
	driver.Type("scrolled", "\nlast");
	value = bar();
	EXPECT_EQ(value["maximum"], 2 + 31 * line - visible);
	EXPECT_EQ(value["current"], value["maximum"]);
	json notes = driver.View("scrolled", "notes");
	EXPECT_EQ(notes["caret"], text.size() + 5);
	EXPECT_EQ(notes["text"], text + "\nlast");
	const float end = value["maximum"];
	EXPECT_EQ(firstShown(), text.find("line " + std::to_string(int((end + 3 - 2) / line))));

	// A bigger font makes the text taller, and the bar's range with it.
	float bigger = 0;
	window->Locked([&] {
		BFont font(be_plain_font);
		font.SetSize(font.Size() * 2);
		window->notes->SetFont(&font);
		bigger = window->notes->LineHeight();
	});
	ASSERT_GT(bigger, line);
	EXPECT_EQ(bar()["maximum"], 2 + 31 * bigger - visible);
	driver.Close("scrolled");
}

TEST(TextView, ALongTextStaysWholeWhileTyped)
{
	FormWindow* window = new FormWindow("long");
	std::string text;
	while (text.size() < 100000)
		text += "lorem ipsum dolor sit amet, consectetur adipiscing elit\n";
	window->Locked([&] { window->notes->SetText(text.c_str()); });
	window->Show();
	Driver driver;
	driver.WaitShown("long");
	driver.Ask({{"cmd", "click"}, {"window", "long"}, {"path", {0, 2}}});
	driver.Key("long", "End", {"ctrl"});
	driver.Type("long", "end");
	driver.Key("long", "Home", {"ctrl"});
	driver.Type("long", "start ");
	driver.View("long", "notes"); // once the window has handled the keys
	window->Locked([&] {
		EXPECT_TRUE(std::string(window->notes->Text()) == "start " + text + "end");
		BTextView* notes = window->notes;
		const float right = notes->TextRect().Width();
		float top = -1;
		for (int32 offset = 0; offset < notes->TextLength(); offset += 997) {
			BPoint at = notes->PointAt(offset);
			EXPECT_LE(at.x - notes->TextRect().left, right + 1) << offset;
		}
		// Every line after a line break starts a line of its own, below the last.
		const char* all = notes->Text();
		for (int32 offset = 1; offset < notes->TextLength(); offset++) {
			if (all[offset - 1] != '\n')
				continue;
			BPoint at = notes->PointAt(offset);
			ASSERT_EQ(at.x, notes->TextRect().left) << offset;
			ASSERT_GT(at.y, top) << offset;
			top = at.y;
		}
	});
	driver.Close("long");
}

// The field's look, by its state: the frame just outside the text is the
// navigation blue with the focus, dark without, light when disabled; the
// face white, or grey when disabled; the outer bevel dark above, white
// below. At each scale the same units show the same colours.
struct FieldCase {
	const char* name;
	uint32 state;
	rgb_color inner;
	rgb_color face;
};

void PrintTo(const FieldCase& c, std::ostream* out)
{
	*out << c.name;
}

class FieldLook : public ::testing::TestWithParam<std::tuple<FieldCase, float>> {};

TEST_P(FieldLook, FrameAndFaceFollowTheState)
{
	const FieldCase& c = std::get<0>(GetParam());
	const float scale = std::get<1>(GetParam());
	const int32 width = int32(60 * scale), height = int32(20 * scale);
	std::vector<uint32> pixels(size_t(width) * height, 0xffd8d8d8);
	kit::PixelBuffer buffer{pixels.data(), width, height, width};
	kit::Painter painter(buffer, scale);
	kit::look::DrawTextField(painter, BRect(0, 0, 59, 19), c.state);
	auto at = [&](float x, float y) {
		uint32 word = pixels[size_t(int32((y + 0.5f) * scale)) * width + int32((x + 0.5f) * scale)];
		return make_color((word >> 16) & 0xff, (word >> 8) & 0xff, word & 0xff);
	};
	EXPECT_EQ(at(1, 10), c.inner) << "left inner frame";
	EXPECT_EQ(at(30, 1), c.inner) << "top inner frame";
	EXPECT_EQ(at(30, 10), c.face);
	EXPECT_EQ(at(30, 19), make_color(255, 255, 255)) << "outer bevel below";
	EXPECT_LT(at(30, 0).red, 255) << "outer bevel above";
}

INSTANTIATE_TEST_SUITE_P(Table, FieldLook,
	::testing::Combine(
		::testing::Values(FieldCase{"Plain", 0, {96, 96, 96, 255}, {255, 255, 255, 255}},
			FieldCase{
				"Focused", kit::look::kTextFieldFocused, {0, 0, 229, 255}, {255, 255, 255, 255}},
			FieldCase{"Disabled", kit::look::kTextFieldDisabled, {168, 168, 168, 255},
				{232, 232, 232, 255}},
			FieldCase{"DisabledFocused",
				kit::look::kTextFieldDisabled | kit::look::kTextFieldFocused, {168, 168, 168, 255},
				{232, 232, 232, 255}}),
		::testing::Values(1.0f, 1.5f, 2.0f)),
	[](const ::testing::TestParamInfo<std::tuple<FieldCase, float>>& info) {
		return std::string(std::get<0>(info.param).name) + "x"
			+ std::to_string(int(std::get<1>(info.param) * 10));
	});

// On the screen: the focused control's field is framed in blue, the other
// in the dark frame, with the typed text and the caret inside it.
TEST(TextControl, TheFocusedFieldIsFramedInTheNavigationColour)
{
	FormWindow* window = new FormWindow("frames");
	window->Show();
	Driver driver;
	driver.WaitShown("frames");
	driver.Ask({{"cmd", "click"}, {"window", "frames"}, {"view", "Name:"}});
	driver.Type("frames", "WWW");
	json name = driver.View("frames", "Name:");
	json city = driver.View("frames", "City:");
	auto pixel = [&](const json& entry, float dx) {
		const float x = entry["window_frame"][0].get<float>() + dx;
		const float y =
			(entry["window_frame"][1].get<float>() + entry["window_frame"][3].get<float>()) / 2;
		json rgb = driver.Ask({{"cmd", "pixel"}, {"window", "frames"}, {"x", x}, {"y", y}})["rgb"];
		return make_color(rgb[0], rgb[1], rgb[2]);
	};
	EXPECT_EQ(pixel(name, -1), make_color(0, 0, 229));
	EXPECT_EQ(pixel(city, -1), make_color(96, 96, 96));
	// Dark text in the focused field, where the Ws are.
	bool inked = false;
	for (float dx = 2; dx < 20; dx++)
		inked = inked || pixel(name, dx).red < 128;
	EXPECT_TRUE(inked);
	driver.Close("frames");
}

// A disabled control is passed over by Tab and takes no typing; enabled
// again, it is reached and typed into as before.
TEST(TextControl, ADisabledControlIsPassedOverAndTakesNoTyping)
{
	FormWindow* window = new FormWindow("disabled");
	window->Locked([&] { window->city->SetEnabled(false); });
	window->Show();
	Driver driver;
	driver.WaitShown("disabled");
	driver.Ask({{"cmd", "click"}, {"window", "disabled"}, {"view", "City:"}});
	driver.Type("disabled", "x");
	json city = driver.View("disabled", "City:");
	EXPECT_EQ(city["text"], "Oslo");
	EXPECT_FALSE(city["enabled"].get<bool>());
	EXPECT_FALSE(city["focused"].get<bool>());
	driver.Ask({{"cmd", "click"}, {"window", "disabled"}, {"view", "Name:"}});
	driver.Key("disabled", "Tab"); // past City to the notes
	EXPECT_TRUE(driver.View("disabled", "notes")["focused"].get<bool>());

	window->Locked([&] { window->city->SetEnabled(true); });
	driver.Ask({{"cmd", "click"}, {"window", "disabled"}, {"view", "Name:"}});
	driver.Key("disabled", "Tab");
	driver.Type("disabled", "Bergen");
	city = driver.View("disabled", "City:");
	EXPECT_TRUE(city["focused"].get<bool>());
	EXPECT_EQ(city["text"], "Bergen");
	driver.Close("disabled");
}

// The clipboard inside the program: data only while locked, Commit counts
// and keeps, Revert brings back what was committed, and clipboards of one
// name share their data.
TEST(Clipboard, CommitRevertAndClearWhileLocked)
{
	BClipboard mine("text-test");
	BClipboard same("text-test");
	EXPECT_EQ(mine.Data(), nullptr);
	EXPECT_EQ(mine.Commit(), B_NOT_ALLOWED);
	ASSERT_TRUE(mine.Lock());
	const uint32 before = mine.LocalCount();
	mine.Clear();
	mine.Data()->AddData("text/plain", B_MIME_TYPE, "kept", 4);
	EXPECT_EQ(mine.Commit(), B_OK);
	EXPECT_EQ(mine.LocalCount(), before + 1);
	mine.Clear();
	mine.Data()->AddData("text/plain", B_MIME_TYPE, "dropped", 7);
	EXPECT_EQ(mine.Revert(), B_OK);
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(mine.Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	EXPECT_EQ(std::string(static_cast<const char*>(data), size), "kept");
	mine.Unlock();
	EXPECT_FALSE(mine.IsLocked());

	ASSERT_TRUE(same.Lock());
	ASSERT_EQ(same.Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	EXPECT_EQ(std::string(static_cast<const char*>(data), size), "kept");
	same.Unlock();
}

// Where a line stands in the text rectangle, by the alignment: the end of
// the text at the right edge, its middle at the centre.
TEST(TextView, AlignmentPlacesTheLineInTheTextRectangle)
{
	BTextView view(BRect(0, 0, 199, 19), "t", BRect(10, 0, 189, 19), B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetText("middle");
	const float width = view.PointAt(view.TextLength()).x - view.PointAt(0).x;
	ASSERT_GT(width, 10);
	EXPECT_EQ(view.PointAt(0).x, 10);
	view.SetAlignment(B_ALIGN_RIGHT);
	EXPECT_NEAR(view.PointAt(view.TextLength()).x, 10 + 179, 1);
	view.SetAlignment(B_ALIGN_CENTER);
	EXPECT_NEAR(view.PointAt(0).x - 10, (179 - width) / 2, 1);
	// A click lands on the character drawn there, whatever the alignment.
	EXPECT_EQ(view.OffsetAt(BPoint(view.PointAt(3).x + 1, 5)), 3);
}

// Typing, as the keys reach the view: a character the view disallows, or a
// control character, is not inserted; a line break only where allowed.
TEST(TextView, DisallowedCharactersAreNotTyped)
{
	BTextView view(BRect(0, 0, 199, 39), "t", BRect(0, 0, 199, 39), B_FOLLOW_NONE, B_WILL_DRAW);
	view.DisallowChar('x');
	view.DisallowChar(0xe9); // é
	for (const char* key : {"a", "x", "\xc3\xa9", "\x02", "\n", "b"})
		view.KeyDown(key, (int32)strlen(key));
	EXPECT_EQ(std::string(view.Text()), "a\nb");
	view.AllowChar('x');
	view.DisallowChar(B_ENTER);
	for (const char* key : {"x", "\n"})
		view.KeyDown(key, (int32)strlen(key));
	EXPECT_EQ(std::string(view.Text()), "a\nbx");
	view.MakeEditable(false);
	view.KeyDown("y", 1);
	EXPECT_EQ(std::string(view.Text()), "a\nbx");
}

// Tab and Enter, by the view that has the focus: the notes (editable, of
// several lines) take them as characters; a text control's line moves on
// with Tab and with Enter sends its message, then presses the default
// button; a view that cannot take them leaves them to the window. Shift,
// Ctrl and Alt with Tab always move the focus.
struct KeyCase {
	const char* name;
	const char* from; // the view clicked first
	const char* key;
	std::vector<std::string> modifiers;
	bool readOnlyNotes;
	bool tabDisallowed;
	const char* focused; // after the key
	const char* notes; // their text after the key
	std::vector<std::string> events;
};

void PrintTo(const KeyCase& c, std::ostream* out)
{
	*out << c.name;
}

class TabAndEnter : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TabAndEnter, GoWhereTheFocusedViewTakesThem)
{
	const KeyCase& c = GetParam();
	const std::string title = std::string("keys ") + c.name;
	DialogWindow* window = new DialogWindow(title.c_str());
	window->Locked([&] {
		window->notes->SetText("ab");
		window->notes->MakeEditable(!c.readOnlyNotes);
		if (c.tabDisallowed)
			window->notes->DisallowChar(B_TAB);
		window->name->SetText("Ada");
	});
	window->Show();
	Driver driver;
	driver.WaitShown(title);
	if (std::string(c.from) == "notes") {
		window->Locked([&] { window->notes->MakeFocus(true); });
		window->Locked([&] { window->notes->Select(1, 1); });
	} else {
		driver.Ask({{"cmd", "click"}, {"window", title}, {"view", c.from}});
	}
	driver.Key(title, c.key, c.modifiers);
	json focused = driver.View(title, c.focused);
	ASSERT_FALSE(focused.is_null()) << c.focused;
	EXPECT_TRUE(focused["focused"].get<bool>()) << c.focused;
	EXPECT_EQ(driver.View(title, "notes")["text"], c.notes);
	EXPECT_EQ(driver.View(title, "Name:")["text"], "Ada") << "no tab or line break in a line";
	{
		std::lock_guard<std::mutex> guard(window->lock);
		EXPECT_EQ(window->events, c.events);
	}
	driver.Close(title);
}

INSTANTIATE_TEST_SUITE_P(Table, TabAndEnter,
	::testing::Values(KeyCase{"TabInNotes", "notes", "Tab", {}, false, false, "notes", "a\tb", {}},
		KeyCase{"EnterInNotes", "notes", "Enter", {}, false, false, "notes", "a\nb", {}},
		KeyCase{"ShiftTabLeavesNotes", "notes", "Tab", {"shift"}, false, false, "City:", "ab", {}},
		KeyCase{"CtrlTabLeavesNotes", "notes", "Tab", {"ctrl"}, false, false, "OK", "ab", {}},
		KeyCase{"TabInReadOnlyNotes", "notes", "Tab", {}, true, false, "OK", "ab", {}},
		KeyCase{"EnterInReadOnlyNotes", "notes", "Enter", {}, true, false, "notes", "ab", {"ok"}},
		KeyCase{"TabDisallowed", "notes", "Tab", {}, false, true, "OK", "ab", {}},
		KeyCase{"TabInAControl", "Name:", "Tab", {}, false, false, "City:", "ab", {}},
		KeyCase{
			"EnterInAControl", "Name:", "Enter", {}, false, false, "Name:", "ab", {"name", "ok"}}),
	[](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// Undo takes back the user's last edit, whole, and Undo again does it again:
// a run of typing (with its backspaces), a cut, a paste, a deletion. Ctrl+Z
// and Alt+Z (the Command key) as the other edit keys; B_UNDO as a menu
// sends it. After SetText there is nothing to undo.
struct UndoCase {
	const char* name;
	std::vector<std::pair<std::string, std::vector<std::string>>> keys; // "type:" types the rest
	const char* edited;
	undo_state state;
	const char* undone;
	int32 selectionStart; // after the undo
	int32 selectionEnd;
};

void PrintTo(const UndoCase& c, std::ostream* out)
{
	*out << c.name;
}

class Undo : public ::testing::TestWithParam<UndoCase> {};

TEST_P(Undo, TakesBackTheLastEditAndRedoesIt)
{
	const UndoCase& c = GetParam();
	const std::string title = std::string("undo ") + c.name;
	FormWindow* window = new FormWindow(title.c_str());
	window->Locked([&] { window->city->SetText("Oslo"); });
	window->Show();
	Driver driver;
	driver.WaitShown(title);
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "xyz", 3);
	be_clipboard->Commit();
	be_clipboard->Unlock();
	driver.Ask({{"cmd", "click"}, {"window", title}, {"view", "City:"}});
	driver.Key(title, "End");
	for (const auto& key : c.keys) {
		if (key.first.rfind("type:", 0) == 0)
			driver.Type(title, key.first.substr(5));
		else
			driver.Key(title, key.first, key.second);
	}
	EXPECT_EQ(driver.View(title, "City:")["text"], c.edited);
	bool redo = true;
	window->Locked([&] { EXPECT_EQ(window->city->TextView()->UndoState(&redo), c.state); });
	EXPECT_FALSE(redo);

	driver.Key(title, "z", {"ctrl"});
	json entry = driver.View(title, "City:");
	EXPECT_EQ(entry["text"], c.undone);
	if (c.selectionStart == c.selectionEnd) {
		EXPECT_EQ(entry["caret"], c.selectionStart) << entry.dump();
	} else {
		EXPECT_EQ(entry["selection"][0], c.selectionStart) << entry.dump();
		EXPECT_EQ(entry["selection"][1], c.selectionEnd);
	}
	window->Locked([&] { EXPECT_EQ(window->city->TextView()->UndoState(&redo), c.state); });
	EXPECT_TRUE(redo);
	driver.Key(title, "z", {"alt"}); // redo
	EXPECT_EQ(driver.View(title, "City:")["text"], c.edited);
	BMessage undo(B_UNDO); // as an Edit menu's item sends it
	window->PostMessage(&undo, window->city->TextView());
	EXPECT_EQ(driver.View(title, "City:")["text"], c.undone);

	window->Locked([&] { window->city->SetText("Bergen"); });
	driver.Key(title, "z", {"ctrl"});
	EXPECT_EQ(driver.View(title, "City:")["text"], "Bergen");
	window->Locked(
		[&] { EXPECT_EQ(window->city->TextView()->UndoState(nullptr), B_UNDO_UNAVAILABLE); });
	driver.Close(title);
}

INSTANTIATE_TEST_SUITE_P(Table, Undo,
	::testing::Values(
		UndoCase{"Typing", {{"type:Oyd", {}}}, "OsloOyd", B_UNDO_TYPING, "Oslo", 4, 4},
		UndoCase{"TypingWithBackspaces",
			{{"type:ab", {}}, {"Backspace", {}}, {"Backspace", {}}, {"Backspace", {}},
				{"type:X", {}}},
			"OslX", B_UNDO_TYPING, "Oslo", 3, 4},
		UndoCase{"TypingOverASelection", {{"Left", {"shift"}}, {"type:ü", {}}}, "Oslü",
			B_UNDO_TYPING, "Oslo", 3, 4},
		UndoCase{"ForwardDelete", {{"Home", {}}, {"Delete", {}}, {"Delete", {}}}, "lo",
			B_UNDO_TYPING, "Oslo", 0, 2},
		UndoCase{"Cut", {{"Left", {"shift"}}, {"Left", {"shift"}}, {"x", {"ctrl"}}}, "Os",
			B_UNDO_CUT, "Oslo", 2, 4},
		UndoCase{"Paste", {{"v", {"alt"}}}, "Osloxyz", B_UNDO_PASTE, "Oslo", 4, 4},
		UndoCase{
			"PasteOverAll", {{"a", {"ctrl"}}, {"v", {"ctrl"}}}, "xyz", B_UNDO_PASTE, "Oslo", 0, 4},
		UndoCase{"DeleteASelection",
			{{"Left", {}}, {"Left", {"shift"}}, {"Left", {"shift"}}, {"Backspace", {}}}, "Oo",
			B_UNDO_CLEAR, "Oslo", 1, 3}),
	[](const ::testing::TestParamInfo<UndoCase>& info) { return info.param.name; });

// 100 kB in a text control's line and in the notes: typed at its end, all
// selected and deleted (and that undone), and 100 kB pasted over all of it;
// each ends with the text whole. The line takes the pasted line breaks as
// spaces.
TEST(TextBadInput, A100KilobyteTextIsTypedIntoSelectedDeletedAndPasted)
{
	std::string big;
	for (int32 i = 0; big.size() < 100000; i++)
		big += "line " + std::to_string(i) + " of a long text, with \xc3\xa9 in it\n";
	std::string pasted;
	while (pasted.size() < 100000)
		pasted += "pasted\ttext\n";
	struct Target {
		const char* view;
		bool line;
	};
	for (const Target& target : {Target{"Name:", true}, Target{"notes", false}}) {
		SCOPED_TRACE(target.view);
		const std::string title = std::string("big ") + target.view;
		FormWindow* window = new FormWindow(title.c_str());
		std::string expected = big;
		if (target.line)
			std::replace(expected.begin(), expected.end(), '\n', ' ');
		window->Locked([&] {
			if (target.line)
				window->name->SetText(expected.c_str());
			else
				window->notes->SetText(expected.c_str());
		});
		window->Show();
		Driver driver;
		driver.WaitShown(title);
		if (target.line)
			driver.Ask({{"cmd", "click"}, {"window", title}, {"view", "Name:"}});
		else
			driver.Ask({{"cmd", "click"}, {"window", title}, {"path", {0, 2}}});
		driver.Key(title, "End", {"ctrl"});
		driver.Type(title, "xyz");
		EXPECT_TRUE(driver.View(title, target.view)["text"] == expected + "xyz");

		driver.Key(title, "a", {"ctrl"});
		driver.Key(title, "Backspace");
		EXPECT_EQ(driver.View(title, target.view)["text"], "");
		driver.Key(title, "z", {"ctrl"});
		EXPECT_TRUE(driver.View(title, target.view)["text"] == expected + "xyz");

		ASSERT_TRUE(be_clipboard->Lock());
		be_clipboard->Clear();
		be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, pasted.data(), pasted.size());
		be_clipboard->Commit();
		be_clipboard->Unlock();
		driver.Key(title, "a", {"ctrl"});
		driver.Key(title, "v", {"ctrl"});
		std::string shown = pasted;
		if (target.line)
			std::replace(shown.begin(), shown.end(), '\n', ' ');
		json entry = driver.View(title, target.view);
		EXPECT_TRUE(entry["text"] == shown) << entry["text"].get<std::string>().size();
		EXPECT_EQ(entry["caret"], shown.size());
		driver.Close(title);
	}
}
