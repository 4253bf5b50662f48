// SPDX-License-Identifier: MIT
// A list in a scroll view as a screen reader is told of it: the list with
// its items as selectable children and the selected ones in its Selection,
// and the scroll bar with its value, all from the views' own descriptions.
#include "accessibility/Objects.h"
#include "interface/ViewTree.h"

#include <ListView.h>
#include <ScrollBar.h>

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::accessibility;

namespace {

// The 3 is the window id that Shot() gives, and the last number is the place among the root's
// children: 0 the list, 1 the bar.
const char* kList = "/org/a11y/atspi/accessible/3/0";
const char* kBar = "/org/a11y/atspi/accessible/3/1";

struct Fixture {
	Fixture()
		: list(BRect(0, 0, 99, 39), "list", B_MULTIPLE_SELECTION_LIST),
		  bar(BRect(100, 0, 114, 39), "bar", &list, 0, 0, B_VERTICAL)
	{
		// The items are on the heap and stay the fixture's to delete, which its destructor does.
		for (int32 i = 0; i < 6; i++)
			list.AddItem(new BStringItem(("Item " + std::to_string(i)).c_str()));
		// The list is 40 units high, so the large step is one view of it. 13 and 50 differ from
		// every other number set here, so a mixed-up value would show.
		bar.SetRange(0, 50);
		bar.SetSteps(13, 40);
		bar.SetValue(20);
	}
	// RemoveItem() hands the item back to be deleted. An item on the stack must therefore be out
	// of the list before this runs.
	~Fixture()
	{
		while (!list.IsEmpty())
			delete list.RemoveItem(int32(0));
	}

	// Builds the snapshot by hand, with no real window: a window node whose two children the views
	// fill in themselves. Taking one before and one after a change gives the pair that Changes()
	// compares.
	Snapshot Shot()
	{
		ViewNode root;
		root.role = ViewRole::kWindow;
		root.children.resize(2);
		ViewTree::Describe(&list, &root.children[0]);
		ViewTree::Describe(&bar, &root.children[1]);
		WindowInfo window;
		window.id = 3;
		window.title = "Lists";
		window.frame = BRect(50, 50, 250, 150);
		window.shown = true;
		Snapshot snapshot;
		snapshot.info.scale = 1;
		snapshot.windows.push_back(window);
		snapshot.trees[window.id] = root;
		return snapshot;
	}

	// The list is declared before the bar because the bar's constructor takes its address as the
	// target to scroll.
	BListView list;
	BScrollBar bar;
};

TEST(AccessibleList, ItsSelectionIsItsSelectedItems)
{
	Fixture f;
	f.list.Select(1);
	// The true extends the selection; without it, item 1 would be dropped and one selected child
	// would be left.
	f.list.Select(4, true);
	const Snapshot snapshot = f.Shot();
	const Object list = Find(snapshot, kList);
	ASSERT_TRUE(list);
	EXPECT_EQ(RoleOf(list), uint32(kRoleList));
	// InterfacesOf() gives a mask to test directly, while the kState names are bit numbers, hence
	// the 64-bit shifts below.
	EXPECT_TRUE(InterfacesOf(list) & kSelection);
	EXPECT_EQ(ChildCount(snapshot, list), 6);
	const std::vector<Object> selected = SelectedChildren(snapshot, list);
	ASSERT_EQ(selected.size(), 2u);
	EXPECT_EQ(IndexInParent(snapshot, selected[0]), 1);
	EXPECT_EQ(IndexInParent(snapshot, selected[1]), 4);
	const Object item = ChildAt(snapshot, list, 4);
	EXPECT_EQ(RoleOf(item), uint32(kRoleListItem));
	EXPECT_EQ(NameOf(item, "test"), "Item 4");
	EXPECT_TRUE(StatesOf(item) & (uint64(1) << kStateSelected));
	EXPECT_TRUE(StatesOf(item) & (uint64(1) << kStateSelectable));
	EXPECT_FALSE(StatesOf(ChildAt(snapshot, list, 0)) & (uint64(1) << kStateSelected));

	// The selection follows a removal: what was item 4 is item 3 now.
	delete f.list.RemoveItem(2);
	// A fresh snapshot is needed, since the first one still describes six items.
	const Snapshot after = f.Shot();
	const std::vector<Object> now = SelectedChildren(after, Find(after, kList));
	ASSERT_EQ(now.size(), 2u);
	EXPECT_EQ(IndexInParent(after, now[1]), 3);
	EXPECT_EQ(NameOf(now[1], "test"), "Item 4");
}

// What a reader finds selected, and hears change, after the program
// rearranges the items: six "Item N", 1 and 4 selected, then the act.
struct Rearrangement {
	const char* name;
	void (*act)(BListView& list, BStringItem* spare);
	std::vector<std::pair<int32, std::string>> selected; // index, name
	std::vector<std::pair<int32, bool>> told; // the items told selected or not, in order
};

// GoogleTest calls this to show a failing case by its name instead of its bytes.
void PrintTo(const Rearrangement& c, std::ostream* out)
{
	*out << c.name;
}

class AccessibleListRearranged : public ::testing::TestWithParam<Rearrangement> {};

TEST_P(AccessibleListRearranged, ItsSelectionIsTheSelectedItemsWhereTheyAreNow)
{
	const Rearrangement& c = GetParam();
	Fixture f;
	// Used by the "Replaced" case alone. It lives on the stack, so the last line of the test takes
	// it out before the fixture deletes what the list holds.
	BStringItem spare("Spare");
	f.list.Select(1);
	f.list.Select(4, true);
	const Snapshot before = f.Shot();
	c.act(f.list, &spare);
	const Snapshot after = f.Shot();

	const Object list = Find(after, kList);
	ASSERT_TRUE(list);
	EXPECT_EQ(ChildCount(after, list), 6);
	std::vector<std::pair<int32, std::string>> selected;
	for (const Object& item : SelectedChildren(after, list)) {
		selected.emplace_back(IndexInParent(after, item), NameOf(item, "test"));
		EXPECT_TRUE(StatesOf(item) & (uint64(1) << kStateSelected));
	}
	EXPECT_EQ(selected, c.selected);

	std::vector<std::pair<int32, bool>> told;
	// Keeps the "selected" changes and turns each path back into an item's index, leaving out
	// other events such as changed names.
	for (const Event& event : Changes(before, after)) {
		if (std::string(event.member) != "StateChanged" || event.detail != "selected")
			continue;
		for (int32 i = 0; i < 6; i++) {
			if (event.path == ViewPath(3, {0, i}))
				told.emplace_back(i, event.detail1 == 1);
		}
	}
	EXPECT_EQ(told, c.told);
	f.list.RemoveItem(&spare);
}

// Events go by position, not by item. Swapping 1 and 5 clears 1 and sets 5, while swapping the two
// selected ones tells nothing. Moving 4 to the top gives the order 4, 0, 1, 2, 3, 5, so positions
// 0 and 2 become selected and 1 and 4 stop being so.
INSTANTIATE_TEST_SUITE_P(Cases, AccessibleListRearranged,
	::testing::Values(
		Rearrangement{"Swapped", [](BListView& l, BStringItem*) { l.SwapItems(1, 5); },
			{{4, "Item 4"}, {5, "Item 1"}}, {{1, false}, {5, true}}},
		Rearrangement{"SwappedTwoSelected", [](BListView& l, BStringItem*) { l.SwapItems(1, 4); },
			{{1, "Item 4"}, {4, "Item 1"}}, {}},
		Rearrangement{"MovedToTheTop", [](BListView& l, BStringItem*) { l.MoveItem(4, 0); },
			{{0, "Item 4"}, {2, "Item 1"}}, {{0, true}, {1, false}, {2, true}, {4, false}}},
		Rearrangement{"MovedToTheEnd", [](BListView& l, BStringItem*) { l.MoveItem(1, 5); },
			{{3, "Item 4"}, {5, "Item 1"}}, {{1, false}, {3, true}, {4, false}, {5, true}}},
		Rearrangement{"Replaced",
			[](BListView& l, BStringItem* spare) {
				// Fetched first, because after the replacement the list no longer leads to the old
				// item, which is then deleted here.
				BListItem* old = l.ItemAt(4);
				l.ReplaceItem(4, spare);
				delete old;
			},
			{{1, "Item 1"}}, {{4, false}}}),
	[](const auto& info) { return std::string(info.param.name); });

TEST(AccessibleList, TheScrollBarOffersItsValue)
{
	Fixture f;
	const Snapshot snapshot = f.Shot();
	const Object bar = Find(snapshot, kBar);
	ASSERT_TRUE(bar);
	EXPECT_EQ(RoleOf(bar), uint32(kRoleScrollBar));
	EXPECT_TRUE(InterfacesOf(bar) & kValue);
	EXPECT_TRUE(StatesOf(bar) & (uint64(1) << kStateVertical));
	EXPECT_EQ(bar.node->value.current, 20);
	EXPECT_EQ(bar.node->value.maximum, 50);
	EXPECT_EQ(bar.node->value.increment, 13);
	// Setting the bar's value in the fixture has moved its target too, so the value told and the
	// place shown agree.
	EXPECT_EQ(f.list.Bounds().top, 20) << "the bar scrolls its list";
}

} // namespace
