// SPDX-License-Identifier: MIT
// A window shows when its program shows it, whether or not the program has
// drawn it yet, on a bare X server as under a window manager: a program
// slow to draw its first frame (tests/programs/slow_paint.cpp waits in its
// first Draw until the test lets it go) must not look as if it had not
// started. Once drawn, the window shows the frame, and shows it again
// whenever it was covered.

#include "support/Display.h"

#include <xcb/xcb.h>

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

// Drawn at once, the window is mapped with its first frame where nobody
// frames it; what a window laid over it and taken away again uncovers is
// that frame, not the server's backdrop, both times.
TEST_P(SlowFirstFrame, AWindowDrawnAtOnceShowsItsFrameAgainWhenUncovered)
{
	const fs::path go = fDir.Path() / "go";
	WriteFile(go, "");
	Process program({(BinaryDir() / "tests" / "slow-paint").string(), go.string()}, fDisplay->Env(),
		fDir.Path());
	const std::optional<XWindow> window = fDisplay->AwaitWindow(kClass, kTitle);
	ASSERT_TRUE(window.has_value()) << program.Stderr();
	Rgb seen;
	auto shows = [&](Rgb colour) {
		return Eventually(
			[&] {
				std::string error;
				seen = fDisplay->Shoot(&error).At(
					window->ScreenX(window->width / 2), window->ScreenY(window->height / 2));
				return seen == colour;
			},
			kPatienceMs);
	};
	ASSERT_TRUE(shows(kDrawn)) << "the window shows " << seen << "\n" << program.Stderr();

	xcb_connection_t* x = xcb_connect(fDisplay->Name().c_str(), nullptr);
	ASSERT_EQ(xcb_connection_has_error(x), 0);
	const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
	for (int round = 0; round < 2; round++) {
		// Override-redirect, so that no window manager moves or frames it.
		const xcb_window_t cover = xcb_generate_id(x);
		const uint32_t values[] = {0x000000u, 1};
		xcb_create_window(x, XCB_COPY_FROM_PARENT, cover, screen->root, int16_t(window->left),
			int16_t(window->top), uint16_t(window->width), uint16_t(window->height), 0,
			XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
			XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
		xcb_map_window(x, cover);
		xcb_flush(x);
		EXPECT_TRUE(shows(Rgb{0, 0, 0})) << "the cover never showed, round " << round;
		xcb_destroy_window(x, cover);
		xcb_flush(x);
		EXPECT_TRUE(shows(kDrawn))
			<< "uncovered in round " << round << ", the window shows " << seen << "\n"
			<< program.Stderr();
	}
	xcb_disconnect(x);
}

INSTANTIATE_TEST_SUITE_P(Managers, SlowFirstFrame, testing::ValuesIn(kCases),
	[](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
