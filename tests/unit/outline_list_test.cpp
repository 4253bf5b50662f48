// SPDX-License-Identifier: MIT
// BOutlineListView as a program uses it: a tree of items whose collapsed
// branches are hidden from the shown list, built and changed by the
// program, and worked by a user on the headless screen (latch clicks, Left
// and Right) through the automation socket, read back from the program's
// side, from the window's description and from its pixels.
#include <Application.h>
#include <OutlineListView.h>
#include <Window.h>

#include "Remote.h"
#include "support/HeadlessApplication.h"
#include "support/Tools.h"
#include "support/WindowImage.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

using tvk::json;

namespace {

// Runs one six-item outline through three kinds of check: direct calls on a list without a window,
// input sent to a shown window, and that window's description and screenshot. Tree builds the
// items, and ShownOf and SelectedOf turn the list's state into texts to compare. In the window
// tests, Shown opens an OutlineWindow, talks to it over a socket and reads it back under its lock,
// so the test's thread and the window's thread share the list. The directory of the environment
// registered here holds the socket and the screenshot. The items belong to the tests, which must
// delete them themselves.
tvk::HeadlessApplication* gEnvironment =
	tvk::AddHeadlessApplication("application/x-vnd.Tolvanek-outline-test");

using Texts = std::vector<std::string>;

// The tree every test starts from; Pear is collapsed.
//   Fruit
//     Apple
//     Pear
//       Conference
//   Vegetables
//     Leek
struct Tree {
	// Fills the list but keeps no hold on it. Nothing here deletes the items: whoever makes a Tree
	// frees what All() returns, including items since removed from the list.
	explicit Tree(BOutlineListView* list)
		: fruit(new BStringItem("Fruit")),
		  apple(new BStringItem("Apple", 1)),
		  pear(new BStringItem("Pear", 1, false)),
		  conference(new BStringItem("Conference")),
		  vegetables(new BStringItem("Vegetables")),
		  leek(new BStringItem("Leek", 1))
	{
		// Items are appended in reading order, and the level given to each makes it a child of the
		// nearest earlier item one level up: Apple and Pear, at level 1, fall under Fruit.
		list->AddItem(fruit);
		list->AddItem(apple);
		list->AddItem(pear);
		// Pear must be in the list by now. Conference was made without a level and gets its level,
		// 2, from being put under Pear, which is at 1.
		list->AddUnder(conference, pear);
		list->AddItem(vegetables);
		list->AddItem(leek);
	}
	std::vector<BListItem*> All() const
	{
		return {fruit, apple, pear, conference, vegetables, leek};
	}

	BStringItem* fruit;
	BStringItem* apple;
	BStringItem* pear;
	BStringItem* conference;
	BStringItem* vegetables;
	BStringItem* leek;
};

// The cast is unchecked, so the lists passed to these helpers may hold nothing but BStringItems.
const char* TextOf(const BListItem* item)
{
	return static_cast<const BStringItem*>(item)->Text();
}

// Indexes here count shown rows, so an item in a collapsed branch is left out: the starting tree
// gives five texts for six items.
Texts ShownOf(const BListView& list)
{
	Texts texts;
	for (int32 i = 0; i < list.CountItems(); i++)
		texts.push_back(TextOf(list.ItemAt(i)));
	return texts;
}

// CurrentSelection(i) gives the row of the i-th selected item and a negative number past the last
// one, which ends the loop. The texts come in row order, not in the order of selecting.
Texts SelectedOf(const BListView& list)
{
	Texts texts;
	for (int32 i = 0; list.CurrentSelection(i) >= 0; i++)
		texts.push_back(TextOf(list.ItemAt(list.CurrentSelection(i))));
	return texts;
}

// Counts the selection hook's calls. The multiple selection type lets a case start with two items
// selected.
class CountingOutline : public BOutlineListView {
public:
	CountingOutline()
		: BOutlineListView(BRect(0, 0, 149, 149), "outline", B_MULTIPLE_SELECTION_LIST)
	{
	}
	void SelectionChanged() override { changes++; }
	int32 changes = 0;
};

// --- The tree, by the program

struct TreeCase {
	const char* name;
	// Items the act creates go into added, so that the test can delete them whether or not the
	// list accepted them.
	std::function<void(BOutlineListView&, Tree&, std::vector<BListItem*>& added)> act;
	Texts shown;
	// Counts hidden items too, so it differs from the size of shown whenever a branch is
	// collapsed.
	int32 full;
	Texts selected;
	// Whether the act called SelectionChanged at all; the number of calls is left open.
	bool changed;
};

// Found by the test framework through the argument's namespace; without it a failing case would be
// printed as raw bytes.
void PrintTo(const TreeCase& c, std::ostream* out)
{
	*out << c.name;
}

class OutlineTree : public ::testing::TestWithParam<TreeCase> {};

// The tree, Leek and Apple selected, then the act.
TEST_P(OutlineTree, ShowsTheItemsOfExpandedBranches)
{
	const TreeCase& c = GetParam();
	std::vector<BListItem*> added;
	CountingOutline list;
	Tree tree(&list);
	// These are shown rows: Leek is row 4 here though its full index is 5, because Conference is
	// hidden. Passing true extends the selection, so Leek stays selected when Apple is added.
	list.Select(4, true);
	list.Select(1, true);
	// The two selections above have called the hook already, so the count restarts just before the
	// act.
	list.changes = 0;
	c.act(list, tree, added);
	EXPECT_EQ(ShownOf(list), c.shown);
	EXPECT_EQ(list.FullListCountItems(), c.full);
	EXPECT_EQ(SelectedOf(list), c.selected);
	EXPECT_EQ(list.changes > 0, c.changed);
	for (int32 i = 0; i < list.FullListCountItems(); i++) {
		BListItem* item = list.FullListItemAt(i);
		if (list.IndexOf(item) < 0) {
			EXPECT_FALSE(item->IsSelected()) << TextOf(item) << " is hidden and selected";
		}
	}
	// The list is emptied before the items are deleted, so it never holds pointers to freed items.
	// Emptying it does not delete them.
	list.MakeEmpty();
	EXPECT_EQ(list.FullListCountItems(), 0);
	EXPECT_EQ(list.CountItems(), 0);
	for (BListItem* item : tree.All())
		delete item;
	for (BListItem* item : added)
		delete item;
}

INSTANTIATE_TEST_SUITE_P(Cases, OutlineTree,
	::testing::Values(
		TreeCase{"AsAdded", [](auto&, auto&, auto&) {},
			{"Fruit", "Apple", "Pear", "Vegetables", "Leek"}, 6, {"Apple", "Leek"}, false},
		TreeCase{"ExpandPear", [](auto& l, Tree& t, auto&) { l.Expand(t.pear); },
			{"Fruit", "Apple", "Pear", "Conference", "Vegetables", "Leek"}, 6, {"Apple", "Leek"},
			false},
		TreeCase{"CollapseFruitHidesItsSelection",
			[](auto& l, Tree& t, auto&) { l.Collapse(t.fruit); }, {"Fruit", "Vegetables", "Leek"},
			6, {"Leek"}, true},
		TreeCase{"CollapseVegetables", [](auto& l, Tree& t, auto&) { l.Collapse(t.vegetables); },
			{"Fruit", "Apple", "Pear", "Vegetables"}, 6, {"Apple"}, true},
		TreeCase{"FruitAgainKeepsPearCollapsed",
			[](auto& l, Tree& t, auto&) {
				// Collapsing Fruit deselects Apple, and expanding it does not select Apple again.
				// Pear keeps its own collapsed state throughout, so Conference stays hidden.
				l.Collapse(t.fruit);
				l.Expand(t.fruit);
			},
			{"Fruit", "Apple", "Pear", "Vegetables", "Leek"}, 6, {"Leek"}, true},
		TreeCase{"AddUnderFruitGoesAfterItsLast",
			[](auto& l, Tree& t, auto& added) {
				added.push_back(new BStringItem("Plum"));
				EXPECT_TRUE(l.AddUnder(added.back(), t.fruit));
				// Conference, at full index 3, is the last item anywhere under Fruit, so Plum
				// lands at 4, one level below Fruit and not below Pear.
				EXPECT_EQ(l.FullListIndexOf(added.back()), 4);
				EXPECT_EQ(added.back()->OutlineLevel(), 1u);
			},
			{"Fruit", "Apple", "Pear", "Plum", "Vegetables", "Leek"}, 7, {"Apple", "Leek"}, false},
		TreeCase{"AddUnderACollapsedOneIsHidden",
			[](auto& l, Tree& t, auto& added) {
				added.push_back(new BStringItem("Williams"));
				EXPECT_TRUE(l.AddUnder(added.back(), t.pear));
				EXPECT_EQ(added.back()->OutlineLevel(), 2u);
			},
			{"Fruit", "Apple", "Pear", "Vegetables", "Leek"}, 7, {"Apple", "Leek"}, false},
		TreeCase{"RemovePearTakesWhatIsUnderIt",
			[](auto& l, Tree& t, auto&) { EXPECT_TRUE(l.RemoveItem(t.pear)); },
			{"Fruit", "Apple", "Vegetables", "Leek"}, 4, {"Apple", "Leek"}, false},
		TreeCase{"RemoveFruitByIndex",
			[](auto& l, Tree& t, auto&) { EXPECT_EQ(l.RemoveItem(int32(0)), t.fruit); },
			{"Vegetables", "Leek"}, 2, {"Leek"}, true},
		TreeCase{"AddedAtAFullIndex",
			[](auto& l, Tree&, auto& added) {
				added.push_back(new BStringItem("Herbs"));
				// Index 4 counts Conference, so Herbs goes in before Vegetables and appears as
				// shown row 3.
				EXPECT_TRUE(l.AddItem(added.back(), 4));
			},
			{"Fruit", "Apple", "Pear", "Herbs", "Vegetables", "Leek"}, 7, {"Apple", "Leek"}, false},
		TreeCase{"AFlatSwapIsUndoneByTheTree",
			[](auto& l, Tree& t, auto&) {
				// Swaps shown rows and leaves the tree's order alone. The next collapse brings the
				// rows back to tree order, with Fruit first again.
				EXPECT_TRUE(l.SwapItems(0, 1));
				EXPECT_EQ(TextOf(l.ItemAt(0)), std::string("Apple"));
				l.Collapse(t.vegetables);
			},
			{"Fruit", "Apple", "Pear", "Vegetables"}, 6, {"Apple"}, true},
		TreeCase{"BadCalls",
			[](auto& l, Tree& t, auto& added) {
				added.push_back(new BStringItem("Stray"));
				// Stray is not in the list, so it cannot serve as a superitem, even for itself.
				EXPECT_FALSE(l.AddUnder(added.back(), added.back()));
				EXPECT_FALSE(l.AddUnder(NULL, t.fruit));
				EXPECT_FALSE(l.AddItem(t.apple)) << "an item the list has already";
				EXPECT_FALSE(l.AddItem(added.back(), 9));
				// With six items the last index is 5, so 6 is the first one out of range.
				EXPECT_EQ(l.RemoveItem(int32(6)), nullptr);
				EXPECT_FALSE(l.RemoveItem(added.back()));
				EXPECT_FALSE(l.RemoveItems(-1, 1));
				l.Expand(added.back());
				l.Collapse(NULL);
			},
			{"Fruit", "Apple", "Pear", "Vegetables", "Leek"}, 6, {"Apple", "Leek"}, false}),
	[](const auto& info) { return std::string(info.param.name); });

// Contrasts the two ways of counting: the bool argument limits a query to direct children, and a
// null superitem stands for the top of the tree. Fruit has 2 direct children but 3 items under it,
// since hidden Conference counts.
TEST(OutlineTree, SaysWhatIsUnderWhat)
{
	BOutlineListView list(BRect(0, 0, 99, 99), "outline");
	Tree tree(&list);
	EXPECT_EQ(list.CountItems(), 5);
	EXPECT_EQ(list.FullListCountItems(), 6);
	EXPECT_EQ(list.Superitem(tree.conference), tree.pear);
	EXPECT_EQ(list.Superitem(tree.pear), tree.fruit);
	EXPECT_EQ(list.Superitem(tree.fruit), nullptr);
	EXPECT_EQ(list.CountItemsUnder(tree.fruit, true), 2);
	EXPECT_EQ(list.CountItemsUnder(tree.fruit, false), 3);
	EXPECT_EQ(list.CountItemsUnder(NULL, true), 2);
	EXPECT_EQ(list.CountItemsUnder(NULL, false), 6);
	// Deeper items are counted depth first: Apple 0, Pear 1, Conference 2.
	EXPECT_EQ(list.ItemUnderAt(tree.fruit, false, 2), tree.conference);
	EXPECT_EQ(list.ItemUnderAt(tree.fruit, true, 1), tree.pear);
	EXPECT_EQ(list.ItemUnderAt(NULL, true, 1), tree.vegetables);
	EXPECT_EQ(list.ItemUnderAt(tree.leek, false, 0), nullptr);
	EXPECT_EQ(list.FullListIndexOf(tree.vegetables), 4);
	EXPECT_EQ(list.IndexOf(tree.vegetables), 3);
	EXPECT_EQ(list.FullListFirstItem(), tree.fruit);
	EXPECT_EQ(list.FullListLastItem(), tree.leek);
	EXPECT_FALSE(list.IsExpanded(2));
	EXPECT_TRUE(list.IsExpanded(0));
	// Selects by shown row, while FullListCurrentSelection answers with a full index: Vegetables
	// is 3 in one and 4 in the other. The point lookup below converts the same way.
	list.Select(3);
	EXPECT_EQ(list.FullListCurrentSelection(), 4);
	EXPECT_EQ(list.FullListIndexOf(list.ItemFrame(3).LeftTop()), 4);
	list.MakeEmpty();
	EXPECT_TRUE(list.FullListIsEmpty());
	for (BListItem* item : tree.All())
		delete item;
}

// --- The tree, by the user

const BRect kListFrame(10, 10, 160, 170);

// Owns the tree's items, while the list view, as a child, is deleted by BWindow. Its messages are
// handled in the window's own thread.
class OutlineWindow : public BWindow {
public:
	explicit OutlineWindow(const char* title)
		: BWindow(BRect(100, 100, 299, 279), title, B_TITLED_WINDOW, 0)
	{
		list = new BOutlineListView(kListFrame, "outline");
		tree = new Tree(list);
		AddChild(list);
		// Key presses go to the focus view, so the arrow steps depend on this.
		list->MakeFocus(true);
	}
	~OutlineWindow() override
	{
		for (BListItem* item : tree->All())
			delete item;
		delete tree;
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kSync)
			syncs++;
		else
			BWindow::MessageReceived(message);
	}

	// Runs f with the window locked, so its thread cannot change the list meanwhile. The result is
	// returned by value; f should not hand back pointers into state that needs the lock.
	template <typename F>
	auto Read(F f)
	{
		Lock();
		auto result = f();
		Unlock();
		return result;
	}

	enum { kSync = 'sync' };
	BOutlineListView* list;
	Tree* tree;
	// Atomic because the window's thread raises it while the test's thread polls it without the
	// lock.
	std::atomic<int> syncs{0};
};

// Opens a window for one test and closes it by request at the end. The window pointer must not be
// used after that, since a closed BWindow deletes itself.
class Shown {
public:
	explicit Shown(const char* title)
		: fTitle(title),
		  window(new OutlineWindow(title))
	{
		window->Show();
		const std::string socket =
			kit::Remote::WaitForSocket(gEnvironment->fDir.Path().string(), "", 5000, getpid());
		EXPECT_TRUE(fRemote.Connect(socket)) << socket;
		Ask({{"cmd", "wait"}, {"title", fTitle}, {"state", "shown"}, {"timeout_ms", 10000}});
		// Being shown does not yet mean being active, and keys go to the active window.
		EXPECT_TRUE(
			tvk::WaitUntil([&] { return window->Read([&] { return window->IsActive(); }); }));
		Idle();
	}
	~Shown() { Ask({{"cmd", "close"}, {"window", fTitle}}); }

	// A refused request, or a reply without "ok", marks the test as failed but does not stop it;
	// the reply is returned either way.
	json Ask(const json& request)
	{
		json reply = fRemote.Request(request);
		EXPECT_TRUE(reply.value("ok", false)) << request.dump() << " -> " << reply.dump();
		return reply;
	}
	void Idle()
	{
		Ask({{"cmd", "wait"}, {"window", fTitle}, {"state", "idle"}, {"timeout_ms", 10000}});
	}
	// The request, then a message of the test's own after it: once the
	// window has that, it has handled all the request sent it (being idle
	// is not enough: the input may not have reached it yet).
	void Do(json request)
	{
		request["window"] = fTitle;
		Ask(request);
		// Read before posting; read afterwards, it could already include the new message and the
		// wait would never end well.
		const int before = window->syncs;
		Ask({{"cmd", "post"}, {"window", fTitle}, {"what", "sync"}});
		EXPECT_TRUE(tvk::WaitUntil([&] { return window->syncs > before; }));
	}
	// The height of the first row, used for every row: the tests take row i to start i times this
	// below the list's top.
	float Step()
	{
		return window->Read([&] { return window->list->ItemAt(0)->Height(); });
	}
	Texts ShownItems()
	{
		return window->Read([&] { return ShownOf(*window->list); });
	}
	Texts Selected()
	{
		return window->Read([&] { return SelectedOf(*window->list); });
	}

	std::string fTitle;
	OutlineWindow* window;

private:
	kit::Remote fRemote;
};

// In this order on one window: x is from the list's left, in units.
struct UserStep {
	const char* name;
	const char* what; // "click", or a key
	float x;
	int32 row;
	Texts shown;
	Texts selected;
};

const Texts kAll = {"Fruit", "Apple", "Pear", "Vegetables", "Leek"};

// A latch column is 12 wide, so x = 6 is the middle of a top-level latch and 6 + 12 that of a
// level 1 item. Apple has nothing under it, so a click there selects it like a click on its text.
const UserStep kUserSteps[] = {
	{"ALatchClickCollapses", "click", 6, 0, {"Fruit", "Vegetables", "Leek"}, {}},
	{"AndExpandsAgain", "click", 6, 0, kAll, {}},
	{"AClickOnTheTextSelects", "click", 40, 2, kAll, {"Pear"}},
	{"RightExpands", "Right", 0, 0, {"Fruit", "Apple", "Pear", "Conference", "Vegetables", "Leek"},
		{"Pear"}},
	{"RightAgainDoesNothing", "Right", 0, 0,
		{"Fruit", "Apple", "Pear", "Conference", "Vegetables", "Leek"}, {"Pear"}},
	{"LeftCollapses", "Left", 0, 0, kAll, {"Pear"}},
	{"LeftAgainGoesUp", "Left", 0, 0, kAll, {"Fruit"}},
	{"ALatchClickLeavesTheSelection", "click", 6, 3, {"Fruit", "Apple", "Pear", "Vegetables"},
		{"Fruit"}},
	{"NoLatchWithoutSubitems", "click", 6 + 12, 1, {"Fruit", "Apple", "Pear", "Vegetables"},
		{"Apple"}},
	{"DownStillMoves", "Down", 0, 0, {"Fruit", "Apple", "Pear", "Vegetables"}, {"Pear"}},
};

TEST(OutlineUser, LatchesAndArrowsExpandAndCollapse)
{
	Shown shown("outline by hand");
	const float step = shown.Step();
	for (const UserStep& s : kUserSteps) {
		SCOPED_TRACE(s.name);
		if (std::string(s.what) == "click") {
			// Aims at the middle of the row, in window coordinates: with a step of 20, row 2 gives
			// y = 10 + 40 + 10 = 60.
			shown.Do({{"cmd", "click"},
				{"point", {kListFrame.left + s.x, kListFrame.top + s.row * step + step / 2}}});
		} else {
			shown.Do({{"cmd", "key"}, {"key", s.what}});
		}
		EXPECT_EQ(shown.ShownItems(), s.shown);
		EXPECT_EQ(shown.Selected(), s.selected);
	}
}

bool HasState(const json& node, const char* state)
{
	for (const json& each : node["states"]) {
		if (each == state)
			return true;
	}
	return false;
}

// The window's description says which items have a branch and whether it
// is shown; the frame has a latch in the rows of those, and nowhere else.
TEST(OutlineUser, LatchesAreShownAndDescribed)
{
	Shown shown("outline looks");
	const float step = shown.Step();
	// Copied out of the temporary reply, because list below points into it and has to stay valid
	// through the loop.
	const json tree = shown.Ask({{"cmd", "tree"}, {"window", shown.fTitle}})["tree"];
	const json* list = nullptr;
	// A std::function, so that the lambda can call itself by name. If several nodes had the role,
	// the last one visited would be kept.
	std::function<void(const json&)> find = [&](const json& node) {
		if (node["role"] == "list")
			list = &node;
		for (const json& child : node["children"])
			find(child);
	};
	find(tree);
	ASSERT_NE(list, nullptr);
	ASSERT_EQ((*list)["children"].size(), kAll.size());
	// In the order of kAll. Apple and Leek were made expanded by default, yet are not described
	// so, having nothing under them.
	const bool expandable[] = {true, false, true, true, false};
	const bool expanded[] = {true, false, false, true, false};
	for (size_t i = 0; i < kAll.size(); i++) {
		const json& item = (*list)["children"][i];
		SCOPED_TRACE(kAll[i]);
		EXPECT_EQ(item["label"], kAll[i]);
		EXPECT_EQ(HasState(item, "expandable"), expandable[i]);
		EXPECT_EQ(HasState(item, "expanded"), expanded[i]);
	}

	// The first frame the window presents has the items drawn.
	const std::string path = (gEnvironment->fDir.Path() / "outline.png").string();
	tvk::WindowImage image;
	// Takes screenshots until one has a dark pixel. The outcome is not checked here: a picture
	// still blank at the end fails below, at Fruit's missing latch.
	tvk::WaitUntil([&] {
		shown.Ask({{"cmd", "screenshot"}, {"window", shown.fTitle}, {"path", path}});
		std::string error;
		image = tvk::ReadPngImage(path, &error);
		for (uint32_t pixel : image.pixels) {
			if ((pixel & 0xff) < 128)
				return true;
		}
		return false;
	});
	ASSERT_FALSE(image.Empty());
	// The latch column of each row's level: dark only where a latch is,
	// pointing down (wider than high) when expanded, right when not.
	const int levels[] = {0, 1, 1, 0, 1};
	for (size_t i = 0; i < kAll.size(); i++) {
		SCOPED_TRACE(kAll[i]);
		// Starts as an inverted box, so the first dark pixel sets all four edges and right stays
		// -1 when there is none.
		int left = image.width, right = -1, top = image.height, bottom = -1;
		// Image pixels are taken as window units. Apple, at level 1, is searched from x = 10 + 12
		// = 22 up to 33; its text has to start further right, or it would count as a latch.
		const int column = int(kListFrame.left) + levels[i] * 12;
		const int row = int(kListFrame.top + i * step);
		for (int y = row; y < row + int(step); y++) {
			for (int x = column; x < column + 12; x++) {
				if ((image.At(x, y) & 0xff) >= 128)
					continue;
				left = std::min(left, x);
				right = std::max(right, x);
				top = std::min(top, y);
				bottom = std::max(bottom, y);
			}
		}
		if (!expandable[i]) {
			EXPECT_EQ(right, -1) << "a latch where nothing is under the item";
			continue;
		}
		ASSERT_GE(right, 0) << "no latch";
		// Compares the extents of the dark box: x from 12 to 20 and y from 14 to 18 give 8 against
		// 4, so the latch points down.
		if (expanded[i])
			EXPECT_GT(right - left, bottom - top);
		else
			EXPECT_LT(right - left, bottom - top);
	}
}

} // namespace
