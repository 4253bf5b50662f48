// SPDX-License-Identifier: MIT
// The double-click rule every backend counts presses by.

#include "server/Clicks.h"

#include <gtest/gtest.h>

namespace {

using kit::ClickCounter;

struct Press {
	uint64_t window;
	uint32_t button;
	uint32_t timeMs;
	double x, y;
};

struct ClickCase {
	const char* name;
	Press first, second;
	int32_t clicks; // what the second press makes
};

// GoogleTest finds this through the type's namespace and prints the case's name instead of its
// bytes.
void PrintTo(const ClickCase& c, std::ostream* out)
{
	*out << c.name;
}

// The limits are tried from both sides: 500 ms still counts and 501 does not, 4 pixels on both
// axes count and 5 on one do not. From 0xffffff00 to 0x40 is 0x140, or 320 ms, in unsigned 32-bit
// arithmetic, so the wrap does not break a double click.
const ClickCase kClickCases[] = {
	{"SamePlaceSoon", {7, 1, 1000, 50, 80}, {7, 1, 1200, 50, 80}, 2},
	{"AtTheLastMillisecond", {7, 1, 1000, 50, 80}, {7, 1, 1500, 50, 80}, 2},
	{"OneMillisecondLate", {7, 1, 1000, 50, 80}, {7, 1, 1501, 50, 80}, 1},
	{"FourPixelsAwayEachWay", {7, 1, 1000, 50, 80}, {7, 1, 1100, 46, 84}, 2},
	{"FivePixelsRight", {7, 1, 1000, 50, 80}, {7, 1, 1100, 55, 80}, 1},
	{"FivePixelsUp", {7, 1, 1000, 50, 80}, {7, 1, 1100, 50, 75}, 1},
	{"AnotherButton", {7, 1, 1000, 50, 80}, {7, 3, 1100, 50, 80}, 1},
	{"AnotherWindow", {7, 1, 1000, 50, 80}, {8, 1, 1100, 50, 80}, 1},
	{"AcrossTheClocksWrap", {7, 1, 0xffffff00u, 50, 80}, {7, 1, 0x40, 50, 80}, 2},
	{"ClockGoingBack", {7, 1, 1000, 50, 80}, {7, 1, 900, 50, 80}, 1},
};

class DoubleClick : public testing::TestWithParam<ClickCase> {};

TEST_P(DoubleClick, SecondPressCountsAsTheRuleSays)
{
	const ClickCase& c = GetParam();
	// A new counter for each case, so the first press makes 1 whatever ran before.
	ClickCounter counter;
	EXPECT_EQ(
		counter.Press(c.first.window, c.first.button, c.first.timeMs, c.first.x, c.first.y), 1);
	EXPECT_EQ(
		counter.Press(c.second.window, c.second.button, c.second.timeMs, c.second.x, c.second.y),
		c.clicks);
	EXPECT_EQ(counter.Count(), c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Presses, DoubleClick, testing::ValuesIn(kClickCases),
	[](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST(DoubleClick, EachPressWithinTheRuleAddsOneAndAPauseStartsAgain)
{
	ClickCounter counter;
	EXPECT_EQ(counter.Count(), 0);
	EXPECT_EQ(counter.Press(1, 1, 0, 10, 10), 1);
	EXPECT_EQ(counter.Press(1, 1, 400, 12, 10), 2);
	// Measured from the press before, not the first.
	EXPECT_EQ(counter.Press(1, 1, 800, 14, 10), 3);
	// 600 ms after the press at 800, so the count falls back to 1. The press at 800 still made 3,
	// although it came 800 ms after the first.
	EXPECT_EQ(counter.Press(1, 1, 1400, 14, 10), 1);
}

} // namespace
