// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include "look/LookDrawing.h"
#include "look/Palette.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace look {

namespace {

// Paints list rows in layers: a background over the whole frame, then a string clipped to it,
// centred by the font's own height. Outline latches take two steps, OutlineLatchFrame working out
// a square and DrawOutlineLatch filling a triangle inside it. Nothing is kept between calls, so a
// row can be repainted in full from its arguments.
const float kItemTextInset = 4.0f;

} // namespace

rgb_color ListBackgroundColor()
{
	return palette::kListBackground;
}

void DrawListItemBackground(Painter& p, BRect frame, bool selected, rgb_color viewColor)
{
	p.FillRect(frame, selected ? palette::kListSelection : viewColor);
}

void DrawStringItem(Painter& p, BRect frame, const char* text, bool selected, bool enabled,
	rgb_color viewColor, float size, Font* font)
{
	DrawListItemBackground(p, frame, selected, viewColor);
	// Checked after the background is painted, so an item without text still shows its selection.
	if (text == nullptr || text[0] == '\0')
		return;
	const float baseline = CentredBaseline(frame.top, frame.bottom, size, font);
	DrawClippedString(p, frame, text, BPoint(frame.left + kItemTextInset, baseline),
		enabled ? palette::kListText : palette::kListDisabledText, size, font);
}

// A square as high as the text's line would be, centred in the item's row
// in the column before the level's indent.
BRect OutlineLatchFrame(BRect itemFrame, uint32 level)
{
	// A row from 0 to 17 at level 0 gives side 8, left 2 and top 4, a latch from (2, 4) to (10,
	// 12). A row under four units high makes the side negative, and DrawOutlineLatch skips the
	// invalid frame.
	const float side = std::min(kOutlineIndent, itemFrame.Height() + 1) - 4;
	const float left = itemFrame.left + level * kOutlineIndent + 2;
	const float top = std::floor((itemFrame.top + itemFrame.bottom - side) / 2);
	return BRect(left, top, left + side, top + side);
}

void DrawOutlineLatch(Painter& p, BRect latch, bool expanded)
{
	if (!latch.IsValid())
		return;
	const float half = std::floor(latch.Width() / 2);
	if (expanded) {
		const BPoint down[] = {BPoint(latch.left, latch.top + 2),
			BPoint(latch.right, latch.top + 2), BPoint(latch.left + half, latch.bottom - 1)};
		FillPolygon(p, down, 3, palette::kOutlineLatch);
		return;
	}
	const BPoint right[] = {BPoint(latch.left + 2, latch.top),
		BPoint(latch.right - 1, latch.top + half), BPoint(latch.left + 2, latch.bottom)};
	FillPolygon(p, right, 3, palette::kOutlineLatch);
}

} // namespace look
} // namespace kit
