// SPDX-License-Identifier: MIT
// The parts check boxes and radio buttons share, for their painters.
#ifndef KIT_LOOK_TOGGLE_DRAWING_H
#define KIT_LOOK_TOGGLE_DRAWING_H

#include "render/Painter.h"

namespace kit {
namespace look {

struct ToggleColors {
	rgb_color well; // inside the mark
	rgb_color shadow; // the sunken bevel's outer top and left
	rgb_color frame; // its inner top and left, darker
	rgb_color light; // its bottom and right
	rgb_color mark; // the cross or the dot
	rgb_color label;
};

ToggleColors ToggleColorsFor(uint32 state);

// The label right of the mark, and the focus line under it when focused.
void DrawToggleLabel(Painter& p, BRect bounds, const char* label, uint32 state, rgb_color color);

} // namespace look
} // namespace kit

#endif
