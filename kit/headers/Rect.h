// SPDX-License-Identifier: MIT
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>

// Edges are inclusive: BRect(0, 0, 70, 30) covers 71 x 31 pixels.
class BRect {
public:
	float left;
	float top;
	float right;
	float bottom;

	// Starts out empty: since edges are inclusive, four zeros would already cover one pixel, so
	// right and bottom are -1 and IsValid gives false.
	BRect()
		: left(0),
		  top(0),
		  right(-1),
		  bottom(-1)
	{
	}
	BRect(float l, float t, float r, float b)
		: left(l),
		  top(t),
		  right(r),
		  bottom(b)
	{
	}
	// The corners are stored as given, not sorted, so swapped ones give a rectangle that is not
	// valid.
	BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x),
		  top(leftTop.y),
		  right(rightBottom.x),
		  bottom(rightBottom.y)
	{
	}

	void Set(float l, float t, float r, float b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
	}

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }

	// The distance between the edges, one less than the pixels covered: 0 to 70 gives 70 for 71
	// pixels.
	float Width() const { return right - left; }
	float Height() const { return bottom - top; }
	int32 IntegerWidth() const;
	int32 IntegerHeight() const;

	bool IsValid() const { return left <= right && top <= bottom; }

	void OffsetBy(float dx, float dy)
	{
		left += dx;
		right += dx;
		top += dy;
		bottom += dy;
	}
	void OffsetBy(BPoint d) { OffsetBy(d.x, d.y); }
	// Shifts by the difference from the present left-top, which keeps the size: with left 10 and
	// right 50, moving to x 30 adds 20 to both.
	void OffsetTo(float x, float y) { OffsetBy(x - left, y - top); }
	void OffsetTo(BPoint p) { OffsetTo(p.x, p.y); }
	BRect OffsetByCopy(float dx, float dy) const
	{
		BRect r(*this);
		r.OffsetBy(dx, dy);
		return r;
	}
	BRect OffsetToCopy(float x, float y) const
	{
		BRect r(*this);
		r.OffsetTo(x, y);
		return r;
	}

	// Both opposite edges move, so the width shrinks by twice dx: 0 to 70 inset by 5 becomes 5 to
	// 65. Negative values grow the rectangle, and large ones can leave it invalid.
	void InsetBy(float dx, float dy)
	{
		left += dx;
		right -= dx;
		top += dy;
		bottom -= dy;
	}
	void InsetBy(BPoint d) { InsetBy(d.x, d.y); }
	BRect InsetByCopy(float dx, float dy) const
	{
		BRect r(*this);
		r.InsetBy(dx, dy);
		return r;
	}

	bool Contains(BPoint p) const
	{
		return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
	}
	bool Contains(BRect r) const
	{
		return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
	}
	bool Intersects(BRect r) const;

	BRect operator&(BRect r) const; // intersection
	BRect operator|(BRect r) const; // union
	bool operator==(BRect r) const
	{
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	bool operator!=(BRect r) const { return !(*this == r); }

	void PrintToStream() const;
};

#endif
