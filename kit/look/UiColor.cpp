// SPDX-License-Identifier: MIT
// ui_color() and tint_color(): the public face of the look's palette.
#include <InterfaceDefs.h>

#include <cmath>

#include "look/Palette.h"

using namespace kit::look;

// Answers colour queries from the fixed palette and derives lighter or darker shades of a given
// colour. ui_color is a plain lookup in which a constant without a case comes out black.
// tint_color sends red, green and blue through Tint one by one, and neither function keeps any
// state.
rgb_color ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR:
			return palette::kPanelBackground;
		case B_MENU_BACKGROUND_COLOR:
			return palette::kMenuBackground;
		case B_WINDOW_TAB_COLOR:
			return palette::kWindowTab;
		case B_KEYBOARD_NAVIGATION_COLOR:
			return palette::kKeyboardNavigation;
		case B_DESKTOP_COLOR:
			return palette::kDesktop;
		case B_MENU_SELECTION_BACKGROUND_COLOR:
			return palette::kMenuSelectionBackground;
		case B_MENU_ITEM_TEXT_COLOR:
			return palette::kMenuItemText;
		case B_MENU_SELECTED_ITEM_TEXT_COLOR:
			return palette::kMenuSelectedItemText;
		case B_PANEL_TEXT_COLOR:
			return palette::kPanelText;
		case B_CONTROL_BACKGROUND_COLOR:
			return palette::kControlBackground;
		case B_CONTROL_TEXT_COLOR:
			return palette::kControlText;
		case B_CONTROL_BORDER_COLOR:
			return palette::kControlBorder;
		case B_WINDOW_TEXT_COLOR:
			return palette::kWindowText;
		case B_WINDOW_INACTIVE_TAB_COLOR:
			return palette::kWindowInactiveTab;
	}
	return palette::kBlack;
}

namespace {

uint8 Tint(uint8 component, float tint)
{
	// Below 1 the colour moves towards white, above 1 towards black, both in
	// proportion: 0 is white, 1 the colour itself, 2 black.
	float value =
		tint < 1.0f ? component + (255 - component) * (1.0f - tint) : component * (2.0f - tint);
	// Catches tints above 2, and the negated test also sends NaN to 0 before it could reach
	// lround.
	if (!(value > 0))
		return 0;
	// Reached by tints below 0, which overshoot white.
	if (value >= 255)
		return 255;
	// For a component of 216, a tint of 0.5 gives 235.5, rounded to 236, and 1.5 gives 108.
	return static_cast<uint8>(std::lround(value));
}

} // namespace

rgb_color tint_color(rgb_color color, float tint)
{
	// Tinting leaves the transparency as it was.
	return make_color(
		Tint(color.red, tint), Tint(color.green, tint), Tint(color.blue, tint), color.alpha);
}
