// SPDX-License-Identifier: MIT
// What a screen reader is told when the windows change: two snapshots
// compared, window by window and view by view.
#include "accessibility/Objects.h"

#include <algorithm>

namespace kit {
namespace accessibility {

namespace {

// Turns two snapshots into the ordered list of events that leads a listener from the first to the
// second. Windows that are gone come first, then those that are new or remain, with a recursive
// walk of the trees both snapshots hold, and focus at the end. Views are matched by position,
// because their paths are made of child indices: one inserted at the front appears as changes to
// its later siblings and an addition at the end. Events are only collected here, in one vector;
// the caller sends them.
Event StateEvent(const std::string& path, const char* state, bool on)
{
	Event event;
	event.path = path;
	event.interface = "Object";
	event.member = "StateChanged";
	event.detail = state;
	event.detail1 = on ? 1 : 0;
	event.value = Event::kIntValue;
	return event;
}

// The path of the view that has the focus in the window, empty for none.
std::string FocusPath(const Snapshot& snapshot, const WindowInfo& window)
{
	const ViewNode* tree = snapshot.Tree(window.id);
	std::vector<int32> found;
	if (tree == nullptr || !FocusedView(*tree, window, &found))
		return std::string();
	return ViewPath(window.id, found);
}

// What changed of one view that a reader speaks of: its name, the states a
// user changes (focus is told apart, once the whole snapshot is seen), its
// value.
void ViewChanges(const std::string& path, const ViewNode& before, const ViewNode& after,
	std::vector<Event>* events)
{
	if (before.label != after.label) {
		Event event;
		event.path = path;
		event.interface = "Object";
		event.member = "PropertyChange";
		event.detail = "accessible-name";
		event.value = Event::kStringValue;
		event.text = after.label;
		events->push_back(event);
	}
	static const struct {
		uint32 state;
		const char* name;
	} kSpoken[] = {
		{kViewChecked, "checked"},
		{kViewSelected, "selected"},
		{kViewExpanded, "expanded"},
	};
	for (const auto& spoken : kSpoken) {
		if (before.Has(spoken.state) != after.Has(spoken.state))
			events->push_back(StateEvent(path, spoken.name, after.Has(spoken.state)));
	}
	// A value that disappears makes no event. The event carries no number, only word that the
	// value is different.
	if (after.value.present && before.value.current != after.value.current) {
		Event event;
		event.path = path;
		event.interface = "Object";
		event.member = "PropertyChange";
		event.detail = "accessible-value";
		event.value = Event::kNoValue;
		events->push_back(event);
	}
}

// Compares two views at the same position, then their children. indices is the way down from the
// window's root, empty for the root itself, which goes by the window's path. Each push is undone
// by a pop, so the caller gets indices back as it was.
void TreeChanges(int32 window, const ViewNode& before, const ViewNode& after,
	std::vector<int32>* indices, std::vector<Event>* events)
{
	const std::string path = indices->empty() ? WindowPath(window) : ViewPath(window, *indices);
	// A different role at the same position is taken as another view, so its label, states and
	// value are not compared; its children still are. The root's own are never compared.
	if (!indices->empty() && before.role == after.role) {
		ViewChanges(path, before, after, events);
	}
	// From three children to five, common is 3: nothing is removed, and 3 and 4 are added. From
	// five to three, 3 and 4 are removed.
	const size_t common = std::min(before.children.size(), after.children.size());
	for (size_t i = common; i < before.children.size(); i++) {
		Event event;
		event.path = path;
		event.interface = "Object";
		event.member = "ChildrenChanged";
		event.detail = "remove";
		event.detail1 = int32(i);
		event.value = Event::kReferenceValue;
		indices->push_back(int32(i));
		// This path names the view as it was in the earlier snapshot; the later one has no child
		// at that index.
		event.text = ViewPath(window, *indices);
		indices->pop_back();
		events->push_back(event);
	}
	for (size_t i = common; i < after.children.size(); i++) {
		Event event;
		event.path = path;
		event.interface = "Object";
		event.member = "ChildrenChanged";
		event.detail = "add";
		event.detail1 = int32(i);
		event.value = Event::kReferenceValue;
		indices->push_back(int32(i));
		event.text = ViewPath(window, *indices);
		indices->pop_back();
		events->push_back(event);
	}
	for (size_t i = 0; i < common; i++) {
		indices->push_back(int32(i));
		TreeChanges(window, before.children[i], after.children[i], indices, events);
		indices->pop_back();
	}
}

Event WindowEvent(int32 window, const char* member)
{
	Event event;
	event.path = WindowPath(window);
	event.interface = "Window";
	event.member = member;
	event.value = Event::kIntValue;
	return event;
}

// The index must come from the snapshot that holds the window: the earlier one for a removal, the
// later one for an addition.
Event RootChildEvent(const char* change, int32 index, int32 window)
{
	Event event;
	event.path = kRootPath;
	event.interface = "Object";
	event.member = "ChildrenChanged";
	event.detail = change;
	event.detail1 = index;
	event.value = Event::kReferenceValue;
	event.text = WindowPath(window);
	return event;
}

} // namespace

std::vector<Event> Changes(const Snapshot& before, const Snapshot& after)
{
	std::vector<Event> events;
	for (const WindowInfo& gone : before.windows) {
		if (after.Window(gone.id) != nullptr)
			continue;
		// A window that was active when it went gets no Deactivate, only these two events.
		events.push_back(WindowEvent(gone.id, "Destroy"));
		events.push_back(RootChildEvent("remove", before.IndexOf(gone.id), gone.id));
	}
	for (const WindowInfo& window : after.windows) {
		const WindowInfo* old = before.Window(window.id);
		if (old == nullptr) {
			events.push_back(RootChildEvent("add", after.IndexOf(window.id), window.id));
			events.push_back(WindowEvent(window.id, "Create"));
		}
		// A new window counts as inactive before, so one that opens active is also announced as
		// activated, after its Create.
		const bool wasActive = old != nullptr && old->active;
		if (wasActive != window.active) {
			events.push_back(StateEvent(WindowPath(window.id), "active", window.active));
			events.push_back(WindowEvent(window.id, window.active ? "Activate" : "Deactivate"));
		}
		if (old != nullptr && old->busy != window.busy)
			events.push_back(StateEvent(WindowPath(window.id), "busy", window.busy));
		const ViewNode* oldTree = before.Tree(window.id);
		const ViewNode* tree = after.Tree(window.id);
		// The views of a new window get no events of their own, nor do those of a window that had
		// no tree before.
		if (old != nullptr && oldTree != nullptr && tree != nullptr) {
			std::vector<int32> indices;
			TreeChanges(window.id, *oldTree, *tree, &indices, &events);
		}
	}
	// Focus last: a screen reader speaks the newly focused view in the window
	// it has just heard of.
	for (const WindowInfo& window : before.windows) {
		const std::string path = FocusPath(before, window);
		const WindowInfo* now = after.Window(window.id);
		// Loss of focus is told only if the window remains and the old path still leads to
		// something in it. All losses precede the gains below: moving from child 0 to child 2
		// gives focused 0 on the first path, then focused 1 on the second.
		if (!path.empty() && now != nullptr && FocusPath(after, *now) != path && Find(after, path))
			events.push_back(StateEvent(path, "focused", false));
	}
	for (const WindowInfo& window : after.windows) {
		const std::string path = FocusPath(after, window);
		const WindowInfo* old = before.Window(window.id);
		if (!path.empty() && (old == nullptr || FocusPath(before, *old) != path))
			events.push_back(StateEvent(path, "focused", true));
	}
	return events;
}

} // namespace accessibility
} // namespace kit
