// SPDX-License-Identifier: MIT
// What a screen reader is told of a snapshot of the windows: which object a
// path names, and which events a change between two snapshots makes.
#include "accessibility/Objects.h"
#include "interface/ViewTree.h"

#include <Box.h>
#include <Button.h>
#include <StringView.h>
#include <View.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;
using namespace kit::accessibility;

namespace {

// Views as they describe themselves: by role, never by class.
ViewNode View(
	ViewRole role, const char* label, BRect windowFrame, std::vector<ViewNode> children = {})
{
	// Both frames get the same rectangle, in window coordinates. That is enough for trees made by
	// hand; places relative to a parent are tested further down with real views, whose two frames
	// differ.
	ViewNode node;
	node.role = role;
	node.label = label;
	node.windowFrame = windowFrame;
	node.frame = windowFrame;
	node.children = std::move(children);
	return node;
}

// The words go in twice: as the label, which gives the object its name, and as the text, which the
// Text interface reads.
ViewNode Label(const char* text, BRect frame)
{
	ViewNode node = View(ViewRole::kLabel, text, frame);
	node.hasText = true;
	node.text = text;
	return node;
}

// What an alert says, as its text view describes itself.
ViewNode AlertMessage(const char* text, BRect frame)
{
	ViewNode node = Label(text, frame);
	// A text without this flag counts as single-line, which the caret test below relies on for its
	// entry.
	node.Set(kViewMultiLine, true);
	node.describesWindow = true;
	return node;
}

// The focus flag is set on the view alone; whether a reader hears of it also depends on the window
// being active. The 1 in the action is its number of clicks.
ViewNode Button(const char* label, BRect frame, bool focused = false)
{
	ViewNode node = View(ViewRole::kPushButton, label, frame);
	node.Set(kViewFocusable, true);
	node.Set(kViewFocused, focused);
	node.actions.push_back({"click", "Clicks the button", 1});
	return node;
}

// A launcher-like window: top view, content view, two buttons and a box
// holding a label.
ViewNode LauncherTree(int focus = -1)
{
	// The outer node stands for the window itself, so in window 3 the top view is /3/0, CheckBFS
	// /3/0/0, BootMan /3/0/1, the box /3/0/2 and its label /3/0/2/0. A focus of -1 matches neither
	// button.
	return View(ViewRole::kWindow, "", BRect(0, 0, 320, 65),
		{
			View(ViewRole::kView, "", BRect(0, 0, 320, 65),
				{
					Button("CheckBFS", BRect(0, 0, 70, 30), focus == 0),
					Button("BootMan", BRect(0, 35, 70, 65), focus == 1),
					View(ViewRole::kBox, "", BRect(70, 1, 250, 28),
						{
							Label("Check Boot File System for errors", BRect(75, 6, 245, 23)),
						}),
				}),
		});
}

// An alert: its text, and two buttons of which the last is the default.
ViewNode AlertTree(bool defaultFocused)
{
	ViewNode tree = View(ViewRole::kWindow, "", BRect(0, 0, 309, 119),
		{
			View(ViewRole::kView, "", BRect(0, 0, 309, 119),
				{
					AlertMessage("This will do a check-up", BRect(55, 10, 299, 69)),
					Button("Later", BRect(130, 80, 209, 109)),
					Button("Ok check it", BRect(219, 80, 299, 109), defaultFocused),
				}),
		});
	// Child 2 is "Ok check it", after the text and "Later". It is the default whether or not it
	// has the focus, so a test can have an alert with a default button and no focus at all.
	tree.children[0].children[2].Set(kViewDefault, true);
	return tree;
}

WindowInfo Window(int32 id, const char* title, bool active, bool modal = false)
{
	WindowInfo window;
	window.id = id;
	window.title = title;
	// The same place for every window made here: screen positions expected below are this left-top
	// corner, (50, 120), plus the place in the window.
	window.frame = BRect(50, 120, 370, 185);
	window.shown = true;
	window.active = active;
	window.policy.modal = modal;
	return window;
}

// The trees are kept by window id, so two windows of one snapshot need different ids, or the later
// tree would replace the earlier. The order given is the order of the application's children.
Snapshot Shot(std::vector<std::pair<WindowInfo, ViewNode>> windows, float scale = 1)
{
	Snapshot snapshot;
	snapshot.info.scale = scale;
	for (auto& [window, tree] : windows) {
		snapshot.windows.push_back(window);
		snapshot.trees[window.id] = tree;
	}
	return snapshot;
}

// Writes each event as one line, "interface:member:detail number path text", leaving out an empty
// detail or text and cutting the common prefix off paths. A button gaining the focus reads
// "Object:StateChanged:focused 1 /3/0/0".
std::vector<std::string> Said(const Snapshot& before, const Snapshot& after)
{
	std::vector<std::string> said;
	for (const Event& e : Changes(before, after)) {
		std::string line = std::string(e.interface) + ":" + e.member;
		if (!e.detail.empty())
			line += ":" + e.detail;
		line += " " + std::to_string(e.detail1) + " " + e.path.substr(strlen(kPathPrefix));
		// When the value is a reference, the text is itself an object's path and is shortened like
		// the first one, as in "Object:ChildrenChanged:add 0 /root /3".
		if (!e.text.empty())
			line += " "
				+ (e.value == Event::kReferenceValue ? e.text.substr(strlen(kPathPrefix)) : e.text);
		said.push_back(line);
	}
	return said;
}

TEST(AccessibleObjects, APathNamesOnlyWhatTheSnapshotHolds)
{
	const Snapshot snapshot = Shot({{Window(3, "Tolvanek beta 0.1", true), LauncherTree()}});
	// After the four paths that exist come those that must name nothing: an index past the last
	// child, a child of a leaf, an unknown window, an empty or negative part, a number too large
	// for 32 bits, which must not wrap round to a valid index, and a prefix with no slash after
	// it.
	const struct {
		std::string path;
		Object::Kind kind;
		std::string name;
	} kCases[] = {
		{"/org/a11y/atspi/accessible/root", Object::kApplicationObject, "launchcheckbfs"},
		{"/org/a11y/atspi/accessible/3", Object::kWindowObject, "Tolvanek beta 0.1"},
		{"/org/a11y/atspi/accessible/3/0/1", Object::kViewObject, "BootMan"},
		{"/org/a11y/atspi/accessible/3/0/2/0", Object::kViewObject,
			"Check Boot File System for errors"},
		{"/org/a11y/atspi/accessible/3/0/3", Object::kNone, ""},
		{"/org/a11y/atspi/accessible/3/0/2/0/0", Object::kNone, ""},
		{"/org/a11y/atspi/accessible/4", Object::kNone, ""},
		{"/org/a11y/atspi/accessible/3/", Object::kNone, ""},
		{"/org/a11y/atspi/accessible/3//0", Object::kNone, ""},
		{"/org/a11y/atspi/accessible/3/-1", Object::kNone, ""},
		{"/org/a11y/atspi/accessible/3/99999999999", Object::kNone, ""},
		{"/org/a11y/atspi/accessible/x", Object::kNone, ""},
		{"/org/a11y/atspi/accessible", Object::kNone, ""},
		{"/org/a11y/atspi/accessibleroot", Object::kNone, ""},
		{"/org/a11y/atspi/null", Object::kNone, ""},
		{"", Object::kNone, ""},
	};
	for (const auto& c : kCases) {
		const Object object = Find(snapshot, c.path);
		EXPECT_EQ(object.kind, c.kind) << c.path;
		// The second argument is the application's name, which the root object alone answers with;
		// the others answer with their title or label.
		EXPECT_EQ(NameOf(object, "launchcheckbfs"), c.name) << c.path;
		if (object) {
			EXPECT_EQ(PathOf(object), c.path) << "the path an object is given finds it again";
		}
	}
	const Object label = Find(snapshot, "/org/a11y/atspi/accessible/3/0/2/0");
	EXPECT_EQ(PathOf(ParentOf(snapshot, label)), "/org/a11y/atspi/accessible/3/0/2");
	EXPECT_EQ(IndexInParent(snapshot, Find(snapshot, "/org/a11y/atspi/accessible/3/0/2")), 2);
	// The outer node of a tree has no path of its own, so the parent of the top view is the window
	// object.
	EXPECT_EQ(PathOf(ParentOf(snapshot, Find(snapshot, "/org/a11y/atspi/accessible/3/0"))),
		"/org/a11y/atspi/accessible/3");
}

TEST(AccessibleObjects, ExtentsAndHitsFollowTheScale)
{
	// 1.5 is the scale that makes fractions: the button's top at 35 comes to 52.5 pixels, so the
	// expected values go through the same conversion helpers as the code.
	for (float scale : {1.0f, 1.5f, 2.0f}) {
		const Snapshot snapshot = Shot({{Window(3, "L", true), LauncherTree()}}, scale);
		const Object button = Find(snapshot, "/org/a11y/atspi/accessible/3/0/1");
		const PixelRect inWindow = Extents(snapshot, button, kCoordWindow);
		const PixelRect onScreen = Extents(snapshot, button, kCoordScreen);
		EXPECT_EQ(inWindow.y, UnitToPixel(35, scale)) << scale;
		EXPECT_EQ(inWindow.height, ExtentToPixels(30, scale)) << scale;
		EXPECT_EQ(onScreen.x, UnitToPixel(50, scale)) << scale;
		// The window's place and the view's place are each converted to pixels and then added, so
		// a view keeps its pixel offset in the window wherever the window stands.
		EXPECT_EQ(onScreen.y, UnitToPixel(120, scale) + UnitToPixel(35, scale)) << scale;
		// The deepest view under a point, found from the window down.
		const Object window = Find(snapshot, "/org/a11y/atspi/accessible/3");
		// One pixel in from the corner, to be clearly inside the button.
		const Object hit = ObjectAt(snapshot, window, onScreen.x + 1, onScreen.y + 1, kCoordScreen);
		EXPECT_EQ(PathOf(hit), PathOf(button)) << scale;
		// The point (100, 10) lies in the top view, the box and the label at once; the label is
		// the innermost, so it is the answer.
		const Object label = ObjectAt(
			snapshot, window, UnitToPixel(100, scale), UnitToPixel(10, scale), kCoordWindow);
		EXPECT_EQ(PathOf(label), "/org/a11y/atspi/accessible/3/0/2/0") << scale;
		// A point outside the window gives an object that tests false, not the window.
		EXPECT_FALSE(ObjectAt(snapshot, window, -1, -1, kCoordWindow)) << scale;
	}
}

TEST(AccessibleObjects, TextCountsCharactersNotBytes)
{
	// Eight characters in eleven bytes: the accent takes two bytes and the euro sign three, so
	// from the third character on the two counts drift apart.
	const std::string text = "it\xC2\xB4s \xE2\x82\xAC 5"; // it´s € 5
	EXPECT_EQ(CharacterCount(text), 8);
	// An end of -1 means up to the end of the text.
	EXPECT_EQ(Characters(text, 0, -1), text);
	EXPECT_EQ(Characters(text, 2, 3), "\xC2\xB4");
	EXPECT_EQ(Characters(text, 5, 6), "\xE2\x82\xAC");
	// Ends outside the text are cut to it: 100 becomes 8 here, and the start of -4 below becomes
	// 0. A range that is then empty or backwards gives an empty string.
	EXPECT_EQ(Characters(text, 6, 100), " 5");
	EXPECT_EQ(Characters(text, -4, 2), "it");
	EXPECT_EQ(Characters(text, 5, 2), "");
	EXPECT_EQ(Characters(text, 100, -1), "");
	// A broken sequence is still text to count, and never read past the end.
	EXPECT_EQ(CharacterCount("a\xE2\x82"), 2);
	// The two bytes left of a three-byte sequence count as one character and come back unchanged.
	EXPECT_EQ(Characters("a\xE2\x82", 1, 2), "\xE2\x82");
}

TEST(AccessibleObjects, RolesAndStatesAreWhatTheWindowsShow)
{
	WindowInfo alert = Window(5, "Check BFS", true, true);
	// Both directions are turned off for the alert; the launcher keeps the defaults and is
	// expected to be resizable below.
	alert.policy.resizableH = alert.policy.resizableV = false;
	ViewNode alertTree = View(ViewRole::kWindow, "", BRect(0, 0, 309, 119),
		{
			View(ViewRole::kView, "", BRect(0, 0, 309, 119),
				{
					AlertMessage("This will do a check-up", BRect(55, 10, 299, 69)),
					Button("Ok check it", BRect(219, 80, 299, 109), true),
				}),
		});
	alertTree.children[0].children[1].Set(kViewDefault, true);
	WindowInfo launcher = Window(3, "L", false);
	launcher.busy = true;
	const Snapshot snapshot = Shot({{launcher, LauncherTree(0)}, {alert, alertTree}});
	// A state is a bit number in the 64-bit set, so the set is shifted down to it.
	auto has = [](const Object& o, uint32 state) { return (StatesOf(o) >> state) & 1; };

	const Object alertObject = Find(snapshot, "/org/a11y/atspi/accessible/5");
	EXPECT_EQ(RoleOf(alertObject), kRoleAlert);
	// The description comes from the message inside the alert, the view marked as describing its
	// window.
	EXPECT_EQ(DescriptionOf(alertObject), "This will do a check-up");
	EXPECT_TRUE(has(alertObject, kStateModal) && has(alertObject, kStateActive));
	EXPECT_FALSE(has(alertObject, kStateResizable));
	const Object ok = Find(snapshot, "/org/a11y/atspi/accessible/5/0/1");
	EXPECT_EQ(RoleOf(ok), kRolePushButton);
	EXPECT_TRUE(has(ok, kStateFocused) && has(ok, kStateIsDefault) && has(ok, kStateFocusable));
	// Compared as a whole, so an interface too many fails as well: a button offers no text, and
	// the message below offers no action.
	EXPECT_EQ(InterfacesOf(ok), kAccessible | kComponent | kAction);
	EXPECT_EQ(InterfacesOf(Find(snapshot, "/org/a11y/atspi/accessible/5/0/0")),
		kAccessible | kComponent | kText);

	const Object frame = Find(snapshot, "/org/a11y/atspi/accessible/3");
	EXPECT_EQ(RoleOf(frame), kRoleFrame);
	EXPECT_TRUE(has(frame, kStateBusy) && has(frame, kStateResizable));
	EXPECT_FALSE(has(frame, kStateActive));
	EXPECT_EQ(DescriptionOf(frame), "");
	// The focus of a window that is not active is no focus a reader speaks of.
	const Object check = Find(snapshot, "/org/a11y/atspi/accessible/3/0/0");
	// CheckBFS has its focus flag set in the tree, but its window is not the active one.
	EXPECT_FALSE(has(check, kStateFocused));
	EXPECT_TRUE(has(check, kStateFocusable));
	EXPECT_TRUE(has(check, kStateEnabled) && has(check, kStateSensitive));
	// A plain view that just holds others is a filler, and a box is a panel.
	EXPECT_EQ(RoleOf(Find(snapshot, "/org/a11y/atspi/accessible/3/0")), kRoleFiller);
	EXPECT_EQ(RoleOf(Find(snapshot, "/org/a11y/atspi/accessible/3/0/2")), kRolePanel);
	EXPECT_EQ(RoleOf(Find(snapshot, "/org/a11y/atspi/accessible/3/0/2/0")), kRoleLabel);
}

// A menu field reads as a combo box showing its choice, and its open menu
// as a menu of items, the chosen one checked, each one to click.
TEST(AccessibleObjects, AMenuFieldAndItsOpenMenuAreAComboBoxAndAMenu)
{
	ViewNode field = View(ViewRole::kComboBox, "Boot from:", BRect(20, 20, 260, 40));
	field.hasText = true;
	field.text = "hda2 Linux";
	// Set() takes several flags joined together and sets them all at once.
	field.Set(kViewExpandable | kViewExpanded, true);
	field.actions.push_back({"click", "Opens the menu", 1});
	const ViewNode fieldTree = View(ViewRole::kWindow, "", BRect(0, 0, 299, 179),
		{View(ViewRole::kView, "", BRect(0, 0, 299, 179), {field})});
	ViewNode menu = View(ViewRole::kMenu, "partitions", BRect(0, 0, 101, 46));
	// Both items get the same frame, which does no harm because nothing in this test asks where
	// they are.
	for (const char* label : {"hda1 BeOS", "hda2 Linux"}) {
		ViewNode item = View(ViewRole::kMenuItem, label, BRect(1, 1, 100, 15));
		item.Set(kViewCheckable | kViewSelectable, true);
		item.actions.push_back({"click", "Chooses the item", 1});
		menu.children.push_back(item);
	}
	// Done after the loop, on the copy the menu holds; changing the loop's own item after it was
	// pushed would not reach the tree.
	menu.children[1].Set(kViewChecked | kViewSelected, true);
	menu.children[1].shortcut = "<Shift><Alt>l";
	const ViewNode menuTree = View(ViewRole::kWindow, "", BRect(0, 0, 101, 46), {menu});
	// The open menu is a window of its own, with the menu directly under its outer node, so its
	// items are /2/0/0 and /2/0/1. That window is not active, and its item is still told as
	// selected.
	const Snapshot snapshot =
		Shot({{Window(1, "Menus", true), fieldTree}, {Window(2, "partitions", false), menuTree}});
	auto has = [](const Object& o, uint32 state) { return (StatesOf(o) >> state) & 1; };

	const Object combo = Find(snapshot, "/org/a11y/atspi/accessible/1/0/0");
	EXPECT_EQ(RoleOf(combo), kRoleComboBox);
	// The name is the field's label; the choice, "hda2 Linux", is its text and is read through the
	// Text interface.
	EXPECT_EQ(NameOf(combo, "menu-demo"), "Boot from:");
	EXPECT_EQ(InterfacesOf(combo), kAccessible | kComponent | kText | kAction);
	EXPECT_TRUE(has(combo, kStateExpandable) && has(combo, kStateExpanded));

	const Object menuObject = Find(snapshot, "/org/a11y/atspi/accessible/2/0");
	EXPECT_EQ(RoleOf(menuObject), kRoleMenu);
	EXPECT_TRUE(InterfacesOf(menuObject) & kSelection);
	const Object chosen = Find(snapshot, "/org/a11y/atspi/accessible/2/0/1");
	EXPECT_EQ(RoleOf(chosen), kRoleMenuItem);
	EXPECT_EQ(NameOf(chosen, "menu-demo"), "hda2 Linux");
	EXPECT_TRUE(has(chosen, kStateChecked) && has(chosen, kStateCheckable));
	EXPECT_TRUE(has(chosen, kStateSelected));
	EXPECT_EQ(InterfacesOf(chosen), kAccessible | kComponent | kAction);
	// Its shortcut is its click's key binding, in the third of AT-SPI's parts.
	ASSERT_EQ(ActionsOf(chosen).size(), 1u);
	// The parts are separated by semicolons, and the first two are empty here. An item without a
	// shortcut gives an empty string instead of bare semicolons, as the last check shows.
	EXPECT_EQ(KeyBindingOf(chosen, ActionsOf(chosen)[0]), ";;<Shift><Alt>l");
	const Object other = Find(snapshot, "/org/a11y/atspi/accessible/2/0/0");
	EXPECT_FALSE(has(other, kStateChecked));
	EXPECT_EQ(KeyBindingOf(other, ActionsOf(other)[0]), "");
}

// Each relation is told from both of its ends, and only where the view tree
// says it: a box around nothing but a string view, an alert and its text.
TEST(AccessibleObjects, RelationsAreToldFromBothEnds)
{
	const ViewNode alertTree = View(ViewRole::kWindow, "", BRect(0, 0, 309, 119),
		{
			View(ViewRole::kView, "", BRect(0, 0, 309, 119),
				{
					AlertMessage("This will do a check-up", BRect(55, 10, 299, 69)),
					Button("Ok check it", BRect(219, 80, 299, 109), true),
				}),
		});
	ViewNode tree = LauncherTree();
	// Views are added at the end, so the paths of the launcher's first three children stay as they
	// were: the second box becomes /3/0/3 and the lone label /3/0/4.
	std::vector<ViewNode>& content = tree.children[0].children;
	// A box that holds a label and a control, and a label on its own.
	content.push_back(View(ViewRole::kBox, "", BRect(0, 70, 250, 100),
		{
			Label("Heading", BRect(5, 75, 100, 90)),
			Button("Go", BRect(150, 75, 200, 95)),
		}));
	// It stands right beside BootMan, so any guess made from closeness would tie the two together
	// and fail the cases below.
	content.push_back(Label("Beside", BRect(75, 36, 245, 63)));
	// The caption the view tree says describes CheckBFS; BootMan it ties to
	// nothing, and nothing is guessed for it.
	content[0].describedBy = {0, 2, 0};
	// A text view in a window that is no alert describes nothing.
	const ViewNode plainTree = View(ViewRole::kWindow, "", BRect(0, 0, 100, 100),
		{
			View(ViewRole::kText, "Notes", BRect(0, 0, 100, 100)),
		});
	const Snapshot snapshot = Shot({{Window(3, "L", false), tree},
		{Window(6, "Notes", false), plainTree}, {Window(5, "Check BFS", true, true), alertTree}});

	// Gives each relation as its type number followed by its targets. An unknown path goes through
	// as well and must give an empty list.
	auto said = [&](const std::string& path) {
		std::vector<std::string> lines;
		for (const Relation& relation : RelationsOf(snapshot, Find(snapshot, kPathPrefix + path))) {
			std::string line = std::to_string(relation.type);
			for (const Object& target : relation.targets)
				line += " " + PathOf(target).substr(strlen(kPathPrefix));
			lines.push_back(line);
		}
		return lines;
	};
	// The numbers come in pairs: 18 leads from what is described to the text describing it and 17
	// back, 2 from a box to its label and 1 back. CheckBFS is tied to the label by the indices 0,
	// 2, 0, followed down from the window node to /3/0/2/0, so that label is an end of two
	// relations.
	const struct {
		const char* what;
		std::string path;
		std::vector<std::string> relations;
	} kCases[] = {
		{"the alert", "/5", {"18 /5/0/0"}},
		{"the alert's text", "/5/0/0", {"17 /5"}},
		{"the alert's button", "/5/0/1", {}},
		{"a box around a label", "/3/0/2", {"2 /3/0/2/0"}},
		{"the label in the box", "/3/0/2/0", {"1 /3/0/2", "17 /3/0/0"}},
		{"a box around a label and a button", "/3/0/3", {}},
		{"the label beside the button in it", "/3/0/3/0", {}},
		{"a label beside a button, in no box", "/3/0/4", {}},
		{"a button its boxed caption describes", "/3/0/0", {"18 /3/0/2/0"}},
		{"a button the view tree ties to nothing", "/3/0/1", {}},
		{"a window that is no alert", "/3", {}},
		{"a text view in a window that is no alert", "/6/0", {}},
		{"the application", "/root", {}},
		{"nothing", "/9", {}},
	};
	for (const auto& c : kCases)
		EXPECT_EQ(said(c.path), c.relations) << c.what;
	// What a reader speaks after the button's name.
	EXPECT_EQ(DescriptionOf(Find(snapshot, kPathPrefix + std::string("/3/0/0"))),
		"Check Boot File System for errors");
	EXPECT_EQ(DescriptionOf(Find(snapshot, kPathPrefix + std::string("/3/0/1"))), "");
}

// A disabled control is neither enabled nor sensitive, as its greyed label shows.
TEST(AccessibleObjects, ADisabledButtonIsNotSensitive)
{
	ViewNode tree = LauncherTree(0);
	// Nodes start out enabled, so clearing the flag on BootMan is the one change. It stays on
	// show: disabled does not mean hidden.
	tree.children[0].children[1].Set(kViewEnabled, false);
	const Snapshot snapshot = Shot({{Window(3, "L", true), tree}});
	const uint64 states = StatesOf(Find(snapshot, "/org/a11y/atspi/accessible/3/0/1"));
	EXPECT_FALSE((states >> kStateEnabled) & 1);
	EXPECT_FALSE((states >> kStateSensitive) & 1);
	EXPECT_TRUE((states >> kStateShowing) & 1);
}

TEST(AccessibleObjects, EachChangeIsToldOnce)
{
	const WindowInfo launcher = Window(3, "L", true);
	WindowInfo inactive = launcher;
	inactive.active = false;
	ViewNode renamed = LauncherTree(0);
	// The label changes and the text does not, so the one event expected is that of the name.
	renamed.children[0].children[2].children[0].label = "Checking";
	ViewNode grown = LauncherTree(0);
	// Added last, as child 3, so no other view's path moves and a single event tells the change.
	grown.children[0].children.push_back(View(ViewRole::kImage, "", BRect(251, 0, 320, 33)));
	// The lists are compared in order. A new window is added to the root before it is created,
	// made active and given its focus, and one that goes is destroyed before it is removed. The
	// number is the index for a child added or removed, and 1 or 0 for a state gained or lost. A
	// window losing the focus takes it from its button too, although the button's own flag stays
	// set.
	const struct {
		const char* what;
		Snapshot before, after;
		std::vector<std::string> said;
	} kCases[] = {
		{"nothing", Shot({{launcher, LauncherTree(0)}}), Shot({{launcher, LauncherTree(0)}}), {}},
		{"a window comes, active, with the focus on a button", Shot({}),
			Shot({{launcher, LauncherTree(0)}}),
			{"Object:ChildrenChanged:add 0 /root /3", "Window:Create 0 /3",
				"Object:StateChanged:active 1 /3", "Window:Activate 0 /3",
				"Object:StateChanged:focused 1 /3/0/0"}},
		{"an alert comes with the focus on its default button", Shot({}),
			Shot({{Window(5, "A", true, true), AlertTree(true)}}),
			{"Object:ChildrenChanged:add 0 /root /5", "Window:Create 0 /5",
				"Object:StateChanged:active 1 /5", "Window:Activate 0 /5",
				"Object:StateChanged:focused 1 /5/0/2"}},
		{"an alert comes with no focus: no button is said to have it", Shot({}),
			Shot({{Window(5, "A", true, true), AlertTree(false)}}),
			{"Object:ChildrenChanged:add 0 /root /5", "Window:Create 0 /5",
				"Object:StateChanged:active 1 /5", "Window:Activate 0 /5"}},
		{"a window that is no alert comes with no focus", Shot({}),
			Shot({{Window(5, "A", true), AlertTree(false)}}),
			{"Object:ChildrenChanged:add 0 /root /5", "Window:Create 0 /5",
				"Object:StateChanged:active 1 /5", "Window:Activate 0 /5"}},
		{"a window goes",
			Shot({{Window(4, "A", false), ViewNode()}, {Window(3, "L", false), LauncherTree()}}),
			Shot({{Window(3, "L", false), LauncherTree()}}),
			{"Window:Destroy 0 /4", "Object:ChildrenChanged:remove 0 /root /4"}},
		{"Tab moves the focus", Shot({{launcher, LauncherTree(0)}}),
			Shot({{launcher, LauncherTree(1)}}),
			{"Object:StateChanged:focused 0 /3/0/0", "Object:StateChanged:focused 1 /3/0/1"}},
		{"the window loses the focus", Shot({{launcher, LauncherTree(0)}}),
			Shot({{inactive, LauncherTree(0)}}),
			{"Object:StateChanged:active 0 /3", "Window:Deactivate 0 /3",
				"Object:StateChanged:focused 0 /3/0/0"}},
		{"focus moves in a window without the focus", Shot({{inactive, LauncherTree(0)}}),
			Shot({{inactive, LauncherTree(1)}}), {}},
		{"a label changes", Shot({{launcher, LauncherTree(0)}}), Shot({{launcher, renamed}}),
			{"Object:PropertyChange:accessible-name 0 /3/0/2/0 Checking"}},
		{"a view is added", Shot({{launcher, LauncherTree(0)}}), Shot({{launcher, grown}}),
			{"Object:ChildrenChanged:add 3 /3/0 /3/0/3"}},
		{"a view is removed", Shot({{launcher, grown}}), Shot({{launcher, LauncherTree(0)}}),
			{"Object:ChildrenChanged:remove 3 /3/0 /3/0/3"}},
	};
	for (const auto& c : kCases)
		EXPECT_EQ(Said(c.before, c.after), c.said) << c.what;
}

// Real views, as they describe themselves: a button two views deep, each
// moved inside its parent, is where its window shows it, and a click on it
// lands on it. Its frame in its parent is another place altogether.
TEST(AccessibleObjects, ANestedButtonIsWhereItsWindowShowsIt)
{
	BView top(BRect(0, 0, 299, 199), NULL, B_FOLLOW_ALL_SIDES, 0);
	// The views made with new go to their parents through AddChild() and are deleted with them;
	// top, on the stack, takes the whole tree along when the test ends.
	BView* panel = new BView(BRect(40, 30, 239, 179), "panel", B_FOLLOW_NONE, 0);
	BBox* box = new BBox(BRect(20, 10, 179, 129));
	BButton* button = new BButton(BRect(10, 5, 89, 35), "go", "Go", NULL);
	BStringView* label = new BStringView(BRect(10, 50, 149, 70), NULL, "it\xC2\xB4s here");
	top.AddChild(panel);
	panel->AddChild(box);
	BButton* offButton = new BButton(BRect(100, 5, 150, 35), "off", "Off", NULL);
	offButton->SetEnabled(false);
	// The order of these calls makes the paths: the button is /3/0/0/0, the label /3/0/0/1 and the
	// disabled button /3/0/0/2.
	box->AddChild(button);
	box->AddChild(label);
	box->AddChild(offButton);
	ViewNode tree;
	// The top view becomes the outer node here, which stands for the window, so the panel is /3/0
	// and the box /3/0/0.
	ViewTree::Describe(&top, &tree);

	for (float scale : {1.0f, 1.5f, 2.0f}) {
		const Snapshot snapshot = Shot({{Window(3, "L", true), tree}}, scale);
		const Object go = Find(snapshot, "/org/a11y/atspi/accessible/3/0/0/0");
		ASSERT_TRUE(go);
		EXPECT_EQ(RoleOf(go), kRolePushButton);
		EXPECT_EQ(NameOf(go, ""), "Go");
		EXPECT_EQ(InterfacesOf(go), kAccessible | kComponent | kAction);
		ASSERT_EQ(ActionsOf(go).size(), 1u);
		EXPECT_EQ(ActionsOf(go)[0].name, "click");
		// The corners of the parents added up: 40 + 20 + 10 = 70 across and 30 + 10 + 5 = 45 down.
		// The button's own width of 79 and height of 30 then give 149 and 75.
		const BRect inWindow(70, 45, 149, 75);
		const PixelRect expected = ToPixels(inWindow, scale);
		const PixelRect window = Extents(snapshot, go, kCoordWindow);
		EXPECT_EQ(std::vector<int32>({window.x, window.y, window.width, window.height}),
			std::vector<int32>({expected.x, expected.y, expected.width, expected.height}))
			<< scale;
		const PixelRect screen = Extents(snapshot, go, kCoordScreen);
		EXPECT_EQ(screen.x, expected.x + UnitToPixel(50, scale)) << scale;
		EXPECT_EQ(screen.y, expected.y + UnitToPixel(120, scale)) << scale;
		const PixelRect parent = Extents(snapshot, go, kCoordParent);
		// Relative to the box, the button is back at the (10, 5) it was made with.
		EXPECT_EQ(parent.x, UnitToPixel(10, scale)) << scale;
		EXPECT_EQ(parent.y, UnitToPixel(5, scale)) << scale;
		// A click lands inside the button, as the window places it.
		const BPoint click = ClickPoint(go);
		EXPECT_TRUE(inWindow.Contains(click)) << click.x << "," << click.y;
		// The middle of the frame in the window, (109.5, 60), with the fraction dropped. It is in
		// units and not in pixels, so it is the same at every scale.
		EXPECT_EQ(click, BPoint(109, 60));
		const Object window0 = Find(snapshot, "/org/a11y/atspi/accessible/3");
		EXPECT_EQ(PathOf(ObjectAt(snapshot, window0, screen.x + screen.width / 2,
					  screen.y + screen.height / 2, kCoordScreen)),
			PathOf(go))
			<< scale;
		// Within the box, the point is in the box's own coordinates.
		const Object boxObject = Find(snapshot, "/org/a11y/atspi/accessible/3/0/0");
		// The point (12, 7) is inside the button as the box counts, from (10, 5). Taken as a point
		// of the window it would be far from the button, whose left side is at 70 there.
		EXPECT_EQ(PathOf(ObjectAt(snapshot, boxObject, UnitToPixel(12, scale),
					  UnitToPixel(7, scale), kCoordParent)),
			PathOf(go))
			<< scale;
	}
	const Snapshot snapshot = Shot({{Window(3, "L", true), tree}});
	EXPECT_EQ(RoleOf(Find(snapshot, "/org/a11y/atspi/accessible/3/0")), kRoleFiller);
	EXPECT_EQ(RoleOf(Find(snapshot, "/org/a11y/atspi/accessible/3/0/0")), kRolePanel);
	const Object text = Find(snapshot, "/org/a11y/atspi/accessible/3/0/0/1");
	EXPECT_EQ(RoleOf(text), kRoleLabel);
	EXPECT_EQ(InterfacesOf(text), kAccessible | kComponent | kText);
	EXPECT_EQ(TextOf(text), "it\xC2\xB4s here");
	// Nine characters in ten bytes, as the accent takes two.
	EXPECT_EQ(CharacterCount(TextOf(text)), 9);
	// A disabled control says so, as its greyed label shows.
	auto has = [](const Object& o, uint32 state) { return (StatesOf(o) >> state) & 1; };
	const Object go = Find(snapshot, "/org/a11y/atspi/accessible/3/0/0/0");
	const Object off = Find(snapshot, "/org/a11y/atspi/accessible/3/0/0/2");
	EXPECT_TRUE(has(go, kStateEnabled) && has(go, kStateSensitive) && has(go, kStateFocusable));
	EXPECT_FALSE(has(off, kStateEnabled) || has(off, kStateSensitive));
	EXPECT_EQ(NameOf(off, ""), "Off");
}

// A view's caret and selection count bytes; the Text interface's count
// characters, which differ after the first one that is not ASCII.
TEST(AccessibleObjects, CaretAndSelectionAreToldInCharacters)
{
	ViewNode tree = LauncherTree();
	// Made as a label to get its text and then turned into an editable entry. It becomes child 3
	// of the content view, hence the path /3/0/3.
	ViewNode entry = Label("it\xC2\xB4s \xE2\x82\xAC 5", BRect(0, 40, 100, 60));
	entry.role = ViewRole::kEntry;
	entry.Set(kViewEditable, true);
	tree.children[0].children.push_back(entry);
	// The accent is bytes 2 to 4 and the euro sign bytes 6 to 9 of eleven, which are characters 2
	// to 3 and 5 to 6 of eight. A caret past the end is brought back to 8, -1 stays -1 for no
	// caret, and equal ends mean no selection.
	const struct {
		const char* what;
		int32 caret, selectionStart, selectionEnd;
		int32 caretChars;
		bool selected;
		int32 startChars, endChars;
	} kCases[] = {
		{"at the start, nothing selected", 0, 0, 0, 0, false, 0, 0},
		{"after the accent (byte 4, character 3)", 4, 0, 0, 3, false, 0, 0},
		{"the accent selected", 4, 2, 4, 3, true, 2, 3},
		{"the euro selected", 9, 6, 9, 6, true, 5, 6},
		{"at the end", 11, 0, 11, 8, true, 0, 8},
		{"past the end", 40, 0, 0, 8, false, 0, 0},
		{"no caret", -1, 0, 0, -1, false, 0, 0},
	};
	for (const auto& c : kCases) {
		// Each case works on a copy of the tree, filled in before Shot() takes it into the
		// snapshot, so no offset is left over from the case before.
		ViewNode withCaret = tree;
		ViewNode& node = withCaret.children[0].children.back();
		node.caret = c.caret;
		node.selectionStart = c.selectionStart;
		node.selectionEnd = c.selectionEnd;
		const Snapshot snapshot = Shot({{Window(3, "L", true), withCaret}});
		const Object object = Find(snapshot, "/org/a11y/atspi/accessible/3/0/3");
		EXPECT_EQ(InterfacesOf(object), kAccessible | kComponent | kText | kEditableText) << c.what;
		EXPECT_EQ(RoleOf(object), kRoleEntry) << c.what;
		EXPECT_TRUE((StatesOf(object) >> kStateSingleLine) & 1) << c.what;
		EXPECT_EQ(CaretOf(object), c.caretChars) << c.what;
		int32 start = -1, end = -1;
		EXPECT_EQ(SelectionOf(object, &start, &end), c.selected) << c.what;
		// Without a selection nothing is asked of the two ends, so the zeros in the table go
		// unchecked there.
		if (c.selected) {
			EXPECT_EQ(start, c.startChars) << c.what;
			EXPECT_EQ(end, c.endChars) << c.what;
		}
	}
}

// A list as the coming controls describe theirs: its items are no views,
// only nodes it adds with frames in its own coordinates. They are placed in
// the window, selectable, clicked where they are shown, and the list offers
// their selection.
class TwoItemList : public BView {
public:
	TwoItemList(BRect frame)
		: BView(frame, "list", B_FOLLOW_NONE, B_NAVIGABLE)
	{
	}

protected:
	void _DescribeSelf(ViewNode* node) const override
	{
		// The base class describes the view first; the role is set after it so that it replaces
		// whatever role a plain view gets.
		BView::_DescribeSelf(node);
		node->role = ViewRole::kList;
		const char* labels[] = {"Haiku", "BeOS \xC2\xB4R5"};
		for (int i = 0; i < 2; i++) {
			ViewNode item;
			item.role = ViewRole::kListItem;
			item.label = labels[i];
			// Rows 20 units high, the second from 20 to 39. The frame in the window is left unset,
			// because placing the item there is the work of ViewTree::Describe().
			item.frame = BRect(0, i * 20, 99, i * 20 + 19);
			item.Set(kViewSelectable, true);
			item.Set(kViewSelected, i == 1);
			// The 2 makes opening an item a double click, where a button's click takes 1.
			item.actions.push_back({"activate", "Opens the item", 2});
			node->children.push_back(item);
		}
	}
};

TEST(AccessibleObjects, AViewsPartsArePlacedAndSelectedLikeViews)
{
	BView top(BRect(0, 0, 299, 199), NULL, B_FOLLOW_ALL_SIDES, 0);
	BView* panel = new BView(BRect(30, 40, 229, 179), NULL, B_FOLLOW_NONE, 0);
	top.AddChild(panel);
	// The list stands at (30 + 10, 40 + 5) = (40, 45) in the window, two levels down, so a level
	// left out would show in the places expected below.
	panel->AddChild(new TwoItemList(BRect(10, 5, 109, 44)));
	ViewNode tree;
	ViewTree::Describe(&top, &tree);
	const Snapshot snapshot = Shot({{Window(3, "L", true), tree}});
	const Object list = Find(snapshot, "/org/a11y/atspi/accessible/3/0/0");
	const Object second = Find(snapshot, "/org/a11y/atspi/accessible/3/0/0/1");
	ASSERT_TRUE(list && second);
	EXPECT_EQ(RoleOf(list), kRoleList);
	EXPECT_EQ(InterfacesOf(list), kAccessible | kComponent | kSelection);
	EXPECT_EQ(RoleOf(second), kRoleListItem);
	EXPECT_EQ(InterfacesOf(second), kAccessible | kComponent | kAction);
	// The second item's frame, (0, 20, 99, 39), moved by the list's place of (40, 45). Its middle
	// is (89.5, 74.5), and the click point drops the fractions.
	EXPECT_EQ(second.node->windowFrame, BRect(40, 65, 139, 84));
	EXPECT_EQ(ClickPoint(second), BPoint(89, 74));
	EXPECT_EQ(ActionsOf(second)[0].clicks, 2);
	// Found from the flag the item set on itself; the class keeps no selection of its own.
	const std::vector<Object> selected = SelectedChildren(snapshot, list);
	ASSERT_EQ(selected.size(), 1u);
	EXPECT_EQ(PathOf(selected[0]), PathOf(second));
	EXPECT_TRUE((StatesOf(second) >> kStateSelected) & 1);
	EXPECT_TRUE((StatesOf(second) >> kStateSelectable) & 1);
	const PixelRect shown = Extents(snapshot, second, kCoordScreen);
	// Asked from the window down, the item is found under its point although no view stands behind
	// it, and not the list it belongs to.
	EXPECT_EQ(PathOf(ObjectAt(snapshot, Find(snapshot, "/org/a11y/atspi/accessible/3"), shown.x + 1,
				  shown.y + 1, kCoordScreen)),
		PathOf(second));
}

} // namespace
