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
	// Each ring is inset in whole pixels from the mark, so that at a scale
	// like 1.5 they stay concentric instead of taking one unit's two pixels
	// on one side and the next unit's one on the other.
	p.FillEllipse(mark, colors.shadow);
	p.FillEllipse(mark, colors.frame, 1);
	p.FillEllipse(mark, colors.well, 2);
	if ((state & kToggleOn) != 0)
		p.FillEllipse(mark, colors.mark, 4);
	DrawToggleLabel(p, bounds, label, state, colors.label);
}

} // namespace look
} // namespace kit
