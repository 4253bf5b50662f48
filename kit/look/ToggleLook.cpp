// SPDX-License-Identifier: MIT
// What check boxes and radio buttons share: where the mark sits, their
// label with its focus line, and the size they want.
#include "look/Look.h"

#include <algorithm>
#include <cmath>

#include "look/LookDrawing.h"
#include "look/Palette.h"
#include "look/ToggleDrawing.h"

namespace kit {
namespace look {

namespace {

// Room between the label's baseline and the focus underline, in units.
constexpr float kFocusLineGap = 2.0f;
// Room the label leaves at its right for the focus line's last unit.
constexpr float kLabelRightMargin = 2.0f;

} // namespace

BRect ToggleMarkFrame(BRect bounds)
{
	float top = std::floor((bounds.top + bounds.bottom + 1 - kToggleMarkSize) / 2);
	return BRect(bounds.left + 1, top, bounds.left + kToggleMarkSize, top + kToggleMarkSize - 1);
}

void ToggleLabelArea(BRect bounds, BRect* area)
{
	*area = BRect(bounds.left + kToggleLabelLeft, bounds.top, bounds.right, bounds.bottom);
}

void PreferredToggleSize(const char* label, float* width, float* height)
{
	float text = label != nullptr ? std::ceil(StringWidth(label, kPlainFontSize)) : 0;
	FontHeight font = GetFontHeight(kPlainFontSize);
	float line = std::ceil(font.ascent + font.descent + font.leading);
	if (width != nullptr)
		*width = kToggleLabelLeft + text + kLabelRightMargin;
	if (height != nullptr)
		*height = std::max(kToggleMarkSize + 2, line + 4);
}

ToggleColors ToggleColorsFor(uint32 state)
{
	bool disabled = (state & kToggleDisabled) != 0;
	ToggleColors colors;
	colors.well = palette::kToggleWell;
	if ((state & kTogglePressed) != 0)
		colors.well = palette::kTogglePressedWell;
	if (disabled)
		colors.well = palette::kPanelBackground;
	colors.shadow =
		tint_color(palette::kPanelBackground, disabled ? B_DARKEN_1_TINT : B_DARKEN_2_TINT);
	colors.frame =
		disabled ? tint_color(palette::kControlBorder, B_LIGHTEN_1_TINT) : palette::kControlBorder;
	colors.light = palette::kWhite;
	colors.mark = disabled ? palette::kToggleDisabledMark : palette::kToggleMark;
	colors.label = disabled ? palette::kButtonDisabledLabel : palette::kControlText;
	return colors;
}

void DrawToggleLabel(Painter& p, BRect bounds, const char* label, uint32 state, rgb_color color)
{
	if (label == nullptr || label[0] == '\0')
		return;
	BRect area;
	ToggleLabelArea(bounds, &area);
	BRect mark = ToggleMarkFrame(bounds);
	float baseline = CentredBaseline(mark.top, mark.bottom, kPlainFontSize, false);
	DrawClippedString(p, area, label, BPoint(area.left, baseline), color, kPlainFontSize, false);
	if ((state & kToggleFocused) == 0)
		return;
	float width = std::round(StringWidth(label, kPlainFontSize));
	float right = std::min(area.left + width - 1, area.right);
	float underline = std::min(baseline + kFocusLineGap, bounds.bottom);
	p.FillRect(BRect(area.left, underline, right, underline), palette::kKeyboardNavigation);
}

} // namespace look
} // namespace kit
