// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include <cmath>

#include "look/LookDrawing.h"
#include "look/Palette.h"

namespace kit {
namespace look {

namespace {

// Room on either side of a label where it breaks the top line, and from the
// box's left edge to that gap, in units.
constexpr float kLabelGap = 3.0f;
constexpr float kLabelLeft = 7.0f;

bool HasLabel(const char* label)
{
	return label != nullptr && label[0] != '\0';
}

void DrawBorder(Painter& p, BRect bounds, border_style style, rgb_color viewColor)
{
	switch (style) {
		case B_FANCY_BORDER:
		{
			// An etched groove: a shadow line with a highlight one unit
			// down and to the right of it, whatever the box's colour.
			rgb_color shadow = tint_color(viewColor, B_DARKEN_2_TINT);
			rgb_color highlight = tint_color(viewColor, B_LIGHTEN_2_TINT);
			p.StrokeRect(
				BRect(bounds.left, bounds.top, bounds.right - 1, bounds.bottom - 1), shadow);
			p.StrokeRect(
				BRect(bounds.left + 1, bounds.top + 1, bounds.right, bounds.bottom), highlight);
			return;
		}
		case B_PLAIN_BORDER:
			p.StrokeRect(bounds, tint_color(viewColor, B_DARKEN_2_TINT));
			return;
		case B_NO_BORDER:
			return;
	}
}

} // namespace

float BoxLabelRise(const char* label)
{
	if (!HasLabel(label))
		return 0;
	FontHeight font = GetFontHeight(kBoldFontSize, true);
	return std::round((font.ascent + font.descent) / 2);
}

void DrawBoxBorder(
	Painter& p, BRect bounds, border_style style, rgb_color viewColor, const char* label)
{
	if (!bounds.IsValid())
		return;
	float rise = BoxLabelRise(label);
	DrawBorder(
		p, BRect(bounds.left, bounds.top + rise, bounds.right, bounds.bottom), style, viewColor);
	if (!HasLabel(label))
		return;
	FontHeight font = GetFontHeight(kBoldFontSize, true);
	float width = std::ceil(StringWidth(label, kBoldFontSize, true));
	BRect gap(bounds.left + kLabelLeft, bounds.top,
		bounds.left + kLabelLeft + width + 2 * kLabelGap - 1,
		bounds.top + std::ceil(font.ascent + font.descent) - 1);
	p.FillRect(gap & bounds, viewColor);
	float baseline = CentredBaseline(gap.top, gap.bottom, kBoldFontSize, true);
	DrawClippedString(p, bounds, label, BPoint(gap.left + kLabelGap, baseline), palette::kPanelText,
		kBoldFontSize, true);
}

rgb_color DesktopColor()
{
	return palette::kDesktop;
}

} // namespace look
} // namespace kit
