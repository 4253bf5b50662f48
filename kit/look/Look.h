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
