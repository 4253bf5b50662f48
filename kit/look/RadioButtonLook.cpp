// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include "look/ToggleDrawing.h"

namespace kit {
namespace look {

void DrawRadioButton(Painter& p, BRect bounds, const char* label, uint32 state)
{
	if (!bounds.IsValid())
		return;
	ToggleColors colors = ToggleColorsFor(state);
	BRect mark = ToggleMarkFrame(bounds);
	// A round well: the soft shadow ring, the dark frame ring inside it,
	// then the well; a dot in its middle when the button is on.
	p.FillEllipse(mark, colors.shadow);
	p.FillEllipse(mark.InsetByCopy(1, 1), colors.frame);
	p.FillEllipse(mark.InsetByCopy(2, 2), colors.well);
	if ((state & kToggleOn) != 0)
		p.FillEllipse(mark.InsetByCopy(4, 4), colors.mark);
	DrawToggleLabel(p, bounds, label, state, colors.label);
}

} // namespace look
} // namespace kit
