// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include "look/LookDrawing.h"
#include "look/Palette.h"

namespace kit {
namespace look {

float ScrollViewBorderWidth(border_style style)
{
	switch (style) {
		case B_FANCY_BORDER:
			return 2;
		case B_PLAIN_BORDER:
			return 1;
		case B_NO_BORDER:
			return 0;
	}
	return 0;
}

// A fancy border is sunk: a shadow outside the dark frame line; that line
// takes the navigation colour while the target has the focus.
void DrawScrollViewBorder(Painter& p, BRect bounds, border_style style, bool focused)
{
	if (!bounds.IsValid() || style == B_NO_BORDER)
		return;
	const rgb_color frame = focused ? palette::kKeyboardNavigation : palette::kScrollBarFrame;
	if (style == B_PLAIN_BORDER) {
		p.StrokeRect(bounds, frame);
		return;
	}
	StrokeBevel(p, bounds, palette::kScrollBarShadow, palette::kWhite);
	p.StrokeRect(bounds.InsetByCopy(1, 1), frame);
}

} // namespace look
} // namespace kit
