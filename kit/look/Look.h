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

// Check boxes and radio buttons: a 12-unit mark at the left, vertically
// centred, and the label after it. A control decides its state, the look
// paints it.
enum ToggleState : uint32 {
	kToggleOn = 1 << 0,
	kTogglePressed = 1 << 1, // the mouse is down on it
	kToggleFocused = 1 << 2, // keyboard focus: the navigation colour underline
	kToggleDisabled = 1 << 3
};
constexpr float kToggleMarkSize = 12.0f;
constexpr float kToggleLabelLeft = 18.0f; // the label's left edge, from the bounds' left

// Where the mark goes inside `bounds`, and the size a toggle with this label
// wants, in units.
BRect ToggleMarkFrame(BRect bounds);
void ToggleLabelArea(BRect bounds, BRect* area);
void PreferredToggleSize(const char* label, float* width, float* height);

void DrawCheckBox(Painter& p, BRect bounds, const char* label, uint32 state);
void DrawRadioButton(Painter& p, BRect bounds, const char* label, uint32 state);

// A status bar: its label and text on the left and its trailing text and
// label on the right of one line, the bar under them filled in its colour to
// `fraction` (0 to 1). Both in units.
struct StatusBarFace {
	const char* label;
	const char* text;
	const char* trailingText;
	const char* trailingLabel;
	float fraction;
	rgb_color barColor;
	float barHeight;
};
constexpr float kStatusBarHeight = 16.0f; // the bar's own height by default
constexpr rgb_color kStatusBarColor = {50, 150, 255, 255};
BRect StatusBarFrame(BRect bounds, float barHeight); // where the bar goes
void PreferredStatusBarSize(float barHeight, float* height);
void DrawStatusBar(Painter& p, BRect bounds, const StatusBarFace& face);

// A horizontal slider, top to bottom: a line with its label (left) and the
// text it shows for its value (right), hash marks above, the bar with its
// thumb, hash marks below, and a line with the limit labels. Lines that
// hold nothing take no room.
enum SliderState : uint32 {
	kSliderFocused = 1 << 0, // keyboard focus: the thumb's groove in the navigation colour
	kSliderDisabled = 1 << 1
};
enum SliderMarks : uint32 { kMarksAbove = 1 << 0, kMarksBelow = 1 << 1 };
struct SliderFace {
	const char* label;
	const char* valueText;
	const char* minLabel;
	const char* maxLabel;
	float position; // of the thumb, 0 (left) to 1 (right)
	uint32 marks; // SliderMarks
	int32 markCount;
	bool triangleThumb;
	rgb_color barColor;
	const rgb_color* fillColor; // left of the thumb, where asked for
	float barThickness;
	uint32 state; // SliderState
};
struct SliderLayout {
	BRect labelLine; // invalid where there is no label line
	BRect thumbRow; // the rows the thumb covers
	BRect bar;
	BRect limitLine;
	float firstCentre; // the thumb's centre at position 0 and at 1
	float lastCentre;
	float bottom; // the last row the slider uses
};
constexpr float kSliderBarThickness = 6.0f;
constexpr rgb_color kSliderBarColor = {152, 152, 152, 255};
SliderLayout LayoutSlider(BRect bounds, const SliderFace& face);
BRect SliderThumbFrame(const SliderLayout& layout, const SliderFace& face);
void PreferredSliderSize(const SliderFace& face, float* width, float* height);
void DrawSlider(Painter& p, BRect bounds, const SliderFace& face);

enum TextFieldState : uint32 {
	kTextFieldFocused = 1 << 0, // the navigation colour frame
	kTextFieldDisabled = 1 << 1
};

// Space the field's frame takes on each side of the text inside it, in units.
constexpr float kTextFieldInset = 2.0f;

// The sunken frame and face of a text field around `frame` (its outer edge).
void DrawTextField(Painter& p, BRect frame, uint32 state);
// What the text inside the field is drawn in, and behind it.
rgb_color TextFieldBackground(uint32 state);
rgb_color TextFieldText(uint32 state);
// A control's label beside its field, at the field's baseline.
void DrawControlLabel(Painter& p, const char* label, BPoint baseline, bool disabled);
// Behind selected text on `background`.
rgb_color TextHighlightColor(rgb_color background);

// A box border on a box whose view colour is `viewColor`.
// With a label, the top line runs through the label's middle and breaks
// for it; the label stands at the top left, in the bold font.
void DrawBoxBorder(
	Painter& p, BRect bounds, border_style style, rgb_color viewColor, const char* label = nullptr);
// The rows a box's label takes above its border's top line, in units.
float BoxLabelRise(const char* label);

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
// A shortcut shows at the right as its modifiers' key caps (Control,
// Option, Shift, then Command, which every shortcut takes) and its letter.
void DrawMenuItemExtras(
	Painter& p, BRect frame, char shortcut, uint32 state, uint32 shortcutModifiers = 0);
// The room that takes, in units, from the item's right edge.
float MenuShortcutWidth(char shortcut, uint32 shortcutModifiers);
constexpr float kMenuKeyCapSize = 9.0f; // a modifier's key cap, square
constexpr float kMenuKeyCapGap = 2.0f; // after each key cap
void DrawMenuSeparator(Painter& p, BRect frame);
// The arrow rows of a menu taller than its window: up at the top, down at the bottom.
void DrawMenuScrollArrow(Painter& p, BRect row, bool up);
// The pop-up button of a menu field, showing `text`.
void DrawMenuFieldButton(Painter& p, BRect bounds, const char* text, uint32 state);
constexpr float kMenuFieldArrowRoom = 18.0f; // the down arrow's part of the button

rgb_color DesktopColor();

// Scroll bars: an arrow button at each end, the track between them and the
// knob on it. Where each part lies, for drawing and for the bar's mouse.
struct ScrollBarParts {
	BRect decrement; // the up or left arrow
	BRect increment;
	BRect track;
	BRect knob; // invalid when there is nothing to scroll
};
constexpr float kScrollBarMinKnob = 15.0f;
ScrollBarParts LayOutScrollBar(
	BRect bounds, bool vertical, float min, float max, float value, float proportion);
// The value that puts the knob's leading edge at `knobStart` along the track.
float ScrollBarValueAt(
	const ScrollBarParts& parts, bool vertical, float min, float max, float knobStart);

enum ScrollBarState : uint32 {
	kScrollBarDisabled = 1 << 0,
	kScrollBarDecrementPressed = 1 << 1,
	kScrollBarIncrementPressed = 1 << 2,
	kScrollBarKnobPressed = 1 << 3
};
void DrawScrollBar(
	Painter& p, BRect bounds, bool vertical, const ScrollBarParts& parts, uint32 state);

// A scroll view's frame around its target and bars, in the keyboard
// navigation colour while the target has the focus.
float ScrollViewBorderWidth(border_style style);
void DrawScrollViewBorder(Painter& p, BRect bounds, border_style style, bool focused);

// Lists: the background of an item (the selection colour when selected) and
// a string item's text on it.
rgb_color ListBackgroundColor();
void DrawListItemBackground(Painter& p, BRect frame, bool selected, rgb_color viewColor);
void DrawStringItem(Painter& p, BRect frame, const char* text, bool selected, bool enabled,
	rgb_color viewColor, float size, Font* font);

// Outline lists: each level of items stands this far in from the one above,
// the first a latch's width from the list's edge; an item with items under
// it has a latch there, pointing right while they are hidden, down while
// they are shown.
constexpr float kOutlineIndent = 12.0f;
BRect OutlineLatchFrame(BRect itemFrame, uint32 level);
void DrawOutlineLatch(Painter& p, BRect latch, bool expanded);

} // namespace look
} // namespace kit

#endif
