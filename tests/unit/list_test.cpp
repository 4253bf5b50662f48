// SPDX-License-Identifier: MIT
// ctest-label: threads
// Views that scroll, scroll bars, scroll views and lists as a program uses
// them: on the headless screen, driven through the automation socket with
// clicks, keys and the wheel, and read back from the program's side and
// from the window's description.
#include <Application.h>
#include <List.h>
#include <ListView.h>
#include <ScrollView.h>
#include <Window.h>

#include "Remote.h"
#include "support/HeadlessApplication.h"
#include "support/Program.h"
#include "support/Tools.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>

using tvk::json;

namespace {

// Tests lists, scroll bars and scrolling views in two ways: some tests build the objects without a
// window and call them directly, others show a window and send it JSON requests over a socket. In
// the second way Shown holds the window and a Driver; its Do sends a request, posts a marker
// message and returns once ListWindow has counted the marker, so the assertions after it see the
// finished state. The window's thread and the test's thread share the list, so reads from the test
// go through the window's lock, while the recorded messages have a mutex of their own. Tables of
// cases feed the parameterised suites.
tvk::HeadlessApplication* gEnvironment =
	tvk::AddHeadlessApplication("application/x-vnd.Tolvanek-list-test");

class Driver {
public:
	Driver()
	{
		// The test process is also the program being driven: the directory comes from the shared
		// environment and the process id is its own.
		const std::string socket =
			kit::Remote::WaitForSocket(gEnvironment->fDir.Path().string(), "", 5000, getpid());
		EXPECT_TRUE(fRemote.Connect(socket)) << socket;
	}

	// A reply without "ok" counts as a failure, since the default is false. The failure is not
	// fatal: the test goes on and the caller still gets the reply, with both JSON texts in the
	// failure message.
	json Ask(const json& request)
	{
		json reply = fRemote.Request(request);
		EXPECT_TRUE(reply.value("ok", false)) << request.dump() << " -> " << reply.dump();
		return reply;
	}

	// The request, then the window's having handled it.
	json Do(const std::string& window, json request)
	{
		// The request came by value, so adding the window's name leaves the caller's object as it
		// was.
		request["window"] = window;
		json reply = Ask(request);
		// Waiting for idle lets a test read the effect straight afterwards, as the scrolling test
		// does when it looks at the child's recorded clicks.
		Ask({{"cmd", "wait"}, {"window", window}, {"state", "idle"}, {"timeout_ms", 10000}});
		return reply;
	}

	json Tree(const std::string& window)
	{
		// The subscript points into the temporary reply; returning by value copies the tree out
		// before that reply is destroyed.
		return Ask({{"cmd", "tree"}, {"window", window}})["tree"];
	}

private:
	kit::Remote fRemote;
};

// The first node, depth first, with this role.
const json* FindRole(const json& node, const std::string& role)
{
	// The nodes visited must have "role" and "children", because the subscript of a const JSON
	// value does not add a missing key. The pointer returned leads into the tree passed in, so
	// callers keep that tree in a local variable for as long as they use the node.
	if (node["role"] == role)
		return &node;
	for (const json& child : node["children"]) {
		if (const json* found = FindRole(child, role))
			return found;
	}
	return nullptr;
}

bool HasState(const json& node, const char* state)
{
	for (const json& each : node["states"]) {
		if (each == state)
			return true;
	}
	return false;
}

// The characters of kSync are the same ones Shown::Do sends as the text "sync" in its post
// request, so the two have to change together.
enum { kSelected = 'tsel', kInvoked = 'tinv', kSync = 'sync' };

using Indices = std::vector<int32>;

// A BMessage can hold several values under one name. The loop asks for value 0, 1, 2 and so on
// until FindInt32 fails, so a message for items 2 and 5 gives {2, 5} and one without any index
// gives an empty vector.
Indices IndicesIn(const BMessage* message)
{
	Indices indices;
	int32 index;
	for (int32 i = 0; message->FindInt32("index", i, &index) == B_OK; i++)
		indices.push_back(index);
	return indices;
}

// The list's frame in the window; its scroll view puts a bar to its right.
const BRect kListFrame(10, 10, 160, 170);
// A BRect includes its right edge: column 160 still belongs to the list, so the bar starts at 161.
// These constants must stay below kListFrame, since initialisation within a file runs from top to
// bottom.
const float kBarLeft = kListFrame.right + 1;
const float kBarCentre = kBarLeft + B_V_SCROLL_BAR_WIDTH / 2;

// A list of `count` items "Item N" in a scroll view with a vertical bar,
// the first `selected` selected, the list focused; it records the
// selection and invocation messages it gets.
class ListWindow : public BWindow {
public:
	ListWindow(const char* title, list_view_type type, int32 count, const Indices& selected = {})
		: BWindow(BRect(100, 100, 299, 279), title, B_TITLED_WINDOW, 0)
	{
		list = new BListView(kListFrame, "list", type, B_FOLLOW_ALL);
		BList items;
		char text[32];
		for (int32 i = 0; i < count; i++) {
			snprintf(text, sizeof text, "Item %d", int(i));
			items.AddItem(new BStringItem(text));
		}
		// A BList holds bare pointers and does not delete what they point to, so this local one
		// can go while the items live on in the list view.
		list->AddList(&items);
		// Passing true extends the selection: {2, 5} leaves both items selected, where plain calls
		// would leave 5 alone.
		for (int32 index : selected)
			list->Select(index, true);
		// Set after the starting selection, so the Select calls above have no message to send and
		// the recorded selections come from what the test does later.
		list->SetSelectionMessage(new BMessage(kSelected));
		list->SetInvocationMessage(new BMessage(kInvoked));
		AddChild(new BScrollView("scroller", list, B_FOLLOW_ALL, 0, false, true));
		// Focus belongs to a window, so this has to follow the AddChild that brings the list into
		// one.
		list->MakeFocus(true);
		// The scroll view makes the bar, so there is none to ask for until the list has been given
		// to it.
		bar = list->ScrollBar(B_VERTICAL);
	}

	// A BListView does not delete its items, which the ListRemoval tests check, so the window does
	// it here, while its views still exist. Counting down from the last index keeps the remaining
	// indices valid as items leave.
	~ListWindow() override
	{
		for (int32 i = list->CountItems() - 1; i >= 0; i--)
			delete list->RemoveItem(i);
	}

	void MessageReceived(BMessage* message) override
	{
		// Counted and dropped without being recorded. A change in this number is what Shown::Do
		// waits for.
		if (message->what == kSync) {
			syncs++;
			return;
		}
		if (message->what != kSelected && message->what != kInvoked) {
			BWindow::MessageReceived(message);
			return;
		}
		// This runs on the window's thread while the test's thread may be copying the records,
		// hence the mutex. The conditional below yields one of the two vectors itself, not a copy,
		// so the push reaches the member.
		std::lock_guard<std::mutex> lock(fLock);
		(message->what == kSelected ? selections : invocations).push_back(IndicesIn(message));
	}

	// Read on the window's side, with it locked.
	template <typename F>
	auto Read(F f)
	{
		// The result is copied out before the unlock, so the caller holds a value and not a
		// reference into the window. A callback has to return something, as `result` cannot be
		// void; that is why some callers end theirs with `return 0`.
		Lock();
		auto result = f();
		Unlock();
		return result;
	}

	Indices Selection()
	{
		return Read([this] {
			Indices indices;
			// CurrentSelection(i) gives the index of the i-th selected item and a negative number
			// past the last one. With 2 and 5 selected the calls give 2, 5 and then -1, which ends
			// the loop.
			for (int32 i = 0; list->CurrentSelection(i) >= 0; i++)
				indices.push_back(list->CurrentSelection(i));
			return indices;
		});
	}

	float Step()
	{
		// The height of item 0 stands for the height of a row, as the items are single strings in
		// one font. The list must have at least one item.
		return Read([this] { return list->ItemAt(0)->Height(); });
	}

	float Top()
	{
		// The top of the bounds is how far the list has scrolled, in the same units as the bar's
		// value; the gesture tests expect the two to be equal.
		return Read([this] { return list->Bounds().top; });
	}

	float Value()
	{
		return Read([this] { return bar->Value(); });
	}

	float Max()
	{
		return Read([this] {
			float min, max;
			bar->GetRange(&min, &max);
			return max;
		});
	}

	std::vector<Indices> Invocations()
	{
		// Returns a copy made under the mutex, since the window's thread can append at any moment.
		std::lock_guard<std::mutex> lock(fLock);
		return invocations;
	}

	std::vector<Indices> Selections()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return selections;
	}

	BListView* list;
	BScrollBar* bar;
	// Raised on the window's thread and polled from the test's without a lock, so it has to be
	// atomic.
	std::atomic<int> syncs{0};

private:
	std::mutex fLock;
	std::vector<Indices> selections;
	std::vector<Indices> invocations;
};

// A window shown and a driver for it; closed at the end.
class Shown {
public:
	Shown(const char* title, list_view_type type, int32 count, const Indices& selected = {})
		: fTitle(title),
		  window(new ListWindow(title, type, count, selected))
	{
		// Show starts the window's thread. From here on the list belongs to that thread, and the
		// test has to lock the window to look at it.
		window->Show();
		driver.Ask({{"cmd", "wait"}, {"title", fTitle}, {"state", "shown"}, {"timeout_ms", 10000}});
		// Made active as it is shown: once it knows, nothing else is on its
		// way to it, and being idle after a request means having handled it.
		EXPECT_TRUE(
			tvk::WaitUntil([&] { return window->Read([&] { return window->IsActive(); }); }));
		driver.Ask({{"cmd", "wait"}, {"window", fTitle}, {"state", "idle"}, {"timeout_ms", 10000}});
	}
	~Shown()
	{
		// Nothing here deletes the window: a BWindow that is closed quits and deletes itself, so
		// `window` must not be used after this. Waiting for "gone" keeps it from being on the
		// screen when the next test begins.
		driver.Ask({{"cmd", "close"}, {"window", fTitle}});
		driver.Ask({{"cmd", "wait"}, {"title", fTitle}, {"state", "gone"}, {"timeout_ms", 10000}});
	}

	// The request, then a message of its own after it: once the window has
	// that, it has handled all the request sent it. (Being idle is not
	// enough: a message the window sent itself may have ended just then.)
	json Do(json request)
	{
		request["window"] = fTitle;
		json reply = driver.Ask(request);
		// Taken after the request and before the post. Earlier calls have waited for their own
		// markers, so if the count is 4 here, reaching 5 means this call's marker has come
		// through.
		const int before = window->syncs;
		driver.Ask({{"cmd", "post"}, {"window", fTitle}, {"what", "sync"}});
		EXPECT_TRUE(tvk::WaitUntil([&] { return window->syncs > before; }));
		return reply;
	}
	json Tree() { return driver.Tree(fTitle); }
	// The window's point at the middle of row `row` as the list shows it now.
	json Row(int32 row, float top = 0)
	{
		// With a step of 16, row 2 is at y = 10 + 2 * 16 + 8 = 50, and x is 30. Leaving `top` at 0
		// counts rows from the first one in sight, if the list is scrolled by whole rows; passing
		// the scroll offset makes `row` an item index.
		const float step = window->Step();
		return json::array({kListFrame.left + 20, kListFrame.top + row * step + step / 2 - top});
	}

	std::string fTitle;
	ListWindow* window;
	Driver driver;
};

// --- Views that scroll

// A view with one child at (20, 40): the child's place in the window, and
// where a click on it lands, after the parent scrolls.
class ClickedView : public BView {
public:
	ClickedView(BRect frame)
		: BView(frame, "child", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		// Red against the parent's white lets the test tell from a single pixel whether the child
		// is drawn at a point.
		SetViewColor(255, 0, 0);
	}
	void MouseDown(BPoint where) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fClicks.push_back(where);
	}
	std::vector<BPoint> Clicks()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fClicks;
	}

private:
	std::mutex fLock;
	std::vector<BPoint> fClicks;
};

struct ScrollCase {
	const char* name;
	std::function<void(BView*)> scroll;
	BPoint origin; // where Bounds() then starts
};

void PrintTo(const ScrollCase& c, std::ostream* out)
{
	*out << c.name;
}

class ViewScrolling : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ViewScrolling, BoundsDrawingClicksAndConversionsFollowTheOrigin)
{
	const ScrollCase& c = GetParam();
	const std::string title = std::string("scroll ") + c.name;
	BWindow* window = new BWindow(BRect(50, 50, 249, 249), title.c_str(), B_TITLED_WINDOW, 0);
	BView* parent = new BView(BRect(10, 10, 189, 189), "parent", B_FOLLOW_NONE, 0);
	ClickedView* child = new ClickedView(BRect(20, 40, 59, 79));
	parent->AddChild(child);
	window->AddChild(parent);
	window->Lock();
	// Scrolling comes before Show, so the first drawing of the window already has to respect the
	// moved origin.
	c.scroll(parent);
	const BRect bounds = parent->Bounds();
	// Scrolling moves the parent's own coordinate system along with its contents, so the child
	// stays at (20, 40) in it however far the parent scrolls. Its place in the window is what
	// changes.
	const BPoint inParent = child->ConvertToParent(BPoint(0, 0));
	const BPoint inWindow = child->ConvertToScreen(BPoint(0, 0)) - window->Frame().LeftTop();
	const BPoint back = parent->ConvertFromParent(parent->ConvertToParent(BPoint(3, 4)));
	window->Unlock();
	EXPECT_EQ(bounds, BRect(c.origin.x, c.origin.y, c.origin.x + 179, c.origin.y + 179));
	EXPECT_EQ(inParent, BPoint(20, 40));
	EXPECT_EQ(back, BPoint(3, 4));
	// The parent starts at 10 in the window, the child at (20, 40) in the parent, and the scrolled
	// origin is taken away. For the origin (12, 30) that is x = 30 - 12 = 18 and y = 50 - 30 = 20.
	const BPoint shown(10 + 20 - c.origin.x, 10 + 40 - c.origin.y);
	EXPECT_EQ(inWindow, shown);

	window->Show();
	Driver driver;
	driver.Ask({{"cmd", "wait"}, {"title", title}, {"state", "shown"}, {"timeout_ms", 10000}});
	const json tree = driver.Tree(title);
	// The child is 40 pixels wide and high and the frame includes its last pixel, hence the 39.
	EXPECT_EQ(tree["children"][0]["children"][0]["window_frame"],
		json::array({shown.x, shown.y, shown.x + 39, shown.y + 39}));
	// The child is painted where it is shown, and the parent where it is not.
	json red =
		driver.Ask({{"cmd", "pixel"}, {"window", title}, {"x", shown.x + 1}, {"y", shown.y + 1}});
	EXPECT_EQ(red["rgb"], json::array({255, 0, 0}));
	json white =
		driver.Ask({{"cmd", "pixel"}, {"window", title}, {"x", shown.x - 1}, {"y", shown.y - 1}});
	EXPECT_EQ(white["rgb"], json::array({255, 255, 255}));
	// The offsets 5 and 6 differ so that swapped axes would show. The child must get them in its
	// own coordinates, whatever the parent's scroll.
	driver.Do(title, {{"cmd", "click"}, {"point", {shown.x + 5, shown.y + 6}}});
	// Fatal on a mismatch, because the next line reads the first element.
	ASSERT_EQ(child->Clicks().size(), 1u);
	EXPECT_EQ(child->Clicks()[0], BPoint(5, 6));

	driver.Ask({{"cmd", "close"}, {"window", title}});
	driver.Ask({{"cmd", "wait"}, {"title", title}, {"state", "gone"}, {"timeout_ms", 10000}});
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewScrolling,
	::testing::Values(ScrollCase{"None", [](BView*) {}, BPoint(0, 0)},
		ScrollCase{"ToPoint", [](BView* v) { v->ScrollTo(BPoint(0, 30)); }, BPoint(0, 30)},
		ScrollCase{"ToXY", [](BView* v) { v->ScrollTo(12, 30); }, BPoint(12, 30)},
		ScrollCase{"By",
			[](BView* v) {
				// ScrollBy is relative, so two calls add up: 5 + 5 = 10 across and 10 + 20 = 30
				// down.
				v->ScrollBy(5, 10);
				v->ScrollBy(5, 20);
			},
			BPoint(10, 30)},
		ScrollCase{"Back",
			[](BView* v) {
				// Ends at 40 - 50 = -10 and 40 - 60 = -20. This view has no scroll bar to set a
				// range, so its origin may go below zero.
				v->ScrollTo(40, 40);
				v->ScrollBy(-50, -60);
			},
			BPoint(-10, -20)}),
	[](const auto& info) { return std::string(info.param.name); });

// --- Scroll bars, by the program

class Target : public BView {
public:
	Target()
		: BView(BRect(0, 0, 99, 99), "target", B_FOLLOW_NONE, 0)
	{
	}
};

struct BarCase {
	const char* name;
	std::function<void(BScrollBar*)> act;
	float value;
	float max;
	float proportion;
};

void PrintTo(const BarCase& c, std::ostream* out)
{
	*out << c.name;
}

class ScrollBarValues : public ::testing::TestWithParam<BarCase> {};

TEST_P(ScrollBarValues, ClampToTheRangeAndScrollTheTarget)
{
	const BarCase& c = GetParam();
	// Declared before the bar, so it is destroyed after it and the bar's target exists for as long
	// as the bar does. Neither is in a window; the link between them has to work without one.
	Target target;
	BScrollBar bar(BRect(100, 0, 114, 99), "bar", &target, 0, 100, B_VERTICAL);
	EXPECT_EQ(bar.Target(), &target);
	EXPECT_EQ(target.ScrollBar(B_VERTICAL), &bar);
	EXPECT_EQ(target.ScrollBar(B_HORIZONTAL), nullptr);
	c.act(&bar);
	// No case expects -1, so a maximum that GetRange left untouched would fail the comparison.
	float min = -1, max = -1;
	bar.GetRange(&min, &max);
	EXPECT_EQ(bar.Value(), c.value);
	EXPECT_EQ(max, c.max);
	EXPECT_EQ(bar.Proportion(), c.proportion);
	// The link works both ways: a value set on the bar scrolls the target, and the case that
	// scrolls the target itself expects the bar to read 70.
	EXPECT_EQ(target.Bounds().top, c.value);
}

// Values outside the range stop at its nearest end, so 500 becomes 100 and -5 becomes 0. A maximum
// below the minimum is raised to it, so SetRange(0, -10) leaves a maximum of 0. Proportions are
// held between 0 and 1.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarValues,
	::testing::Values(BarCase{"InRange", [](BScrollBar* b) { b->SetValue(40); }, 40, 100, 0},
		BarCase{"BelowTheMinimum", [](BScrollBar* b) { b->SetValue(-5); }, 0, 100, 0},
		BarCase{"AboveTheMaximum", [](BScrollBar* b) { b->SetValue(500); }, 100, 100, 0},
		BarCase{"RangeShrunkUnderTheValue",
			[](BScrollBar* b) {
				// Shrinking the range to 50 has to pull the value down from 80 as well, and the
				// target with it.
				b->SetValue(80);
				b->SetRange(0, 50);
			},
			50, 50, 0},
		BarCase{"RangeTheWrongWayRound", [](BScrollBar* b) { b->SetRange(0, -10); }, 0, 0, 0},
		BarCase{"ProportionAboveOne", [](BScrollBar* b) { b->SetProportion(2); }, 0, 100, 1},
		BarCase{"ProportionBelowZero", [](BScrollBar* b) { b->SetProportion(-1); }, 0, 100, 0},
		BarCase{"TargetScrolledByItself", [](BScrollBar* b) { b->Target()->ScrollTo(0, 70); }, 70,
			100, 0}),
	[](const auto& info) { return std::string(info.param.name); });

TEST(ScrollBar, ATargetGoneLeavesTheBarWithout)
{
	BScrollBar bar(BRect(0, 0, 14, 99), "bar", NULL, 0, 10, B_VERTICAL);
	{
		// The inner block destroys the target while the bar lives on.
		Target target;
		bar.SetTarget(&target);
		EXPECT_EQ(bar.Orientation(), B_VERTICAL);
	}
	EXPECT_EQ(bar.Target(), nullptr);
	// The bar must have dropped its pointer by now, as this call would otherwise scroll a
	// destroyed view. Without a target it still keeps its value.
	bar.SetValue(5);
	EXPECT_EQ(bar.Value(), 5);
}

// --- Scroll bars and the wheel, by the user

struct GestureCase {
	const char* name;
	std::function<void(Shown&)> gesture;
	// The bar's value after it, from the item height and the page.
	std::function<float(float step, float page, float max)> value;
};

void PrintTo(const GestureCase& c, std::ostream* out)
{
	*out << c.name;
}

class ScrollGestures : public ::testing::TestWithParam<GestureCase> {};

TEST_P(ScrollGestures, MoveTheBarAndScrollTheList)
{
	const GestureCase& c = GetParam();
	Shown shown((std::string("gesture ") + c.name).c_str(), B_SINGLE_SELECTION_LIST, 100);
	const float step = shown.window->Step();
	// Height() is 170 - 10 = 160, the distance between the edges; both edge rows are shown, so a
	// page is 161 pixels.
	const float page = kListFrame.Height() + 1;
	const float max = shown.window->Max();
	// The furthest scroll puts the last row at the bottom of the view. With a step of 16 that is
	// 1600 - 161 = 1439. The expected values below build on this, so a mismatch ends the test.
	ASSERT_EQ(max, 100 * step - page);
	c.gesture(shown);
	const float expected = c.value(step, page, max);
	// Idle may come early where a repeat the window ignores came between.
	tvk::WaitUntil([&] { return shown.window->Value() == expected; });
	// The result of the wait above is ignored on purpose: if it ran out, this comparison fails and
	// prints both numbers.
	EXPECT_EQ(shown.window->Value(), expected);
	EXPECT_EQ(shown.window->Top(), expected);
	const json tree = shown.Tree();
	const json* bar = FindRole(tree, "scroll_bar");
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ((*bar)["value"]["current"], expected);
}

// Half the bar's width in from its end is the middle of the arrow button, taking the button to be
// as tall as the bar is wide.
const float kArrowDown = kListFrame.bottom - B_V_SCROLL_BAR_WIDTH / 2;
const float kArrowUp = kListFrame.top + B_V_SCROLL_BAR_WIDTH / 2;

INSTANTIATE_TEST_SUITE_P(Cases, ScrollGestures,
	::testing::Values(GestureCase{"DownArrow",
						  [](Shown& s) {
							  s.Do({{"cmd", "click"}, {"point", {kBarCentre, kArrowDown}}});
						  },
						  [](float step, float, float) { return step; }},
		GestureCase{"UpArrowAtTheTop",
			[](Shown& s) {
				s.Do({{"cmd", "click"}, {"point", {kBarCentre, kArrowUp}}});
			},
			[](float, float, float) { return 0.0f; }},
		GestureCase{"TrackBelowTheKnob",
			[](Shown& s) {
				s.Do({{"cmd", "click"}, {"point", {kBarCentre, kArrowDown - 20}}});
			},
			[](float, float page, float) { return page; }},
		GestureCase{"TrackTwiceThenAbove",
			[](Shown& s) {
				// Two clicks below the knob go two pages down and the click above it comes one
				// back, which leaves one page.
				for (int i = 0; i < 2; i++)
					s.Do({{"cmd", "click"}, {"point", {kBarCentre, kArrowDown - 20}}});
				// Just past the up arrow. This counts as track above the knob because the two
				// pages have moved the knob further down.
				s.Do({{"cmd", "click"}, {"point", {kBarCentre, kArrowUp + 12}}});
			},
			[](float, float page, float) { return page; }},
		GestureCase{"KnobDraggedPastTheEnd",
			[](Shown& s) {
				// Half a width from the arrow's middle is its lower edge, and 5 pixels more is
				// inside the knob, which sits at the top of the track while the value is 0.
				const float knob = kArrowUp + B_V_SCROLL_BAR_WIDTH / 2 + 5;
				s.Do({{"cmd", "mouse"}, {"action", "down"}, {"point", {kBarCentre, knob}}});
				// The window is 180 pixels high, so 400 is far below it. The drag must go on
				// outside the window and stop at the maximum.
				s.Do({{"cmd", "mouse"}, {"action", "moved"}, {"point", {kBarCentre, 400}}});
				s.Do({{"cmd", "mouse"}, {"action", "up"}, {"point", {kBarCentre, 400}}});
			},
			[](float, float, float max) { return max; }},
		GestureCase{"WheelOverTheList",
			[](Shown& s) {
				// One notch scrolls three rows, over the list and over the bar alike.
				s.Do({{"cmd", "wheel"}, {"point", s.Row(2)}, {"dy", 1}});
			},
			[](float step, float, float) { return 3 * step; }},
		GestureCase{"WheelTwoNotchesThenOneBack",
			[](Shown& s) {
				// Two notches go six rows down and one comes back three, so the list ends at row
				// 3.
				s.Do({{"cmd", "wheel"}, {"point", s.Row(2)}, {"dy", 2}});
				s.Do({{"cmd", "wheel"}, {"point", s.Row(2)}, {"dy", -1}});
			},
			[](float step, float, float) { return 3 * step; }},
		GestureCase{"WheelUpAtTheTop",
			[](Shown& s) {
				s.Do({{"cmd", "wheel"}, {"point", s.Row(2)}, {"dy", -5}});
			},
			[](float, float, float) { return 0.0f; }},
		GestureCase{"WheelOverTheBar",
			[](Shown& s) {
				s.Do({{"cmd", "wheel"}, {"point", {kBarCentre, 80}}, {"dy", 1}});
			},
			[](float step, float, float) { return 3 * step; }},
		GestureCase{"WheelFarPastTheEnd",
			[](Shown& s) {
				s.Do({{"cmd", "wheel"}, {"point", s.Row(2)}, {"dy", 10000}});
			},
			[](float, float, float max) { return max; }},
		GestureCase{"WheelOutsideTheScrollView",
			[](Shown& s) {
				// Beside and below the scroll view but still inside the 200 by 180 window, so the
				// wheel has nothing to scroll there.
				s.Do({{"cmd", "wheel"}, {"point", {190, 175}}, {"dy", 3}});
			},
			[](float, float, float) { return 0.0f; }}),
	[](const auto& info) { return std::string(info.param.name); });

// A held arrow goes on stepping until it is let go, and then stops.
TEST(ScrollBar, AHeldArrowRepeatsUntilReleased)
{
	Shown shown("held arrow", B_SINGLE_SELECTION_LIST, 100);
	const float step = shown.window->Step();
	shown.Do({{"cmd", "mouse"}, {"action", "down"}, {"point", {kBarCentre, kArrowDown}}});
	// A single press moves by one step, as the DownArrow case shows, so reaching four steps proves
	// the arrow repeats while held.
	EXPECT_TRUE(tvk::WaitUntil([&] { return shown.window->Value() >= 4 * step; }))
		<< shown.window->Value();
	shown.Do({{"cmd", "mouse"}, {"action", "up"}, {"point", {kBarCentre, kArrowDown}}});
	// Read after Do has returned, so a step that was under way at the release is already in the
	// number.
	const float released = shown.window->Value();
	// Well past the repeat's pace: nothing more comes.
	usleep(300 * 1000);
	// The request itself does not matter; Do sends its marker through the window, so a late repeat
	// still in the queue is handled before the value is read again.
	shown.Do({{"cmd", "tree"}});
	EXPECT_EQ(shown.window->Value(), released);
}

// --- Lists, by the keyboard

struct KeyCase {
	const char* name;
	list_view_type type;
	Indices start;
	const char* key;
	std::vector<std::string> modifiers;
	Indices selection;
};

void PrintTo(const KeyCase& c, std::ostream* out)
{
	*out << c.name;
}

class ListKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ListKeys, MoveAndExtendTheSelection)
{
	const KeyCase& c = GetParam();
	Shown shown((std::string("keys ") + c.name).c_str(), c.type, 100, c.start);
	shown.Do({{"cmd", "key"}, {"key", c.key}, {"modifiers", c.modifiers}});
	EXPECT_EQ(shown.window->Selection(), c.selection);
	// The item the keyboard went to is in sight: one end of the selection.
	const bool inSight = shown.window->Read([&] {
		// The key moves one end of the selection and the other stays, so the item it reached is
		// the first or the last selected. ShiftUp from 3 gives {2, 3} and reaches the first;
		// ShiftEnd from 97 gives {97, 98, 99} and reaches the last. An empty selection passes,
		// with nothing to show.
		BListView* list = shown.window->list;
		const BRect bounds = list->Bounds();
		const int32 first = list->CurrentSelection(0);
		int32 last = first;
		for (int32 i = 0; list->CurrentSelection(i) >= 0; i++)
			last = list->CurrentSelection(i);
		return first < 0 || bounds.Contains(list->ItemFrame(first))
			|| bounds.Contains(list->ItemFrame(last));
	});
	EXPECT_TRUE(inSight);
	// The message comes after the key, on the window's own queue.
	if (c.selection != c.start) {
		// Awaited just where the selection should change. UpAtTheTop and DownAtTheEnd keep what
		// they had, so a wait for a message there could run out.
		EXPECT_TRUE(tvk::WaitUntil([&] { return !shown.window->Selections().empty(); }));
	}
}

// Both ends are included: Range(0, 3) is {0, 1, 2, 3}. A `from` above `to` gives an empty vector.
Indices Range(int32 from, int32 to)
{
	Indices indices;
	for (int32 i = from; i <= to; i++)
		indices.push_back(i);
	return indices;
}

// Movement stops at the ends of the hundred items: PageDown from 90 reaches 99 and PageUp from 5
// reaches 0. Shift extends in a multiple selection list, while in a single one it makes no
// difference, so 3 becomes 4 and not {3, 4}.
INSTANTIATE_TEST_SUITE_P(Cases, ListKeys,
	::testing::Values(KeyCase{"DownFromNone", B_SINGLE_SELECTION_LIST, {}, "Down", {}, {0}},
		KeyCase{"Down", B_SINGLE_SELECTION_LIST, {3}, "Down", {}, {4}},
		KeyCase{"Up", B_SINGLE_SELECTION_LIST, {3}, "Up", {}, {2}},
		KeyCase{"UpAtTheTop", B_SINGLE_SELECTION_LIST, {0}, "Up", {}, {0}},
		KeyCase{"DownAtTheEnd", B_SINGLE_SELECTION_LIST, {99}, "Down", {}, {99}},
		KeyCase{"Home", B_SINGLE_SELECTION_LIST, {50}, "Home", {}, {0}},
		KeyCase{"End", B_SINGLE_SELECTION_LIST, {5}, "End", {}, {99}},
		KeyCase{"PageDown", B_SINGLE_SELECTION_LIST, {90}, "PageDown", {}, {99}},
		KeyCase{"PageUp", B_SINGLE_SELECTION_LIST, {5}, "PageUp", {}, {0}},
		KeyCase{"ShiftDownInASingleList", B_SINGLE_SELECTION_LIST, {3}, "Down", {"shift"}, {4}},
		KeyCase{"ShiftDown", B_MULTIPLE_SELECTION_LIST, {3}, "Down", {"shift"}, {3, 4}},
		KeyCase{"ShiftUp", B_MULTIPLE_SELECTION_LIST, {3}, "Up", {"shift"}, {2, 3}},
		KeyCase{"ShiftEnd", B_MULTIPLE_SELECTION_LIST, {97}, "End", {"shift"}, {97, 98, 99}},
		KeyCase{"ShiftHome", B_MULTIPLE_SELECTION_LIST, {3}, "Home", {"shift"}, Range(0, 3)},
		KeyCase{"DownInAMultipleList", B_MULTIPLE_SELECTION_LIST, {3}, "Down", {}, {4}}),
	[](const auto& info) { return std::string(info.param.name); });

TEST(ListKeys, PageDownMovesByWhatTheListShows)
{
	Shown shown("page down", B_SINGLE_SELECTION_LIST, 100, {0});
	const float step = shown.window->Step();
	shown.Do({{"cmd", "key"}, {"key", "PageDown"}});
	// The cast drops the fraction: with a step of 15, 161 / 15 gives 10 rows, so the selection
	// goes from item 0 to item 10.
	const int32 expected = int32((kListFrame.Height() + 1) / step);
	EXPECT_EQ(shown.window->Selection(), Indices({expected}));
	const BRect bounds = shown.window->Read([&] { return shown.window->list->Bounds(); });
	// With that step item 10 ends at 10 * 15 + 14 = 164, below the 160 where the unscrolled bounds
	// end, so the key must have scrolled the list too.
	EXPECT_LE(expected * step + step - 1, bounds.bottom);
}

TEST(ListKeys, EnterInvokesWithTheSelection)
{
	Shown shown("enter", B_MULTIPLE_SELECTION_LIST, 10, {2, 5});
	shown.Do({{"cmd", "key"}, {"key", "Enter"}});
	tvk::WaitUntil([&] { return !shown.window->Invocations().empty(); });
	// One message that carries both indices, not a message for each item.
	EXPECT_EQ(shown.window->Invocations(), std::vector<Indices>({{2, 5}}));
	shown.window->Read([&] {
		shown.window->list->DeselectAll();
		return 0;
	});
	// With nothing selected Enter must send nothing, so the count stays at the one message from
	// before.
	shown.Do({{"cmd", "key"}, {"key", "Enter"}});
	EXPECT_EQ(shown.window->Invocations().size(), 1u) << "invoked with nothing selected";
}

// --- Lists, by the mouse

struct ClickCase {
	const char* name;
	list_view_type type;
	Indices start;
	int32 row;
	std::vector<std::string> modifiers;
	int32 clicks;
	Indices selection;
	std::vector<Indices> invocations;
};

void PrintTo(const ClickCase& c, std::ostream* out)
{
	*out << c.name;
}

class ListClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ListClicks, SelectExtendAndInvoke)
{
	const ClickCase& c = GetParam();
	Shown shown((std::string("clicks ") + c.name).c_str(), c.type, 20, c.start);
	shown.Do({{"cmd", "click"}, {"point", shown.Row(c.row)}, {"modifiers", c.modifiers},
		{"clicks", c.clicks}});
	EXPECT_EQ(shown.window->Selection(), c.selection);
	// With no invocations expected this is true at once. The comparison after it is exact, so a
	// surplus message already recorded fails as well.
	tvk::WaitUntil([&] { return shown.window->Invocations().size() >= c.invocations.size(); });
	EXPECT_EQ(shown.window->Invocations(), c.invocations);
	if (c.selection != c.start) {
		ASSERT_TRUE(tvk::WaitUntil([&] { return !shown.window->Selections().empty(); }));
		// Compares the latest message, since one gesture may send several. The assertion before it
		// is fatal because back() needs a vector that is not empty.
		EXPECT_EQ(shown.window->Selections().back(), c.selection);
	}
}

// In a multiple selection list Command and Control both toggle the clicked item and Shift selects
// from the earlier item to it; a single selection list treats Shift and Control like a plain
// click. Row 30 lies past the 20 items, so a click there leaves the selection as it was.
INSTANTIATE_TEST_SUITE_P(Cases, ListClicks,
	::testing::Values(ClickCase{"Selects", B_SINGLE_SELECTION_LIST, {}, 2, {}, 1, {2}, {}},
		ClickCase{"MovesTheSelection", B_SINGLE_SELECTION_LIST, {5}, 2, {}, 1, {2}, {}},
		ClickCase{"ShiftInASingleList", B_SINGLE_SELECTION_LIST, {1}, 4, {"shift"}, 1, {4}, {}},
		ClickCase{"ShiftExtends", B_MULTIPLE_SELECTION_LIST, {1}, 4, {"shift"}, 1, Range(1, 4), {}},
		ClickCase{"ShiftExtendsUpwards", B_MULTIPLE_SELECTION_LIST, {6}, 4, {"shift"}, 1,
			Range(4, 6), {}},
		ClickCase{"CommandAdds", B_MULTIPLE_SELECTION_LIST, {1}, 4, {"command"}, 1, {1, 4}, {}},
		ClickCase{
			"CommandTakesAway", B_MULTIPLE_SELECTION_LIST, {1, 4}, 4, {"command"}, 1, {1}, {}},
		ClickCase{"PlainInAMultipleList", B_MULTIPLE_SELECTION_LIST, {1, 4}, 7, {}, 1, {7}, {}},
		ClickCase{"ControlAdds", B_MULTIPLE_SELECTION_LIST, {1}, 4, {"control"}, 1, {1, 4}, {}},
		ClickCase{
			"ControlTakesAway", B_MULTIPLE_SELECTION_LIST, {1, 4}, 1, {"control"}, 1, {4}, {}},
		ClickCase{"ControlInASingleList", B_SINGLE_SELECTION_LIST, {1}, 4, {"control"}, 1, {4}, {}},
		ClickCase{"DoubleClickInvokes", B_SINGLE_SELECTION_LIST, {}, 3, {}, 2, {3}, {{3}}},
		ClickCase{"BelowTheItems", B_SINGLE_SELECTION_LIST, {5}, 30, {}, 1, {5}, {}}),
	[](const auto& info) { return std::string(info.param.name); });

// Items the program adds above the selection move the place a shift-click
// extends from with the item there.
TEST(ListClicks, ShiftExtendsFromTheSameItemAfterAnInsertAbove)
{
	Shown shown("insert above", B_MULTIPLE_SELECTION_LIST, 20, {2});
	// The window's destructor deletes this item with the others, since it goes through whatever
	// the list holds at the end.
	shown.window->Read([&] { return shown.window->list->AddItem(new BStringItem("new"), 0); });
	EXPECT_EQ(shown.window->Selection(), Indices({3}));
	shown.Do({{"cmd", "click"}, {"point", shown.Row(6)}, {"modifiers", {"shift"}}});
	// Item 2 has become item 3. Had the list kept the old index as its starting point, the result
	// would be 2 to 6.
	EXPECT_EQ(shown.window->Selection(), Range(3, 6));
}

// A click lands on the item shown there, after the list has scrolled.
TEST(ListClicks, AClickAfterScrollingSelectsTheItemShown)
{
	Shown shown("scrolled click", B_SINGLE_SELECTION_LIST, 100);
	const float step = shown.window->Step();
	shown.Do({{"cmd", "wheel"}, {"point", shown.Row(1)}, {"dy", 2}});
	shown.Do({{"cmd", "click"}, {"point", shown.Row(1)}});
	// Two notches of three rows put item 6 at the top, so the second visible row, Row(1), is item
	// 7.
	EXPECT_EQ(shown.window->Top(), 6 * step);
	EXPECT_EQ(shown.window->Selection(), Indices({7}));
}

// --- Lists, by pressing and dragging

// One mouse event over a row as the list shows it (negative: above the
// list, past the last: below its items); a press holds `modifiers`.
struct MouseStep {
	const char* action; // "down", "moved", "up"
	// Fractions move the pointer within a row: 2.3 is lower down in row 2, and -0.6 lies just
	// above the list.
	float row;
};

struct DragCase {
	const char* name;
	list_view_type type;
	int32 count;
	Indices start;
	std::vector<std::string> modifiers;
	std::vector<MouseStep> steps;
	Indices selection;
};

void PrintTo(const DragCase& c, std::ostream* out)
{
	*out << c.name;
}

class ListDrags : public ::testing::TestWithParam<DragCase> {};

TEST_P(ListDrags, SelectWhatThePointerCrosses)
{
	const DragCase& c = GetParam();
	Shown shown((std::string("drags ") + c.name).c_str(), c.type, c.count, c.start);
	for (const MouseStep& step : c.steps) {
		json request = {{"cmd", "mouse"}, {"action", step.action}, {"point", shown.Row(0)}};
		const float height = shown.window->Step();
		// Row() takes whole rows, so it supplies x and y is worked out anew here. With a height of
		// 15, row 2.3 gives 10 + 34.5 + 7.5 = 52, inside row 2's span of 40 to 54, and -0.6 gives
		// 8.5, above the list's top at 10.
		request["point"][1] = kListFrame.top + step.row * height + height / 2;
		// The action is a C string; turning it into a std::string compares the text and not the
		// addresses.
		if (std::string(step.action) == "down")
			request["modifiers"] = c.modifiers;
		shown.Do(request);
	}
	EXPECT_EQ(shown.window->Selection(), c.selection);
	if (c.selection != c.start) {
		// A drag can send a message for each change on its way, so this waits until the newest one
		// matches the final selection.
		ASSERT_TRUE(tvk::WaitUntil([&] {
			const auto selections = shown.window->Selections();
			return !selections.empty() && selections.back() == c.selection;
		}));
	}
	EXPECT_TRUE(shown.window->Invocations().empty());
}

const MouseStep Down(float row)
{
	return {"down", row};
}
const MouseStep Move(float row)
{
	return {"moved", row};
}
const MouseStep Up(float row)
{
	return {"up", row};
}

const auto kMultiple = B_MULTIPLE_SELECTION_LIST;
const auto kSingle = B_SINGLE_SELECTION_LIST;

// The pressed row is the fixed end and the pointer the moving one: down at 4, to 6, then to 2
// gives 2 to 4. With Command or Control the press decides whether the range is added or taken
// away, and rows the pointer leaves get their old state back: starting with {5}, down at 2, to 6
// and back to 3 gives {2, 3, 5}. A press below the items starts no drag, so moving onto row 3
// afterwards does nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ListDrags,
	::testing::Values(DragCase{"Downwards", kMultiple, 20, {}, {},
						  {Down(2), Move(3), Move(5), Up(5)}, Range(2, 5)},
		DragCase{"Upwards", kMultiple, 20, {}, {}, {Down(6), Move(4), Move(3), Up(3)}, Range(3, 6)},
		DragCase{"BackOverShrinks", kMultiple, 20, {9}, {}, {Down(2), Move(6), Move(4), Up(4)},
			Range(2, 4)},
		DragCase{"BackPastThePress", kMultiple, 20, {}, {}, {Down(4), Move(6), Move(2), Up(2)},
			Range(2, 4)},
		DragCase{"HeldWithoutMoving", kMultiple, 20, {1, 3}, {}, {Down(2), Move(2.3f), Up(2)}, {2}},
		DragCase{"SingleFollowsThePointer", kSingle, 20, {}, {}, {Down(2), Move(3), Move(5), Up(5)},
			{5}},
		DragCase{"SingleBackUp", kSingle, 20, {7}, {}, {Down(4), Move(6), Move(1), Up(1)}, {1}},
		DragCase{"CommandAddsTheRange", kMultiple, 20, {0}, {"command"}, {Down(3), Move(5), Up(5)},
			{0, 3, 4, 5}},
		DragCase{"ControlAddsTheRange", kMultiple, 20, {0}, {"control"}, {Down(3), Move(5), Up(5)},
			{0, 3, 4, 5}},
		DragCase{"CommandTakesTheRangeAway", kMultiple, 20, Range(2, 7), {"command"},
			{Down(4), Move(6), Up(6)}, {2, 3, 7}},
		DragCase{"CommandBackLeavesWhatWasThere", kMultiple, 20, {5}, {"command"},
			{Down(2), Move(6), Move(3), Up(3)}, {2, 3, 5}},
		DragCase{"ShiftPressThenDrag", kMultiple, 20, {2}, {"shift"}, {Down(5), Move(7), Up(7)},
			Range(2, 7)},
		DragCase{"PastTheLastItem", kMultiple, 8, {}, {}, {Down(5), Move(10), Up(10)}, Range(5, 7)},
		DragCase{
			"AboveTheList", kMultiple, 20, {}, {}, {Down(3), Move(-0.6f), Up(-0.6f)}, Range(0, 3)},
		DragCase{"MovesAfterTheRelease", kMultiple, 20, {}, {}, {Down(2), Up(2), Move(5)}, {2}},
		DragCase{"APressBelowTheItems", kMultiple, 8, {1}, {}, {Down(10), Move(3), Up(3)}, {1}}),
	[](const auto& info) { return std::string(info.param.name); });

// A drag past the bottom of the list scrolls it on, an item a move, so that
// the item under the pointer is always shown.
TEST(ListDrags, PastTheBottomScrollsTheItemsOn)
{
	Shown shown("drag scrolls", kMultiple, 100);
	shown.Do({{"cmd", "mouse"}, {"action", "down"}, {"point", shown.Row(1)}});
	const json below = json::array({kListFrame.left + 20, kListFrame.bottom + 4});
	// The pointer stays at the same point, 4 pixels below the list; repeated move events alone
	// have to keep the list scrolling.
	for (int i = 0; i < 3; i++)
		shown.Do({{"cmd", "mouse"}, {"action", "moved"}, {"point", below}});
	shown.Do({{"cmd", "mouse"}, {"action", "up"}, {"point", below}});
	const Indices selection = shown.window->Selection();
	ASSERT_FALSE(selection.empty());
	const int32 last = selection.back();
	EXPECT_EQ(selection, Range(1, last));
	const float step = shown.window->Step();
	const float visible = kListFrame.Height() + 1;
	// With a step of 15 the unscrolled list shows 161 pixels, up to part of item 10, whose top is
	// at 150. Item 11, at 165, is the first to pass this check.
	EXPECT_GT(last * step, visible) << "the selection reached no further than was shown";
	EXPECT_GT(shown.window->Top(), 0);
	// The last selected item's bottom edge must not lie below the last visible pixel row, which is
	// `top + visible - 1`.
	EXPECT_LE((last + 1) * step - 1, shown.window->Top() + visible - 1) << "the last is shown";
	EXPECT_EQ(shown.window->Value(), shown.window->Top());
}

// --- Lists, by the program

class Item : public BStringItem {
public:
	Item(int32 i, std::vector<int32>* gone)
		: BStringItem(std::to_string(i).c_str()),
		  fIndex(i),
		  fGone(gone)
	{
	}
	// Leaves a trace when the item is destroyed, which is how the tests notice a list deleting
	// items it does not own. The vector belongs to the test and must outlive the item.
	~Item() override { fGone->push_back(fIndex); }

private:
	int32 fIndex;
	std::vector<int32>* fGone;
};

class CountingList : public BListView {
public:
	CountingList(list_view_type type)
		: BListView(BRect(0, 0, 99, 99), "list", type)
	{
	}
	// Counts calls to the hook. The tests set the count back to 0 after their own set-up, so what
	// remains comes from the act under test.
	void SelectionChanged() override { changes++; }
	int32 changes = 0;
};

// The counterpart of ListWindow::Selection for a list without a window, where there is nothing to
// lock.
Indices SelectionOf(const BListView& list)
{
	Indices indices;
	for (int32 i = 0; list.CurrentSelection(i) >= 0; i++)
		indices.push_back(list.CurrentSelection(i));
	return indices;
}

// ScrollToSelection brings the first selected item into view, scrolling
// as little as it takes, and leaves a list that shows it alone.
TEST(ListScrolling, ScrollToSelectionShowsTheFirstSelected)
{
	Shown shown("scroll to selection", B_MULTIPLE_SELECTION_LIST, 100);
	const float step = shown.window->Step();
	const float visible = kListFrame.Height() + 1;
	// The cases run in order on one window, each from where the one before left the list. With a
	// step of 15, item 50 comes in from below and stops at the bottom edge, 51 * 15 - 161 = 604;
	// item 2 then comes in from above and stops at the top, 30. Reordering the rows would change
	// the expected tops.
	struct {
		Indices selected;
		float top;
	} const cases[] = {
		{{50, 70}, 51 * step - visible},
		{{2}, 2 * step},
		{{3}, 2 * step}, // shown already
		{{}, 2 * step}, // nothing selected
		{{99}, 100 * step - visible},
	};
	for (const auto& c : cases) {
		shown.window->Read([&] {
			BListView* list = shown.window->list;
			list->DeselectAll();
			for (int32 index : c.selected)
				list->Select(index, true);
			list->ScrollToSelection();
			return 0;
		});
		EXPECT_EQ(shown.window->Top(), c.top) << ::testing::PrintToString(c.selected);
		EXPECT_EQ(shown.window->Value(), c.top) << "the bar follows";
	}
}

// Items removed under a drag end it: what it started from is gone, and the
// selection is what the removal left.
TEST(ListDrags, RemovingItemsEndsTheDrag)
{
	BListView list(BRect(0, 0, 99, 399), "list", B_MULTIPLE_SELECTION_LIST);
	std::vector<BStringItem*> items;
	for (int32 i = 0; i < 20; i++) {
		items.push_back(new BStringItem(std::to_string(i).c_str()));
		list.AddItem(items.back());
	}
	const float step = items[0]->Height();
	// Gives the middle of a row in the list's own coordinates, as the mouse hooks are called
	// directly here and no window converts the point.
	auto row = [&](int32 i) { return BPoint(20, i * step + step / 2); };
	list.MouseDown(row(2));
	list.MouseMoved(row(4), B_INSIDE_VIEW, NULL);
	EXPECT_EQ(SelectionOf(list), Range(2, 4));
	// Removing item 3 from the selected 2 to 4 moves the old item 4 up to index 3, so 2 and 3 stay
	// selected.
	list.RemoveItem(3);
	EXPECT_EQ(SelectionOf(list), Range(2, 3));
	// Were the drag still going, this move would select as far as row 8.
	list.MouseMoved(row(8), B_INSIDE_VIEW, NULL);
	list.MouseUp(row(8));
	EXPECT_EQ(SelectionOf(list), Range(2, 3));
	// MakeEmpty lets the items go without deleting them. The loop below then deletes all twenty
	// through `items`, the one removed earlier included.
	list.MakeEmpty();
	for (BStringItem* item : items)
		delete item;
}

struct RemoveCase {
	const char* name;
	std::function<void(BListView&)> act;
	Indices selection;
	int32 count;
	bool changed; // SelectionChanged called
};

void PrintTo(const RemoveCase& c, std::ostream* out)
{
	*out << c.name;
}

class ListRemoval : public ::testing::TestWithParam<RemoveCase> {};

// Ten items, 3 to 5 selected, then the act.
TEST_P(ListRemoval, TheSelectionFollowsTheItemsThatStay)
{
	const RemoveCase& c = GetParam();
	// Filled by the items' destructors, so it is declared ahead of the items and outlives them.
	std::vector<int32> gone;
	std::vector<BListItem*> items;
	{
		CountingList list(B_MULTIPLE_SELECTION_LIST);
		for (int32 i = 0; i < 10; i++) {
			items.push_back(new Item(i, &gone));
			ASSERT_TRUE(list.AddItem(items.back()));
		}
		list.Select(3, 5);
		// Selecting 3 to 5 has already called the hook, so the count starts over for the act.
		list.changes = 0;
		c.act(list);
		EXPECT_EQ(SelectionOf(list), c.selection);
		EXPECT_EQ(list.CountItems(), c.count);
		EXPECT_EQ(list.changes > 0, c.changed);
		// The keyboard goes on from what is left, whatever that is.
		list.KeyDown("\x1f", 1);
		// No selection is checked after these keys. They have to cope with a focus position whose
		// item may be gone, even in the list that MakeEmpty leaves without any item.
		list.KeyDown("\x1e", 1);
		list.KeyDown("\x0c", 1);
		for (int32 i = 0; i < list.CountItems(); i++)
			EXPECT_TRUE(list.ItemFrame(i).IsValid());
		// One past the last index has no item, so its frame must be invalid.
		EXPECT_FALSE(list.ItemFrame(list.CountItems()).IsValid());
		EXPECT_TRUE(gone.empty()) << "the list deleted an item";
	}
	EXPECT_TRUE(gone.empty()) << "deleting the list deleted its items";
	// The test owns the items in every case, removed or not, and deletes them once the list is
	// gone.
	for (BListItem* item : items)
		delete item;
}

// SelectionChanged reports a change in which items are selected, not in their indices: removing
// item 0 turns {3, 4, 5} into {2, 3, 4} without a call. RemoveItems(8, 100) takes the two items
// that are there and succeeds. Turning the list into a single selection one keeps the first
// selected item.
INSTANTIATE_TEST_SUITE_P(Cases, ListRemoval,
	::testing::Values(RemoveCase{"Nothing", [](BListView&) {}, {3, 4, 5}, 10, false},
		RemoveCase{"OneSelectedByIndex", [](BListView& l) { EXPECT_NE(l.RemoveItem(4), nullptr); },
			{3, 4}, 9, true},
		RemoveCase{"OneSelectedByItem",
			[](BListView& l) { EXPECT_TRUE(l.RemoveItem(l.ItemAt(3))); }, {3, 4}, 9, true},
		RemoveCase{"OneBefore", [](BListView& l) { EXPECT_NE(l.RemoveItem(0), nullptr); },
			{2, 3, 4}, 9, false},
		RemoveCase{"OneAfter", [](BListView& l) { EXPECT_NE(l.RemoveItem(9), nullptr); }, {3, 4, 5},
			9, false},
		RemoveCase{
			"AllSelected", [](BListView& l) { EXPECT_TRUE(l.RemoveItems(3, 3)); }, {}, 7, true},
		RemoveCase{"PastTheEnd", [](BListView& l) { EXPECT_TRUE(l.RemoveItems(8, 100)); },
			{3, 4, 5}, 8, false},
		RemoveCase{"OutOfRange",
			[](BListView& l) {
				EXPECT_EQ(l.RemoveItem(10), nullptr);
				EXPECT_EQ(l.RemoveItem(-1), nullptr);
				EXPECT_FALSE(l.RemoveItems(-1, 2));
				// The cast picks the overload that takes an item; a bare NULL could also be read
				// as an index.
				EXPECT_FALSE(l.RemoveItem((BListItem*)NULL));
				EXPECT_FALSE(l.AddItem(NULL));
			},
			{3, 4, 5}, 10, false},
		RemoveCase{"MakeEmpty", [](BListView& l) { l.MakeEmpty(); }, {}, 0, true},
		RemoveCase{"AddedBefore",
			[](BListView& l) {
				// Static, so it is still there when the list goes on using it after the act
				// returns. It is not in `items`, so the test does not delete it.
				static BStringItem added("new");
				EXPECT_TRUE(l.AddItem(&added, 0));
			},
			{4, 5, 6}, 11, false},
		RemoveCase{"SelectPastTheEnd", [](BListView& l) { l.Select(40); }, {3, 4, 5}, 10, false},
		RemoveCase{"DeselectOne", [](BListView& l) { l.Deselect(4); }, {3, 5}, 10, true},
		RemoveCase{
			"DeselectExcept", [](BListView& l) { l.DeselectExcept(4, 9); }, {4, 5}, 10, true},
		RemoveCase{"BecomesSingle", [](BListView& l) { l.SetListType(B_SINGLE_SELECTION_LIST); },
			{3}, 10, true}),
	[](const auto& info) { return std::string(info.param.name); });

struct ReorderCase {
	const char* name;
	// Items the act adds are put in `added`, for the test to delete.
	std::function<void(BListView&, std::vector<BListItem*>& added)> act;
	std::vector<std::string> order; // the items' texts after it
	Indices selection;
	bool changed; // SelectionChanged called
	// The list does not show its keyboard position, so pressing Down and seeing which item gets
	// selected is how the test finds it.
	Indices afterDown; // the selection once the Down key is pressed
};

void PrintTo(const ReorderCase& c, std::ostream* out)
{
	*out << c.name;
}

class ListReordering : public ::testing::TestWithParam<ReorderCase> {};

// Ten items "0" to "9", 3 to 5 selected from 3 to 5 (the keyboard goes on
// from 5), then the act: the selection stays with the items, and so does
// the place the keyboard goes on from.
TEST_P(ListReordering, TheSelectionAndTheKeyboardStayWithTheItems)
{
	const ReorderCase& c = GetParam();
	std::vector<int32> gone;
	std::vector<BListItem*> items;
	std::vector<BListItem*> added;
	{
		CountingList list(B_MULTIPLE_SELECTION_LIST);
		for (int32 i = 0; i < 10; i++) {
			items.push_back(new Item(i, &gone));
			ASSERT_TRUE(list.AddItem(items.back()));
		}
		list.Select(3, 5);
		list.changes = 0;
		c.act(list, added);
		std::vector<std::string> order;
		for (int32 i = 0; i < list.CountItems(); i++)
			order.push_back(static_cast<BStringItem*>(list.ItemAt(i))->Text());
		EXPECT_EQ(order, c.order);
		EXPECT_EQ(SelectionOf(list), c.selection);
		EXPECT_EQ(list.changes > 0, c.changed);
		for (BListItem* item : items) {
			// A replaced item leaves the list, and its own selected flag must be cleared with it,
			// or it would come back selected if added again.
			if (!list.HasItem(item)) {
				EXPECT_FALSE(item->IsSelected()) << "an item the list let go is still selected";
			}
		}
		float top = 0;
		// The frames must follow each other without gaps, so an item's top is the sum of the
		// heights above it. This shows whether positions were updated after a move or a swap.
		for (int32 i = 0; i < list.CountItems(); i++) {
			EXPECT_EQ(list.ItemFrame(i).top, top);
			top += list.ItemAt(i)->Height();
		}
		list.KeyDown("\x1f", 1);
		EXPECT_EQ(SelectionOf(list), c.afterDown);
		EXPECT_TRUE(gone.empty()) << "the list deleted an item";
	}
	for (BListItem* item : items)
		delete item;
	for (BListItem* item : added)
		delete item;
}

// Writes the expected order briefly: Order({0, -1, 1}) gives "0", "x", "1", where "x" is the text
// the cases give their new items.
std::vector<std::string> Order(std::initializer_list<int> numbers)
{
	std::vector<std::string> order;
	for (int n : numbers)
		order.push_back(n < 0 ? "x" : std::to_string(n)); // -1: the new item
	return order;
}

const std::vector<std::string> kUnchanged = Order({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});

BListItem* NewItem(std::vector<BListItem*>& added, const char* text, bool selected = false)
{
	BStringItem* item = new BStringItem(text);
	// Marks the item selected before a list has it, for the case where a replacement brings its
	// selection along.
	if (selected)
		item->Select();
	// Recorded before the list sees it, so the test deletes the item even when the list refuses
	// it.
	added.push_back(item);
	return item;
}

// Selection and keyboard position travel with the items. MoveItem(5, 1) takes the keyboard's item
// to index 1 and pushes 3 and 4 to 4 and 5, so {1, 4, 5} is selected and Down goes to 2.
// SwapItems(3, 8) leaves item 5 in place, so Down still goes to 6. Neither counts as a selection
// change, while replacing a selected item does.
INSTANTIATE_TEST_SUITE_P(Cases, ListReordering,
	::testing::Values(
		ReorderCase{"SwapASelectedOne",
			[](BListView& l, auto&) { EXPECT_TRUE(l.SwapItems(3, 8)); },
			Order({0, 1, 2, 8, 4, 5, 6, 7, 3, 9}), {4, 5, 8}, false, {6}},
		ReorderCase{"SwapTheKeyboardsOne",
			[](BListView& l, auto&) { EXPECT_TRUE(l.SwapItems(0, 5)); },
			Order({5, 1, 2, 3, 4, 0, 6, 7, 8, 9}), {0, 3, 4}, false, {1}},
		ReorderCase{"MoveTheKeyboardsOneUp",
			[](BListView& l, auto&) { EXPECT_TRUE(l.MoveItem(5, 1)); },
			Order({0, 5, 1, 2, 3, 4, 6, 7, 8, 9}), {1, 4, 5}, false, {2}},
		ReorderCase{"MoveTheFirstToTheEnd",
			[](BListView& l, auto&) { EXPECT_TRUE(l.MoveItem(0, 9)); },
			Order({1, 2, 3, 4, 5, 6, 7, 8, 9, 0}), {2, 3, 4}, false, {5}},
		ReorderCase{"MoveIntoTheSelection",
			[](BListView& l, auto&) { EXPECT_TRUE(l.MoveItem(9, 4)); },
			Order({0, 1, 2, 3, 9, 4, 5, 6, 7, 8}), {3, 5, 6}, false, {7}},
		ReorderCase{"ReplaceASelectedOne",
			[](BListView& l, auto& added) { EXPECT_TRUE(l.ReplaceItem(4, NewItem(added, "x"))); },
			Order({0, 1, 2, 3, -1, 5, 6, 7, 8, 9}), {3, 5}, true, {6}},
		ReorderCase{"ReplaceWithASelectedOne",
			[](BListView& l, auto& added) {
				// The item replaced was not selected and the new one is, so the selection grows by
				// index 0 and the hook is called.
				EXPECT_TRUE(l.ReplaceItem(0, NewItem(added, "x", true)));
			},
			Order({-1, 1, 2, 3, 4, 5, 6, 7, 8, 9}), {0, 3, 4, 5}, true, {6}},
		ReorderCase{"ReplaceOneNotSelected",
			[](BListView& l, auto& added) { EXPECT_TRUE(l.ReplaceItem(8, NewItem(added, "x"))); },
			Order({0, 1, 2, 3, 4, 5, 6, 7, -1, 9}), {3, 4, 5}, false, {6}},
		ReorderCase{"AddListInTheMiddle",
			[](BListView& l, auto& added) {
				BList more;
				more.AddItem(NewItem(added, "x"));
				more.AddItem(NewItem(added, "x"));
				// Two items go in at index 4, so the selected 4 and 5 move to 6 and 7 and the
				// keyboard goes on from 7. The refused calls after it must leave that order alone.
				EXPECT_TRUE(l.AddList(&more, 4));
				EXPECT_FALSE(l.AddList(&more, 40));
				EXPECT_FALSE(l.AddList(NULL, 0));
			},
			Order({0, 1, 2, 3, -1, -1, 4, 5, 6, 7, 8, 9}), {3, 6, 7}, false, {8}},
		ReorderCase{"ToThemselves",
			[](BListView& l, auto&) {
				// Operations that put an item where it already is succeed and change nothing, so
				// the hook must stay silent.
				EXPECT_TRUE(l.SwapItems(4, 4));
				EXPECT_TRUE(l.MoveItem(4, 4));
				EXPECT_TRUE(l.ReplaceItem(4, l.ItemAt(4)));
			},
			kUnchanged, {3, 4, 5}, false, {6}},
		ReorderCase{"OutOfRange",
			[](BListView& l, auto& added) {
				EXPECT_FALSE(l.SwapItems(-1, 2));
				EXPECT_FALSE(l.SwapItems(0, 10));
				EXPECT_FALSE(l.MoveItem(0, 10));
				EXPECT_FALSE(l.MoveItem(-1, 0));
				EXPECT_FALSE(l.ReplaceItem(10, NewItem(added, "x")));
				EXPECT_FALSE(l.ReplaceItem(0, NULL));
				EXPECT_FALSE(l.ReplaceItem(1, l.ItemAt(2))) << "an item the list has already";
			},
			kUnchanged, {3, 4, 5}, false, {6}}),
	[](const auto& info) { return std::string(info.param.name); });

TEST(List, ItemsAndFramesAsTheProgramAsks)
{
	BListView list(BRect(0, 0, 99, 49), "list");
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_EQ(list.FirstItem(), nullptr);
	EXPECT_EQ(list.CurrentSelection(), -1);
	EXPECT_EQ(list.IndexOf(BPoint(5, 5)), -1);
	// A key on an empty list has no item to go to and must simply do nothing.
	list.KeyDown("\x1f", 1);
	// No invocation message has been set and none is passed, so there is nothing to send.
	EXPECT_EQ(list.Invoke(), B_BAD_VALUE);
	// Declared after the list, these are destroyed before it, so the test takes them out of the
	// list at its end.
	BStringItem a("a"), b("b"), c("c");
	list.AddItem(&a);
	list.AddItem(&c);
	list.AddItem(&b, 1);
	EXPECT_EQ(list.CountItems(), 3);
	EXPECT_EQ(list.FirstItem(), &a);
	EXPECT_EQ(list.LastItem(), &c);
	EXPECT_EQ(list.IndexOf(&b), 1);
	const float h = a.Height();
	ASSERT_GT(h, 0);
	// Item 1 covers the pixel rows h to 2h - 1. Point 2h is thus already item 2, and 3h lies past
	// the last of the three items.
	EXPECT_EQ(list.ItemFrame(1), BRect(0, h, 99, 2 * h - 1));
	EXPECT_EQ(list.IndexOf(BPoint(50, 2 * h)), 2);
	EXPECT_EQ(list.IndexOf(BPoint(50, 3 * h)), -1);
	EXPECT_GT(b.Width(), 0);
	list.Select(1);
	EXPECT_TRUE(list.IsItemSelected(1));
	EXPECT_TRUE(b.IsSelected());
	b.SetText("bee");
	EXPECT_STREQ(b.Text(), "bee");
	// Empties the list before its items, which are local variables, go out of scope.
	list.RemoveItems(0, 3);
}

// An item that keeps the font it was last updated with.
class FontItem : public BStringItem {
public:
	FontItem(const char* text)
		: BStringItem(text)
	{
	}
	void Update(BView* owner, const BFont* font) override
	{
		updates++;
		given = font != NULL;
		// Copies the font instead of keeping the pointer, so the test can compare it long after
		// the call.
		if (font != NULL)
			fFont = *font;
		// The base class works out the item's height and width here; leaving this out would break
		// the size checks.
		BStringItem::Update(owner, font);
	}
	int32 updates = 0;
	bool given = false;
	BFont fFont;
};

// Repeats the height rule a string item is expected to follow: ascent, descent and leading added
// up, rounded up, plus one. For 9.3 + 2.4 + 0.5 = 12.2 that gives 13 + 1 = 14.
float LineOf(const BFont& font)
{
	font_height height;
	font.GetHeight(&height);
	return std::ceil(height.ascent + height.descent + height.leading) + 1;
}

// The list gives its items its own font, when they are added and whenever
// it changes; a string item is a line of it high and its text wide.
TEST(ListFont, ItemsTakeTheirSizeFromTheListsFont)
{
	BListView list(BRect(0, 0, 199, 99), "list");
	FontItem plain("Mailbox");
	list.AddItem(&plain);
	EXPECT_TRUE(plain.given);
	EXPECT_TRUE(plain.fFont == *be_plain_font);
	EXPECT_EQ(plain.Height(), LineOf(*be_plain_font));
	EXPECT_EQ(plain.Width(), be_plain_font->StringWidth("Mailbox"));

	// Set while `plain` is already in the list and before `bold` is added, so the loop below
	// covers both ways an item gets the font.
	list.SetFont(be_bold_font);
	FontItem bold("Mailbox");
	list.AddItem(&bold);
	for (FontItem* item : {&plain, &bold}) {
		EXPECT_TRUE(item->fFont == *be_bold_font);
		EXPECT_EQ(item->Height(), LineOf(*be_bold_font));
		EXPECT_EQ(item->Width(), be_bold_font->StringWidth("Mailbox"));
	}
	// Makes sure bold lines are taller than plain ones; if they were equal, the height checks
	// above could not tell the fonts apart.
	EXPECT_GT(bold.Height(), LineOf(*be_plain_font));
	EXPECT_EQ(list.ItemFrame(1).top, bold.Height());

	list.SetFontSize(30);
	// SetFontSize changes the size and keeps the face, so the font to compare with is the bold one
	// at 30.
	BFont big(be_bold_font);
	big.SetSize(30);
	EXPECT_EQ(plain.Height(), LineOf(big));
	EXPECT_EQ(list.ItemFrame(1).top, LineOf(big));
	EXPECT_EQ(list.IndexOf(BPoint(5, LineOf(big) + 1)), 1);

	const int32 updates = plain.updates;
	list.SetFontSize(30);
	list.SetFont(&big);
	EXPECT_EQ(plain.updates, updates) << "the same font again is no change";
	// The items are local and are destroyed before the list, so they have to leave it first.
	list.RemoveItems(0, 2);
}

// Ten thousand items: added, scrolled to the end and described, with the
// last one where the list shows it.
TEST(List, TenThousandItems)
{
	Shown shown("ten thousand", B_SINGLE_SELECTION_LIST, 10000);
	const float step = shown.window->Step();
	EXPECT_EQ(shown.window->Max(), 10000 * step - (kListFrame.Height() + 1));
	shown.Do({{"cmd", "key"}, {"key", "End"}});
	EXPECT_EQ(shown.window->Selection(), Indices({9999}));
	EXPECT_EQ(shown.window->Value(), shown.window->Max());
	const json tree = shown.Tree();
	const json* list = FindRole(tree, "list");
	ASSERT_NE(list, nullptr);
	// The description covers the whole list, not just the rows in sight.
	ASSERT_EQ((*list)["children"].size(), 10000u);
	const json& last = (*list)["children"][9999];
	EXPECT_TRUE(HasState(last, "selected"));
	// Element 3 of a frame is its bottom edge. Scrolled to the end, the last item finishes exactly
	// at the list's bottom, 170.
	EXPECT_EQ(last["window_frame"][3], kListFrame.bottom);
	EXPECT_EQ(last["actions"], json::array({"click"}));
	// An item out of sight is still described but offers no action, as there is no place to click
	// it.
	EXPECT_EQ((*list)["children"][0]["actions"], json::array()) << "scrolled away";
	shown.Do({{"cmd", "key"}, {"key", "Home"}});
	EXPECT_EQ(shown.window->Value(), 0);
	shown.Do({{"cmd", "wheel"}, {"point", shown.Row(1)}, {"dy", 100}});
	// A hundred notches of three rows each.
	EXPECT_EQ(shown.window->Value(), 300 * step);
}

// --- What the window says of them

TEST(ListDescription, ListItemsAndBarSayWhatTheyAre)
{
	Shown shown("described", B_MULTIPLE_SELECTION_LIST, 30, {1, 2});
	const json tree = shown.Tree();
	const json* list = FindRole(tree, "list");
	ASSERT_NE(list, nullptr) << tree.dump();
	EXPECT_EQ((*list)["class"], "BListView");
	EXPECT_TRUE(HasState(*list, "focusable"));
	EXPECT_TRUE(HasState(*list, "focused"));
	ASSERT_EQ((*list)["children"].size(), 30u);
	const json& first = (*list)["children"][0];
	const json& second = (*list)["children"][1];
	EXPECT_EQ(first["role"], "list_item");
	EXPECT_EQ(first["label"], "Item 0");
	EXPECT_TRUE(HasState(first, "selectable"));
	EXPECT_FALSE(HasState(first, "selected"));
	EXPECT_TRUE(HasState(second, "selected"));
	const float step = shown.window->Step();
	// Frames are written left, top, right, bottom, with both edges included. With a step of 15,
	// item 1 runs from 25 to 39.
	EXPECT_EQ(second["window_frame"],
		json::array({kListFrame.left, kListFrame.top + step, kListFrame.right,
			kListFrame.top + 2 * step - 1}));

	const json* bar = FindRole(tree, "scroll_bar");
	ASSERT_NE(bar, nullptr);
	EXPECT_TRUE(HasState(*bar, "vertical"));
	EXPECT_FALSE(HasState(*bar, "horizontal"));
	EXPECT_TRUE(HasState(*bar, "enabled"));
	EXPECT_EQ((*bar)["value"]["minimum"], 0);
	// With the same step this is 30 * 15 - 161 = 289, the distance the list can scroll.
	EXPECT_EQ((*bar)["value"]["maximum"], 30 * step - (kListFrame.Height() + 1));
	EXPECT_EQ((*bar)["value"]["increment"], step);

	// The focused list's scroll view draws its frame line in the navigation
	// colour; the selected rows show the selection colour.
	const json frameLine = shown.Do({{"cmd", "pixel"}, {"x", kListFrame.left - 1}, {"y", 60}});
	// The pixel read is at x = 9, one to the left of the list, where the scroll view's frame line
	// runs.
	EXPECT_EQ(frameLine["rgb"], json::array({0, 0, 229}));
	const json row =
		shown.Do({{"cmd", "pixel"}, {"x", kListFrame.right - 2}, {"y", kListFrame.top + step + 1}});
	// The point is near the right edge, away from the item's text, and one pixel down into row 1,
	// which is selected.
	EXPECT_EQ(row["rgb"], json::array({184, 184, 184}));

	// Without the focus the frame line is grey again; a click on an item
	// (found by its label, as a user finds it) gives the list the focus.
	shown.window->Read([&] {
		shown.window->list->MakeFocus(false);
		return 0;
	});
	// The focus was taken away directly and not by a request. This message, which the window does
	// nothing with, makes the test wait until the window has had a turn before the pixel is read.
	shown.Do({{"cmd", "post"}, {"what", "nop_"}});
	const json unfocused = shown.Do({{"cmd", "pixel"}, {"x", kListFrame.left - 1}, {"y", 60}});
	EXPECT_EQ(unfocused["rgb"], json::array({96, 96, 96}));
	shown.Do({{"cmd", "click"}, {"view", "Item 4"}});
	EXPECT_EQ(shown.window->Selection(), Indices({4}));
	const json refocused = shown.Do({{"cmd", "pixel"}, {"x", kListFrame.left - 1}, {"y", 60}});
	EXPECT_EQ(refocused["rgb"], json::array({0, 0, 229}));
	const json after = shown.Tree();
	// FindRole returns a pointer into `after`, so the tree is kept in a variable and not passed as
	// a temporary.
	EXPECT_TRUE(HasState((*FindRole(after, "list"))["children"][4], "selected"));
}

TEST(ListDescription, AListThatFitsHasADisabledBar)
{
	Shown shown("fits", B_SINGLE_SELECTION_LIST, 3);
	const json tree = shown.Tree();
	const json* bar = FindRole(tree, "scroll_bar");
	ASSERT_NE(bar, nullptr);
	EXPECT_FALSE(HasState(*bar, "enabled"));
	// Three rows are shorter than the page. With a step of 15 the difference is 45 - 161 = -116,
	// and the maximum must stay at 0 instead of going negative.
	EXPECT_EQ((*bar)["value"]["maximum"], 0);
	shown.Do({{"cmd", "wheel"}, {"point", shown.Row(1)}, {"dy", 3}});
	// With a range of 0 to 0 the wheel has nowhere to take the list.
	EXPECT_EQ(shown.window->Top(), 0);
}

} // namespace
