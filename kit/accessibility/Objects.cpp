// SPDX-License-Identifier: MIT
#include "accessibility/Objects.h"

#include "render/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kit {
namespace accessibility {

namespace {

// Takes one to nine decimal digits, with no sign or space. Nine digits reach 999999999 at most,
// which fits an int32, so the conversion can't overflow. Leading zeros pass: "007" is 7. On false
// the value is left unset.
bool ParseIndex(const std::string& text, int32* value)
{
	if (text.empty() || text.size() > 9
		|| !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
		return false;
	*value = int32(std::strtol(text.c_str(), nullptr, 10));
	return true;
}

// "12/0/3" gives three parts, and an empty text gives one empty part, so the result has at least
// one element and Find may read the first unchecked. A trailing slash adds an empty part, which
// ParseIndex then refuses.
std::vector<std::string> Split(const std::string& text)
{
	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= text.size()) {
		size_t end = text.find('/', start);
		if (end == std::string::npos)
			end = text.size();
		parts.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	return parts;
}

// The Object holds pointers into the snapshot and owns nothing, so the snapshot must outlive it
// and the window passed must be the snapshot's own element, not a copy. Node and root are null
// when the window has no tree.
Object WindowObject(const Snapshot& snapshot, const WindowInfo& window)
{
	Object object;
	object.kind = Object::kWindowObject;
	object.window = &window;
	object.node = snapshot.Tree(window.id);
	object.root = object.node;
	return object;
}

// The view at these child indices from the window's top view; null for none.
const ViewNode* TreeNode(const Object& object, const std::vector<int32>& indices)
{
	const ViewNode* node = object.root;
	for (int32 index : indices) {
		// The null test is for a window without a tree; a child's address is not null. With no
		// indices the loop is skipped and the root itself is returned.
		if (node == nullptr || index < 0 || size_t(index) >= node->children.size())
			return nullptr;
		node = &node->children[index];
	}
	return node;
}

// The child indices down to the first view that says what its window is
// about, false for none.
bool PathToDescription(const ViewNode& node, std::vector<int32>* indices)
{
	// Goes depth first, a view before its children and before its later siblings. The starting
	// node itself isn't tested, so a path that is found has at least one index.
	for (size_t i = 0; i < node.children.size(); i++) {
		indices->push_back(int32(i));
		if (node.children[i].describesWindow || PathToDescription(node.children[i], indices))
			return true;
		// Takes back the index of a branch that held nothing, so on false the list is as it was
		// passed in.
		indices->pop_back();
	}
	return false;
}

bool IsModal(const WindowInfo& window)
{
	return window.policy.modal;
}

// The first view, depth first, with all of these states.
bool FindWith(const ViewNode& node, uint32 states, std::vector<int32>* indices)
{
	// The same walk as PathToDescription: the starting node isn't tested, and the path is appended
	// to what the list already holds.
	for (size_t i = 0; i < node.children.size(); i++) {
		indices->push_back(int32(i));
		if (node.children[i].Has(states) || FindWith(node.children[i], states, indices))
			return true;
		indices->pop_back();
	}
	return false;
}

// The byte offset of each character, and the length at the end.
std::vector<size_t> CharacterStarts(const std::string& utf8)
{
	// For "aé", bytes 1 and 2 long, this gives 0, 1, 3. The list is one longer than the number of
	// characters, and is just 0 for an empty text; the functions below rely on that last entry.
	std::vector<size_t> starts;
	// A stray byte counts as a character of its own.
	for (size_t i = 0; i < utf8.size();
		 i += std::max<size_t>(1, Utf8SequenceLength((unsigned char)utf8[i])))
		starts.push_back(i);
	starts.push_back(utf8.size());
	return starts;
}

} // namespace

// Objects point into these windows and trees, so both are filled before any Object is made from
// them. The order of the windows is also the order of the application's children.
Snapshot Snapshot::Take(const Inspector& inspector)
{
	Snapshot snapshot;
	snapshot.info = inspector.Info();
	for (const WindowInfo& window : inspector.Windows()) {
		if (!window.shown)
			continue;
		snapshot.windows.push_back(window);
		ViewNode tree;
		// A window whose tree can't be had stays in the list without one. Tree then gives null for
		// it, and it counts as having no children.
		if (inspector.Tree(window.id, &tree))
			snapshot.trees[window.id] = std::move(tree);
	}
	return snapshot;
}

const WindowInfo* Snapshot::Window(int32 id) const
{
	for (const WindowInfo& window : windows) {
		if (window.id == id)
			return &window;
	}
	return nullptr;
}

// The position among the shown windows, the same number by which ChildAt finds the window under
// the application; -1 if it isn't there.
int32 Snapshot::IndexOf(int32 id) const
{
	for (size_t i = 0; i < windows.size(); i++) {
		if (windows[i].id == id)
			return int32(i);
	}
	return -1;
}

const ViewNode* Snapshot::Tree(int32 id) const
{
	auto it = trees.find(id);
	return it == trees.end() ? nullptr : &it->second;
}

bool FocusedView(const ViewNode& tree, const WindowInfo& window, std::vector<int32>* indices)
{
	// FindWith appends, so what an earlier call left has to go first. An inactive window thus
	// gives false and an empty path.
	indices->clear();
	// A view has the focus a screen reader speaks of only while its window
	// is the active one: an alert's is the default button it focuses.
	return window.active && FindWith(tree, kViewFocused, indices);
}

// Resolves a path such as prefix/12/0/3: window 12, its top view's child 0, then that view's child
// 3. A malformed part, an unknown window or an index out of range gives an empty Object, never the
// nearest ancestor.
Object Find(const Snapshot& snapshot, const std::string& path)
{
	const std::string prefix = std::string(kPathPrefix) + "/";
	if (path.compare(0, prefix.size(), prefix) != 0)
		return Object();
	const std::vector<std::string> parts = Split(path.substr(prefix.size()));
	// "root" is tested before the parts are read as numbers, since ParseIndex would refuse it.
	if (parts.size() == 1 && parts[0] == "root") {
		Object object;
		object.kind = Object::kApplicationObject;
		return object;
	}
	int32 id;
	if (!ParseIndex(parts[0], &id))
		return Object();
	const WindowInfo* window = snapshot.Window(id);
	if (window == nullptr)
		return Object();
	Object object = WindowObject(snapshot, *window);
	for (size_t i = 1; i < parts.size(); i++) {
		int32 index;
		// The order of the tests matters: ParseIndex sets the index that the next one compares,
		// and a window without a tree has no children to compare it with.
		if (object.node == nullptr || !ParseIndex(parts[i], &index)
			|| size_t(index) >= object.node->children.size())
			return Object();
		object.kind = Object::kViewObject;
		// Taken before node moves down. A window's top view has no object of its own, the window
		// stands for it, so views directly below it have a null parent.
		object.parent = i == 1 ? nullptr : object.node;
		object.node = &object.node->children[index];
		object.indices.push_back(index);
	}
	return object;
}

std::string WindowPath(int32 window)
{
	return std::string(kPathPrefix) + "/" + std::to_string(window);
}

// The inverse of Find: window 12 with indices 0 and 3 gives prefix/12/0/3. Without indices it is
// the window's own path.
std::string ViewPath(int32 window, const std::vector<int32>& indices)
{
	std::string path = WindowPath(window);
	for (int32 index : indices) {
		path += '/';
		path += std::to_string(index);
	}
	return path;
}

std::string PathOf(const Object& object)
{
	switch (object.kind) {
		case Object::kApplicationObject:
			return kRootPath;
		case Object::kWindowObject:
			return WindowPath(object.window->id);
		case Object::kViewObject:
			return ViewPath(object.window->id, object.indices);
		case Object::kNone:
			break;
	}
	return kNullPath;
}

uint32 RoleOf(const Object& object)
{
	switch (object.kind) {
		case Object::kApplicationObject:
			return kRoleApplication;
		case Object::kWindowObject:
			return IsModal(*object.window) ? kRoleAlert : kRoleFrame;
		case Object::kViewObject:
			break;
		case Object::kNone:
			return kRoleInvalid;
	}
	// Just views get this far, so node can be read without a null test.
	switch (object.node->role) {
		case ViewRole::kView:
		// One index means directly below the top view, which makes it the filler; deeper plain
		// views are panels.
		case ViewRole::kWindow:
			// The window's content view holds the rest; others group views.
			return object.indices.size() == 1 ? kRoleFiller : kRolePanel;
		case ViewRole::kAlert:
			return kRoleAlert;
		case ViewRole::kPanel:
		case ViewRole::kBox:
			return kRolePanel;
		case ViewRole::kPushButton:
			return kRolePushButton;
		case ViewRole::kCheckBox:
			return kRoleCheckBox;
		case ViewRole::kRadioButton:
			return kRoleRadioButton;
		case ViewRole::kLabel:
			return kRoleLabel;
		case ViewRole::kText:
			return kRoleText;
		case ViewRole::kEntry:
			return kRoleEntry;
		case ViewRole::kSlider:
			return kRoleSlider;
		case ViewRole::kProgressBar:
			return kRoleProgressBar;
		case ViewRole::kList:
			return kRoleList;
		case ViewRole::kListItem:
			return kRoleListItem;
		case ViewRole::kScrollBar:
			return kRoleScrollBar;
		case ViewRole::kMenu:
			return kRoleMenu;
		case ViewRole::kMenuItem:
			return kRoleMenuItem;
		case ViewRole::kMenuBar:
			return kRoleMenuBar;
		case ViewRole::kComboBox:
			return kRoleComboBox;
		case ViewRole::kImage:
			return kRoleImage;
	}
	return kRolePanel;
}

const char* RoleName(uint32 role)
{
	switch (role) {
		case kRoleAlert:
			return "alert";
		case kRoleCheckBox:
			return "check box";
		case kRoleComboBox:
			return "combo box";
		case kRoleFiller:
			return "filler";
		case kRoleFrame:
			return "frame";
		case kRoleImage:
			return "image";
		case kRoleLabel:
			return "label";
		case kRolePanel:
			return "panel";
		case kRolePushButton:
			return "push button";
		case kRoleRadioButton:
			return "radio button";
		case kRoleText:
			return "text";
		case kRoleApplication:
			return "application";
		case kRoleList:
			return "list";
		case kRoleListItem:
			return "list item";
		case kRoleMenu:
			return "menu";
		case kRoleMenuBar:
			return "menu bar";
		case kRoleMenuItem:
			return "menu item";
		case kRoleProgressBar:
			return "progress bar";
		case kRoleScrollBar:
			return "scroll bar";
		case kRoleSlider:
			return "slider";
		case kRoleEntry:
			return "entry";
	}
	// Reached for the invalid role and for numbers without a name above.
	return "invalid";
}

std::string NameOf(const Object& object, const std::string& programName)
{
	switch (object.kind) {
		case Object::kApplicationObject:
			return programName;
		case Object::kWindowObject:
			return object.window->title;
		case Object::kViewObject:
			// A label wins over a name. The name counts just when hasName is set, so a view with
			// neither is left nameless.
			if (!object.node->label.empty())
				return object.node->label;
			return object.node->hasName ? object.node->name : std::string();
		case Object::kNone:
			break;
	}
	return std::string();
}

std::string DescriptionOf(const Object& object)
{
	// A window is read by what it says it is about (an alert by its message).
	std::vector<int32> indices;
	if (object.kind == Object::kWindowObject && object.node != nullptr
		&& PathToDescription(*object.node, &indices)) {
		const ViewNode* node = object.node;
		// The path was just found in this same tree, so its indices need no range check here.
		for (int32 index : indices)
			node = &node->children[index];
		return node->text;
	}
	// A view by what the view tree says describes it (a button by its caption).
	if (object.kind == Object::kViewObject && !object.node->describedBy.empty()) {
		// describedBy counts from the window's top view, not from this one. A path that leads
		// nowhere falls through to the empty string.
		if (const ViewNode* node = TreeNode(object, object.node->describedBy))
			return node->hasText ? node->text : node->label;
	}
	return std::string();
}

uint64 StatesOf(const Object& object)
{
	// A 64-bit one is shifted, so that state numbers past 31 still get a bit of their own.
	auto bit = [](uint32 state) { return uint64(1) << state; };
	uint64 states = 0;
	switch (object.kind) {
		case Object::kApplicationObject:
		case Object::kNone:
			return 0;
		case Object::kWindowObject:
		{
			const WindowInfo& window = *object.window;
			// Take leaves hidden windows out, so a window that is here is showing.
			states =
				bit(kStateEnabled) | bit(kStateSensitive) | bit(kStateShowing) | bit(kStateVisible);
			if (window.active)
				states |= bit(kStateActive);
			if (IsModal(window))
				states |= bit(kStateModal);
			if (window.policy.Resizable())
				states |= bit(kStateResizable);
			if (window.busy)
				states |= bit(kStateBusy);
			return states;
		}
		case Object::kViewObject:
			break;
	}
	const ViewNode& node = *object.node;
	states = bit(kStateShowing) | bit(kStateVisible);
	if (node.Has(kViewEnabled))
		states |= bit(kStateEnabled) | bit(kStateSensitive);
	// Comparing paths, rather than reading the view's own focus flag, gives the state to at most
	// one view in a window, and to none while the window is inactive.
	std::vector<int32> focus;
	if (object.root != nullptr && FocusedView(*object.root, *object.window, &focus)
		&& focus == object.indices)
		states |= bit(kStateFocused);
	static const struct {
		uint32 view;
		uint32 state;
	} kStates[] = {
		{kViewFocusable, kStateFocusable},
		{kViewCheckable, kStateCheckable},
		{kViewChecked, kStateChecked},
		{kViewSelectable, kStateSelectable},
		{kViewSelected, kStateSelected},
		{kViewEditable, kStateEditable},
		{kViewMultiLine, kStateMultiLine},
		{kViewDefault, kStateIsDefault},
		{kViewPressed, kStatePressed},
		{kViewExpandable, kStateExpandable},
		{kViewExpanded, kStateExpanded},
		{kViewHorizontal, kStateHorizontal},
		{kViewVertical, kStateVertical},
	};
	// These flags carry over one for one; those that depend on something else are handled outside
	// the table.
	for (const auto& mapped : kStates) {
		if (node.Has(mapped.view))
			states |= bit(mapped.state);
	}
	// Text that can be edited is on one line or on many.
	if (node.hasText && node.Has(kViewEditable) && !node.Has(kViewMultiLine))
		states |= bit(kStateSingleLine);
	return states;
}

uint32 InterfacesOf(const Object& object)
{
	switch (object.kind) {
		case Object::kNone:
			return 0;
		case Object::kApplicationObject:
			return kAccessible | kApplication;
		case Object::kWindowObject:
			return kAccessible | kComponent;
		case Object::kViewObject:
			break;
	}
	const ViewNode& node = *object.node;
	uint32 interfaces = kAccessible | kComponent;
	if (!node.actions.empty())
		interfaces |= kAction;
	if (node.hasText)
		interfaces |= kText;
	// Being enabled isn't asked for, so a disabled editable view lists the interface too.
	if (node.hasText && node.Has(kViewEditable))
		interfaces |= kEditableText;
	if (node.value.present)
		interfaces |= kValue;
	if (node.role == ViewRole::kImage)
		interfaces |= kImage;
	// One selectable child is enough. Grandchildren don't count, just as SelectedChildren looks at
	// direct children alone.
	for (const ViewNode& child : node.children) {
		if (child.Has(kViewSelectable))
			interfaces |= kSelection;
	}
	return interfaces;
}

std::vector<std::string> InterfaceNames(uint32 interfaces)
{
	static const struct {
		uint32 bit;
		const char* name;
	} kNames[] = {
		{kAccessible, "org.a11y.atspi.Accessible"},
		{kApplication, "org.a11y.atspi.Application"},
		{kComponent, "org.a11y.atspi.Component"},
		{kAction, "org.a11y.atspi.Action"},
		{kText, "org.a11y.atspi.Text"},
		{kEditableText, "org.a11y.atspi.EditableText"},
		{kImage, "org.a11y.atspi.Image"},
		{kValue, "org.a11y.atspi.Value"},
		{kSelection, "org.a11y.atspi.Selection"},
	};
	std::vector<std::string> names;
	// The names come in the table's order, whatever the bits; a bit without a row is passed over.
	for (const auto& entry : kNames) {
		if ((interfaces & entry.bit) != 0)
			names.push_back(entry.name);
	}
	return names;
}

int32 ChildCount(const Snapshot& snapshot, const Object& object)
{
	switch (object.kind) {
		case Object::kApplicationObject:
			return int32(snapshot.windows.size());
		case Object::kWindowObject:
		case Object::kViewObject:
			// A window's children are those of its top view, so the top view itself doesn't appear
			// as a level of its own.
			return object.node == nullptr ? 0 : int32(object.node->children.size());
		case Object::kNone:
			break;
	}
	return 0;
}

Object ChildAt(const Snapshot& snapshot, const Object& object, int32 index)
{
	// This check also covers a missing tree: the count is then 0, so no index passes and node
	// isn't read below.
	if (index < 0 || index >= ChildCount(snapshot, object))
		return Object();
	if (object.kind == Object::kApplicationObject)
		return WindowObject(snapshot, snapshot.windows[index]);
	// The copy carries over the window, the root and the indices so far; the lines below move it
	// one level down, by the same rule for parent as in Find.
	Object child = object;
	child.kind = Object::kViewObject;
	child.parent = object.kind == Object::kViewObject ? object.node : nullptr;
	child.node = &object.node->children[index];
	child.indices.push_back(index);
	return child;
}

Object ParentOf(const Snapshot& snapshot, const Object& object)
{
	switch (object.kind) {
		case Object::kWindowObject:
		{
			Object application;
			application.kind = Object::kApplicationObject;
			return application;
		}
		case Object::kViewObject:
		{
			// Indices 0, 3 become 0; a single index leaves none, and the parent is the window. A
			// view has at least one index, so there is one to drop.
			std::vector<int32> indices = object.indices;
			indices.pop_back();
			// Looked up afresh because an Object knows one parent up, and the result needs its own
			// parent set too.
			return Find(snapshot,
				indices.empty() ? WindowPath(object.window->id)
								: ViewPath(object.window->id, indices));
		}
		case Object::kApplicationObject:
		case Object::kNone:
			break;
	}
	return Object();
}

int32 IndexInParent(const Snapshot& snapshot, const Object& object)
{
	switch (object.kind) {
		case Object::kWindowObject:
			return snapshot.IndexOf(object.window->id);
		case Object::kViewObject:
			// The last index is by construction the view's place among its siblings.
			return object.indices.back();
		case Object::kApplicationObject:
		case Object::kNone:
			break;
	}
	return -1;
}

namespace {

// The view that says what the window is about (an alert's text).
Object WindowDescription(const Snapshot& snapshot, const WindowInfo& window)
{
	const ViewNode* tree = snapshot.Tree(window.id);
	std::vector<int32> indices;
	// The null test comes first, as a window may have no tree. Otherwise the path found goes
	// through Find to get a complete Object with its parent and root.
	if (tree == nullptr || !PathToDescription(*tree, &indices))
		return Object();
	return Find(snapshot, ViewPath(window.id, indices));
}

// A box around a single label is a frame for that text, which so names the
// box: the launcher's boxed labels.
bool IsBoxLabel(const ViewNode& box)
{
	// Exactly one child, and that a label: a box with two labels is named by neither.
	return box.role == ViewRole::kBox && box.children.size() == 1
		&& box.children[0].role == ViewRole::kLabel;
}

// Every view of the window whose description names the one at `indices`,
// depth first.
void CollectDescribed(const Snapshot& snapshot, const Object& at, const std::vector<int32>& indices,
	std::vector<Object>* found)
{
	for (int32 i = 0; i < ChildCount(snapshot, at); i++) {
		const Object child = ChildAt(snapshot, at, i);
		// Whole paths from the top view are compared. The indices passed must not be empty, or
		// views without a description would all match; RelationsOf passes a view's own, which hold
		// at least one.
		if (child.node->describedBy == indices)
			found->push_back(child);
		CollectDescribed(snapshot, child, indices, found);
	}
}

} // namespace

std::vector<Relation> RelationsOf(const Snapshot& snapshot, const Object& object)
{
	if (object.kind == Object::kWindowObject) {
		if (const Object text = WindowDescription(snapshot, *object.window))
			return {Relation{kRelationDescribedBy, {text}}};
		return {};
	}
	if (object.kind != Object::kViewObject)
		return {};
	std::vector<Relation> relations;
	const Object text = WindowDescription(snapshot, *object.window);
	// The other end of the window's described-by relation, so that a reader can follow it both
	// ways.
	if (text && text.indices == object.indices)
		relations.push_back({kRelationDescriptionFor, {WindowObject(snapshot, *object.window)}});
	// The box and its label each report their side of the pair. A view directly below the top view
	// has a null parent, hence the test before the parent is read.
	if (IsBoxLabel(*object.node))
		relations.push_back({kRelationLabelledBy, {ChildAt(snapshot, object, 0)}});
	if (object.parent != nullptr && IsBoxLabel(*object.parent))
		relations.push_back({kRelationLabelFor, {ParentOf(snapshot, object)}});
	if (!object.node->describedBy.empty()) {
		if (const Object by = Find(snapshot, ViewPath(object.window->id, object.node->describedBy)))
			relations.push_back({kRelationDescribedBy, {by}});
	}
	std::vector<Object> described;
	// Views store just what describes them, so the opposite direction needs a walk through the
	// whole window for each call.
	CollectDescribed(snapshot, WindowObject(snapshot, *object.window), object.indices, &described);
	if (!described.empty())
		relations.push_back({kRelationDescriptionFor, described});
	return relations;
}

PixelRect Extents(const Snapshot& snapshot, const Object& object, uint32 coordType)
{
	const float scale = snapshot.info.scale;
	if (object.kind == Object::kWindowObject) {
		PixelRect r = ToPixels(object.window->frame, scale);
		// A window starts at 0, 0 in its own coordinates. Parent coordinates fall through to the
		// screen's, as the window's parent is the application.
		if (coordType == kCoordWindow)
			r.x = r.y = 0;
		return r;
	}
	// The application and an empty Object have no place on screen and give an empty rectangle,
	// whatever the type.
	if (object.kind != Object::kViewObject)
		return PixelRect{0, 0, 0, 0};
	if (coordType == kCoordParent)
		return ToPixels(object.node->frame, scale);
	PixelRect r = ToPixels(object.node->windowFrame, scale);
	if (coordType == kCoordScreen) {
		// The window's pixels start at its own left-top pixel, and the view's
		// at its offset within them.
		const PixelRect window = ToPixels(object.window->frame, scale);
		// The offsets are added after both were turned into pixels. A window at pixel (100, 50)
		// and a view at (10, 20) in it give (110, 70), with the view's size unchanged.
		r.x += window.x;
		r.y += window.y;
	}
	return r;
}

Object ObjectAt(const Snapshot& snapshot, const Object& object, int32 x, int32 y, uint32 coordType)
{
	// Captures by reference, so it tests the point as shifted below, not as passed in. Parent
	// coordinates become screen ones here to match that shift.
	auto inside = [&](const Object& candidate) {
		const PixelRect r =
			Extents(snapshot, candidate, coordType == kCoordParent ? kCoordScreen : coordType);
		return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
	};
	if (coordType == kCoordParent) {
		// Relative to the object itself: make them screen coordinates.
		const PixelRect origin = Extents(snapshot, object, kCoordScreen);
		x += origin.x;
		y += origin.y;
	}
	// Stays empty when no child holds the point, even if the point lies within the object asked
	// about.
	Object found;
	Object current = object;
	for (bool descended = true; descended;) {
		descended = false;
		// From the last child to the first, so where siblings overlap the later one is taken. The
		// search then goes on inside that child and doesn't return to the siblings it covers.
		for (int32 i = ChildCount(snapshot, current) - 1; i >= 0; i--) {
			Object child = ChildAt(snapshot, current, i);
			// Children of the application are windows and fail the first test, so a search from
			// the application finds nothing.
			if (child.kind == Object::kViewObject && inside(child)) {
				found = child;
				current = child;
				descended = true;
				break;
			}
		}
	}
	return found;
}

std::string TextOf(const Object& object)
{
	return object.kind == Object::kViewObject && object.node->hasText ? object.node->text
																	  : std::string();
}

int32 CharacterOffset(const std::string& utf8, int32 byteOffset)
{
	const std::vector<size_t> starts = CharacterStarts(utf8);
	// Zero and negative offsets end here; a negative one would turn into a huge number when cast
	// to size_t below.
	if (byteOffset <= 0)
		return 0;
	// The first character that starts past the offset follows the one it is in.
	const auto after = std::upper_bound(starts.begin(), starts.end() - 1, size_t(byteOffset));
	// In "aé", with starts 0, 1, 3, offset 2 lies inside the second character and gives 1. Offset
	// 3 is the end of the text, where the added 1 gives 2, the number of characters. An empty text
	// gives 0.
	return int32(after - starts.begin()) - 1 + (size_t(byteOffset) >= utf8.size() ? 1 : 0);
}

int32 CaretOf(const Object& object)
{
	// -1 stands for no caret, which sets it apart from a caret at 0, before the first character.
	if (object.kind != Object::kViewObject || !object.node->hasText || object.node->caret < 0)
		return -1;
	return CharacterOffset(object.node->text, object.node->caret);
}

bool SelectionOf(const Object& object, int32* start, int32* end)
{
	if (object.kind != Object::kViewObject || !object.node->hasText
		|| object.node->selectionEnd <= object.node->selectionStart)
		return false;
	*start = CharacterOffset(object.node->text, object.node->selectionStart);
	*end = CharacterOffset(object.node->text, object.node->selectionEnd);
	// Asked again in characters, since two different byte offsets may lie in one: bytes 1 and 2 of
	// "aé" both give character 1, and nothing is selected.
	return *end > *start;
}

std::vector<Object> SelectedChildren(const Snapshot& snapshot, const Object& object)
{
	std::vector<Object> selected;
	if (object.kind != Object::kViewObject)
		return selected;
	// Direct children alone, in child order, so a position in the result is not an index for
	// ChildAt.
	for (int32 i = 0; i < ChildCount(snapshot, object); i++) {
		Object child = ChildAt(snapshot, object, i);
		if (child.node->Has(kViewSelected))
			selected.push_back(child);
	}
	return selected;
}

const std::vector<ViewAction>& ActionsOf(const Object& object)
{
	// A reference is returned, so objects without actions need an empty list that outlives the
	// call. A view's list belongs to the snapshot.
	static const std::vector<ViewAction> none;
	return object.kind == Object::kViewObject ? object.node->actions : none;
}

std::string KeyBindingOf(const Object& object, const ViewAction& action)
{
	const std::vector<ViewAction>& actions = ActionsOf(object);
	// The action is recognised by its address, so it must be an element of the list ActionsOf
	// returns; a copy gets no binding. The shortcut goes with the first action alone. The empty
	// test comes first because an empty list has no front.
	if (actions.empty() || &action != &actions.front() || object.node->shortcut.empty())
		return std::string();
	// AT-SPI2 writes a binding as three fields parted by semicolons; the first two are left empty
	// and the shortcut is the third.
	return ";;" + object.node->shortcut;
}

int32 CharacterCount(const std::string& utf8)
{
	return int32(CharacterStarts(utf8).size() - 1);
}

std::string Characters(const std::string& utf8, int32 start, int32 end)
{
	const std::vector<size_t> starts = CharacterStarts(utf8);
	const int32 count = int32(starts.size() - 1);
	// A negative end, such as -1, means up to the end of the text, as does one past it.
	if (end < 0 || end > count)
		end = count;
	// Clamped before it is used as an index. In "aéb", with starts 0, 1, 3, 4, the range 1 to 2
	// takes two bytes from byte 1, the "é".
	start = std::clamp<int32>(start, 0, count);
	if (start >= end)
		return std::string();
	return utf8.substr(starts[start], starts[end] - starts[start]);
}

BPoint ClickPoint(const Object& object)
{
	// The middle of the view in its window's coordinates, unscaled, rounded down to whole numbers:
	// edges at 10 and 21 give 15. Text edits click here to give the view the focus, so the object
	// must have a node.
	const BRect r = object.node->windowFrame;
	return BPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
}

} // namespace accessibility
} // namespace kit
