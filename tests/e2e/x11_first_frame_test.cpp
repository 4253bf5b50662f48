// SPDX-License-Identifier: MIT
// A window shows when its program shows it, whether or not the program has
// drawn it yet, on a bare X server as under a window manager: a program
// slow to draw its first frame (tests/programs/slow_paint.cpp waits in its
// first Draw until the test lets it go) must not look as if it had not
// started. Once drawn, the window shows the frame.

#include "support/Display.h"

using namespace tvk;

namespace {

const char* kClass = "slow-paint";
const char* kTitle = "Slow paint";
const Rgb kDrawn = {200, 40, 160};

struct Case {
	const char* name;
	XDisplay::WindowManager manager;
};

void PrintTo(const Case& c, std::ostream* out)
{
	*out << c.name;
}

const Case kCases[] = {
	{"Bare", XDisplay::kBare},
	{"Openbox", XDisplay::kOpenbox},
};

class SlowFirstFrame : public testing::TestWithParam<Case> {
protected:
	void SetUp() override
	{
		const std::string missing = MissingPrograms(GetParam().manager == XDisplay::kOpenbox
				? std::vector<std::string>{"Xvfb", "openbox"}
				: std::vector<std::string>{"Xvfb"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fDisplay = std::make_unique<XDisplay>(GetParam().manager);
		ASSERT_TRUE(fDisplay->Ok()) << fDisplay->Error();
	}

	std::unique_ptr<XDisplay> fDisplay;
	TempDir fDir;
};

TEST_P(SlowFirstFrame, TheWindowShowsBeforeItIsDrawnAndThenShowsTheFrame)
{
	const fs::path go = fDir.Path() / "go";
	Process program({(BinaryDir() / "tests" / "slow-paint").string(), go.string()}, fDisplay->Env(),
		fDir.Path());
	const std::optional<XWindow> window = fDisplay->AwaitWindow(kClass, kTitle);
	ASSERT_TRUE(window.has_value()) << "the window did not show while its program drew it\n"
									<< program.Stderr();
	WriteFile(go, "");
	Rgb seen;
	const bool drawn = Eventually(
		[&] {
			std::string error;
			seen = fDisplay->Shoot(&error).At(
				window->ScreenX(window->width / 2), window->ScreenY(window->height / 2));
			return seen == kDrawn;
		},
		kPatienceMs);
	EXPECT_TRUE(drawn) << "the window shows " << seen << " where the frame has " << kDrawn << "\n"
					   << program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Managers, SlowFirstFrame, testing::ValuesIn(kCases),
	[](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
