// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include "look/LookDrawing.h"
#include "look/Palette.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace look {

namespace {

// Grip ridges across the knob's middle, each a shadow line and a highlight.
const int32 kGripRidges = 3;
// Each ridge is two units thick, so a spacing of 3 leaves one unit of the knob's face between
// neighbours.
const float kGripSpacing = 3.0f;

// The track's extent along the bar, in units.
float Along(BRect r, bool vertical)
{
	// A BRect's edges are both covered, and Width() and Height() give right minus left: a track
	// from 10 to 19 has a Height() of 9 but takes up 10 units.
	return vertical ? r.Height() + 1 : r.Width() + 1;
}

void DrawArrow(Painter& p, BRect box, bool vertical, bool towardsEnd, bool pressed, bool disabled)
{
	p.FillRect(box, pressed ? palette::kScrollBarPressedFace : palette::kScrollBarFace);
	if (pressed)
		StrokeBevel(p, box, palette::kScrollBarShadow, palette::kWhite);
	else
		StrokeBevel(p, box, palette::kWhite, palette::kScrollBarShadow);
	const float cx = std::floor((box.left + box.right) / 2);
	const float cy = std::floor((box.top + box.bottom) / 2);
	// A quarter of the box's shorter side, but at least 2 so that a tiny box still gets a visible
	// arrow. A box from 0 to 14 gives floor(14 / 4) = 3: an arrow 6 wide and 3 deep.
	const float half = std::max(2.0f, std::floor(std::min(box.Width(), box.Height()) / 4));
	BPoint points[3];
	if (vertical) {
		// Tip and base lie half / 2 on either side of the centre, so the arrow stays centred
		// whichever way it points. With cy 7 and half 3, pointing down, the tip is at 8.5 and the
		// base at 5.5.
		const float tip = towardsEnd ? cy + half / 2 : cy - half / 2;
		const float base = towardsEnd ? tip - half : tip + half;
		points[0] = BPoint(cx - half, base);
		points[1] = BPoint(cx + half, base);
		points[2] = BPoint(cx, tip);
	} else {
		const float tip = towardsEnd ? cx + half / 2 : cx - half / 2;
		const float base = towardsEnd ? tip - half : tip + half;
		points[0] = BPoint(base, cy - half);
		points[1] = BPoint(base, cy + half);
		points[2] = BPoint(tip, cy);
	}
	FillPolygon(
		p, points, 3, disabled ? palette::kScrollBarDisabledArrow : palette::kScrollBarArrow);
}

void DrawKnob(Painter& p, BRect knob, bool vertical)
{
	p.FillRect(knob, palette::kScrollBarFace);
	p.StrokeRect(knob, palette::kScrollBarFrame);
	StrokeBevel(p, knob.InsetByCopy(1, 1), palette::kWhite, palette::kScrollBarShadow);
	// Below 3 * 3 + 6 = 15 units along the bar the knob stays plain, as the ridges would crowd its
	// bevel.
	if (Along(knob, vertical) < kGripRidges * kGripSpacing + 6)
		return;
	const float middle = vertical ? std::floor((knob.top + knob.bottom) / 2)
								  : std::floor((knob.left + knob.right) / 2);
	for (int32 i = 0; i < kGripRidges; i++) {
		// With the middle at 20 the shadow lines fall at 16, 19 and 22, each with its highlight
		// one unit further on. The i - 1 centres exactly three ridges, so it has to change along
		// with kGripRidges.
		const float at = middle + (i - 1) * kGripSpacing - 1;
		if (vertical) {
			p.FillRect(BRect(knob.left + 3, at, knob.right - 3, at), palette::kScrollBarShadow);
			p.FillRect(BRect(knob.left + 3, at + 1, knob.right - 3, at + 1), palette::kWhite);
		} else {
			p.FillRect(BRect(at, knob.top + 3, at, knob.bottom - 3), palette::kScrollBarShadow);
			p.FillRect(BRect(at + 1, knob.top + 3, at + 1, knob.bottom - 3), palette::kWhite);
		}
	}
}

} // namespace

ScrollBarParts LayOutScrollBar(
	BRect bounds, bool vertical, float min, float max, float value, float proportion)
{
	ScrollBarParts parts;
	if (vertical) {
		// The span across the bar is reused along it, which makes both buttons square.
		const float side = bounds.Width();
		parts.decrement = BRect(bounds.left, bounds.top, bounds.right, bounds.top + side);
		parts.increment = BRect(bounds.left, bounds.bottom - side, bounds.right, bounds.bottom);
		parts.track =
			BRect(bounds.left, parts.decrement.bottom + 1, bounds.right, parts.increment.top - 1);
	} else {
		const float side = bounds.Height();
		parts.decrement = BRect(bounds.left, bounds.top, bounds.left + side, bounds.bottom);
		parts.increment = BRect(bounds.right - side, bounds.top, bounds.right, bounds.bottom);
		parts.track =
			BRect(parts.decrement.right + 1, bounds.top, parts.increment.left - 1, bounds.bottom);
	}
	const float length = Along(parts.track, vertical);
	// Written as a negated comparison so that a NaN limit also counts as an empty range. Returning
	// here keeps the division below from seeing max equal to min, and leaves the knob unset, which
	// DrawScrollBar shows as a disabled bar.
	if (!(max > min) || !parts.track.IsValid() || length < kScrollBarMinKnob)
		return parts;
	float knobLength = std::max(kScrollBarMinKnob, std::round(proportion * length));
	// A proportion above 1 would outgrow the track. The cap can't undercut the minimum knob, since
	// shorter tracks have already returned.
	knobLength = std::min(knobLength, length);
	const float room = length - knobLength;
	// A value outside the range pins the knob to the nearer end. For a track of 100 and a knob of
	// 25 the room is 75, so a value halfway gives 37.5, rounded to a start of 38.
	const float fraction = std::clamp((value - min) / (max - min), 0.0f, 1.0f);
	const float start = std::round(room * fraction);
	if (vertical) {
		const float top = parts.track.top + start;
		parts.knob = BRect(parts.track.left, top, parts.track.right, top + knobLength - 1);
	} else {
		const float left = parts.track.left + start;
		parts.knob = BRect(left, parts.track.top, left + knobLength - 1, parts.track.bottom);
	}
	return parts;
}

// The inverse of LayOutScrollBar's placing: knobStart is the wanted top or left edge of the knob,
// in the same coordinates as the track. The result isn't rounded to whole steps.
float ScrollBarValueAt(
	const ScrollBarParts& parts, bool vertical, float min, float max, float knobStart)
{
	if (!parts.knob.IsValid())
		return min;
	const float room = Along(parts.track, vertical) - Along(parts.knob, vertical);
	// A knob that fills the track can't move, and dividing by its room would be a division by
	// zero.
	if (room <= 0)
		return min;
	const float from = vertical ? parts.track.top : parts.track.left;
	const float fraction = std::clamp((knobStart - from) / room, 0.0f, 1.0f);
	return min + fraction * (max - min);
}

void DrawScrollBar(
	Painter& p, BRect bounds, bool vertical, const ScrollBarParts& parts, uint32 state)
{
	// A bar without a knob has nothing to scroll, so it looks disabled even when the flag isn't
	// set.
	const bool disabled = (state & kScrollBarDisabled) != 0 || !parts.knob.IsValid();
	if (parts.track.IsValid()) {
		p.FillRect(
			parts.track, disabled ? palette::kScrollBarDisabledTrack : palette::kScrollBarTrack);
		if (!disabled) {
			// The track lies sunk below the buttons and the knob.
			if (vertical)
				p.FillRect(BRect(parts.track.left + 1, parts.track.top, parts.track.left + 1,
							   parts.track.bottom),
					palette::kScrollBarTrackShadow);
			else
				p.FillRect(BRect(parts.track.left, parts.track.top + 1, parts.track.right,
							   parts.track.top + 1),
					palette::kScrollBarTrackShadow);
		}
	}
	DrawArrow(
		p, parts.decrement, vertical, false, (state & kScrollBarDecrementPressed) != 0, disabled);
	DrawArrow(
		p, parts.increment, vertical, true, (state & kScrollBarIncrementPressed) != 0, disabled);
	// The frame goes over the outer edges of the arrows and the track, so it has to follow them.
	p.StrokeRect(bounds, palette::kScrollBarFrame);
	// The frame's line between each arrow and the track.
	if (vertical) {
		p.FillRect(BRect(bounds.left, parts.decrement.bottom, bounds.right, parts.decrement.bottom),
			palette::kScrollBarFrame);
		p.FillRect(BRect(bounds.left, parts.increment.top, bounds.right, parts.increment.top),
			palette::kScrollBarFrame);
	} else {
		p.FillRect(BRect(parts.decrement.right, bounds.top, parts.decrement.right, bounds.bottom),
			palette::kScrollBarFrame);
		p.FillRect(BRect(parts.increment.left, bounds.top, parts.increment.left, bounds.bottom),
			palette::kScrollBarFrame);
	}
	if (!disabled)
		DrawKnob(p, parts.knob, vertical);
}

} // namespace look
} // namespace kit
