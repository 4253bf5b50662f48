// SPDX-License-Identifier: MIT
// When the X server goes away under the launcher, the program ends by itself
// with a message, rather than hanging or dumping core: on the kit's own
// backend (the default) and on SDL's.

#include "support/Display.h"

using namespace tvk;

namespace {

struct LossCase {
	const char* name;
	const char* backend; // KIT_BACKEND; "" for the kit's choice
	bool oneLine; // the message is one line, and the only one
};

const LossCase kLossCases[] = {
	{"X11", "", true},
	// Xlib, under SDL, says it in its own words and lines.
	{"Sdl", "sdl", false},
};

void PrintTo(const LossCase& c, std::ostream* out)
{
	*out << c.name;
}

class DisplayLoss : public testing::TestWithParam<LossCase> {};

} // namespace

TEST_P(DisplayLoss, LauncherEndsWithAMessageWhenTheXServerDies)
{
	std::string missing = MissingPrograms({"Xvfb", "xdotool"});
	if (!missing.empty())
		GTEST_SKIP() << "needs " << missing << ", which are not installed";
	XDisplay display(XDisplay::kBare);
	ASSERT_TRUE(display.Ok()) << display.Error();

	TempDir dir;
	fs::copy(BinaryDir() / "volume", dir.Path() / "volume", fs::copy_options::recursive);
	std::map<std::string, std::string> env = display.Env();
	env["KIT_BACKEND"] = GetParam().backend;
	Process launcher(
		{(SourceDir() / "system" / "boot-volume").string(), (dir.Path() / "volume").string(),
			(BinaryDir() / "src" / "launchcheckbfs").string()},
		env, dir.Path());
	ASSERT_TRUE(WaitUntil([&] { return !display.VisibleIds("launchcheckbfs").empty(); }))
		<< launcher.Stderr();

	display.KillServer();
	int status = launcher.Wait(20000);
	ASSERT_NE(status, -1) << "the launcher is still running without its display";
	EXPECT_GT(status, 0);
	EXPECT_LT(status, 128) << "ended by a signal";
	const std::string said = launcher.Stderr();
	EXPECT_NE(said.find("X"), std::string::npos) << said;
	if (GetParam().oneLine) {
		EXPECT_EQ(status, 1);
		EXPECT_NE(said.find("X server"), std::string::npos) << said;
		EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
	}
}

INSTANTIATE_TEST_SUITE_P(Backends, DisplayLoss, testing::ValuesIn(kLossCases),
	[](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });
