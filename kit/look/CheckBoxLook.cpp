// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include "look/LookDrawing.h"
#include "look/ToggleDrawing.h"

namespace kit {
namespace look {

namespace {

// The cross of a checked box: two strokes, two units wide, from corner to
// corner of the well, clear of the bevel.
void DrawCross(Painter& p, BRect well, rgb_color c)
{
	BRect r = well.InsetByCopy(1, 1);
	p.StrokeLine(BPoint(r.left, r.top), BPoint(r.right, r.bottom), c);
	p.StrokeLine(BPoint(r.left + 1, r.top), BPoint(r.right, r.bottom - 1), c);
	p.StrokeLine(BPoint(r.left, r.bottom), BPoint(r.right, r.top), c);
	p.StrokeLine(BPoint(r.left + 1, r.bottom), BPoint(r.right, r.top + 1), c);
}

} // namespace

void DrawCheckBox(Painter& p, BRect bounds, const char* label, uint32 state)
{
	if (!bounds.IsValid())
		return;
	ToggleColors colors = ToggleColorsFor(state);
	BRect mark = ToggleMarkFrame(bounds);
	// A well sunk into the panel: a soft outer bevel, a darker inner one.
	StrokeBevel(p, mark, colors.shadow, colors.light);
	BRect inner = mark.InsetByCopy(1, 1);
	StrokeBevel(p, inner, colors.frame, tint_color(colors.light, B_DARKEN_1_TINT));
	BRect well = inner.InsetByCopy(1, 1);
	p.FillRect(well, colors.well);
	if ((state & kToggleOn) != 0)
		DrawCross(p, well, colors.mark);
	DrawToggleLabel(p, bounds, label, state, colors.label);
}

} // namespace look
} // namespace kit
