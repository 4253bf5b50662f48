// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include "look/LookDrawing.h"
#include "look/Palette.h"

namespace kit {
namespace look {

namespace {

// Where the 32 x 32 icon sits, overlapping the stripe.
constexpr float kIconLeft = 18.0f;
constexpr float kIconTop = 6.0f;

// Icons are drawn in their own 0..31 unit square; `at` is its top-left.
BRect At(BPoint at, float l, float t, float r, float b)
{
	// Right and bottom are inclusive, as in any BRect: with `at` at (18, 6), the rectangle 12, 9,
	// 16, 19 becomes 30, 15, 34, 25, which is 5 units wide and 11 high.
	return BRect(at.x + l, at.y + t, at.x + r, at.y + b);
}

BPoint At(BPoint at, float x, float y)
{
	return BPoint(at.x + x, at.y + y);
}

// A white speech bubble with a bold blue "i".
void DrawInfoIcon(Painter& p, BPoint at)
{
	BPoint shadowTail[] = {At(at, 9, 22), At(at, 6, 31), At(at, 18, 24)};
	FillPolygon(p, shadowTail, 3, palette::kIconShadow);
	p.FillEllipse(At(at, 3, 2, 31, 27), palette::kIconShadow);

	BPoint tail[] = {At(at, 7, 19), At(at, 4, 29), At(at, 15, 22)};
	// The outline comes from filling bubble and tail in the outline colour, then filling both
	// again slightly smaller. Both outline shapes must be down before either inside is filled, or
	// a dark line would cut the tail off from the bubble.
	p.FillEllipse(At(at, 0, 0, 28, 25), palette::kIconOutline);
	FillPolygon(p, tail, 3, palette::kIconOutline);
	BPoint tailInside[] = {At(at, 8, 19), At(at, 5.5f, 26.5f), At(at, 13, 21)};
	FillPolygon(p, tailInside, 3, palette::kInfoBubble);
	p.FillEllipse(At(at, 1, 1, 27, 24), palette::kInfoBubble);

	p.FillEllipse(At(at, 12, 3, 16, 7), palette::kInfoLetter);
	p.FillRect(At(at, 12, 9, 16, 19), palette::kInfoLetter);
	p.FillRect(At(at, 10, 9, 12, 10), palette::kInfoLetter);
	p.FillRect(At(at, 10, 19, 18, 21), palette::kInfoLetter);
}

// A light bulb.
void DrawIdeaIcon(Painter& p, BPoint at)
{
	p.FillEllipse(At(at, 3, 0, 28, 24), palette::kIdeaGlow);
	p.FillEllipse(At(at, 7, 3, 24, 20), palette::kIconOutline);
	p.FillEllipse(At(at, 8, 4, 23, 19), palette::kIdeaBulb);
	p.FillEllipse(At(at, 11, 7, 14, 11), palette::kWhite);
	// The neck starts on the bulb's last row and paints over the bottom of its outline, so bulb
	// and neck read as one shape. The two lines after it put the outline back on the sides only.
	p.FillRect(At(at, 11, 19, 20, 22), palette::kIdeaBulb);
	p.StrokeLine(At(at, 11, 18), At(at, 11, 22), palette::kIconOutline);
	p.StrokeLine(At(at, 20, 18), At(at, 20, 22), palette::kIconOutline);

	p.FillRect(At(at, 11, 23, 20, 28), palette::kIdeaBase);
	p.StrokeRect(At(at, 11, 23, 20, 28), palette::kIconOutline);
	p.StrokeLine(At(at, 11, 25), At(at, 20, 25), palette::kIconOutline);
	p.FillRect(At(at, 13, 29, 18, 30), palette::kIconOutline);
}

// A yellow warning triangle with an exclamation mark.
void DrawWarningIcon(Painter& p, BPoint at)
{
	// The shadow lies 2 units lower than the sign, but its right corner stays at x = 31 to keep
	// within the icon's square.
	BPoint shadow[] = {At(at, 16.5f, 2), At(at, 31, 31), At(at, 2, 31)};
	FillPolygon(p, shadow, 3, palette::kIconShadow);
	BPoint sign[] = {At(at, 15.5f, 0), At(at, 31, 29), At(at, 0, 29)};
	FillPolygon(p, sign, 3, palette::kWarningSign);
	StrokePolygon(p, sign, 3, palette::kIconOutline);

	p.FillRect(At(at, 14, 9, 17, 20), palette::kIconOutline);
	p.FillRect(At(at, 14, 23, 17, 26), palette::kIconOutline);
}

// A red stop sign: an octagon with a white bar.
void DrawStopIcon(Painter& p, BPoint at)
{
	// The same octagon as the sign, moved by (2, 2), which takes it exactly to the square's last
	// unit, 31.
	BPoint shadow[] = {At(at, 11, 2), At(at, 22, 2), At(at, 31, 11), At(at, 31, 22), At(at, 22, 31),
		At(at, 11, 31), At(at, 2, 22), At(at, 2, 11)};
	FillPolygon(p, shadow, 8, palette::kIconShadow);
	BPoint sign[] = {At(at, 9, 0), At(at, 20, 0), At(at, 29, 9), At(at, 29, 20), At(at, 20, 29),
		At(at, 9, 29), At(at, 0, 20), At(at, 0, 9)};
	FillPolygon(p, sign, 8, palette::kStopSign);
	StrokePolygon(p, sign, 8, palette::kIconOutline);

	p.FillRect(At(at, 5, 12, 24, 17), palette::kWhite);
	p.StrokeRect(At(at, 5, 12, 24, 17), tint_color(palette::kStopSign, B_DARKEN_2_TINT));
}

} // namespace

// Paints from back to front: panel, stripe, then the icon, which has to come last because it
// overlaps the stripe. B_EMPTY_ALERT still gets the panel and stripe, just no icon.
void DrawAlertBackground(Painter& p, BRect bounds, alert_type type)
{
	if (!bounds.IsValid())
		return;
	p.FillRect(bounds, palette::kPanelBackground);
	// The 1 is taken off because the right edge is inclusive: with left at 0, a stripe 30 units
	// wide would run from 0 to 29.
	p.FillRect(BRect(bounds.left, bounds.top, bounds.left + kAlertStripeWidth - 1, bounds.bottom),
		tint_color(palette::kPanelBackground, B_DARKEN_1_TINT));

	BPoint at(bounds.left + kIconLeft, bounds.top + kIconTop);
	switch (type) {
		case B_INFO_ALERT:
			DrawInfoIcon(p, at);
			return;
		case B_IDEA_ALERT:
			DrawIdeaIcon(p, at);
			return;
		case B_WARNING_ALERT:
			DrawWarningIcon(p, at);
			return;
		case B_STOP_ALERT:
			DrawStopIcon(p, at);
			return;
		case B_EMPTY_ALERT:
			return;
	}
}

} // namespace look
} // namespace kit
