// SPDX-License-Identifier: MIT
#include "look/LookDrawing.h"

#include "render/Font.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace look {

// Shared helpers that turn text placement, bevels, outlines and polygons into painter calls. The
// overloads taking `bold` look up a font and pass it to the ones taking a Font, where the work is
// done. Frames and polygon fills are built from one-unit-thick rectangles, which decides exactly
// who owns each corner and row. DrawClippedString changes the painter's clip for one string and
// puts it back.
float CentredBaseline(float top, float bottom, float size, bool bold)
{
	return CentredBaseline(top, bottom, size, Font::Get(bold));
}

float CentredBaseline(float top, float bottom, float size, Font* font)
{
	// Text covers rows baseline - ascent + 1 .. baseline + descent; equal
	// room above and below gives this row.
	FontHeight height = GetFontHeight(size, font);
	// Rows 0 to 17 with ascent 9 and descent 2 give (17 + 9 - 2) / 2 = 12, so the text covers rows
	// 4 to 14. Rounding keeps the baseline on a whole row.
	return std::round((top + bottom + height.ascent - height.descent) / 2);
}

void StrokeBevel(Painter& p, BRect r, rgb_color topLeft, rgb_color bottomRight)
{
	if (!r.IsValid())
		return;
	// Stops one unit short of the right edge, as the top-right corner belongs to the right column.
	p.FillRect(BRect(r.left, r.top, r.right - 1, r.top), topLeft);
	p.FillRect(BRect(r.left, r.top + 1, r.left, r.bottom - 1), topLeft);
	p.FillRect(BRect(r.left, r.bottom, r.right, r.bottom), bottomRight);
	p.FillRect(BRect(r.right, r.top, r.right, r.bottom - 1), bottomRight);
}

void StrokeRoundedFrame(Painter& p, BRect r, rgb_color c)
{
	if (!r.IsValid())
		return;
	p.FillRect(BRect(r.left + 1, r.top, r.right - 1, r.top), c);
	p.FillRect(BRect(r.left + 1, r.bottom, r.right - 1, r.bottom), c);
	p.FillRect(BRect(r.left, r.top + 1, r.left, r.bottom - 1), c);
	p.FillRect(BRect(r.right, r.top + 1, r.right, r.bottom - 1), c);
}

void FillPolygon(Painter& p, const BPoint* points, int32 count, rgb_color c)
{
	if (count < 3)
		return;
	float top = points[0].y;
	float bottom = points[0].y;
	for (int32 i = 1; i < count; i++) {
		top = std::min(top, points[i].y);
		bottom = std::max(bottom, points[i].y);
	}
	// Points name units, as StrokeLine's do: each unit row takes the units
	// between the edges where they cross that row, so the fill meets an
	// outline stroked along the same points.
	for (float y = std::ceil(top); y <= bottom; y++) {
		// Start values beyond any coordinate, so the first crossing replaces both and a row
		// without one fails the test below.
		float left = 1e30f;
		float right = -1e30f;
		for (int32 i = 0; i < count; i++) {
			BPoint a = points[i];
			BPoint b = points[(i + 1) % count];
			// Skips edges wholly above or below the row. An edge that only touches it with an end
			// point still counts, which lets the tip of a triangle be drawn.
			if ((y < a.y && y < b.y) || (y > a.y && y > b.y))
				continue;
			float x0 = a.x;
			float x1 = b.x;
			// A level edge keeps both its ends, which also avoids dividing by zero.
			if (a.y != b.y)
				x0 = x1 = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
			left = std::min(left, std::min(x0, x1));
			right = std::max(right, std::max(x0, x1));
		}
		// One span per row from the outermost crossings, hence convex shapes only. For (2, 6),
		// (10, 6), (6, 11), row 8 is crossed at 3.6 and 8.4 and fills units 4 to 8. The 0.01 keeps
		// a unit that rounding error would put just outside.
		if (left <= right)
			p.FillRect(BRect(std::ceil(left - 0.01f), y, std::floor(right + 0.01f), y), c);
	}
}

void StrokePolygon(Painter& p, const BPoint* points, int32 count, rgb_color c)
{
	for (int32 i = 0; i < count; i++)
		p.StrokeLine(points[i], points[(i + 1) % count], c);
}

void DrawClippedString(
	Painter& p, BRect area, const char* text, BPoint baseline, rgb_color c, float size, bool bold)
{
	DrawClippedString(p, area, text, baseline, c, size, Font::Get(bold));
}

void DrawClippedString(
	Painter& p, BRect area, const char* text, BPoint baseline, rgb_color c, float size, Font* font)
{
	BRect saved = p.Clip();
	// The clip is kept in buffer coordinates while `area` is relative to the origin, so it is
	// moved before the two are intersected. The intersection can only narrow the caller's clip.
	BRect inBuffer = area.OffsetByCopy(p.Origin().x, p.Origin().y);
	p.SetClip(saved & inBuffer);
	p.DrawString(text, baseline, c, size, font);
	p.SetClip(saved);
}

} // namespace look
} // namespace kit
