// SPDX-License-Identifier: MIT
// When the X11 backend tells the window manager a resize is drawn
// (_NET_WM_SYNC_REQUEST): only once a frame of the configured size has gone
// to the X server, never for a frame of the size before, and once only.

#include "server/x11/ResizeSync.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using kit::x11::ResizeSync;

namespace {

// One thing that happens to a window, and the counter value it must set
// then (none: the counter stays as it is).
struct Step {
	enum Kind { kRequest, kConfigure, kSent } kind;
	int64 value; // kRequest: the manager's number
	int32 width, height; // kConfigure: the frame that answers it; kSent: the frame sent
	int32 sentWidth = 0, sentHeight = 0; // kConfigure: the last frame sent
	std::optional<int64> counter = std::nullopt;
};

struct SyncCase {
	const char* name;
	std::vector<Step> steps;
};

void PrintTo(const SyncCase& c, std::ostream* out)
{
	*out << c.name;
}

Step Request(int64 value)
{
	return {Step::kRequest, value, 0, 0};
}
Step Configure(int32 w, int32 h, int32 sentW, int32 sentH, std::optional<int64> counter = {})
{
	return {Step::kConfigure, 0, w, h, sentW, sentH, counter};
}
Step Sent(int32 w, int32 h, std::optional<int64> counter = {})
{
	return {Step::kSent, 0, w, h, 0, 0, counter};
}

const SyncCase kCases[] = {
	{"GrowsThenItsFrameComes",
		{Request(5), Configure(400, 200, 321, 66), Sent(321, 66), Sent(400, 200, 5),
			Sent(400, 200)}},
	{"MovedOnlyIsDoneAtOnce", {Request(9), Configure(321, 66, 321, 66, 9), Sent(321, 66)}},
	{"NoNumberNoCounter", {Configure(400, 200, 321, 66), Sent(400, 200)}},
	// The program drew the size itself before the manager's configure came.
	{"AlreadyDrawnBeforeTheConfigure",
		{Request(3), Sent(400, 200), Configure(400, 200, 400, 200, 3), Sent(400, 200)}},
	// The manager asks again before the first is drawn: the newer number
	// covers both, and the frame of the older size answers nothing.
	{"NewerRequestTakesOver",
		{Request(1), Configure(400, 200, 321, 66), Request(2), Configure(450, 220, 321, 66),
			Sent(400, 200), Sent(450, 220, 2)}},
	// A second notice of the same configure (the manager's own, after the
	// server's) waits on the same frame.
	{"SecondNoticeOfTheSameSize",
		{Request(7), Configure(400, 200, 321, 66), Configure(400, 200, 321, 66), Sent(400, 200, 7),
			Sent(400, 200)}},
	{"WideNumbers", {Request(int64(1) << 40 | 3), Configure(10, 10, 10, 10, int64(1) << 40 | 3)}},
};

class ResizeSyncSteps : public testing::TestWithParam<SyncCase> {};

TEST_P(ResizeSyncSteps, SetTheCounterOnlyOnceTheNewSizeIsSent)
{
	ResizeSync sync;
	int index = 0;
	for (const Step& step : GetParam().steps) {
		SCOPED_TRACE("step " + std::to_string(index++));
		std::optional<int64> counter;
		switch (step.kind) {
			case Step::kRequest:
				sync.Requested(step.value);
				continue;
			case Step::kConfigure:
				counter = sync.Configured(step.width, step.height, step.sentWidth, step.sentHeight);
				break;
			case Step::kSent:
				counter = sync.Sent(step.width, step.height);
				break;
		}
		EXPECT_EQ(counter, step.counter);
	}
}

INSTANTIATE_TEST_SUITE_P(Resizes, ResizeSyncSteps, testing::ValuesIn(kCases),
	[](const testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });

} // namespace
