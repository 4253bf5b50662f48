// SPDX-License-Identifier: MIT
#include <Rect.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// Does rectangle arithmetic on the four edges, with sizes as edge distances rounded up to whole
// numbers, and prints rectangles and points to stdout.
int32 BRect::IntegerWidth() const
{
	return static_cast<int32>(std::ceil(right - left));
}

int32 BRect::IntegerHeight() const
{
	return static_cast<int32>(std::ceil(bottom - top));
}

bool BRect::Intersects(BRect r) const
{
	if (!IsValid() || !r.IsValid())
		return false;
	// Touching edges count: 0..10 and 10..20 intersect.
	return r.left <= right && r.right >= left && r.top <= bottom && r.bottom >= top;
}

BRect BRect::operator&(BRect r) const
{
	// Disjoint rectangles give crossed edges: 0..10 and 20..30 become left 20, right 10.
	return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
		std::min(bottom, r.bottom));
}

BRect BRect::operator|(BRect r) const
{
	return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
		std::max(bottom, r.bottom));
}

void BRect::PrintToStream() const
{
	printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom);
}

void BPoint::PrintToStream() const
{
	printf("BPoint(x:%.1f, y:%.1f)\n", x, y);
}
