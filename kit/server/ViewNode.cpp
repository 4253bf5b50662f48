// SPDX-License-Identifier: MIT
#include "server/ViewNode.h"

namespace kit {

// Returns string literals, so the pointer stays valid for the whole run and callers don't free it.
// A new role needs its own case here, or it is reported as "view".
const char* RoleName(ViewRole role)
{
	switch (role) {
		case ViewRole::kView:
			return "view";
		case ViewRole::kWindow:
			return "window";
		case ViewRole::kAlert:
			return "alert";
		case ViewRole::kPanel:
			return "panel";
		case ViewRole::kBox:
			return "box";
		case ViewRole::kPushButton:
			return "push_button";
		case ViewRole::kCheckBox:
			return "check_box";
		case ViewRole::kRadioButton:
			return "radio_button";
		case ViewRole::kLabel:
			return "label";
		case ViewRole::kText:
			return "text";
		case ViewRole::kEntry:
			return "entry";
		case ViewRole::kSlider:
			return "slider";
		case ViewRole::kProgressBar:
			return "progress_bar";
		case ViewRole::kList:
			return "list";
		case ViewRole::kListItem:
			return "list_item";
		case ViewRole::kScrollBar:
			return "scroll_bar";
		case ViewRole::kMenu:
			return "menu";
		case ViewRole::kMenuItem:
			return "menu_item";
		case ViewRole::kMenuBar:
			return "menu_bar";
		case ViewRole::kComboBox:
			return "combo_box";
		case ViewRole::kImage:
			return "image";
	}
	// Reached only by a value with no case above, such as an integer cast to ViewRole.
	return "view";
}

// The table is built on the first call and shared by reference afterwards. It holds one row per
// ViewState bit, lowest first, so testing each row against states of 5 (bits 0 and 2) yields
// "enabled" and "focused". A bit added to ViewState has no name until it gets a row.
const std::vector<ViewStateName>& ViewStateNames()
{
	static const std::vector<ViewStateName> names = {
		{kViewEnabled, "enabled"},
		{kViewFocusable, "focusable"},
		{kViewFocused, "focused"},
		{kViewCheckable, "checkable"},
		{kViewChecked, "checked"},
		{kViewSelectable, "selectable"},
		{kViewSelected, "selected"},
		{kViewEditable, "editable"},
		{kViewMultiLine, "multi_line"},
		{kViewDefault, "default"},
		{kViewPressed, "pressed"},
		{kViewExpandable, "expandable"},
		{kViewExpanded, "expanded"},
		{kViewHorizontal, "horizontal"},
		{kViewVertical, "vertical"},
	};
	return names;
}

} // namespace kit
