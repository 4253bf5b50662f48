// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include "look/LookDrawing.h"
#include "look/Palette.h"

namespace kit {
namespace look {

namespace {

const float kItemTextInset = 4.0f;

} // namespace

rgb_color ListBackgroundColor()
{
	return palette::kListBackground;
}

void DrawListItemBackground(Painter& p, BRect frame, bool selected, rgb_color viewColor)
{
	p.FillRect(frame, selected ? palette::kListSelection : viewColor);
}

void DrawStringItem(Painter& p, BRect frame, const char* text, bool selected, bool enabled,
	rgb_color viewColor, float size, Font* font)
{
	DrawListItemBackground(p, frame, selected, viewColor);
	if (text == nullptr || text[0] == '\0')
		return;
	const float baseline = CentredBaseline(frame.top, frame.bottom, size, font);
	DrawClippedString(p, frame, text, BPoint(frame.left + kItemTextInset, baseline),
		enabled ? palette::kListText : palette::kListDisabledText, size, font);
}

} // namespace look
} // namespace kit
