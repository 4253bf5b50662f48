// SPDX-License-Identifier: MIT
// The tour a machine without a display gets (`make run`, scripts/tour) draws
// on the kit's virtual screen exactly what docs/screenshots shows: each
// step's screenshot, pixel for pixel. The launcher's every text, frame and
// colour is fixed, so any pixel that moves is a fault, or a change the
// documentation has to follow.
//
// The comparison is made only where FreeType draws as it did for them.

#include "support/Display.h"
#include "support/ScreenshotFonts.h"
#include "support/WindowImage.h"

using namespace tvk;

TEST(Tour, EveryStepLooksExactlyAsTheDocumentationShowsIt)
{
	const std::string missing = MissingPrograms({"bash", "convert"});
	if (!missing.empty())
		GTEST_SKIP() << "the tour needs " << missing << ", which are not installed";
	const std::string notComparable = ScreenshotsNotComparable();
	if (!notComparable.empty())
		GTEST_SKIP() << notComparable;

	// A build of its own for the tour, which writes its screenshots and the
	// launcher's report into it: the programs of this one, a copy of its
	// volume.
	TempDir dir;
	const fs::path build = dir.Path() / "build";
	fs::create_directories(build);
	fs::create_directory_symlink(BinaryDir() / "kit", build / "kit");
	fs::create_directory_symlink(BinaryDir() / "src", build / "src");
	fs::copy(BinaryDir() / "volume", build / "volume", fs::copy_options::recursive);
	const ToolOutput tour =
		RunTool({"bash", (SourceDir() / "scripts" / "tour").string(), build.string()}, {}, 120000);
	ASSERT_TRUE(tour.Ok()) << tour.out << tour.err;

	// NN-name.png for each step, against docs/screenshots/tour-name.png.
	std::map<std::string, fs::path> steps;
	for (const fs::directory_entry& entry : fs::directory_iterator(build / "tour")) {
		const std::string file = entry.path().filename().string();
		if (file.size() > 3 && file[2] == '-')
			steps[file.substr(3)] = entry.path();
	}
	std::set<std::string> documented;
	for (const fs::directory_entry& entry :
		fs::directory_iterator(SourceDir() / "docs" / "screenshots")) {
		const std::string file = entry.path().filename().string();
		if (file.rfind("tour-", 0) == 0)
			documented.insert(file.substr(5));
	}
	EXPECT_EQ(steps.size(), documented.size()) << tour.out;
	for (const auto& [name, shot] : steps) {
		ASSERT_TRUE(documented.count(name)) << "no docs/screenshots/tour-" << name;
		std::string error;
		const WindowImage drawn = ReadPngImage(shot.string(), &error);
		ASSERT_FALSE(drawn.Empty()) << error;
		const WindowImage shown = ReadPngImage(
			(SourceDir() / "docs" / "screenshots" / ("tour-" + name)).string(), &error);
		ASSERT_FALSE(shown.Empty()) << error;
		EXPECT_EQ(Difference(shown, drawn), "") << "the tour's " << name;
	}
}
