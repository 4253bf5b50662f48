// SPDX-License-Identifier: MIT
// ctest-label: threads
// The interface kit as a program uses it: views in windows, resizing modes,
// ownership, buttons, alerts and the close box, on the headless screen and
// driven through the automation socket like a user's input.
#include <Alert.h>
#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <RadioButton.h>
#include <Slider.h>
#include <StatusBar.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>

#include "Remote.h"
#include "look/Look.h"
#include "server/DisplayServer.h"
#include "server/Placement.h"
#include "support/HeadlessApplication.h"
#include "support/Program.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>

using tvk::json;

namespace {

// Sets up the headless application once for all tests and remembers its automation socket for the
// drivers.
struct Environment : tvk::HeadlessApplication {
	Environment()
		: HeadlessApplication("application/x-vnd.Tolvanek-interface-test")
	{
	}
	void SetUp() override
	{
		HeadlessApplication::SetUp();
		// Runs after the base's SetUp and looks with a timeout of 0. The result may therefore be
		// empty, in which case Driver looks again and waits up to 5 seconds.
		fSocket = kit::Remote::WaitForSocket(fDir.Path().string(), "", 0, getpid());
	}

	std::string fSocket;
};

// Registered while statics are initialised, so that it is in place before the tests run.
// GoogleTest owns and deletes it; the pointer is kept to reach fSocket and fDir.
Environment* gEnvironment =
	static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment));

// A remote control of this very process, as a test driver would have.
class Driver {
public:
	// Connects in the constructor, so a test makes its Driver and can ask at once. EXPECT is used
	// because the ASSERT macros return from the function, which a constructor does not allow.
	Driver()
	{
		std::string socket = gEnvironment->fSocket;
		if (socket.empty())
			socket =
				kit::Remote::WaitForSocket(gEnvironment->fDir.Path().string(), "", 5000, getpid());
		EXPECT_TRUE(fRemote.Connect(socket)) << socket;
	}

	// Sends one request and fails the test unless the reply says ok, printing both. The reply is
	// returned even then, so the caller carries on with what it got.
	json Ask(const json& request)
	{
		json reply = fRemote.Request(request);
		EXPECT_TRUE(reply.value("ok", false)) << request.dump() << " -> " << reply.dump();
		return reply;
	}

	// Blocks until the window of that title is on the screen, for 10 seconds at most. Tests call
	// it between Show and the first input.
	void WaitShown(const std::string& title)
	{
		Ask({{"cmd", "wait"}, {"title", title}, {"state", "shown"}, {"timeout_ms", 10000}});
	}

	// Once this succeeds the window has closed, and as a BWindow deletes itself on quitting, a
	// test must not use its pointer any more.
	void WaitGone(const std::string& title)
	{
		Ask({{"cmd", "wait"}, {"title", title}, {"state", "gone"}, {"timeout_ms", 10000}});
	}

private:
	kit::Remote fRemote;
};

// Counts its destruction, to prove who deletes what.
class CountedView : public BView {
public:
	CountedView(BRect frame, uint32 mode, std::atomic<int>* deleted)
		: BView(frame, NULL, mode, 0),
		  fDeleted(deleted)
	{
	}
	~CountedView() override
	{
		// The counter may be null, in which case the destruction goes uncounted.
		if (fDeleted)
			(*fDeleted)++;
	}

private:
	// Belongs to the test and must outlive the view. It is atomic because the window's thread
	// deletes the view while the test's thread reads the count.
	std::atomic<int>* fDeleted;
};

// Records what reaches its hooks, and on which thread.
class ProbeWindow : public BWindow {
public:
	// `nested`: the button two views down, each moved inside its parent, so
	// that its frame in its parent is nowhere near where the window shows it
	// (80, 13, 130, 40).
	ProbeWindow(const char* title, std::atomic<int>* deleted = nullptr, bool nested = false)
		: BWindow(BRect(100, 100, 299, 149), title, B_TITLED_WINDOW, 0),
		  fDeleted(deleted)
	{
		BView* panel = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
		AddChild(panel);
		BView* parent = panel;
		BRect frame(10, 10, 80, 40);
		if (nested) {
			// The offsets add up to the frame promised above: left is 60 + 15 + 5 = 80 and top is
			// 8 + 2 + 3 = 13. The button is 50 wide and 27 high, which gives 130 and 40.
			parent = new BView(BRect(60, 8, 190, 45), NULL, B_FOLLOW_NONE, 0);
			panel->AddChild(parent);
			BBox* box = new BBox(BRect(15, 2, 120, 36));
			parent->AddChild(box);
			parent = box;
			frame = BRect(5, 3, 55, 30);
		}
		// B_NAVIGABLE lets Tab reach the button, which the keyboard part of the click test depends
		// on.
		BButton* button = new BButton(
			frame, NULL, "Press", new BMessage('prss'), B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
		button->SetTarget(this);
		parent->AddChild(button);
	}

	~ProbeWindow() override
	{
		if (fDeleted)
			(*fDeleted)++;
	}

	// Handles the button's message and the shortcut's alike, since both use 'prss'. The results
	// are stored under the lock because the test's thread reads them.
	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'prss') {
			BWindow::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> guard(lock);
		clicks++;
		// find_thread(NULL) is the calling thread, so this records whether the hook ran on the
		// window's own thread.
		onWindowThread = find_thread(NULL) == Thread();
		int32 value = -1;
		// An invoked control adds when, source and be:value to its message. For a push button the
		// value must be 0.
		hasControlFields = message->HasInt64("when") && message->HasPointer("source")
			&& message->FindInt32("be:value", &value) == B_OK && value == 0;
		changed.notify_all();
	}

	// Counts the request before answering, so a test can tell a refused close from one that never
	// arrived.
	bool QuitRequested() override
	{
		std::lock_guard<std::mutex> guard(lock);
		quitRequests++;
		changed.notify_all();
		return allowQuit;
	}

	// The condition is evaluated with the lock held, so it can read the fields directly but must
	// not take the lock itself. The result is false if it does not hold within 10 seconds.
	template <typename Condition>
	bool WaitFor(Condition condition)
	{
		std::unique_lock<std::mutex> guard(lock);
		return changed.wait_for(guard, std::chrono::seconds(10), condition);
	}

	// Guards the fields below. It is separate from the window's own Lock(), so waiting on it does
	// not hold up the window.
	std::mutex lock;
	std::condition_variable changed;
	int clicks = 0;
	int quitRequests = 0;
	bool onWindowThread = false;
	bool hasControlFields = false;
	// False keeps the window open whatever asks it to close. Set it before Show, or under the lock
	// once the window runs, as the window's thread reads it.
	bool allowQuit = false;

private:
	std::atomic<int>* fDeleted;
};

} // namespace

// Each field of a resizing mode names the parent edge that the view's edge
// keeps its distance to; anything else keeps the edge where it is.
struct ResizeCase {
	const char* name;
	uint32 mode;
	// How much the parent grows; negative values shrink it.
	float dw, dh;
	// The child's frame afterwards, in the parent's coordinates. It starts as (20, 10, 59, 39) in
	// each case.
	BRect expected;
};

void PrintTo(const ResizeCase& c, std::ostream* out)
{
	*out << c.name;
}

class ResizingMode : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizingMode, EdgesKeepTheirDistanceToTheNamedParentEdge)
{
	const ResizeCase& c = GetParam();
	BWindow* window = new BWindow(BRect(0, 0, 199, 99), "resize", B_TITLED_WINDOW, 0);
	BView* parent = new BView(window->Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	window->AddChild(parent);
	BView* child = new BView(BRect(20, 10, 59, 39), NULL, c.mode, 0);
	parent->AddChild(child);
	// Resizing the parent is enough to make the child follow; the window is never shown. With
	// B_FOLLOW_RIGHT and 50 more in width both side edges move, 20 to 70 and 59 to 109. With
	// B_FOLLOW_ALL_SIDES the left edge stays at 20 and just the right one goes to 109.
	parent->ResizeBy(c.dw, c.dh);
	EXPECT_EQ(child->Frame(), c.expected) << c.name;
	window->Quit();
}

// A mode has one hex digit an edge: top, left, bottom, right from the highest down. The digit says
// which parent edge to follow, 1 for top, 2 for left, 3 for bottom and 4 for right. So 0x0400 ties
// the left edge to the parent's right: 10 more in width takes it from 20 to 30 while the right
// edge stays at 59.
INSTANTIATE_TEST_SUITE_P(Table, ResizingMode,
	::testing::Values(ResizeCase{"none grows", B_FOLLOW_NONE, 50, 30, BRect(20, 10, 59, 39)},
		ResizeCase{"none shrinks", B_FOLLOW_NONE, -50, -30, BRect(20, 10, 59, 39)},
		ResizeCase{"left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, 50, 30, BRect(20, 10, 59, 39)},
		ResizeCase{"all sides grows", B_FOLLOW_ALL_SIDES, 50, 30, BRect(20, 10, 109, 69)},
		ResizeCase{"all sides shrinks", B_FOLLOW_ALL_SIDES, -10, -5, BRect(20, 10, 49, 34)},
		ResizeCase{"right", B_FOLLOW_RIGHT, 50, 30, BRect(70, 10, 109, 39)},
		ResizeCase{"bottom", B_FOLLOW_BOTTOM, 50, 30, BRect(20, 40, 59, 69)},
		ResizeCase{"left right", B_FOLLOW_LEFT_RIGHT, 50, 30, BRect(20, 10, 109, 39)},
		ResizeCase{"top bottom", B_FOLLOW_TOP_BOTTOM, 50, 30, BRect(20, 10, 59, 69)},
		ResizeCase{
			"right bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, -10, -10, BRect(10, 0, 49, 29)},
		ResizeCase{"only the right edge", 0x0004, 50, 30, BRect(20, 10, 109, 39)},
		ResizeCase{"only the bottom edge", 0x0030, 50, 30, BRect(20, 10, 59, 69)},
		ResizeCase{"only the left edge to the right", 0x0400, 10, 0, BRect(30, 10, 59, 39)},
		ResizeCase{"only the top edge to the bottom", 0x3000, 0, 10, BRect(20, 20, 59, 39)}),
	[](const ::testing::TestParamInfo<ResizeCase>& info) {
		// GoogleTest accepts letters, digits and underscores in these names, so "left top" becomes
		// "left_top". Two cases must not end up with the same name.
		std::string name = info.param.name;
		for (char& c : name)
			if (!isalnum((unsigned char)c))
				c = '_';
		return name;
	});

TEST(ResizingMode, ModesHaveTheirPlatformValues)
{
	// The digits in place: B_FOLLOW_LEFT, 0x0202, ties both the left and the right edge to the
	// parent's left, and B_FOLLOW_TOP, 0x1010, does the same for top and bottom. Combined they
	// fill all four digits, 0x1212.
	EXPECT_EQ(B_FOLLOW_ALL_SIDES, 0x1234u);
	EXPECT_EQ(B_FOLLOW_LEFT, 0x0202u);
	EXPECT_EQ(B_FOLLOW_TOP, 0x1010u);
	EXPECT_EQ(B_FOLLOW_LEFT | B_FOLLOW_TOP, 0x1212u);
	EXPECT_EQ(B_FOLLOW_NONE, 0u);
	EXPECT_EQ((uint32)(B_WILL_DRAW | B_NAVIGABLE), 0x22000000u);
	EXPECT_EQ((uint32)(B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP), 0x2C000000u);
	EXPECT_EQ((uint32)(B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE), 0xA0000000u);
	EXPECT_EQ(B_DOCUMENT_WINDOW, 11);
	EXPECT_EQ(B_FANCY_BORDER, 1);
	EXPECT_EQ(B_ALIGN_CENTER, 2);
	EXPECT_EQ(B_INFO_ALERT, 1);
	EXPECT_EQ(B_WIDTH_AS_USUAL, 0);
}

TEST(ViewOwnership, QuittingAWindowDeletesItAndAllItsViewsOnce)
{
	std::atomic<int> windows{0}, views{0};
	ProbeWindow* window = new ProbeWindow("ownership", &windows);
	window->allowQuit = true;
	// Three counted views, one holding the other two, to show that deletion goes down the tree and
	// not just to the window's direct children.
	BView* box = new CountedView(BRect(0, 0, 50, 50), B_FOLLOW_NONE, &views);
	box->AddChild(new CountedView(BRect(1, 1, 10, 10), B_FOLLOW_NONE, &views));
	box->AddChild(new CountedView(BRect(11, 1, 20, 10), B_FOLLOW_NONE, &views));
	window->ChildAt(0)->AddChild(box);
	window->Show();
	Driver driver;
	driver.WaitShown("ownership");
	// Posted, so QuitRequested is answered on the window's own thread, as it would be for a user's
	// close.
	window->PostMessage(B_QUIT_REQUESTED);
	driver.WaitGone("ownership");
	// The window can be gone from the screen before its views are deleted, so the count is polled
	// instead of read once.
	ASSERT_TRUE(tvk::Eventually([&] { return views == 3; }));
	EXPECT_EQ(windows, 1);
}

TEST(ViewTree, NullNamesAreNotFoundAndParentsAreKnown)
{
	BWindow* window = new BWindow(BRect(0, 0, 99, 99), "tree", B_TITLED_WINDOW, 0);
	BView* content = new BView(window->Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	window->AddChild(content);
	BBox* box = new BBox(BRect(10, 10, 50, 50));
	BStringView* label = new BStringView(BRect(1, 1, 30, 20), NULL, "text");
	box->AddChild(label);
	content->AddChild(box);
	content->AddChild(new BView(BRect(60, 60, 70, 70), "named", B_FOLLOW_NONE, 0));
	EXPECT_EQ(window->ChildAt(0), content);
	// A view added straight to the window has no parent view, although it has a window.
	EXPECT_EQ(content->Parent(), nullptr);
	EXPECT_EQ(box->Parent(), content);
	EXPECT_EQ(label->Window(), window);
	EXPECT_EQ(content->CountChildren(), 2);
	// Several views here have a null name, yet looking for null must not turn up one of them.
	EXPECT_EQ(window->FindView((const char*)NULL), nullptr);
	// "text" is what the label shows and not its name; FindView goes by names.
	EXPECT_EQ(window->FindView("text"), nullptr);
	ASSERT_NE(window->FindView("named"), nullptr);
	// A box and its label take the colour of the panel they sit on.
	content->SetViewColor(100, 100, 150);
	BBox* late = new BBox(BRect(10, 60, 50, 90));
	BStringView* lateLabel = new BStringView(BRect(1, 1, 30, 20), NULL, "late");
	// The label goes into the box before the box goes into the panel, so the panel's colour has to
	// reach both when the box is attached.
	late->AddChild(lateLabel);
	content->AddChild(late);
	EXPECT_EQ(late->ViewColor(), make_color(100, 100, 150));
	EXPECT_EQ(lateLabel->ViewColor(), make_color(100, 100, 150));
	// A view with no parent to take a colour from is white.
	EXPECT_EQ(BView(BRect(), NULL, 0, 0).ViewColor(), make_color(255, 255, 255));
	window->Quit();
}

TEST(Button, ClickReachesMessageReceivedOnTheWindowThread)
{
	ProbeWindow* window = new ProbeWindow("clicks");
	window->allowQuit = true;
	window->Show();
	Driver driver;
	driver.WaitShown("clicks");
	driver.Ask({{"cmd", "click"}, {"window", "clicks"}, {"view", "Press"}});
	// Waits for the first click to be counted before more input is sent, so the flags read next
	// belong to it.
	ASSERT_TRUE(window->WaitFor([&] { return window->clicks == 1; }));
	EXPECT_TRUE(window->onWindowThread);
	EXPECT_TRUE(window->hasControlFields);

	// Pressed inside but released outside: no click.
	driver.Ask({{"cmd", "mouse"}, {"window", "clicks"}, {"action", "down"}, {"point", {20, 20}}});
	// Leaves the button, which spans (10, 10) to (80, 40), with the mouse still held, so that the
	// release falls outside it.
	driver.Ask({{"cmd", "mouse"}, {"window", "clicks"}, {"action", "moved"}, {"point", {150, 40}}});
	driver.Ask({{"cmd", "mouse"}, {"window", "clicks"}, {"action", "up"}, {"point", {150, 40}}});
	// Focus by Tab, then space presses the focused button.
	driver.Ask({{"cmd", "key"}, {"window", "clicks"}, {"key", "Tab"}});
	driver.Ask({{"cmd", "key"}, {"window", "clicks"}, {"key", "Space"}});
	// Two in all: one from the click and one from Space, with nothing added by the release
	// outside.
	ASSERT_TRUE(window->WaitFor([&] { return window->clicks == 2; }));
	json tree = driver.Ask({{"cmd", "tree"}, {"window", "clicks"}})["tree"];
	// The window's first child is the panel, whose first child is the button. It keeps the focus
	// after Space.
	EXPECT_TRUE(tree["children"][0]["children"][0]["focused"].get<bool>());

	driver.Ask({{"cmd", "close"}, {"window", "clicks"}});
	driver.WaitGone("clicks");
}

TEST(Window, ShortcutSendsItsMessageToItsTargetUntilRemoved)
{
	ProbeWindow* window = new ProbeWindow("shortcuts");
	window->allowQuit = true;
	// No target is named, so the message goes to the window itself, where MessageReceived counts
	// it as a click.
	window->AddShortcut('p', B_SHIFT_KEY, new BMessage('prss'));
	window->Show();
	Driver driver;
	driver.WaitShown("shortcuts");
	auto press = [&](const json& modifiers) {
		driver.Ask(
			{{"cmd", "key"}, {"window", "shortcuts"}, {"key", "p"}, {"modifiers", modifiers}});
		// Waiting for the window to be idle makes an unchanged count mean something: the key has
		// been dealt with and sent nothing, rather than still being on its way.
		driver.Ask(
			{{"cmd", "wait"}, {"window", "shortcuts"}, {"state", "idle"}, {"timeout_ms", 10000}});
		std::lock_guard<std::mutex> guard(window->lock);
		return window->clicks;
	};
	EXPECT_EQ(press({"command", "shift"}), 1);
	EXPECT_EQ(press({"control", "shift"}), 2) << "Ctrl stands for Command";
	EXPECT_EQ(press({"command"}), 2) << "shift is part of this shortcut";
	EXPECT_EQ(press({"shift"}), 2) << "a shortcut takes Command";
	window->RemoveShortcut('p', B_SHIFT_KEY);
	EXPECT_EQ(press({"command", "shift"}), 2);

	// The test added no shortcut for Command-W; the window closes on it by itself, and allowQuit
	// lets it go.
	driver.Ask({{"cmd", "key"}, {"window", "shortcuts"}, {"key", "w"}, {"modifiers", {"command"}}});
	driver.WaitGone("shortcuts");
}

// A settings panel: two check boxes (one disabled), a group of three radio
// buttons in a box, and two more radio buttons on the panel itself; every
// message its controls send is kept.
class ChoicesWindow : public BWindow {
public:
	// One control message, copied out when it arrives so that the test can look at it without
	// touching the control.
	struct Sent {
		uint32 what;
		int32 value;
		std::string label;
	};

	explicit ChoicesWindow(const char* title)
		: BWindow(BRect(100, 100, 399, 249), title, B_TITLED_WINDOW, 0)
	{
		BView* panel = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
		AddChild(panel);
		wrap = new BCheckBox(BRect(10, 10, 120, 25), NULL, "Wrap lines", new BMessage('wrap'));
		locked = new BCheckBox(BRect(10, 30, 120, 45), NULL, "Locked", new BMessage('lock'));
		locked->SetEnabled(false);
		panel->AddChild(wrap);
		panel->AddChild(locked);
		// Radio buttons exclude each other within one parent. The box therefore makes these three
		// a group of their own, apart from Left and Right on the panel.
		BBox* sizes = new BBox(BRect(130, 10, 280, 90));
		const char* labels[] = {"Small", "Medium", "Large"};
		for (int32 i = 0; i < 3; i++) {
			size[i] = new BRadioButton(
				BRect(10, 10 + 20 * i, 140, 25 + 20 * i), NULL, labels[i], new BMessage('size'));
			sizes->AddChild(size[i]);
		}
		size[0]->SetValue(B_CONTROL_ON);
		panel->AddChild(sizes);
		left = new BRadioButton(BRect(10, 100, 120, 115), NULL, "Left", new BMessage('side'));
		right = new BRadioButton(BRect(10, 120, 120, 135), NULL, "Right", new BMessage('side'));
		// Setting a value from the program sends no message, so fSent starts out empty and the
		// tests can count from zero.
		left->SetValue(B_CONTROL_ON);
		panel->AddChild(left);
		panel->AddChild(right);
	}

	void MessageReceived(BMessage* message) override
	{
		// The controls were given no target, so their messages come to the window they are in. A
		// message without a source pointer is not from a control and goes on to BWindow.
		BControl* source = nullptr;
		if (message->FindPointer("source", (void**)&source) != B_OK) {
			BWindow::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> guard(fLock);
		// The pointer is used here, on the window's thread, and the label is copied. A missing
		// value is stored as -1, which neither on nor off uses.
		fSent.push_back({message->what, message->GetInt32("be:value", -1), source->Label()});
		fChanged.notify_all();
	}

	// Waits for the count-th message and returns them all.
	std::vector<Sent> WaitForSent(size_t count)
	{
		std::unique_lock<std::mutex> guard(fLock);
		// When 10 seconds pass first, the shorter list is returned, so callers must check its size
		// before they index it.
		fChanged.wait_for(guard, std::chrono::seconds(10), [&] { return fSent.size() >= count; });
		return fSent;
	}

	// The values, read under the window's lock as the window thread sets them.
	std::vector<int32> Values(std::initializer_list<BControl*> controls)
	{
		std::vector<int32> values;
		// With the window no longer there to lock, the empty result makes the caller's comparison
		// fail.
		if (!Lock())
			return values;
		for (BControl* control : controls)
			values.push_back(control->Value());
		Unlock();
		return values;
	}

	BCheckBox* wrap;
	BCheckBox* locked;
	BRadioButton* size[3];
	BRadioButton* left;
	BRadioButton* right;

private:
	// Guards fSent between the window's thread and the test's. The controls themselves are guarded
	// by the window's Lock(), as in Values.
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<Sent> fSent;
};

void Click(Driver& driver, const char* window, const char* view)
{
	driver.Ask({{"cmd", "click"}, {"window", window}, {"view", view}});
}

TEST(CheckBox, AClickTurnsItOverAndSendsTheNewValue)
{
	ChoicesWindow* window = new ChoicesWindow("check boxes");
	window->Show();
	Driver driver;
	driver.WaitShown("check boxes");
	Click(driver, "check boxes", "Wrap lines");
	Click(driver, "check boxes", "Wrap lines");
	// The box starts off, so the first click must report on and the second off.
	std::vector<ChoicesWindow::Sent> sent = window->WaitForSent(2);
	ASSERT_EQ(sent.size(), 2u);
	EXPECT_EQ(sent[0].what, uint32('wrap'));
	EXPECT_EQ(sent[0].value, B_CONTROL_ON);
	EXPECT_EQ(sent[1].value, B_CONTROL_OFF);

	// Pressed on it, released beside it: nothing. A disabled box takes no
	// click. Tab to the first box and space turns it over.
	driver.Ask(
		{{"cmd", "mouse"}, {"window", "check boxes"}, {"action", "down"}, {"point", {15, 17}}});
	driver.Ask(
		{{"cmd", "mouse"}, {"window", "check boxes"}, {"action", "moved"}, {"point", {200, 140}}});
	driver.Ask(
		{{"cmd", "mouse"}, {"window", "check boxes"}, {"action", "up"}, {"point", {200, 140}}});
	// The click itself is accepted by the socket, but the disabled box must send no message for
	// it.
	Click(driver, "check boxes", "Locked");
	driver.Ask({{"cmd", "key"}, {"window", "check boxes"}, {"key", "Tab"}});
	driver.Ask({{"cmd", "key"}, {"window", "check boxes"}, {"key", "Space"}});
	sent = window->WaitForSent(3);
	ASSERT_EQ(sent.size(), 3u);
	// The third message has to be the one Space caused. The two clicks left the box off, so it
	// reports on.
	EXPECT_EQ(sent[2].label, "Wrap lines");
	EXPECT_EQ(sent[2].value, B_CONTROL_ON);
	EXPECT_EQ(window->Values({window->wrap, window->locked}), (std::vector<int32>{1, 0}));

	driver.Ask({{"cmd", "close"}, {"window", "check boxes"}});
	driver.WaitGone("check boxes");
}

TEST(RadioButton, TurningOneOnTurnsTheOthersOfItsParentOff)
{
	ChoicesWindow* window = new ChoicesWindow("radio buttons");
	window->Show();
	Driver driver;
	driver.WaitShown("radio buttons");
	Click(driver, "radio buttons", "Large");
	// Clicking a button that is on already leaves it on, but still sends its message.
	Click(driver, "radio buttons", "Large");
	Click(driver, "radio buttons", "Right");
	std::vector<ChoicesWindow::Sent> sent = window->WaitForSent(3);
	ASSERT_EQ(sent.size(), 3u);
	// Every click tells the target, the one on the button already on too.
	for (int32 i : {0, 1}) {
		EXPECT_EQ(sent[i].what, uint32('size'));
		EXPECT_EQ(sent[i].label, "Large");
		EXPECT_EQ(sent[i].value, B_CONTROL_ON);
	}
	EXPECT_EQ(sent[2].label, "Right");
	auto* w = window;
	// Small and Left were on at the start. Large has turned Small off inside the box, and Right
	// has turned Left off on the panel, without either group touching the other.
	EXPECT_EQ(w->Values({w->size[0], w->size[1], w->size[2], w->left, w->right}),
		(std::vector<int32>{0, 0, 1, 0, 1}))
		<< "one group in the box, one on the panel";

	// The program's own SetValue excludes the same way, and off stays off.
	ASSERT_TRUE(window->Lock());
	window->size[1]->SetValue(B_CONTROL_ON);
	// Turning one off must not turn its neighbour on, so the panel's group ends with neither Left
	// nor Right chosen.
	window->right->SetValue(B_CONTROL_OFF);
	window->Unlock();
	EXPECT_EQ(w->Values({w->size[0], w->size[1], w->size[2], w->left, w->right}),
		(std::vector<int32>{0, 1, 0, 0, 0}));

	driver.Ask({{"cmd", "close"}, {"window", "radio buttons"}});
	driver.WaitGone("radio buttons");
}

TEST(Toggles, PreferredSizeHoldsTheMarkAndTheWholeLabel)
{
	// Neither control is put in a window; the preferred size has to be worked out from the font
	// and the label alone.
	BCheckBox box(BRect(0, 0, 5, 5), NULL, "A rather long label", NULL);
	BRadioButton radio(BRect(0, 0, 5, 5), NULL, "", NULL);
	float width = 0, height = 0;
	box.GetPreferredSize(&width, &height);
	EXPECT_GE(width, kit::look::kToggleLabelLeft + box.StringWidth("A rather long label"));
	EXPECT_GE(height, kit::look::kToggleMarkSize + 1);
	box.ResizeToPreferred();
	// A rectangle's width is its right minus its left, so the preferred size becomes the right
	// bottom corner.
	EXPECT_EQ(box.Bounds(), BRect(0, 0, width, height));
	radio.GetPreferredSize(&width, &height);
	EXPECT_GE(width, kit::look::kToggleMarkSize);
	// With an empty label there is room for the mark but next to nothing where the label would
	// begin.
	EXPECT_LT(width, kit::look::kToggleLabelLeft + 4);
}

// A slider from 0 to 100 without a label, so that its bar's row starts at its
// top; every message it sends is kept.
class SliderWindow : public BWindow {
public:
	explicit SliderWindow(const char* title)
		: BWindow(BRect(100, 100, 329, 179), title, B_TITLED_WINDOW, 0)
	{
		BView* panel = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
		AddChild(panel);
		slider = new BSlider(BRect(10, 10, 209, 40), NULL, NULL, new BMessage('done'), 0, 100);
		// Two messages tell the stages apart: 'mod ' reports a change while the mouse is down,
		// 'done' the value the slider was left at.
		slider->SetModificationMessage(new BMessage('mod '));
		slider->SetKeyIncrementValue(10);
		panel->AddChild(slider);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'done' && message->what != 'mod ') {
			BWindow::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> guard(fLock);
		fSent.push_back({message->what, message->GetInt32("be:value", -1)});
		fChanged.notify_all();
	}

	// Waits for the next message `what` and returns all since the last call.
	std::vector<std::pair<uint32, int32>> TakeUntil(uint32 what)
	{
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait_for(guard, std::chrono::seconds(10), [&] {
			return std::any_of(
				fSent.begin(), fSent.end(), [&](auto& m) { return m.first == what; });
		});
		// Hands over the list and empties it under the lock, so the next call sees just what came
		// later. After a timeout the list may lack the awaited message.
		return std::exchange(fSent, {});
	}

	int32 Value()
	{
		// -1 lies outside the slider's range of 0 to 100, so a failed lock cannot be mistaken for
		// a value.
		if (!Lock())
			return -1;
		int32 value = slider->Value();
		Unlock();
		return value;
	}

	BSlider* slider;

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<std::pair<uint32, int32>> fSent;
};

TEST(Slider, AClickOnTheBarBringsTheThumbThereAndTheEndsAreTheLimits)
{
	SliderWindow* window = new SliderWindow("slider clicks");
	window->Show();
	Driver driver;
	driver.WaitShown("slider clicks");
	struct Case {
		float x; // in the window
		// A range, because the value depends on where the thumb's centre can run and on rounding.
		int32 low, high;
	};
	// The slider spans 10 to 209 in the window. 110 is about half way, so near 50, and 160 is
	// about three quarters, so near 75. 205 and 12 are close enough to the ends to give the limits
	// exactly.
	const Case cases[] = {{110, 47, 53}, {205, 100, 100}, {12, 0, 0}, {160, 72, 78}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.x);
		for (const char* action : {"down", "up"}) {
			driver.Ask({{"cmd", "mouse"}, {"window", "slider clicks"}, {"action", action},
				{"point", {c.x, 17}}});
		}
		auto sent = window->TakeUntil('done');
		ASSERT_FALSE(sent.empty());
		EXPECT_EQ(sent.back().first, uint32('done'));
		EXPECT_GE(sent.back().second, c.low);
		EXPECT_LE(sent.back().second, c.high);
		// The last message and the slider must agree, so no change goes unreported.
		EXPECT_EQ(window->Value(), sent.back().second);
	}
	// Below the bar's row is no bar: a press there moves nothing, and the
	// next message is that of the click after it.
	for (float y : {37.0f, 17.0f}) {
		for (const char* action : {"down", "up"}) {
			driver.Ask({{"cmd", "mouse"}, {"window", "slider clicks"}, {"action", action},
				{"point", {30, y}}});
		}
	}
	auto sent = window->TakeUntil('done');
	// Both messages come from the click at 17: the change and the end. The press at 37 came first
	// and would have put its own ahead of them.
	ASSERT_EQ(sent.size(), 2u);
	EXPECT_EQ(sent[0].first, uint32('mod '));
	// 30 is 20 units into a slider about 200 wide, so roughly 10.
	EXPECT_LT(sent[0].second, 15);
	driver.Ask({{"cmd", "close"}, {"window", "slider clicks"}});
	driver.WaitGone("slider clicks");
}

TEST(Slider, DraggingTheThumbReportsEachChangeThenTheValueItWasLeftAt)
{
	SliderWindow* window = new SliderWindow("slider drags");
	window->Show();
	Driver driver;
	driver.WaitShown("slider drags");
	auto mouse = [&](const char* action, float x) {
		driver.Ask(
			{{"cmd", "mouse"}, {"window", "slider drags"}, {"action", action}, {"point", {x, 17}}});
	};
	// Where the thumb's centre runs, in the window: the slider is at 10, 10.
	kit::look::SliderFace face{nullptr, nullptr, nullptr, nullptr, 0, 0, 0, false,
		kit::look::kSliderBarColor, nullptr, kit::look::kSliderBarThickness, 0};
	// Uses the slider's own size, 199 by 30, so the layout gives the run of its thumb without
	// fixed pixel numbers in the test.
	kit::look::SliderLayout layout = kit::look::LayoutSlider(BRect(0, 0, 199, 30), face);
	float first = 10 + layout.firstCentre;
	float span = layout.lastCentre - layout.firstCentre;
	// Taken 4 units right of its centre, it moves as far as the mouse does:
	// a quarter of the way is a quarter of the range, not where the mouse is.
	mouse("down", first + 4);
	// The 4 units between the mouse and the thumb's centre are kept through the whole drag, so
	// this gives 25 exactly. A thumb that jumped to the mouse would be off by those 4 units.
	mouse("moved", first + 4 + span / 4);
	mouse("moved", first + 4 + span / 2);
	mouse("moved", 400); // far past the end: the limit
	// Coming back from beyond the end, the thumb must pick up the same offset again and give 70.
	mouse("moved", first + 4 + span * 0.7f);
	mouse("up", first + 4 + span * 0.7f);
	auto sent = window->TakeUntil('done');
	// Four moves make four changes, and the release makes the fifth message. Pressing on the thumb
	// sends nothing, as it changes nothing.
	ASSERT_EQ(sent.size(), 5u);
	for (size_t i = 0; i + 1 < sent.size(); i++)
		EXPECT_EQ(sent[i].first, uint32('mod ')) << i;
	EXPECT_EQ(sent[0].second, 25);
	EXPECT_EQ(sent[1].second, 50);
	EXPECT_EQ(sent[2].second, 100);
	EXPECT_EQ(sent[3].second, 70);
	EXPECT_EQ(sent[4], std::make_pair(uint32('done'), 70)) << "the up at the same place adds none";
	driver.Ask({{"cmd", "close"}, {"window", "slider drags"}});
	driver.WaitGone("slider drags");
}

TEST(Slider, KeysMoveItByTheIncrementAndStopAtTheLimits)
{
	SliderWindow* window = new SliderWindow("slider keys");
	window->Show();
	Driver driver;
	driver.WaitShown("slider keys");
	// Gives the slider the focus, without which the keys below would not reach it.
	driver.Ask({{"cmd", "key"}, {"window", "slider keys"}, {"key", "Tab"}});
	struct Case {
		const char* key;
		int32 value;
	};
	// Each key starts from the value the one before left: 0, then 10, 20, 10, 100, 90 and back to
	// 0.
	const Case cases[] = {
		{"Right", 10}, {"Up", 20}, {"Left", 10}, {"End", 100}, {"Down", 90}, {"Home", 0}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.key);
		driver.Ask({{"cmd", "key"}, {"window", "slider keys"}, {"key", c.key}});
		auto sent = window->TakeUntil('done');
		// A key sends 'done' alone, with no 'mod ' ahead of it.
		ASSERT_EQ(sent.size(), 1u);
		EXPECT_EQ(sent[0].second, c.value);
	}
	// At a limit a key past it sends nothing: the next message is End's.
	driver.Ask({{"cmd", "key"}, {"window", "slider keys"}, {"key", "Left"}});
	driver.Ask({{"cmd", "key"}, {"window", "slider keys"}, {"key", "End"}});
	auto sent = window->TakeUntil('done');
	// The value was 0 after Home, so Left had nowhere to go. A message from it would have been
	// waiting here before End's.
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].second, 100);

	ASSERT_TRUE(window->Lock());
	// The program's values are held to the limits as the user's are: 500 becomes 100 and -7
	// becomes 0.
	window->slider->SetValue(500);
	EXPECT_EQ(window->slider->Value(), 100);
	window->slider->SetValue(-7);
	EXPECT_EQ(window->slider->Value(), 0);
	// A position is a fraction of the range, so 0.5 of 0 to 100 is 50.
	window->slider->SetPosition(0.5f);
	EXPECT_EQ(window->slider->Value(), 50);
	EXPECT_FLOAT_EQ(window->slider->Position(), 0.5f);
	window->Unlock();
	driver.Ask({{"cmd", "close"}, {"window", "slider keys"}});
	driver.WaitGone("slider keys");
}

TEST(StatusBar, UpdatesAddUpWithinTheMaximumAndResetStartsAgain)
{
	BStatusBar bar(BRect(0, 0, 199, 30), NULL, "Scanning", "files");
	bar.Update(30, "/boot");
	// Update adds to the value: 30 + 90 would be 120 and stops at the maximum of 100. The null
	// text leaves "/boot" standing.
	bar.Update(90, NULL, "120");
	EXPECT_EQ(bar.CurrentValue(), 100);
	EXPECT_STREQ(bar.Text(), "/boot");
	EXPECT_STREQ(bar.TrailingText(), "120");
	bar.Update(-500);
	EXPECT_EQ(bar.CurrentValue(), 0);
	bar.SetMaxValue(200);
	// The same update as a message, handed to the bar directly since it is in no window. 0 + 150
	// fits under the raised maximum of 200.
	BMessage update(B_UPDATE_STATUS_BAR);
	update.AddFloat("delta", 150);
	update.AddString("text", "/boot/home");
	bar.MessageReceived(&update);
	EXPECT_EQ(bar.CurrentValue(), 150);
	EXPECT_STREQ(bar.Text(), "/boot/home");
	bar.SetMaxValue(100);
	EXPECT_EQ(bar.CurrentValue(), 100) << "a lower maximum takes the value down with it";

	// Moves the maximum away from 100, so that the reset can be seen to bring it back.
	bar.SetMaxValue(50);
	BMessage reset(B_RESET_STATUS_BAR);
	reset.AddString("label", "Writing");
	bar.MessageReceived(&reset);
	EXPECT_EQ(bar.CurrentValue(), 0);
	EXPECT_EQ(bar.MaxValue(), 100);
	// The reset takes the text away and, as its message names no trailing label, "files" as well.
	EXPECT_EQ(bar.Text(), nullptr);
	EXPECT_STREQ(bar.Label(), "Writing");
	EXPECT_EQ(bar.TrailingLabel(), nullptr);
}

// A click on a view, by its label or its path, lands where the window shows
// it, not at its frame in its parent.
TEST(Button, AClickFindsAButtonInsideMovedViews)
{
	ProbeWindow* window = new ProbeWindow("nested", nullptr, true);
	window->allowQuit = true;
	window->Show();
	Driver driver;
	driver.WaitShown("nested");
	const json tree = driver.Ask({{"cmd", "tree"}, {"window", "nested"}})["tree"];
	// Down from the window: the panel, the moved view, the box and the button. The path {0, 0, 0,
	// 0} further on takes the same four steps.
	const json& button = tree["children"][0]["children"][0]["children"][0]["children"][0];
	EXPECT_EQ(button["role"], "push_button") << tree.dump();
	EXPECT_EQ(button["window_frame"], json::array({80, 13, 130, 40}));
	EXPECT_EQ(button["frame"], json::array({5, 3, 55, 30}));
	EXPECT_EQ(button["actions"], json::array({"click"}));
	const json& box = tree["children"][0]["children"][0]["children"][0];
	EXPECT_EQ(box["role"], "box");
	EXPECT_EQ(tree["role"], "window");

	const json reply = driver.Ask({{"cmd", "click"}, {"window", "nested"}, {"view", "Press"}});
	// The middle of the window frame: (80 + 130) / 2 = 105, and (13 + 40) / 2 = 26.5, given as 26.
	// From the button's frame in its parent it would have been (30, 16).
	EXPECT_EQ(reply["point"], json::array({105, 26}));
	ASSERT_TRUE(window->WaitFor([&] { return window->clicks == 1; }));
	driver.Ask({{"cmd", "click"}, {"window", "nested"}, {"path", {0, 0, 0, 0}}});
	ASSERT_TRUE(window->WaitFor([&] { return window->clicks == 2; }));

	driver.Ask({{"cmd", "close"}, {"window", "nested"}});
	driver.WaitGone("nested");
}

// The first node, depth-first, whose label is `label`.
const json* FindLabelled(const json& node, const std::string& label)
{
	// A node without a label counts as having an empty one. The pointer returned leads into the
	// tree passed in, which must outlive it.
	if (node.value("label", "") == label)
		return &node;
	for (const json& child : node["children"]) {
		if (const json* found = FindLabelled(child, label))
			return found;
	}
	return nullptr;
}

// Looks for one name in a node's list of states; the order of the list does not matter.
bool HasState(const json& node, const char* state)
{
	for (const json& s : node["states"]) {
		if (s == state)
			return true;
	}
	return false;
}

TEST(Controls, SayWhatTheyAreTheirStateAndTheirValue)
{
	ChoicesWindow* window = new ChoicesWindow("described");
	BStatusBar* progress = new BStatusBar(BRect(130, 100, 289, 140), NULL, "Scanning", "files");
	BSlider* delay =
		new BSlider(BRect(130, 100, 289, 140), NULL, "Delay", new BMessage('dlay'), 0, 30);
	// The controls are changed from the test's thread, which takes the window's lock, even though
	// the window is not shown yet.
	ASSERT_TRUE(window->Lock());
	progress->Update(42, "/boot/home", "42");
	delay->SetValue(12);
	delay->SetKeyIncrementValue(3);
	window->wrap->SetValue(B_CONTROL_ON);
	window->ChildAt(0)->AddChild(progress);
	window->ChildAt(0)->AddChild(delay);
	window->Unlock();
	window->Show();
	Driver driver;
	driver.WaitShown("described");
	json tree = driver.Ask({{"cmd", "tree"}, {"window", "described"}})["tree"];

	struct Case {
		const char* label;
		const char* role;
		bool checked;
		bool enabled;
	};
	const Case cases[] = {{"Wrap lines", "check_box", true, true},
		{"Locked", "check_box", false, false}, {"Small", "radio_button", true, true},
		{"Medium", "radio_button", false, true}, {"Delay", "slider", false, true},
		{"Scanning", "progress_bar", false, true}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		const json* node = FindLabelled(tree, c.label);
		// Stops here if the label is missing, since the pointer is dereferenced right below.
		ASSERT_NE(node, nullptr);
		EXPECT_EQ((*node)["role"], c.role);
		EXPECT_EQ(HasState(*node, "checked"), c.checked);
		EXPECT_EQ((*node)["enabled"], c.enabled);
		// The slider and the progress bar cannot be checked, so they are left out. The disabled
		// box still has to list its one action.
		if (std::string(c.role) == "check_box" || std::string(c.role) == "radio_button") {
			EXPECT_TRUE(HasState(*node, "checkable"));
			EXPECT_EQ((*node)["actions"].size(), 1u);
		}
	}
	const json& slider = *FindLabelled(tree, "Delay");
	EXPECT_EQ(slider["value"]["current"], 12);
	EXPECT_EQ(slider["value"]["minimum"], 0);
	EXPECT_EQ(slider["value"]["maximum"], 30);
	EXPECT_EQ(slider["value"]["increment"], 3);
	const json& bar = *FindLabelled(tree, "Scanning");
	EXPECT_EQ(bar["value"]["current"], 42);
	EXPECT_EQ(bar["value"]["maximum"], 100);
	// Put together from the text, the trailing text "42" and the trailing label "files".
	EXPECT_EQ(bar["text"], "/boot/home 42 files");

	// What a click changes, the next tree says.
	Click(driver, "described", "Medium");
	// Asks for a new tree each time until the click has taken effect. Both halves must hold in the
	// same tree: Medium on and Small off.
	ASSERT_TRUE(tvk::Eventually([&] {
		json now = driver.Ask({{"cmd", "tree"}, {"window", "described"}})["tree"];
		return HasState(*FindLabelled(now, "Medium"), "checked")
			&& !HasState(*FindLabelled(now, "Small"), "checked");
	}));
	driver.Ask({{"cmd", "close"}, {"window", "described"}});
	driver.WaitGone("described");
}

TEST(Window, CloseBoxAsksQuitRequestedAndFalseKeepsTheWindow)
{
	std::atomic<int> deleted{0};
	ProbeWindow* window = new ProbeWindow("closing", &deleted);
	window->Show();
	Driver driver;
	driver.WaitShown("closing");
	driver.Ask({{"cmd", "close"}, {"window", "closing"}});
	ASSERT_TRUE(window->WaitFor([&] { return window->quitRequests == 1; }));
	// Lets the window finish with the refused request first, so that a deletion it caused would
	// show in the count below.
	driver.Ask({{"cmd", "wait"}, {"window", "closing"}, {"state", "idle"}, {"timeout_ms", 10000}});
	EXPECT_EQ(deleted, 0);
	{
		// The window's thread reads this flag in QuitRequested, so once the window is shown it is
		// changed under the lock.
		std::lock_guard<std::mutex> guard(window->lock);
		window->allowQuit = true;
	}
	driver.Ask({{"cmd", "close"}, {"window", "closing"}});
	driver.WaitGone("closing");
	ASSERT_TRUE(tvk::Eventually([&] { return deleted == 1; }));
}

TEST(Alert, GoBlocksUntilAButtonIsPressedAndReturnsItsIndex)
{
	for (int pressed = 0; pressed < 3; pressed++) {
		const char* labels[] = {"One", "Two", "Three"};
		// Made and run on one thread, as a program does.
		std::future<int32> result = std::async(std::launch::async, [&] {
			// Go does not return until a button is pressed, so the alert has a thread of its own
			// while the test presses from outside. Go also deletes the alert, so there is no
			// delete here.
			BAlert* alert =
				new BAlert("choose", "Pick one of three.", labels[0], labels[1], labels[2]);
			EXPECT_EQ(alert->Type(), B_MODAL_WINDOW);
			return alert->Go();
		});
		Driver driver;
		driver.WaitShown("choose");
		// Not ready after 100 ms, with the alert on the screen: Go really is waiting for a button.
		EXPECT_EQ(result.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
		json tree = driver.Ask({{"cmd", "tree"}, {"window", "choose"}})["tree"];
		// The last button is the default one.
		EXPECT_TRUE(tree["children"][0]["children"][1]["default"].get<bool>()) << tree.dump();
		// The third button is pressed through Enter, which shows that the default one takes it;
		// the other two are clicked by label.
		if (pressed == 2)
			driver.Ask({{"cmd", "key"}, {"window", "choose"}, {"key", "Enter"}});
		else
			driver.Ask({{"cmd", "click"}, {"window", "choose"}, {"view", labels[pressed]}});
		// Checked before get(), which would wait without limit if the alert never ended.
		ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
		EXPECT_EQ(result.get(), pressed);
		// The next round opens an alert with the same title, so this one has to be gone before it
		// is looked for.
		driver.WaitGone("choose");
	}
}

// The default button has the keyboard focus from the start, so Space
// presses it as Enter does; a button's own key presses that one.
TEST(Alert, SpacePressesTheDefaultButtonAndShortcutsTheirOwn)
{
	struct Case {
		const char* key;
		int32 pressed;
	};
	// Space is pressed with no Tab before it and must reach the default button, index 2. Escape
	// and t go to the buttons they were set for, 0 and 1.
	for (const Case& c : {Case{"Space", 2}, Case{"Escape", 0}, Case{"t", 1}}) {
		std::future<int32> result = std::async(std::launch::async, [] {
			BAlert* alert = new BAlert("keys", "Press a key.", "Cancel", "Two", "Three");
			alert->SetShortcut(0, B_ESCAPE);
			alert->SetShortcut(1, 't');
			EXPECT_EQ(alert->Shortcut(0), B_ESCAPE);
			// A button that was given no shortcut reports 0.
			EXPECT_EQ(alert->Shortcut(2), 0);
			return alert->Go();
		});
		Driver driver;
		driver.WaitShown("keys");
		json tree = driver.Ask({{"cmd", "tree"}, {"window", "keys"}})["tree"];
		EXPECT_TRUE(tree["children"][0]["children"][1]["focused"].get<bool>()) << tree.dump();
		driver.Ask({{"cmd", "key"}, {"window", "keys"}, {"key", c.key}});
		ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.key;
		EXPECT_EQ(result.get(), c.pressed) << c.key;
		driver.WaitGone("keys");
	}
}

TEST(Window, MadeOnOneThreadShownFromAnother)
{
	ProbeWindow* window = new ProbeWindow("elsewhere");
	window->allowQuit = true;
	// The thread that showed the window has ended before the first request, so the window must not
	// depend on it or on the one that made it.
	std::thread([window] { window->Show(); }).join();
	Driver driver;
	driver.WaitShown("elsewhere");
	driver.Ask({{"cmd", "click"}, {"window", "elsewhere"}, {"view", "Press"}});
	ASSERT_TRUE(window->WaitFor([&] { return window->clicks == 1; }));
	driver.Ask({{"cmd", "close"}, {"window", "elsewhere"}});
	driver.WaitGone("elsewhere");
}

TEST(Alert, ClosingItDoesNotDismissIt)
{
	std::future<int32> result = std::async(std::launch::async,
		[] { return (new BAlert("stay", "Only the button ends me.", "Done"))->Go(); });
	Driver driver;
	driver.WaitShown("stay");
	// The same request a close box makes, sent directly. The idle wait after it makes sure the
	// alert has dealt with it before the future is checked.
	driver.Ask({{"cmd", "post"}, {"window", "stay"}, {"what", B_QUIT_REQUESTED}});
	driver.Ask({{"cmd", "wait"}, {"window", "stay"}, {"state", "idle"}, {"timeout_ms", 10000}});
	EXPECT_EQ(result.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
	driver.Ask({{"cmd", "click"}, {"window", "stay"}, {"view", "Done"}});
	// 0 is the index of the single button, so the alert ended through it and not through the
	// earlier request.
	EXPECT_EQ(result.get(), 0);
}

// A window centred by the display server, as every alert is between its
// layout and its showing: nobody waits for the server to do it, yet the
// frame says where the window is at once, a resize after it keeps the
// centred left-top, and a move after it is where the window goes.
TEST(Window, CentringIsSeenAtOnceAndWhatTheProgramDoesNextWins)
{
	struct Case {
		const char* title;
		// What the program does straight after centring, and the frame that must come of it,
		// worked out from the centred one.
		std::function<void(BWindow*)> after;
		std::function<BRect(BRect centred)> expected;
	};
	const Case cases[] = {
		{"centred", [](BWindow*) {}, [](BRect centred) { return centred; }},
		{"centred, then moved", [](BWindow* w) { w->MoveTo(30, 40); },
			[](BRect centred) { return centred.OffsetToCopy(30, 40); }},
		{"centred, then resized", [](BWindow* w) { w->ResizeTo(299, 99); },
			[](BRect centred) {
				// ResizeTo sets right minus left and bottom minus top, so 299 and 99 are added to
				// the left top that centring chose.
				return BRect(centred.left, centred.top, centred.left + 299, centred.top + 99);
			}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		ProbeWindow* window = new ProbeWindow(c.title);
		window->allowQuit = true;
		// The display server is up once there is a window.
		const BRect screen = kit::DisplayServer::Get()->ScreenFrame();
		const BRect made = window->Frame();
		const BPoint origin = kit::CentreIn(screen, made.Width(), made.Height());
		// Moves the frame's left top to the centred origin and keeps its size.
		const BRect centred = made.OffsetToCopy(origin.x, origin.y);
		// If the window already stood in the centre, a CenterOnScreen that did nothing would pass
		// unnoticed.
		ASSERT_NE(made.LeftTop(), centred.LeftTop());
		window->CenterOnScreen();
		c.after(window);
		const BRect expected = c.expected(centred);
		// Read before Show and without a wait: the frame must be right as soon as the calls
		// return.
		EXPECT_EQ(window->Frame(), expected);
		window->Show();
		Driver driver;
		driver.WaitShown(c.title);
		json frame;
		// Asks through the socket where the window is, so the frame is checked from outside as
		// well as from the BWindow.
		const json listed = driver.Ask({{"cmd", "windows"}});
		for (const json& each : listed["windows"]) {
			if (each["title"] == c.title)
				frame = each["frame"];
		}
		// With no window of that title in the list, the frame stays null and the comparison fails,
		// printing the list.
		EXPECT_EQ(
			frame, json::array({expected.left, expected.top, expected.right, expected.bottom}))
			<< listed.dump();
		// Showing the window must not bring back an earlier position or size.
		EXPECT_EQ(window->Frame(), expected);
		driver.Ask({{"cmd", "close"}, {"window", c.title}});
		driver.WaitGone(c.title);
	}
}
