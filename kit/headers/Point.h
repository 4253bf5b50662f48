// SPDX-License-Identifier: MIT
#ifndef _POINT_H
#define _POINT_H

#include <SupportDefs.h>

// Holds an x, y pair of floats that can be added, subtracted and compared field by field; + and -
// return a new point, while += and -= change the point in place.
class BRect;

class BPoint {
public:
	float x;
	float y;

	BPoint()
		: x(0),
		  y(0)
	{
	}
	BPoint(float X, float Y)
		: x(X),
		  y(Y)
	{
	}

	void Set(float X, float Y)
	{
		x = X;
		y = Y;
	}
	void PrintToStream() const;

	BPoint operator+(const BPoint& p) const { return BPoint(x + p.x, y + p.y); }
	BPoint operator-(const BPoint& p) const { return BPoint(x - p.x, y - p.y); }
	BPoint& operator+=(const BPoint& p)
	{
		x += p.x;
		y += p.y;
		return *this;
	}
	BPoint& operator-=(const BPoint& p)
	{
		x -= p.x;
		y -= p.y;
		return *this;
	}
	// Compares the floats exactly, with no tolerance for rounding.
	bool operator==(const BPoint& p) const { return x == p.x && y == p.y; }
	bool operator!=(const BPoint& p) const { return !(*this == p); }
};

const BPoint B_ORIGIN(0, 0);

#endif
