// SPDX-License-Identifier: MIT
#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

#include <GraphicsDefs.h>
#include <Rect.h>

// Resizing modes: four 4-bit fields, top << 12 | left << 8 | bottom << 4 | right.
// Each field names the parent edge that this edge keeps its distance to.
namespace kit {

// Each value fits a 4-bit field; 0 is left free to mean that the field names no parent edge.
enum : uint32 {
	kFollowTopEdge = 1,
	kFollowLeftEdge = 2,
	kFollowBottomEdge = 3,
	kFollowRightEdge = 4,
	kFollowCentre = 5
};

// Packs the four fields without masking, so an argument above 15 would spill into the field to its
// left. For example, (1, 2, 3, 4) gives 0x1000 | 0x0200 | 0x0030 | 0x0004 = 0x1234, which is
// B_FOLLOW_ALL_SIDES.
constexpr uint32 follow_mode(uint32 top, uint32 left, uint32 bottom, uint32 right)
{
	return (top << 12) | (left << 8) | (bottom << 4) | right;
}

} // namespace kit

#define B_FOLLOW_NONE 0
#define B_FOLLOW_ALL_SIDES \
	kit::follow_mode( \
		kit::kFollowTopEdge, kit::kFollowLeftEdge, kit::kFollowBottomEdge, kit::kFollowRightEdge)
#define B_FOLLOW_ALL B_FOLLOW_ALL_SIDES
// Both side fields name the same parent edge, so the width stays fixed; top and bottom stay 0 so
// that a vertical mode can be ORed in. B_FOLLOW_LEFT | B_FOLLOW_TOP is 0x0202 | 0x1010 = 0x1212.
#define B_FOLLOW_LEFT kit::follow_mode(0, kit::kFollowLeftEdge, 0, kit::kFollowLeftEdge)
#define B_FOLLOW_RIGHT kit::follow_mode(0, kit::kFollowRightEdge, 0, kit::kFollowRightEdge)
// Not the same as B_FOLLOW_LEFT | B_FOLLOW_RIGHT: that ORs 2 with 4 in both side fields and gives
// 0x0606, where 6 names no edge. This one is 0x0204, each side keeping to its own parent edge, so
// the width changes with the parent's.
#define B_FOLLOW_LEFT_RIGHT kit::follow_mode(0, kit::kFollowLeftEdge, 0, kit::kFollowRightEdge)
#define B_FOLLOW_TOP kit::follow_mode(kit::kFollowTopEdge, 0, kit::kFollowTopEdge, 0)
#define B_FOLLOW_BOTTOM kit::follow_mode(kit::kFollowBottomEdge, 0, kit::kFollowBottomEdge, 0)
#define B_FOLLOW_TOP_BOTTOM kit::follow_mode(kit::kFollowTopEdge, 0, kit::kFollowBottomEdge, 0)

enum border_style { B_PLAIN_BORDER, B_FANCY_BORDER, B_NO_BORDER };

enum alignment { B_ALIGN_LEFT, B_ALIGN_RIGHT, B_ALIGN_CENTER };

enum orientation { B_HORIZONTAL, B_VERTICAL };

enum color_which {
	B_PANEL_BACKGROUND_COLOR = 1,
	B_MENU_BACKGROUND_COLOR = 2,
	B_WINDOW_TAB_COLOR = 3,
	B_KEYBOARD_NAVIGATION_COLOR = 4,
	B_DESKTOP_COLOR = 5,
	B_MENU_SELECTION_BACKGROUND_COLOR = 6,
	B_MENU_ITEM_TEXT_COLOR = 7,
	B_MENU_SELECTED_ITEM_TEXT_COLOR = 8,
	B_PANEL_TEXT_COLOR = 10,
	B_CONTROL_BACKGROUND_COLOR = 11,
	B_CONTROL_TEXT_COLOR = 14,
	B_CONTROL_BORDER_COLOR = 15,
	B_WINDOW_TEXT_COLOR = 22,
	B_WINDOW_INACTIVE_TAB_COLOR = 23
};

rgb_color ui_color(color_which which);

#define B_LIGHTEN_MAX_TINT 0.0f
#define B_LIGHTEN_2_TINT 0.385f
#define B_LIGHTEN_1_TINT 0.590f
#define B_NO_TINT 1.0f
#define B_DARKEN_1_TINT 1.147f
#define B_DARKEN_2_TINT 1.295f
#define B_DARKEN_3_TINT 1.407f
#define B_DARKEN_4_TINT 1.555f
#define B_DARKEN_MAX_TINT 2.0f
#define B_DISABLED_LABEL_TINT B_DARKEN_3_TINT
#define B_HIGHLIGHT_BACKGROUND_TINT B_DARKEN_2_TINT
#define B_DISABLED_MARK_TINT B_LIGHTEN_2_TINT

rgb_color tint_color(rgb_color color, float tint);

// Key codes carried in "bytes" of B_KEY_DOWN.
enum {
	B_BACKSPACE = 0x08,
	B_RETURN = 0x0a,
	// Same byte as B_RETURN, so a switch on the key byte can't have a case for both.
	B_ENTER = 0x0a,
	B_SPACE = 0x20,
	B_TAB = 0x09,
	B_ESCAPE = 0x1b,
	B_LEFT_ARROW = 0x1c,
	B_RIGHT_ARROW = 0x1d,
	B_UP_ARROW = 0x1e,
	B_DOWN_ARROW = 0x1f,
	B_HOME = 0x01,
	B_END = 0x04,
	B_INSERT = 0x05,
	B_PAGE_UP = 0x0b,
	B_PAGE_DOWN = 0x0c,
	B_DELETE = 0x7f,
	// A function key's byte; its "key" code tells which.
	B_FUNCTION_KEY = 0x10
};

// The function keys' codes in "key" of B_KEY_DOWN.
enum {
	// These overlap the key bytes above: B_F3_KEY equals B_END (0x04) and B_F9_KEY equals B_RETURN
	// (0x0a). Compare "key" with them only once the byte is known to be B_FUNCTION_KEY.
	B_F1_KEY = 0x02,
	B_F2_KEY = 0x03,
	B_F3_KEY = 0x04,
	B_F4_KEY = 0x05,
	B_F5_KEY = 0x06,
	B_F6_KEY = 0x07,
	B_F7_KEY = 0x08,
	B_F8_KEY = 0x09,
	B_F9_KEY = 0x0a,
	B_F10_KEY = 0x0b,
	B_F11_KEY = 0x0c,
	B_F12_KEY = 0x0d
};

// Separate bits, so held modifiers combine: Shift with Command is 0x03. Test one with &, as ==
// fails when another is down too.
enum {
	B_SHIFT_KEY = 0x00000001,
	B_COMMAND_KEY = 0x00000002,
	B_CONTROL_KEY = 0x00000004,
	B_CAPS_LOCK = 0x00000008,
	B_OPTION_KEY = 0x00000040
};

enum {
	B_PRIMARY_MOUSE_BUTTON = 0x01,
	B_SECONDARY_MOUSE_BUTTON = 0x02,
	B_TERTIARY_MOUSE_BUTTON = 0x04
};

enum alert_type { B_EMPTY_ALERT = 0, B_INFO_ALERT, B_IDEA_ALERT, B_WARNING_ALERT, B_STOP_ALERT };

enum button_width { B_WIDTH_AS_USUAL, B_WIDTH_FROM_WIDEST, B_WIDTH_FROM_LABEL };

#endif
