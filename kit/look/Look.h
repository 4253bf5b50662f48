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
	rgb_color viewColor, float size);

} // namespace look
} // namespace kit

#endif
