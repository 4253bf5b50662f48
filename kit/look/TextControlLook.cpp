// SPDX-License-Identifier: MIT
// Text fields: a white face sunk two units into the panel, the outer bevel
// light below and right, the inner frame dark; a field with the focus has
// its inner frame in the keyboard-navigation colour instead.
#include "look/Look.h"

#include "look/LookDrawing.h"
#include "look/Palette.h"

namespace kit {
namespace look {

void DrawTextField(Painter& p, BRect frame, uint32 state)
{
	const bool disabled = (state & kTextFieldDisabled) != 0;
	const bool focused = (state & kTextFieldFocused) != 0 && !disabled;
	StrokeBevel(p, frame,
		disabled ? palette::kTextFieldDisabledBackground : palette::kTextFieldShadow,
		palette::kTextFieldLight);
	BRect inner = frame.InsetByCopy(1, 1);
	if (focused) {
		p.StrokeRect(inner, palette::kKeyboardNavigation);
	} else {
		rgb_color dark = disabled ? palette::kTextFieldDisabledFrame : palette::kTextFieldFrame;
		StrokeBevel(p, inner, dark, palette::kPanelBackground);
	}
	p.FillRect(frame.InsetByCopy(kTextFieldInset, kTextFieldInset), TextFieldBackground(state));
}

rgb_color TextFieldBackground(uint32 state)
{
	return (state & kTextFieldDisabled) != 0 ? palette::kTextFieldDisabledBackground
											 : palette::kTextFieldBackground;
}

rgb_color TextFieldText(uint32 state)
{
	return (state & kTextFieldDisabled) != 0 ? palette::kTextDisabled : palette::kControlText;
}

void DrawControlLabel(Painter& p, const char* label, BPoint baseline, bool disabled)
{
	if (label == nullptr || label[0] == '\0')
		return;
	p.DrawString(
		label, baseline, disabled ? palette::kTextDisabled : palette::kControlText, kPlainFontSize);
}

rgb_color TextHighlightColor(rgb_color background)
{
	return tint_color(background, B_HIGHLIGHT_BACKGROUND_TINT);
}

} // namespace look
} // namespace kit
