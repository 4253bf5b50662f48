// SPDX-License-Identifier: MIT
#include "interface/AlertBackground.h"

#include "look/Look.h"

namespace kit {

AlertBackground::AlertBackground(BRect frame, alert_type type)
	: BView(frame, NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	  fType(type)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

// Paints the whole bounds, whatever part is invalid. CurrentPainter() is null outside drawing, so
// this must only run while the view draws.
void AlertBackground::Draw(BRect)
{
	look::DrawAlertBackground(*CurrentPainter(), Bounds(), fType);
}

} // namespace kit
