// SPDX-License-Identifier: MIT
// The program as a screen reader sees it: the windows and their views from
// one snapshot of the Inspector, named by object paths of our own, with the
// roles, states, names and places AT-SPI2 describes them by. Nothing here
// talks to a bus, so all of it is answered from the snapshot alone.
#ifndef KIT_ACCESSIBILITY_OBJECTS_H
#define KIT_ACCESSIBILITY_OBJECTS_H

#include "render/Units.h"
#include "server/Inspector.h"

#include <map>
#include <string>
#include <vector>

namespace kit {
namespace accessibility {

// The application is "root", a window its id, a view the window's id and
// the child indices down from the window's top view:
//   /org/a11y/atspi/accessible/root, .../accessible/3, .../accessible/3/0/2
constexpr const char* kPathPrefix = "/org/a11y/atspi/accessible";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kNullPath = "/org/a11y/atspi/null";

// AT-SPI2's numbers, as its clients know them.
enum Role : uint32 {
	kRoleInvalid = 0,
	kRoleAlert = 2,
	kRoleCheckBox = 7,
	kRoleComboBox = 11,
	kRoleFiller = 20,
	kRoleFrame = 23,
	kRoleImage = 27,
	kRoleLabel = 29,
	kRoleList = 31,
	kRoleListItem = 32,
	kRoleMenu = 33,
	kRoleMenuBar = 34,
	kRoleMenuItem = 35,
	kRolePanel = 39,
	kRoleProgressBar = 42,
	kRolePushButton = 43,
	kRoleRadioButton = 44,
	kRoleScrollBar = 48,
	kRoleSlider = 51,
	kRoleText = 61,
	kRoleApplication = 75,
	kRoleEntry = 79,
};

enum State : uint32 {
	kStateActive = 1,
	kStateBusy = 3,
	kStateChecked = 4,
	kStateEditable = 7,
	kStateEnabled = 8,
	kStateExpandable = 9,
	kStateExpanded = 10,
	kStateFocusable = 11,
	kStateFocused = 12,
	kStateHorizontal = 14,
	kStateModal = 16,
	kStateMultiLine = 17,
	kStatePressed = 20,
	kStateResizable = 21,
	kStateSelectable = 22,
	kStateSelected = 23,
	kStateSensitive = 24,
	kStateShowing = 25,
	kStateSingleLine = 26,
	kStateVertical = 29,
	kStateVisible = 30,
	kStateIsDefault = 39,
	kStateCheckable = 41,
	kStateReadOnly = 43,
};

enum RelationType : uint32 {
	kRelationLabelFor = 1,
	kRelationLabelledBy = 2,
	kRelationDescriptionFor = 17,
	kRelationDescribedBy = 18,
};

enum CoordType : uint32 { kCoordScreen = 0, kCoordWindow = 1, kCoordParent = 2 };

enum Interface : uint32 {
	kAccessible = 1 << 0,
	kApplication = 1 << 1,
	kComponent = 1 << 2,
	kAction = 1 << 3,
	kText = 1 << 4,
	kImage = 1 << 5,
	kValue = 1 << 6,
	kSelection = 1 << 7,
	kEditableText = 1 << 8,
};

// What the program shows now: its shown windows, bottom first, and the view
// tree each published last.
struct Snapshot {
	ServerInfo info;
	std::vector<WindowInfo> windows;
	std::map<int32, ViewNode> trees;

	static Snapshot Take(const Inspector& inspector);
	const WindowInfo* Window(int32 id) const;
	int32 IndexOf(int32 id) const; // the window's place, bottom first; -1 for none
	const ViewNode* Tree(int32 id) const;
};

struct Object {
	enum Kind { kNone, kApplicationObject, kWindowObject, kViewObject };
	Kind kind = kNone;
	const WindowInfo* window = nullptr;
	const ViewNode* node = nullptr; // a window's is its top view, when published
	const ViewNode* parent = nullptr; // a view's parent view; null under the window
	const ViewNode* root = nullptr; // the window's top view, which paths start from
	std::vector<int32> indices; // from the window's top view

	explicit operator bool() const { return kind != kNone; }
};

// The view a screen reader speaks of as having the focus in the window, by
// child indices from its top view; false for none. Only the active window
// has one.
bool FocusedView(const ViewNode& tree, const WindowInfo& window, std::vector<int32>* indices);

// None for a path that names nothing in the snapshot (a window gone, a view
// index past the end, a path of someone else's scheme).
Object Find(const Snapshot& snapshot, const std::string& path);

std::string PathOf(const Object& object);
std::string WindowPath(int32 window);
std::string ViewPath(int32 window, const std::vector<int32>& indices);

uint32 RoleOf(const Object& object);
const char* RoleName(uint32 role);
std::string NameOf(const Object& object, const std::string& programName);
std::string DescriptionOf(const Object& object);
// Bits numbered by State.
uint64 StatesOf(const Object& object);
uint32 InterfacesOf(const Object& object);
std::vector<std::string> InterfaceNames(uint32 interfaces);

int32 ChildCount(const Snapshot& snapshot, const Object& object);
// None past the end.
Object ChildAt(const Snapshot& snapshot, const Object& object, int32 index);
// None for the application: its parent is the desktop's.
Object ParentOf(const Snapshot& snapshot, const Object& object);
int32 IndexInParent(const Snapshot& snapshot, const Object& object);

// How the object stands to others outside parent and child, each relation
// told from both ends: an alert is described by its text, a box that holds
// nothing but a string view is labelled by it, and a view is described by
// the view its description names (a button by its boxed caption). Only what
// the view tree itself says: which caption belongs to which control the
// interface kit decides once, where it publishes the tree; nothing here
// guesses from where views stand.
struct Relation {
	uint32 type;
	std::vector<Object> targets;
};
std::vector<Relation> RelationsOf(const Snapshot& snapshot, const Object& object);

// Where its pixels are: on the screen, in its window's content, or in its
// parent's.
PixelRect Extents(const Snapshot& snapshot, const Object& object, uint32 coordType);
// The view under the point, the deepest one; none when outside.
Object ObjectAt(const Snapshot& snapshot, const Object& object, int32 x, int32 y, uint32 coordType);

// The text a view offers to read, as the Text interface offers it: offsets
// count characters, where the view counts bytes.
std::string TextOf(const Object& object);
int32 CharacterCount(const std::string& utf8);
// Characters [start, end); an end of -1 or past the end is the end.
std::string Characters(const std::string& utf8, int32 start, int32 end);
// The character a byte offset falls in (the count at or past the end).
int32 CharacterOffset(const std::string& utf8, int32 byteOffset);
// The caret's character offset, -1 for none; the selection as characters
// [start, end), false for none.
int32 CaretOf(const Object& object);
bool SelectionOf(const Object& object, int32* start, int32* end);

// The children that are selected, in order: what the Selection interface
// offers of a list or a menu.
std::vector<Object> SelectedChildren(const Snapshot& snapshot, const Object& object);

// What the view does when asked, for the Action interface; none for others.
const std::vector<ViewAction>& ActionsOf(const Object& object);
// The keys that do one of its actions, in AT-SPI's three parts
// "mnemonic;sequence;shortcut": a view's shortcut does its first action.
std::string KeyBindingOf(const Object& object, const ViewAction& action);

// Where a click on the view lands, in window content units, as automation
// clicks it: the centre of its frame in the window.
BPoint ClickPoint(const Object& object);

// What a screen reader is told when the snapshot changes (Changes.cpp).
struct Event {
	enum Value { kNoValue, kIntValue, kStringValue, kReferenceValue };
	std::string path;
	const char* interface = ""; // org.a11y.atspi.Event.<interface>
	const char* member = "";
	std::string detail;
	int32 detail1 = 0;
	int32 detail2 = 0;
	Value value = kNoValue;
	std::string text; // a string value, or a reference's path
};

std::vector<Event> Changes(const Snapshot& before, const Snapshot& after);

} // namespace accessibility
} // namespace kit

#endif
