// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include <algorithm>
#include <cmath>

#include "look/LookDrawing.h"
#include "look/Palette.h"

namespace kit {
namespace look {

namespace {

// Lays out and paints a slider: a label line, marks, the bar with its thumb, and a line for the
// limits. LayoutSlider stacks these rows from the top down, and SliderThumbFrame turns the
// position into a thumb rectangle within that layout. DrawSlider runs both and then paints, the
// bar before the thumb because the thumb overlaps it. PreferredSliderSize takes its height from
// the same layout, so measuring and drawing agree. No state is kept between calls; everything
// comes from the SliderFace and the bounds.
constexpr float kThumbWidth = 11.0f;
constexpr float kBlockThumbHeight = 15.0f;
// The room below the bar; the thumb itself is taller, as it also reaches over the bar's last two
// rows.
constexpr float kTriangleThumbHeight = 8.0f;
constexpr float kMarkLength = 4.0f;
constexpr float kLineGap = 2.0f; // between a text line and the bar's rows

// Leading is left out, and rounding up keeps the rows below on whole units when the bounds start
// on one.
float LineHeight()
{
	FontHeight font = GetFontHeight(kPlainFontSize);
	return std::ceil(font.ascent + font.descent);
}

// Tells whether a text row is needed at all: one non-empty string is enough, and null counts as
// empty.
bool HasText(const char* a, const char* b)
{
	return (a != nullptr && a[0] != '\0') || (b != nullptr && b[0] != '\0');
}

rgb_color TextColor(const SliderFace& face)
{
	return (face.state & kSliderDisabled) != 0 ? palette::kButtonDisabledLabel
											   : palette::kPanelText;
}

// `left` at the line's left edge, `right` against its right edge.
void DrawLine(Painter& p, BRect line, const char* left, const char* right, rgb_color c)
{
	if (!line.IsValid())
		return;
	float baseline = CentredBaseline(line.top, line.bottom, kPlainFontSize, false);
	if (left != nullptr && left[0] != '\0')
		DrawClippedString(p, line, left, BPoint(line.left, baseline), c, kPlainFontSize, false);
	if (right == nullptr || right[0] == '\0')
		return;
	// The + 1 accounts for the covered right edge: with the edge at 99, a text 30 wide starts at
	// 70 and takes up 70 to 99.
	float x = line.right + 1 - std::ceil(StringWidth(right, kPlainFontSize));
	DrawClippedString(p, line, right, BPoint(x, baseline), c, kPlainFontSize, false);
}

void DrawMarks(Painter& p, const SliderLayout& layout, const SliderFace& face)
{
	if (face.markCount < 1 || face.marks == 0)
		return;
	rgb_color shadow = tint_color(palette::kPanelBackground, B_DARKEN_2_TINT);
	for (int32 i = 0; i < face.markCount; i++) {
		// A single mark goes to the middle, which also avoids dividing by zero. Five marks fall at
		// 0, 0.25, 0.5, 0.75 and 1.
		float t = face.markCount == 1 ? 0.5f : float(i) / float(face.markCount - 1);
		// Marks run between the same two centres as the thumb and are rounded the same way, so a
		// thumb at a mark's fraction is centred on it.
		float x = std::round(layout.firstCentre + t * (layout.lastCentre - layout.firstCentre));
		if ((face.marks & kMarksAbove) != 0) {
			BRect mark(x, layout.thumbRow.top - kMarkLength, x, layout.thumbRow.top - 1);
			p.FillRect(mark, shadow);
			p.FillRect(mark.OffsetByCopy(1, 0), palette::kWhite);
		}
		if ((face.marks & kMarksBelow) != 0) {
			BRect mark(x, layout.thumbRow.bottom + 1, x, layout.thumbRow.bottom + kMarkLength);
			p.FillRect(mark, shadow);
			p.FillRect(mark.OffsetByCopy(1, 0), palette::kWhite);
		}
	}
}

void DrawBar(Painter& p, const SliderLayout& layout, const SliderFace& face, float thumbCentre)
{
	BRect bar = layout.bar;
	StrokeBevel(p, bar, tint_color(palette::kPanelBackground, B_DARKEN_2_TINT), palette::kWhite);
	BRect well = bar.InsetByCopy(1, 1);
	if (!well.IsValid())
		return;
	bool disabled = (face.state & kSliderDisabled) != 0;
	rgb_color empty = disabled ? tint_color(face.barColor, B_LIGHTEN_1_TINT) : face.barColor;
	p.FillRect(well, empty);
	// Without a fill colour the well keeps one colour on both sides of the thumb.
	if (face.fillColor == nullptr)
		return;
	// The fill ends at the thumb's centre, so even at position 0 a short piece shows to the left
	// of it. The min keeps it off the bevel when the bar is narrower than the thumb.
	BRect filled(well.left, well.top, std::min(thumbCentre, well.right), well.bottom);
	rgb_color fill = disabled ? tint_color(*face.fillColor, B_LIGHTEN_1_TINT) : *face.fillColor;
	p.FillRect(filled, fill);
}

void DrawBlockThumb(Painter& p, BRect thumb, const SliderFace& face)
{
	bool disabled = (face.state & kSliderDisabled) != 0;
	rgb_color faceColor =
		disabled ? tint_color(palette::kButtonFace, B_DARKEN_1_TINT) : palette::kButtonFace;
	StrokeRoundedFrame(p, thumb, palette::kControlBorder);
	BRect bevel = thumb.InsetByCopy(1, 1);
	StrokeBevel(p, bevel, palette::kWhite, tint_color(faceColor, B_DARKEN_2_TINT));
	p.FillRect(bevel.InsetByCopy(1, 1), faceColor);
	// A groove down the middle, where the focus shows.
	float x = std::floor((thumb.left + thumb.right) / 2);
	rgb_color groove =
		(face.state & kSliderFocused) != 0 ? palette::kKeyboardNavigation : palette::kControlBorder;
	// The groove starts two units inside the bevel's ends, leaving a unit of face between it and
	// the bevel lines.
	p.FillRect(BRect(x, bevel.top + 2, x, bevel.bottom - 2), groove);
}

void DrawTriangleThumb(Painter& p, BRect thumb, const SliderFace& face)
{
	float middle = std::floor((thumb.left + thumb.right) / 2);
	BPoint points[] = {BPoint(middle, thumb.top), BPoint(thumb.right, thumb.bottom),
		BPoint(thumb.left, thumb.bottom)};
	bool focused = (face.state & kSliderFocused) != 0;
	bool disabled = (face.state & kSliderDisabled) != 0;
	rgb_color fill =
		disabled ? tint_color(palette::kButtonFace, B_DARKEN_1_TINT) : palette::kButtonFace;
	FillPolygon(p, points, 3, fill);
	// This thumb has no groove, so its outline carries the focus colour. It is stroked after the
	// fill to stay visible on the edges.
	StrokePolygon(p, points, 3, focused ? palette::kKeyboardNavigation : palette::kControlBorder);
}

} // namespace

// y is the top of the next free row and moves down as rows are placed. The bounds' bottom is never
// consulted: a slider that doesn't fit runs past it, and layout.bottom tells how far it got.
SliderLayout LayoutSlider(BRect bounds, const SliderFace& face)
{
	SliderLayout layout;
	float y = bounds.top;
	float line = LineHeight();
	if (HasText(face.label, face.valueText)) {
		layout.labelLine = BRect(bounds.left, y, bounds.right, y + line - 1);
		y += line + kLineGap;
	}
	if ((face.marks & kMarksAbove) != 0 && face.markCount > 0)
		y += kMarkLength;
	// Three units are the least that leave one row of well inside the bevel.
	float thickness = std::max(face.barThickness, 3.0f);
	float rowHeight = face.triangleThumb ? thickness + kTriangleThumbHeight : kBlockThumbHeight;
	layout.thumbRow = BRect(bounds.left, y, bounds.right, y + rowHeight - 1);
	// A block thumb's bar is centred in the row: at thickness 6 it starts floor((15 - 6) / 2) = 4
	// units down. A triangle's bar takes the top of the row and the thumb hangs below.
	float barTop = face.triangleThumb ? y : y + std::floor((rowHeight - thickness) / 2);
	layout.bar = BRect(bounds.left + 1, barTop, bounds.right - 1, barTop + thickness - 1);
	y += rowHeight;
	if ((face.marks & kMarksBelow) != 0 && face.markCount > 0)
		y += kMarkLength;
	if (HasText(face.minLabel, face.maxLabel)) {
		y += kLineGap;
		layout.limitLine = BRect(bounds.left, y, bounds.right, y + line - 1);
		y += line;
	}
	layout.bottom = y - 1;
	float half = std::floor(kThumbWidth / 2);
	// The thumb reaches 5 units to each side of its centre, so at either end its edge meets the
	// bar's. A bar from 1 to 199 has centres from 6 to 194.
	layout.firstCentre = layout.bar.left + half;
	// In a bar narrower than the thumb both centres coincide, and the thumb stays put at any
	// position.
	layout.lastCentre = std::max(layout.firstCentre, layout.bar.right - half);
	return layout;
}

BRect SliderThumbFrame(const SliderLayout& layout, const SliderFace& face)
{
	// std::clamp would let a NaN through, so it is turned into 0 first.
	float position = std::clamp(std::isnan(face.position) ? 0.0f : face.position, 0.0f, 1.0f);
	float centre =
		std::round(layout.firstCentre + position * (layout.lastCentre - layout.firstCentre));
	float half = std::floor(kThumbWidth / 2);
	if (face.triangleThumb) {
		float top = layout.bar.bottom - 1;
		return BRect(centre - half, top, centre + half, layout.thumbRow.bottom);
	}
	return BRect(centre - half, layout.thumbRow.top, centre + half, layout.thumbRow.bottom);
}

void PreferredSliderSize(const SliderFace& face, float* width, float* height)
{
	// Only the height is read from this trial layout. It doesn't depend on the rectangle's size,
	// and with the top at 0 the bottom is the height as right-minus-left style BRect sizes count
	// it.
	SliderLayout layout = LayoutSlider(BRect(0, 0, 100, 100), face);
	float text = 0;
	for (const char* part : {face.label, face.valueText, face.minLabel, face.maxLabel}) {
		if (part != nullptr)
			text += std::ceil(StringWidth(part, kPlainFontSize));
	}
	if (width != nullptr)
		*width = std::max(text / 2 + 2 * kThumbWidth, 4 * kThumbWidth);
	if (height != nullptr)
		*height = layout.bottom;
}

void DrawSlider(Painter& p, BRect bounds, const SliderFace& face)
{
	if (!bounds.IsValid())
		return;
	SliderLayout layout = LayoutSlider(bounds, face);
	rgb_color text = TextColor(face);
	DrawLine(p, layout.labelLine, face.label, face.valueText, text);
	DrawLine(p, layout.limitLine, face.minLabel, face.maxLabel, text);
	DrawMarks(p, layout, face);
	BRect thumb = SliderThumbFrame(layout, face);
	// The centre is taken from the thumb's final frame, so the fill ends exactly under it.
	DrawBar(p, layout, face, std::floor((thumb.left + thumb.right) / 2));
	if (face.triangleThumb)
		DrawTriangleThumb(p, thumb, face);
	else
		DrawBlockThumb(p, thumb, face);
}

} // namespace look
} // namespace kit
