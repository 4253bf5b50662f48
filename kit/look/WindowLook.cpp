// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include <algorithm>
#include <cmath>

#include "look/LookDrawing.h"
#include "look/Palette.h"

namespace kit {
namespace look {

namespace {

// The tab, in units: close box on the left, title, zoom box on the right.
constexpr float kBoxSize = 13.0f;
constexpr float kBoxInset = 3.0f; // from the tab's top and ends
constexpr float kTitleGap = 7.0f; // between a box and the title
// Enough for both boxes with their insets and gaps, without any title: 2 * (3 + 13) + 2 * 7 = 46.
constexpr float kMinimumTabWidth = 2 * (kBoxInset + kBoxSize) + 2 * kTitleGap;

// The resize knob's notches sit this far from the frame's bottom-right corner.
constexpr float kKnobLength = 16.0f;

bool HasTab(Decoration decoration)
{
	return decoration == Decoration::kTitled || decoration == Decoration::kDocument;
}

// Grows the content outwards by the border's thickness. Decoration::kNone has no case here and
// would get the full border, so callers deal with it first.
BRect BorderFrame(BRect content, Decoration decoration)
{
	float border = decoration == Decoration::kBordered ? 1.0f : kWindowBorder;
	return content.InsetByCopy(-border, -border);
}

BRect TabFrame(BRect content, const char* title)
{
	BRect frame = BorderFrame(content, Decoration::kTitled);
	float titleWidth = title != nullptr ? StringWidth(title, kBoldFontSize, true) : 0;
	// The title's width comes on top of the minimum: a title 80.4 wide makes a tab of 127 units.
	float width = std::ceil(std::max(kMinimumTabWidth, kMinimumTabWidth + titleWidth));
	// A long title can't push the tab past the window's frame; DrawTab then clips the text to what
	// is left.
	width = std::min(width, frame.Width() + 1);
	// The tab ends one unit above the frame, so it lies wholly outside the rectangle
	// WindowBorderFrame returns.
	return BRect(frame.left, frame.top - kTabHeight, frame.left + width - 1, frame.top - 1);
}

// A small raised square: the close box, and each square of the zoom box.
void DrawBox(Painter& p, BRect r, rgb_color tab)
{
	rgb_color dark = tint_color(tab, B_DARKEN_3_TINT);
	StrokeBevel(p, r, dark, palette::kWhite);
	BRect inner = r.InsetByCopy(1, 1);
	StrokeBevel(p, inner, palette::kWhite, dark);
	p.FillRect(inner.InsetByCopy(1, 1), tint_color(tab, B_LIGHTEN_1_TINT));
}

void DrawTab(Painter& p, BRect tab, const char* title, bool active)
{
	rgb_color color = active ? palette::kWindowTab : palette::kWindowInactiveTab;
	p.FillRect(tab, color);
	p.FillRect(BRect(tab.left, tab.top, tab.right, tab.top), palette::kTabOutline);
	p.FillRect(BRect(tab.left, tab.top, tab.left, tab.bottom), palette::kTabOutline);
	p.FillRect(BRect(tab.right, tab.top, tab.right, tab.bottom), palette::kTabOutline);
	// Only three sides have an outline. At the bottom the bevel runs to the tab's last row, where
	// the tab meets the window's frame.
	BRect bevel(tab.left + 1, tab.top + 1, tab.right - 1, tab.bottom);
	StrokeBevel(p, bevel, tint_color(color, B_LIGHTEN_1_TINT), tint_color(color, B_DARKEN_1_TINT));

	float boxTop = tab.top + kBoxInset;
	// Both boxes come from the public functions, so what is drawn matches the rectangles other
	// code gets from them.
	BRect close = WindowCloseBox(tab);
	DrawBox(p, close, color);

	// The zoom box: a small square in front of a larger one.
	float zoomLeft = WindowZoomBox(tab).left;
	// The larger square covers units 3 to 12 of the box and goes first; the smaller one, 0 to 7,
	// then overlaps its top left corner.
	DrawBox(
		p, BRect(zoomLeft + 3, boxTop + 3, zoomLeft + kBoxSize - 1, boxTop + kBoxSize - 1), color);
	DrawBox(p, BRect(zoomLeft, boxTop, zoomLeft + 7, boxTop + 7), color);

	if (title == nullptr || title[0] == '\0')
		return;
	// For a tab from 0 to 125, made for a title 80 wide, the area runs from 22 to 103, which holds
	// the title with two units to spare.
	BRect titleArea(close.right + kTitleGap, tab.top + 1, zoomLeft - kTitleGap, tab.bottom - 1);
	float baseline = CentredBaseline(tab.top + 1, tab.bottom, kBoldFontSize, true);
	rgb_color text = active ? palette::kWindowText : palette::kWindowInactiveText;
	DrawClippedString(
		p, titleArea, title, BPoint(titleArea.left, baseline), text, kBoldFontSize, true);
}

// Notches across the right and bottom border mark the corner a document
// window is resized by.
void DrawResizeKnob(Painter& p, BRect content, BRect frame)
{
	// The notches lie 16 units up and 16 units left of the content's corner. They start beyond the
	// line next to the content and stop short of the frame's outer line, so both of those stay
	// unbroken.
	float row = content.bottom - kKnobLength;
	float column = content.right - kKnobLength;
	p.FillRect(BRect(content.right + 2, row, frame.right - 1, row), palette::kFrameDark);
	p.FillRect(BRect(content.right + 2, row + 1, frame.right - 1, row + 1), palette::kFrameLight);
	p.FillRect(BRect(column, content.bottom + 2, column, frame.bottom - 1), palette::kFrameDark);
	p.FillRect(
		BRect(column + 1, content.bottom + 2, column + 1, frame.bottom - 1), palette::kFrameLight);
}

// Works from the outside in: dark outline, raised bevel, flat fill, then a line around the
// content. Nothing is painted inside the content itself.
void DrawBorder(Painter& p, BRect content, BRect frame)
{
	p.StrokeRect(frame, palette::kFrameDark);
	// A bordered window's frame is that one line.
	if (frame.Width() - content.Width() < 4)
		return;
	BRect bevel = frame.InsetByCopy(1, 1);
	StrokeBevel(p, bevel, palette::kFrameLight, tint_color(palette::kFrameFill, B_DARKEN_2_TINT));
	BRect fill = bevel.InsetByCopy(1, 1);
	BRect edge = content.InsetByCopy(-1, -1);
	// Four strips fill the ring between bevel and edge. The top and bottom ones take the full
	// width and the side ones only the height between, so no strip overlaps another.
	p.FillRect(BRect(fill.left, fill.top, fill.right, edge.top - 1), palette::kFrameFill);
	p.FillRect(BRect(fill.left, edge.bottom + 1, fill.right, fill.bottom), palette::kFrameFill);
	p.FillRect(BRect(fill.left, edge.top, edge.left - 1, edge.bottom), palette::kFrameFill);
	p.FillRect(BRect(edge.right + 1, edge.top, fill.right, edge.bottom), palette::kFrameFill);
	// The colours are reversed from the outer bevel, so the border looks raised and the content
	// sunk into it.
	StrokeBevel(p, edge, tint_color(palette::kFrameFill, B_DARKEN_2_TINT), palette::kFrameLight);
}

} // namespace

BRect WindowBorderFrame(BRect content, Decoration decoration)
{
	return decoration == Decoration::kNone ? content : BorderFrame(content, decoration);
}

// Without a tab the result is a default BRect, which is invalid; test it with IsValid() before
// using it or asking for its boxes.
BRect WindowTabFrame(BRect content, const char* title, Decoration decoration)
{
	return HasTab(decoration) ? TabFrame(content, title) : BRect();
}

// Expects the rectangle from WindowTabFrame. For a tab at 0, 0 the box covers 3 to 15 both ways.
BRect WindowCloseBox(BRect tab)
{
	const float top = tab.top + kBoxInset;
	return BRect(
		tab.left + kBoxInset, top, tab.left + kBoxInset + kBoxSize - 1, top + kBoxSize - 1);
}

BRect WindowZoomBox(BRect tab)
{
	const float top = tab.top + kBoxInset;
	// Measured back from the covered right edge: with tab.right at 99 the box runs from 84 to 96,
	// leaving the same 3 units free as on the left.
	const float left = tab.right - kBoxInset - kBoxSize + 1;
	return BRect(left, top, left + kBoxSize - 1, top + kBoxSize - 1);
}

// Being active changes only the tab's colours; the border looks the same either way.
void DrawWindowDecoration(
	Painter& p, BRect content, const char* title, Decoration decoration, bool active)
{
	if (!content.IsValid() || decoration == Decoration::kNone)
		return;
	BRect frame = BorderFrame(content, decoration);
	DrawBorder(p, content, frame);
	if (!HasTab(decoration))
		return;
	DrawTab(p, TabFrame(content, title), title, active);
	// The notches are cut over the finished border, so they have to come after DrawBorder.
	if (decoration == Decoration::kDocument)
		DrawResizeKnob(p, content, frame);
}

} // namespace look
} // namespace kit
