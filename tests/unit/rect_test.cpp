// SPDX-License-Identifier: MIT
// BRect and BPoint as values: inclusive edges, and what intersecting,
// joining, moving and insetting them give.
#include <Point.h>
#include <Rect.h>

#include <gtest/gtest.h>

TEST(Rect, EdgesAreInclusive)
{
	BRect r(0, 0, 70, 30);
	// Width() is right minus left, so a rectangle that covers 71 pixel columns reports 70.
	EXPECT_EQ(r.Width(), 70);
	EXPECT_EQ(r.IntegerWidth(), 70);
	EXPECT_TRUE(r.Contains(BPoint(70, 30)));
	EXPECT_FALSE(r.Contains(BPoint(70.5, 30)));
	r.OffsetBy(0, 35);
	EXPECT_EQ(r, BRect(0, 35, 70, 65));
	BRect t(0, 0, 180, 27);
	t.InsetBy(5, 5);
	EXPECT_EQ(t, BRect(5, 5, 175, 22));
	t.InsetBy(0.5, 0.5);
	EXPECT_EQ(t, BRect(5.5, 5.5, 174.5, 21.5));
	EXPECT_FALSE(BRect().IsValid());
	EXPECT_EQ(BRect(0, 0, 10, 10) & BRect(5, 5, 20, 20), BRect(5, 5, 10, 10));
	EXPECT_EQ(BRect(0, 0, 10, 10) | BRect(5, 5, 20, 20), BRect(0, 0, 20, 20));
	// The larger left edge is 11 and the smaller right edge 10, so nothing is shared and the
	// result is invalid.
	EXPECT_FALSE((BRect(0, 0, 10, 10) & BRect(11, 0, 20, 10)).IsValid());
}

TEST(Rect, IntersectionAndUnion)
{
	BRect a(0, 0, 70, 30);
	BRect b(50, 20, 100, 65);
	EXPECT_EQ(a & b, BRect(50, 20, 70, 30));
	EXPECT_EQ(a | b, BRect(0, 0, 100, 65));
	EXPECT_TRUE(a.Intersects(b));
	// The two share just the point (70, 30), which is enough; starting at 71 is not, even though
	// no whole column lies between them.
	EXPECT_TRUE(a.Intersects(BRect(70, 30, 80, 40))) << "edges are inclusive";
	EXPECT_FALSE(a.Intersects(BRect(71, 0, 80, 30)));
	EXPECT_FALSE(a.Intersects(BRect()));
	EXPECT_FALSE((a & BRect(80, 0, 90, 10)).IsValid());
	EXPECT_EQ(a.IntegerWidth(), 70);
	EXPECT_EQ(a.IntegerHeight(), 30);
}
