// SPDX-License-Identifier: MIT
// The BeOS R5 look, in one place: every ui colour and how each control, box
// border, alert and window decoration is painted. Controls only decide which
// state they are in and call one of these.
#ifndef KIT_LOOK_H
#define KIT_LOOK_H

#include <InterfaceDefs.h>

#include "look/Decoration.h"
#include "render/Painter.h"

namespace kit {
namespace look {

// Font sizes of the look, in points.
constexpr float kPlainFontSize = 10.0f;
constexpr float kBoldFontSize = 12.0f;

enum ButtonState : uint32 {
	kButtonPressed = 1 << 0,
	kButtonFocused = 1 << 1, // keyboard focus: the navigation colour underline
	kButtonDefault = 1 << 2, // the heavy default-button frame
	kButtonDisabled = 1 << 3
};

// Space that the default-button frame takes outside the button's face, in units.
constexpr float kDefaultButtonInset = 3.0f;

// `bounds` in the painter's current coordinates; `background` is the colour
// behind the button (its parent's view colour) for the corners.
void DrawButton(Painter& p, BRect bounds, const char* label, uint32 state, rgb_color background);

// A box border on a box whose view colour is `viewColor`.
void DrawBoxBorder(Painter& p, BRect bounds, border_style style, rgb_color viewColor);

// An alert's panel: background, the darker stripe on the left and the type's icon.
void DrawAlertBackground(Painter& p, BRect bounds, alert_type type);
constexpr float kAlertStripeWidth = 30.0f;
constexpr float kAlertTextLeft = 55.0f;

// Window decorations where the kit draws them (the virtual screen): the border
// around the content rectangle and the yellow tab with the title.
// `content` is the content area in screen units.
void DrawWindowDecoration(
	Painter& p, BRect content, const char* title, Decoration decoration, bool active);
constexpr float kWindowBorder = 5.0f;
constexpr float kTabHeight = 19.0f;

// Where DrawWindowDecoration puts each part, for a host that has to tell
// which one the pointer is on (a Wayland window decorates itself): the
// border's outer edge, the tab (invalid where there is none) and its boxes.
BRect WindowBorderFrame(BRect content, Decoration decoration);
BRect WindowTabFrame(BRect content, const char* title, Decoration decoration);
BRect WindowCloseBox(BRect tab);
BRect WindowZoomBox(BRect tab);

// Menus: the grey panel with a light bevel, items with the selection colour
// behind the highlighted one, the mark at the left, the shortcut letter or
// the submenu arrow at the right; a bar along a window's top; a menu field's
// pop-up button with its down arrow. Sizes in units, for the menus' layout.
enum MenuItemState : uint32 {
	kMenuItemHighlighted = 1 << 0,
	kMenuItemDisabled = 1 << 1,
	kMenuItemMarked = 1 << 2,
	kMenuItemSubmenu = 1 << 3, // opens a submenu: the arrow at the right
	kMenuItemInBar = 1 << 4, // an item of a bar's row: no mark, no arrow
	kMenuItemFocused = 1 << 5 // a menu field with the keyboard focus
};
constexpr float kMenuBorder = 1.0f; // the bevel around a menu's items
constexpr float kMenuItemLeft = 14.0f; // room for the mark before the label
constexpr float kMenuItemRight = 20.0f; // room for the arrow or the shortcut after it
constexpr float kMenuShortcutGap = 12.0f; // between a label and its shortcut
constexpr float kMenuSeparatorHeight = 8.0f;
constexpr float kMenuBarItemPadding = 8.0f; // either side of a bar item's label
constexpr float kMenuScrollArrowHeight = 12.0f; // a scrolled menu's arrow rows
// A column item's height, from the look's font.
float MenuItemHeight();
void DrawMenuBackground(Painter& p, BRect bounds);
void DrawMenuBarBackground(Painter& p, BRect bounds);
// The item's background (the selection colour when highlighted), then its
// label; DrawMenuItemExtras draws the mark and the arrow or the shortcut.
void DrawMenuItemBackground(Painter& p, BRect frame, uint32 state);
void DrawMenuItemLabel(Painter& p, BRect frame, const char* label, uint32 state);
void DrawMenuItemExtras(Painter& p, BRect frame, char shortcut, uint32 state);
void DrawMenuSeparator(Painter& p, BRect frame);
// The arrow rows of a menu taller than its window: up at the top, down at the bottom.
void DrawMenuScrollArrow(Painter& p, BRect row, bool up);
// The pop-up button of a menu field, showing `text`.
void DrawMenuFieldButton(Painter& p, BRect bounds, const char* text, uint32 state);
constexpr float kMenuFieldArrowRoom = 18.0f; // the down arrow's part of the button

rgb_color DesktopColor();

} // namespace look
} // namespace kit

#endif
