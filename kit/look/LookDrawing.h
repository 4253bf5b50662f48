// SPDX-License-Identifier: MIT
// Small drawing helpers the look's painters share.
#ifndef KIT_LOOK_DRAWING_H
#define KIT_LOOK_DRAWING_H

#include "render/Painter.h"

namespace kit {
namespace look {

// The baseline row that centres a line of text vertically between the unit
// rows top and bottom (inclusive), from the font's ascent and descent.
float CentredBaseline(float top, float bottom, float size, bool bold);
float CentredBaseline(float top, float bottom, float size, Font* font);

// A one-unit bevel on the rectangle's edges: `topLeft` on the top row and
// left column, `bottomRight` on the others; the two meet at the corners
// (bottom-left and top-right belong to `bottomRight`).
void StrokeBevel(Painter& p, BRect r, rgb_color topLeft, rgb_color bottomRight);

// A rectangle outline that leaves its four corner pixels alone, for the
// slightly rounded frames of buttons and boxes.
void StrokeRoundedFrame(Painter& p, BRect r, rgb_color c);

// Convex polygons in unit rows, for the alert icons.
void FillPolygon(Painter& p, const BPoint* points, int32 count, rgb_color c);
void StrokePolygon(Painter& p, const BPoint* points, int32 count, rgb_color c);

// Draws `text` clipped to `area` (in the painter's coordinates).
void DrawClippedString(
	Painter& p, BRect area, const char* text, BPoint baseline, rgb_color c, float size, bool bold);
void DrawClippedString(
	Painter& p, BRect area, const char* text, BPoint baseline, rgb_color c, float size, Font* font);

} // namespace look
} // namespace kit

#endif
