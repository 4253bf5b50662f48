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

} // namespace look
} // namespace kit

#endif
