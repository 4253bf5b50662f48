// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include "look/Palette.h"

namespace kit {
namespace look {

void DrawBoxBorder(Painter& p, BRect bounds, border_style style, rgb_color viewColor)
{
	if (!bounds.IsValid())
		return;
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

rgb_color DesktopColor()
{
	return palette::kDesktop;
}

} // namespace look
} // namespace kit
