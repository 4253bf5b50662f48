// SPDX-License-Identifier: MIT
#ifndef KIT_SERVER_VIEW_NODE_H
#define KIT_SERVER_VIEW_NODE_H

#include <GraphicsDefs.h>
#include <Rect.h>

#include <string>
#include <vector>

namespace kit {

// What a view is to someone who cannot see it. Each view names its own (the
// interface kit's BView::_DescribeSelf); inspectors map these, and never a
// class name, to what they offer.
enum class ViewRole : uint8 {
	kView, // a plain view that holds others
	kWindow, // the root of a window's views
	kAlert,
	kPanel,
	kBox, // a frame drawn around other views
	kPushButton,
	kCheckBox,
	kRadioButton,
	kLabel, // text to read, not to edit
	kText, // a text view
	kEntry, // one line of editable text
	kSlider,
	kProgressBar,
	kList,
	kListItem,
	kScrollBar,
	kMenu,
	kMenuItem,
	kMenuBar,
	kComboBox, // a button that opens a menu of choices, showing the chosen one
	kImage,
};

// Bits of ViewNode::states.
enum ViewState : uint32 {
	kViewEnabled = 1u << 0,
	kViewFocusable = 1u << 1,
	kViewFocused = 1u << 2,
	kViewCheckable = 1u << 3,
	kViewChecked = 1u << 4,
	kViewSelectable = 1u << 5,
	kViewSelected = 1u << 6,
	kViewEditable = 1u << 7,
	kViewMultiLine = 1u << 8,
	kViewDefault = 1u << 9, // the window's default button
	kViewPressed = 1u << 10,
	kViewExpandable = 1u << 11,
	kViewExpanded = 1u << 12,
	kViewHorizontal = 1u << 13,
	kViewVertical = 1u << 14,
};

// A value within a range: a slider's position, a progress bar's progress.
struct ViewValue {
	bool present = false;
	double current = 0;
	double minimum = 0;
	double maximum = 0;
	double increment = 0; // the smallest step, 0 for any
};

// Something the view does when asked, performed as a user would: `clicks`
// presses of the primary button at the view's centre.
struct ViewAction {
	std::string name; // "click", "toggle", "activate" ...
	std::string description;
	int32 clicks = 1;
};

// What a window shows of its views to those who inspect it (automation,
// accessibility): a snapshot, published after a layout while anyone looks.
struct ViewNode {
	std::string className; // "BView", "BButton", "BBox", "BStringView", "BitmapView" ...
	std::string name; // empty for a null name
	bool hasName = false;
	BRect frame; // in the parent's coordinates
	BRect windowFrame; // in window content coordinates
	uint32 resizingMode = 0;
	uint32 flags = 0;
	rgb_color viewColor = {255, 255, 255, 255};
	rgb_color highColor = {0, 0, 0, 255};

	ViewRole role = ViewRole::kView;
	uint32 states = kViewEnabled; // ViewState bits
	std::string label; // what names it: a control's label, a label's text
	// What it offers to read, when `hasText`: a label's or a text view's text,
	// an entry's contents. Offsets count bytes of it, as the platform's text
	// views do; -1 for no caret.
	bool hasText = false;
	std::string text;
	int32 caret = -1;
	int32 selectionStart = 0;
	int32 selectionEnd = 0; // past the last selected byte; equal to the start for none
	// The text that says what its window is about (an alert's message).
	bool describesWindow = false;
	// The view whose text says more of this one (the boxed caption beside a
	// button), by child indices from the published tree's root, as automation
	// names views by path; empty for none. Filled by the interface kit when
	// the window publishes its views (ViewTree::Describe has the rule).
	std::vector<int32> describedBy;
	ViewValue value;
	std::vector<ViewAction> actions;
	// The keys that do its first action without the pointer (a menu item's
	// shortcut), as desktops write them: "<Shift><Alt>o"; empty for none.
	std::string shortcut;
	// The parts the view describes that are no views (a list's items), then
	// its child views.
	std::vector<ViewNode> children;

	bool Has(uint32 state) const { return (states & state) == state; }
	void Set(uint32 state, bool on) { states = on ? states | state : states & ~state; }
};

// The names inspectors show them by: "push_button", "multi_line" ...
const char* RoleName(ViewRole role);
struct ViewStateName {
	uint32 state;
	const char* name;
};
const std::vector<ViewStateName>& ViewStateNames();

} // namespace kit

#endif
