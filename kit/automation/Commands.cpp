// SPDX-License-Identifier: MIT
#include "automation/Commands.h"

#include "automation/PngWriter.h"
#include "render/Units.h"
#include "render/Utf8.h"
#include "server/Keys.h"

#include <InterfaceDefs.h>

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace kit {
namespace automation {

namespace {

using json = nlohmann::json;

// Applies when a request has no "timeout_ms"; "wait" is the one command that reads it, in each of
// its states.
const int kDefaultTimeoutMs = 10000;
// Requests need three levels; this leaves room and keeps recursion shallow.
const size_t kMaxNesting = 16;

struct NamedModifier {
	const char* name;
	uint32 bit;
};

// Two pairs of names share a bit: "ctrl" with "control", and "alt" with "command". ModifiersOf ORs
// the bits together, so a request naming both of a pair gets the same result as one naming either.
// The names in its error text are written out by hand there, not taken from this table.
const NamedModifier kNamedModifiers[] = {
	{"shift", B_SHIFT_KEY},
	{"control", B_CONTROL_KEY},
	{"ctrl", B_CONTROL_KEY},
	{"command", B_COMMAND_KEY},
	{"alt", B_COMMAND_KEY},
	{"option", B_OPTION_KEY},
	{"caps_lock", B_CAPS_LOCK},
};

// What a handler throws to answer with an error.
struct CommandError {
	// Goes to the client word for word as the reply's "error". The type does not derive from
	// std::exception, so Execute needs a catch clause of its own for it.
	std::string message;
};

// Being noreturn lets functions such as FindWindow and ClickTarget end in a Fail without a return
// value, and lets the code after a failed check rely on what was checked.
[[noreturn]] void Fail(const std::string& message)
{
	throw CommandError{message};
}

std::string Quoted(const std::string& text)
{
	return "\"" + text + "\"";
}

std::string WindowName(const WindowInfo& window)
{
	return "window " + std::to_string(window.id) + " (" + Quoted(window.title) + ")";
}

json OkReply()
{
	// The inner pair starts with a string, so nlohmann::json builds an object from the braces,
	// {"ok":true}, and not an array. Handlers then add their own fields to it.
	return {{"ok", true}};
}

json RectJson(BRect r)
{
	return json::array({r.left, r.top, r.right, r.bottom});
}

json ColorJson(rgb_color c)
{
	return json::array({c.red, c.green, c.blue, c.alpha});
}

json PointJson(BPoint p)
{
	return json::array({p.x, p.y});
}

// --- Request fields

const json& Field(const json& request, const char* name)
{
	auto it = request.find(name);
	// A field that is present but null counts as found; the caller's type check is what turns it
	// down. The reference returned points into the request and lives as long as that does.
	if (it == request.end())
		Fail(std::string("missing field \"") + name + "\"");
	return *it;
}

std::string StringField(const json& request, const char* name)
{
	const json& value = Field(request, name);
	if (!value.is_string())
		Fail(std::string("\"") + name + "\" must be a string");
	return value.get<std::string>();
}

float NumberField(const json& request, const char* name)
{
	const json& value = Field(request, name);
	// The value is tested as a double but returned as a float, so a number such as 1e39 passes
	// here although it is beyond a float's range.
	if (!value.is_number() || !std::isfinite(value.get<double>()))
		Fail(std::string("\"") + name + "\" must be a number");
	return value.get<float>();
}

BPoint PointOf(const json& value, const char* name)
{
	// The size is tested before the elements are read, since indexing a const JSON array past its
	// end is undefined.
	if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
		Fail(std::string("\"") + name + "\" must be [x, y]");
	return BPoint(value[0].get<float>(), value[1].get<float>());
}

std::chrono::milliseconds Timeout(const json& request)
{
	auto it = request.find("timeout_ms");
	if (it == request.end())
		return std::chrono::milliseconds(kDefaultTimeoutMs);
	// 0 is accepted, while 1.5, "100" and null are refused. A number too large for int64 comes out
	// negative here and is refused as well.
	if (!it->is_number_integer() || it->get<int64>() < 0)
		Fail("\"timeout_ms\" must be a whole number of milliseconds");
	return std::chrono::milliseconds(it->get<int64>());
}

// A window id, or a title: the topmost shown window with it, else the
// topmost hidden one.
WindowInfo FindWindow(Host& host, const json& which)
{
	// The list is kept in a local so that `hidden`, which points into it, stays valid until the
	// window is copied out by the return.
	const std::vector<WindowInfo> windows = host.Windows();
	// The JSON type decides the search: 12 looks for the id, "12" for a window with that title.
	if (which.is_number_integer()) {
		const int64 id = which.get<int64>();
		for (const WindowInfo& window : windows) {
			if (window.id == id)
				return window;
		}
		Fail("no window " + std::to_string(id));
	}
	if (!which.is_string())
		Fail("\"window\" must be a window id or a title");
	const std::string title = which.get<std::string>();
	const WindowInfo* hidden = nullptr;
	// The list runs from the bottom window to the top one, so it is read backwards. A shown window
	// wins even below a hidden one with the same title: for hidden A above shown A, the hidden one
	// is noted, the loop goes on and the shown one is returned.
	for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
		if (it->title != title)
			continue;
		if (it->shown)
			return *it;
		if (hidden == nullptr)
			hidden = &*it;
	}
	if (hidden == nullptr)
		Fail("no window titled " + Quoted(title));
	return *hidden;
}

WindowInfo RequestedWindow(Host& host, const json& request)
{
	return FindWindow(host, Field(request, "window"));
}

WindowInfo ShownWindow(Host& host, const json& request)
{
	// Used by the commands that act as a user's mouse, keyboard or close box would. "tree",
	// "resize", "move", "post" and "pixel" take RequestedWindow instead and so also accept a
	// hidden window.
	WindowInfo window = RequestedWindow(host, request);
	if (!window.shown)
		Fail(WindowName(window) + " is not shown");
	return window;
}

void Inject(Host& host, const WindowInfo& window, const std::vector<InputEvent>& events)
{
	std::string error;
	// The window was looked up earlier, from a copy of the list, so the host gets its id and may
	// still refuse; its own words then become the reply. A command's events go over in a single
	// call.
	if (!host.Inject(window.id, events, &error))
		Fail(error);
}

// --- Views

// A view as it describes itself; a field it has nothing for is null (a value,
// a caret, a selection) or empty.
json NodeJson(const ViewNode& node)
{
	json states = json::array();
	for (const ViewStateName& state : ViewStateNames()) {
		if (node.Has(state.state))
			states.push_back(state.name);
	}
	json actions = json::array();
	for (const ViewAction& action : node.actions)
		actions.push_back(action.name);
	json value = nullptr;
	if (node.value.present)
		value = {{"current", node.value.current}, {"minimum", node.value.minimum},
			{"maximum", node.value.maximum}, {"increment", node.value.increment}};
	// A selection with equal ends is just a caret: 3 to 3 is reported as null, 3 to 7 as [3, 7].
	const bool selected = node.hasText && node.selectionEnd > node.selectionStart;
	json children = json::array();
	// The reply nests as deep as the window's view tree does; kMaxNesting limits requests, not
	// this.
	for (const ViewNode& child : node.children)
		children.push_back(NodeJson(child));
	return {
		{"class", node.className},
		{"name", node.hasName ? json(node.name) : json(nullptr)},
		{"role", RoleName(node.role)},
		{"label", node.label},
		{"text", node.hasText ? json(node.text) : json(nullptr)},
		{"caret", node.hasText && node.caret >= 0 ? json(node.caret) : json(nullptr)},
		{"selection",
			selected ? json::array({node.selectionStart, node.selectionEnd}) : json(nullptr)},
		{"value", value},
		{"states", states},
		{"actions", actions},
		{"shortcut", node.shortcut.empty() ? json(nullptr) : json(node.shortcut)},
		{"frame", RectJson(node.frame)},
		{"window_frame", RectJson(node.windowFrame)},
		{"resizing_mode", node.resizingMode},
		{"flags", node.flags},
		{"view_color", ColorJson(node.viewColor)},
		{"high_color", ColorJson(node.highColor)},
		{"enabled", node.Has(kViewEnabled)},
		{"focused", node.Has(kViewFocused)},
		{"default", node.Has(kViewDefault)},
		{"described_by", node.describedBy.empty() ? json(nullptr) : json(node.describedBy)},
		{"children", children},
	};
}

ViewNode WindowTree(Host& host, const WindowInfo& window)
{
	ViewNode root;
	// The tree comes back by value. Callers that look up a view in it must keep it in a local for
	// as long as they use the pointer or reference they get.
	if (!host.Tree(window.id, &root))
		Fail(WindowName(window) + " has published no view tree yet");
	return root;
}

// The first view, depth first, named so (a button's label) or showing the
// text (a label's).
const ViewNode* FindByText(const ViewNode& node, const std::string& text)
{
	// The comparison is exact, and a view is tested before its children, so a container with the
	// same label as a button inside it is the one found.
	if (node.label == text || (node.hasText && node.text == text))
		return &node;
	for (const ViewNode& child : node.children) {
		if (const ViewNode* found = FindByText(child, text))
			return found;
	}
	return nullptr;
}

const ViewNode& FindByPath(const ViewNode& root, const json& path)
{
	if (!path.is_array())
		Fail("\"path\" must be an array of child indices");
	// An empty path names the root itself; [1, 0] names the first child of the root's second
	// child. The result refers into `root`, which must outlive it.
	const ViewNode* node = &root;
	size_t depth = 0;
	for (const json& index : path) {
		// The sign is tested before the value is read as unsigned, where -1 would turn into a huge
		// index. Each entry is checked against the view reached so far, so `depth` in the message
		// is the position, from 0, of the entry that failed.
		if (!index.is_number_integer() || index.get<int64>() < 0
			|| index.get<uint64>() >= node->children.size())
			Fail("\"path\" names no view: its entry " + std::to_string(depth)
				+ " is not the index of a child there");
		node = &node->children[index.get<size_t>()];
		depth++;
	}
	return *node;
}

BPoint Centre(BRect r)
{
	// Rounds down to a whole unit: left 10 and right 29 give 19, not 19.5.
	return BPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
}

BPoint ClickTarget(Host& host, const WindowInfo& window, const json& request)
{
	// When a request has more than one of the three, "view" comes before "path" and "path" before
	// "point"; the others are not looked at.
	if (request.contains("view")) {
		const std::string label = StringField(request, "view");
		const ViewNode tree = WindowTree(host, window);
		const ViewNode* view = FindByText(tree, label);
		if (view == nullptr)
			Fail("no view with the text " + Quoted(label) + " in " + WindowName(window));
		// The centre is worked out before `tree`, which `view` points into, goes out of scope. It
		// is used just as a "point" from the request is, so both are in the same coordinates.
		return Centre(view->windowFrame);
	}
	if (request.contains("path")) {
		const ViewNode tree = WindowTree(host, window);
		return Centre(FindByPath(tree, request["path"]).windowFrame);
	}
	if (request.contains("point"))
		return PointOf(request["point"], "point");
	Fail("click needs \"view\", \"path\" or \"point\"");
}

InputEvent MouseEvent(InputEvent::Kind kind, BPoint where, uint32 buttons)
{
	InputEvent event;
	event.kind = kind;
	event.where = where;
	// These are the buttons held once the event has happened: a press includes its own button, a
	// release no longer does. Modifiers are left to the caller.
	event.buttons = buttons;
	event.clicks = 1;
	return event;
}

// --- Keys

uint32 ModifiersOf(const json& request)
{
	auto it = request.find("modifiers");
	if (it == request.end())
		return 0;
	if (!it->is_array())
		Fail("\"modifiers\" must be an array of names");
	uint32 modifiers = 0;
	for (const json& name : *it) {
		const NamedModifier* found = nullptr;
		// The search runs on after a match, which changes nothing as the names in the table are
		// distinct.
		for (const NamedModifier& modifier : kNamedModifiers) {
			// The type is tested first because reading a number or null as a string would throw;
			// such an entry then ends as "(not a name)" below.
			if (name.is_string() && name.get<std::string>() == modifier.name)
				found = &modifier;
		}
		if (found == nullptr)
			Fail("unknown modifier "
				+ (name.is_string() ? Quoted(name.get<std::string>()) : std::string("(not a name)"))
				+ " (shift, control, command, option, caps_lock)");
		modifiers |= found->bit;
	}
	return modifiers;
}

std::vector<std::string> Characters(const std::string& text)
{
	std::vector<std::string> characters;
	for (size_t i = 0; i < text.size();) {
		const size_t length = Utf8SequenceLength((unsigned char)text[i]);
		// A length of 0 has to stop the loop, since `i` would not move on. The second test catches
		// a sequence cut off by the end of the text, such as the first byte of a two-byte
		// character on its own.
		if (length == 0 || i + length > text.size())
			Fail("text is not valid UTF-8");
		characters.push_back(text.substr(i, length));
		i += length;
	}
	return characters;
}

// A named key's keysym, or a single character's bytes; shift applied as a
// US keyboard applies it.
void AddKeystroke(std::vector<InputEvent>* events, const std::string& key, uint32 modifiers)
{
	InputEvent event;
	// Names are tried first, and 0 means the key is not a named one. A single byte then serves as
	// its own keysym, changed by Shifted when shift is held. A longer character such as "é" keeps
	// keysym 0, and its UTF-8 bytes are sent as they are.
	uint32 keysym = keys::KeysymNamed(key);
	if (keysym == 0) {
		// This refuses an empty key too, which has no characters at all.
		if (Characters(key).size() != 1)
			Fail("unknown key " + Quoted(key) + " (a character, or " + keys::KeyNames() + ")");
		if (key.size() == 1)
			keysym = (modifiers & B_SHIFT_KEY) != 0 ? keys::Shifted(uint8(key[0])) : uint8(key[0]);
	}
	event.bytes = keysym != 0 ? keys::BytesFor(keysym) : key;
	event.key = keys::KeyCodeFor(keysym);
	event.modifiers = modifiers;
	event.kind = InputEvent::kKeyDown;
	events->push_back(event);
	// The press was copied into the list, so changing the kind here makes a release with the same
	// bytes, key code and modifiers.
	event.kind = InputEvent::kKeyUp;
	events->push_back(event);
}

// --- Commands

json WindowJson(const WindowInfo& window)
{
	return {
		{"id", window.id},
		{"title", window.title},
		{"frame", RectJson(window.frame)},
		{"type", window.type},
		{"flags", window.flags},
		{"shown", window.shown},
		{"painted", window.painted},
		{"busy", window.busy},
		{"idle", window.idle},
		{"active", window.active},
	};
}

json InfoCommand(Host& host, const json&)
{
	const ServerInfo info = host.Info();
	json reply = OkReply();
	reply["pid"] = getpid();
	reply["backend"] = info.backend;
	reply["scale"] = info.scale;
	reply["screen"] = RectJson(info.screen);
	// Both sizes are computed from the same ServerInfo as "screen" and "scale", so the fields of
	// one reply agree with each other.
	reply["screen_pixels"] = json::array({ExtentToPixels(info.screen.Width(), info.scale),
		ExtentToPixels(info.screen.Height(), info.scale)});
	return reply;
}

json WindowsCommand(Host& host, const json&)
{
	json windows = json::array();
	// Keeps the host's order, the one FindWindow reads from the end, so a client can tell which of
	// several windows with one title is on top.
	for (const WindowInfo& window : host.Windows())
		windows.push_back(WindowJson(window));
	json reply = OkReply();
	reply["windows"] = windows;
	return reply;
}

json TreeCommand(Host& host, const json& request)
{
	json reply = OkReply();
	reply["tree"] = NodeJson(WindowTree(host, RequestedWindow(host, request)));
	return reply;
}

json ClickCommand(Host& host, const json& request)
{
	const WindowInfo window = ShownWindow(host, request);
	const BPoint where = ClickTarget(host, window, request);
	const uint32 modifiers = ModifiersOf(request);
	int32 clicks = 1;
	if (request.contains("clicks")) {
		const json& count = request["clicks"];
		// Checked as 64 bits before it is narrowed to int32, so a huge number cannot wrap round
		// into the range 1 to 3.
		if (!count.is_number_integer() || count.get<int64_t>() < 1 || count.get<int64_t>() > 3)
			Fail("\"clicks\" must be 1, 2 or 3");
		clicks = count.get<int32>();
	}
	// A double click is two presses, the second counted as the second, as
	// the hosts count them.
	std::vector<InputEvent> events;
	// With "clicks" 2 the events are down (1), up, down (2), up. They are gathered first and sent
	// together, so a request that fails a check above sends nothing.
	for (int32 i = 1; i <= clicks; i++) {
		InputEvent down = MouseEvent(InputEvent::kMouseDown, where, B_PRIMARY_MOUSE_BUTTON);
		down.clicks = i;
		down.modifiers = modifiers;
		InputEvent up = MouseEvent(InputEvent::kMouseUp, where, 0);
		up.modifiers = modifiers;
		events.push_back(down);
		events.push_back(up);
	}
	Inject(host, window, events);
	json reply = OkReply();
	// Tells the client which point a "view" or "path" came to.
	reply["point"] = PointJson(where);
	return reply;
}

json MouseCommand(Host& host, const json& request)
{
	const WindowInfo window = ShownWindow(host, request);
	const std::string action = StringField(request, "action");
	const BPoint where = PointOf(Field(request, "point"), "point");
	InputEvent event;
	// Starts from the buttons the window already has down and changes the primary one alone. With
	// the secondary button held, "down" gives both and "up" leaves the secondary. "moved" passes
	// them on unchanged, so a move between "down" and "up" can be a drag.
	if (action == "down")
		event = MouseEvent(InputEvent::kMouseDown, where, window.buttons | B_PRIMARY_MOUSE_BUTTON);
	else if (action == "up")
		event = MouseEvent(InputEvent::kMouseUp, where, window.buttons & ~B_PRIMARY_MOUSE_BUTTON);
	else if (action == "moved")
		event = MouseEvent(InputEvent::kMouseMoved, where, window.buttons);
	else
		Fail("\"action\" must be \"down\", \"up\" or \"moved\"");
	event.modifiers = ModifiersOf(request);
	Inject(host, window, {event});
	return OkReply();
}

// The wheel turned by notches over a point: "dy" down, "dx" right.
json WheelCommand(Host& host, const json& request)
{
	const WindowInfo window = ShownWindow(host, request);
	InputEvent event = MouseEvent(
		InputEvent::kMouseWheel, PointOf(Field(request, "point"), "point"), window.buttons);
	// Either direction may be left out and counts as 0, but one that is present must be a number.
	event.wheelX = request.contains("dx") ? NumberField(request, "dx") : 0;
	event.wheelY = request.contains("dy") ? NumberField(request, "dy") : 0;
	// NumberField checks the value as a double, so 1e39 gets past it and becomes infinite as a
	// float; this second test catches that.
	if (!std::isfinite(event.wheelX) || !std::isfinite(event.wheelY))
		Fail("\"dx\" and \"dy\" must be finite");
	event.modifiers = ModifiersOf(request);
	Inject(host, window, {event});
	return OkReply();
}

json KeyCommand(Host& host, const json& request)
{
	const WindowInfo window = ShownWindow(host, request);
	const uint32 modifiers = ModifiersOf(request);
	std::vector<InputEvent> events;
	// The modifiers are a property of the key's two events; no events are made for pressing the
	// modifier keys themselves.
	AddKeystroke(&events, StringField(request, "key"), modifiers);
	Inject(host, window, events);
	return OkReply();
}

json TypeCommand(Host& host, const json& request)
{
	const WindowInfo window = ShownWindow(host, request);
	std::vector<InputEvent> events;
	for (const std::string& character : Characters(StringField(request, "text"))) {
		// Line ends are sent as the named key and not as a character. Each one counts, so "\r\n"
		// gives two keystrokes.
		const bool enter = character == "\n" || character == "\r";
		// The character is already the shifted one, and AddKeystroke passes it through Shifted
		// again, so Shifted has to leave a character like "A" as it is for the text to arrive
		// unchanged.
		const bool shifted = character.size() == 1 && keys::NeedsShift(character[0]);
		AddKeystroke(&events, enter ? std::string("Enter") : character, shifted ? B_SHIFT_KEY : 0);
	}
	Inject(host, window, events);
	return OkReply();
}

json ResizeCommand(Host& host, const json& request)
{
	const WindowInfo window = RequestedWindow(host, request);
	const float width = NumberField(request, "width");
	const float height = NumberField(request, "height");
	if (width < 0 || height < 0)
		Fail("\"width\" and \"height\" must not be negative");
	const WindowPolicy& policy = window.policy;
	// A fixed direction accepts exactly its present size. A window 300 wide that can be resized
	// only in height takes width 300 with a new height and refuses 301. Both fields are required,
	// so a client sends the current value for the side it wants to keep.
	if ((!policy.resizableH && width != window.frame.Width())
		|| (!policy.resizableV && height != window.frame.Height()))
		Fail(WindowName(window) + " cannot be resized that way");
	std::string error;
	if (!host.UserResize(window.id, width, height, &error))
		Fail(error);
	return OkReply();
}

json MoveCommand(Host& host, const json& request)
{
	const WindowInfo window = RequestedWindow(host, request);
	const BPoint leftTop(NumberField(request, "left"), NumberField(request, "top"));
	// Both coordinates are read before this test, so a missing one is reported first, even for a
	// window that cannot move.
	if (!window.policy.movable)
		Fail(WindowName(window) + " is not movable");
	std::string error;
	if (!host.UserMove(window.id, leftTop, &error))
		Fail(error);
	return OkReply();
}

json CloseCommand(Host& host, const json& request)
{
	const WindowInfo window = ShownWindow(host, request);
	if (!window.policy.closable)
		Fail(WindowName(window) + " has no close box");
	InputEvent event;
	// This only asks the window to close. An ok reply means the request was passed on; "wait" with
	// the state "gone" tells when the window is no longer shown.
	event.kind = InputEvent::kCloseRequested;
	Inject(host, window, {event});
	return OkReply();
}

// A message the program did not expect, as another program could send it: its
// code as four characters ("abcd") or a number.
json PostCommand(Host& host, const json& request)
{
	const WindowInfo window = RequestedWindow(host, request);
	auto what = request.find("what");
	InputEvent event;
	event.kind = InputEvent::kMessage;
	// The parser stores whole numbers without a minus sign as unsigned, so -1 and 1.5 fail here
	// and are refused below.
	if (what != request.end() && what->is_number_unsigned()
		&& what->get<uint64_t>() <= 0xffffffffu) {
		event.what = what->get<uint32>();
	} else if (what != request.end() && what->is_string() && what->get<std::string>().size() == 4) {
		// The first character ends up in the highest byte: "abcd" becomes 0x61626364. Reading the
		// bytes as unsigned char keeps one above 0x7f from setting the higher bits too. The length
		// test counts bytes, so "é" takes up two of the four.
		for (unsigned char c : what->get<std::string>())
			event.what = (event.what << 8) | c;
	} else {
		Fail("\"what\" must be a four-character code or a number from 0 to 4294967295");
	}
	Inject(host, window, {event});
	return OkReply();
}

// Until the window has handled the input sent to it before the request, and
// is back waiting with its frame presented. Input that comes later does not
// hold the wait up: a window that is sent input all the time is idle too.
json WaitForIdle(Host& host, const json& request)
{
	const WindowInfo window = RequestedWindow(host, request);
	const int32 id = window.id;
	// A mark taken once, before the wait. If 7 inputs were recorded and 5 handled, the wait needs
	// 7 handled; it stays at 7 when more input arrives meanwhile.
	const uint64 sent = window.recordedInput;
	std::string error;
	const bool ended = host.WaitUntil(
		[id, sent](const std::vector<WindowInfo>& windows) {
			for (const WindowInfo& each : windows) {
				if (each.id == id)
					return !each.busy && each.handledInput >= sent && each.presented;
			}
			// A window that has gone ends the wait at once instead of using up the timeout. The
			// loop after the wait tells this case from a window that became idle.
			return true;
		},
		Timeout(request), &error);
	if (!ended)
		Fail(error + " waiting for " + WindowName(window) + " to be idle");
	for (const WindowInfo& each : host.Windows()) {
		if (each.id == id)
			return OkReply();
	}
	Fail(WindowName(window) + " went away while waiting for it to be idle");
}

json WaitCommand(Host& host, const json& request)
{
	const std::string state = request.contains("state") ? StringField(request, "state") : "shown";
	// "idle" finds its window by "window", an id or a title; the other two states use "title", as
	// the window may not exist yet or any more.
	if (state == "idle")
		return WaitForIdle(host, request);
	if (state != "shown" && state != "gone")
		Fail("\"state\" must be \"shown\", \"gone\" or \"idle\"");
	const std::string title = StringField(request, "title");
	const bool shown = state == "shown";
	WindowInfo found;
	std::string error;
	const bool ended = host.WaitUntil(
		[&](const std::vector<WindowInfo>& windows) {
			for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
				// A hidden window is skipped like one with another title, so hiding a window is
				// enough for "gone".
				if (it->title != title || !it->shown)
					continue;
				if (!shown)
					return false;
				// A window that is shown but not yet painted is passed over, and the search goes
				// on to lower ones with the same title.
				if (it->painted) {
					// Copied here so that the reply describes the window that ended the wait,
					// without looking it up again after it may have changed.
					found = *it;
					return true;
				}
			}
			// With no match left, "shown" keeps waiting and "gone" is done, at once if there was
			// no such window to begin with.
			return !shown;
		},
		Timeout(request), &error);
	if (!ended)
		Fail(error + (shown ? " waiting for a window titled " : " waiting for the window titled ")
			+ Quoted(title) + (shown ? " to be shown" : " to go"));
	json reply = OkReply();
	if (shown)
		reply["window"] = WindowJson(found);
	return reply;
}

json ScreenshotCommand(Host& host, const json& request)
{
	const std::string path = StringField(request, "path");
	if (path.empty() || path[0] != '/')
		Fail("\"path\" must be absolute: the program's working directory is not yours");
	Frame screen;
	std::shared_ptr<const Frame> image;
	auto which = request.find("window");
	// A missing or null "window" means the whole screen.
	if (which == request.end() || which->is_null()) {
		screen = host.ScreenImage();
	} else {
		std::string error;
		image = host.WindowImage(FindWindow(host, *which).id, &error);
		if (image == nullptr)
			Fail(error);
	}
	// Refers to one of two locals: the window's shared image, which `image` keeps alive while it
	// is written, or the screen's copy.
	const Frame& frame = image != nullptr ? *image : screen;
	std::string error;
	if (!WritePng(path, frame, &error))
		Fail(error);
	json reply = OkReply();
	reply["path"] = path;
	reply["width"] = frame.width;
	reply["height"] = frame.height;
	return reply;
}

json PixelCommand(Host& host, const json& request)
{
	const WindowInfo window = RequestedWindow(host, request);
	const float x = NumberField(request, "x");
	const float y = NumberField(request, "y");
	std::string error;
	std::shared_ptr<const Frame> image = host.WindowImage(window.id, &error);
	if (image == nullptr)
		Fail(error);
	const float scale = host.Info().scale;
	const int32 px = UnitToPixel(x, scale);
	const int32 py = UnitToPixel(y, scale);
	// At is called only for a pixel inside the image, so this test has to stay before it. The
	// message gives the coordinates as the client sent them, before scaling.
	if (!image->Contains(px, py))
		Fail("(" + json(x).dump() + ", " + json(y).dump() + ") is outside the frame of "
			+ WindowName(window));
	const rgb_color c = UnpackColor(image->At(px, py));
	json reply = OkReply();
	reply["rgb"] = json::array({c.red, c.green, c.blue});
	return reply;
}

using Command = json (*)(Host&, const json&);

const std::map<std::string, Command>& Commands()
{
	// Built on the first call, which C++ makes thread-safe for a local static; requests come from
	// one thread a connection. The map is const, so later lookups need no lock. A new command
	// needs its handler and an entry here.
	static const std::map<std::string, Command> commands = {
		{"info", InfoCommand},
		{"windows", WindowsCommand},
		{"tree", TreeCommand},
		{"click", ClickCommand},
		{"mouse", MouseCommand},
		{"wheel", WheelCommand},
		{"key", KeyCommand},
		{"type", TypeCommand},
		{"resize", ResizeCommand},
		{"move", MoveCommand},
		{"close", CloseCommand},
		{"wait", WaitCommand},
		{"screenshot", ScreenshotCommand},
		{"pixel", PixelCommand},
		{"post", PostCommand},
	};
	return commands;
}

json Execute(Host& host, const json& request)
{
	if (!request.is_object())
		return ErrorReply("a request is a JSON object with a \"cmd\"");
	auto cmd = request.find("cmd");
	if (cmd == request.end() || !cmd->is_string())
		return ErrorReply("missing field \"cmd\"");
	auto command = Commands().find(cmd->get<std::string>());
	if (command == Commands().end())
		return ErrorReply("unknown command " + Quoted(cmd->get<std::string>()));
	// Handlers report errors by throwing, and here each becomes a reply. json::exception derives
	// from std::exception, so its clause must come before the general one, which would otherwise
	// take it and add its prefix.
	try {
		return command->second(host, request);
	} catch (const CommandError& error) {
		return ErrorReply(error.message);
	} catch (const json::exception& error) {
		return ErrorReply(error.what());
	} catch (const std::exception& error) {
		return ErrorReply(std::string("the command failed: ") + error.what());
	}
}

} // namespace

json ErrorReply(const std::string& message)
{
	return {{"ok", false}, {"error", message}};
}

// How deeply arrays and objects nest in `line`, counted up to `limit` + 1:
// the parsed value is printed and torn down recursively, so a deep one
// would overflow the stack.
static size_t NestingDepth(const std::string& line, size_t limit)
{
	size_t depth = 0;
	size_t deepest = 0;
	bool inString = false;
	// Stops as soon as the limit is passed: with limit 16 the 17th open bracket ends the scan and
	// 17 is returned. {"a":[1]} gives 2.
	for (size_t i = 0; i < line.size() && deepest <= limit; i++) {
		const char c = line[i];
		if (inString) {
			// Skips the escaped character, so that \" does not end the string and brackets inside
			// a string stay uncounted.
			if (c == '\\')
				i++;
			else if (c == '"')
				inString = false;
		} else if (c == '"') {
			inString = true;
		} else if (c == '[' || c == '{') {
			// Arrays and objects share one count, and closing brackets are not matched to their
			// kind; the parser does that afterwards.
			deepest = std::max(deepest, ++depth);
		} else if ((c == ']' || c == '}') && depth > 0) {
			// The test for a depth above 0 keeps a stray closing bracket from wrapping the
			// unsigned count round. Such a line goes on to the parser, which rejects it.
			depth--;
		}
	}
	return deepest;
}

json HandleLine(Host& host, const std::string& line)
{
	// Has to come before the parse, since it is there to keep a deep value from being built at
	// all.
	if (NestingDepth(line, kMaxNesting) > kMaxNesting) {
		return ErrorReply(
			"a request nests arrays and objects at most " + std::to_string(kMaxNesting) + " deep");
	}
	json request;
	try {
		// The line must hold exactly one JSON value; an empty line, or text after the value,
		// throws and is answered as malformed.
		request = json::parse(line);
	} catch (const json::exception& error) {
		return ErrorReply(std::string("malformed JSON: ") + error.what());
	}
	return Execute(host, request);
}

} // namespace automation
} // namespace kit
