// When the X server goes away under the launcher, the program ends by itself
// with a message, rather than hanging or dumping core.

#include "support/Display.h"

using namespace tvk;

TEST(DisplayLoss, LauncherEndsWithAMessageWhenTheXServerDies)
{
	std::string missing = MissingPrograms({"Xvfb", "xdotool"});
	if (!missing.empty())
		GTEST_SKIP() << "needs " << missing << ", which are not installed";
	XDisplay display(XDisplay::kBare);
	ASSERT_TRUE(display.Ok()) << display.Error();

	TempDir dir;
	fs::copy(BinaryDir() / "volume", dir.Path() / "volume", fs::copy_options::recursive);
	std::map<std::string, std::string> env = display.Env();
	env["KIT_BACKEND"] = "sdl";
	Process launcher({(SourceDir() / "system" / "boot-volume").string(),
		(dir.Path() / "volume").string(), (BinaryDir() / "src" / "launchcheckbfs").string()},
		env, dir.Path());
	ASSERT_TRUE(WaitUntil([&] { return !display.VisibleIds("launchcheckbfs").empty(); }))
		<< launcher.Stderr();

	display.KillServer();
	int status = launcher.Wait(20000);
	ASSERT_NE(status, -1) << "the launcher is still running without its display";
	EXPECT_GT(status, 0);
	EXPECT_LT(status, 128) << "ended by a signal";
	EXPECT_NE(launcher.Stderr().find("X"), std::string::npos) << launcher.Stderr();
}
