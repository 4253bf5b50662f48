// SPDX-License-Identifier: MIT
#include "server/DecorationLayout.h"

#include "look/Look.h"

#include <algorithm>

namespace kit {

namespace {

// How far along the border from a corner a press takes both of its sides.
constexpr float kCornerReach = 16.0f;

bool Inside(BRect r, BPoint p)
{
	// All four edges count as inside, so neighbouring parts can both hold a point on a shared
	// edge, and the order of the tests in Hit decides. An invalid rectangle, such as the tab of a
	// window without one, holds no point.
	return r.IsValid() && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

} // namespace

// Measures the parts around a content area at (0, 0), then shifts them all by one offset that
// brings the surface's left-top to (0, 0). With a border starting at (-5, -5) and a tab top at
// -24, the offset is (5, 24) and the content starts there.
DecorationLayout::DecorationLayout(
	float width, float height, Decoration decoration, const std::string& title)
{
	const BRect content(0, 0, width, height);
	BRect frame = look::WindowBorderFrame(content, decoration);
	BRect tab = look::WindowTabFrame(content, title.c_str(), decoration);
	BRect surface = frame;
	if (tab.IsValid())
		surface.top = std::min(surface.top, tab.top);
	const float dx = -surface.left;
	const float dy = -surface.top;
	fSurface = surface.OffsetByCopy(dx, dy);
	fContent = content.OffsetByCopy(dx, dy);
	fFrame = frame.OffsetByCopy(dx, dy);
	if (tab.IsValid()) {
		fTab = tab.OffsetByCopy(dx, dy);
		// Both boxes come from the tab already shifted, so they need no offset of their own.
		fCloseBox = look::WindowCloseBox(fTab);
		fZoomBox = look::WindowZoomBox(fTab);
	}
}

DecorationHit DecorationLayout::Hit(BPoint where, bool resizableH, bool resizableV) const
{
	DecorationHit hit;
	if (Inside(fContent, where)) {
		hit.part = DecorationPart::kContent;
		return hit;
	}
	if (Inside(fTab, where)) {
		hit.part = Inside(fCloseBox, where) ? DecorationPart::kCloseBox
			: Inside(fZoomBox, where)		? DecorationPart::kZoomBox
											: DecorationPart::kTab;
		return hit;
	}
	if (!Inside(fFrame, where))
		return hit;
	hit.part = DecorationPart::kBorder;
	const bool left = where.x < fContent.left;
	const bool right = where.x > fContent.right;
	const bool top = where.y < fContent.top;
	const bool bottom = where.y > fContent.bottom;
	const bool nearLeft = where.x < fContent.left + kCornerReach;
	const bool nearRight = where.x > fContent.right - kCornerReach;
	const bool nearTop = where.y < fContent.top + kCornerReach;
	const bool nearBottom = where.y > fContent.bottom - kCornerReach;
	uint32 edges = 0;
	// Near a corner a press takes both sides. With content starting at x = 5, a press on the top
	// border at x = 15 is below 5 + 16, so it gives top and left, 1 | 4 = 5; at x = 60 in a wide
	// window it gives top alone.
	if (top || ((left || right) && nearTop))
		edges |= kEdgeTop;
	if (bottom || ((left || right) && nearBottom))
		edges |= kEdgeBottom;
	if (left || ((top || bottom) && nearLeft))
		edges |= kEdgeLeft;
	if (right || ((top || bottom) && nearRight))
		edges |= kEdgeRight;
	// Masking comes after the corner test, so a corner of a window that resizes one way keeps that
	// side. If nothing remains, the part is still kBorder, which then moves the window.
	if (!resizableH)
		edges &= ~uint32(kEdgeLeft | kEdgeRight);
	if (!resizableV)
		edges &= ~uint32(kEdgeTop | kEdgeBottom);
	hit.edges = edges;
	return hit;
}

} // namespace kit
