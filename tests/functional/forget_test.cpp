// SPDX-License-Identifier: MIT
// `tolvanek --forget`, the one way a user's files go again (removing the
// package leaves them): the volume and the kit's cache of a user of its own,
// with the links, strangers' folders and answers a real home may hold.

#include "support/Program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace tvk;

namespace {

// A user's home with its data and cache folders, and a folder elsewhere
// that links in the volume lead to.
struct Home {
	fs::path home;
	fs::path data;
	fs::path cache;
	fs::path outside;

	fs::path Volume() const { return data / "tolvanek" / "volume"; }
	fs::path Cache() const { return cache / "tolvanek"; }
};

// What a user has after a few runs: a report, the logo, the links to the
// tools (one to a file outside), a link of their own to a folder outside,
// and the kit's fonts.
void PlantFiles(const Home& h)
{
	fs::create_directories(h.Volume() / "home");
	fs::create_directories(h.Volume() / "beos" / "bin");
	WriteFile(h.Volume() / "home" / "TVK_Report.txt", "CheckBFS: checking /boot\n");
	WriteFile(h.Volume() / "home" / "logo.bmp", "BM");
	fs::create_symlink(h.outside / "CheckBFS", h.Volume() / "beos" / "bin" / "CheckBFS");
	fs::create_symlink(h.outside, h.Volume() / "home" / "elsewhere");
	fs::create_directories(h.Cache());
	WriteFile(h.Cache() / "fonts-0123456789abcdef", "fonts\n");
}

// A uid that is not ours, for folders of another user.
uid_t OtherUser()
{
	return geteuid() == 65534 ? 65533 : 65534;
}

void GiveAway(const fs::path& path)
{
	ASSERT_EQ(lchown(path.c_str(), OtherUser(), OtherUser()), 0) << path;
}

class Forget : public ::testing::Test {
protected:
	// Runs the built command with `args`, `answer` on its standard input
	// (none: it reads the end of input at once); returns the exit status.
	int Run(const Home& h, const std::vector<std::string>& args, const char* answer,
		std::string* output)
	{
		const std::string command = (BinaryDir() / "packaging" / "tolvanek").string();
		std::vector<std::string> argv = {"/bin/bash", command};
		std::map<std::string, std::string> env = {{"HOME", h.home.string()},
			{"XDG_DATA_HOME", h.data.string()}, {"XDG_CACHE_HOME", h.cache.string()}};
		if (answer != nullptr) {
			WriteFile(h.home.parent_path() / "answer", answer);
			argv = {"/bin/bash", "-c", "exec /bin/bash \"$0\" \"$@\" <\"$TVK_ANSWER\"", command};
			env["TVK_ANSWER"] = (h.home.parent_path() / "answer").string();
		}
		argv.insert(argv.end(), args.begin(), args.end());
		fs::path log = h.home.parent_path() / "log";
		fs::create_directories(log);
		Process process(argv, env, log);
		int status = process.Wait(30000);
		*output = process.Stdout() + process.Stderr();
		return status;
	}

	TempDir fDir;
};

} // namespace

TEST_F(Forget, RemovesTheVolumeAndCacheOnlyWhenAskedAndSafe)
{
	struct Case {
		const char* name;
		std::vector<std::string> args;
		const char* answer; // standard input; nullptr: none
		std::function<void(const Home&)> plant;
		bool needsRoot; // gives a folder to another user
		int status;
		bool removed; // the volume and the cache are gone (else: all still there)
		const char* says;
	};
	const Case cases[] = {
		{"nothing there", {"--forget"}, nullptr, [](const Home&) {}, false, 0, true,
			"nothing to forget"},
		{"--yes", {"--forget", "--yes"}, nullptr, PlantFiles, false, 0, true, "removed "},
		{"--yes first", {"--yes", "--forget"}, nullptr, PlantFiles, false, 0, true, "removed "},
		{"answered y", {"--forget"}, "y\n", PlantFiles, false, 0, true, "Remove them? [y/N]"},
		{"answered n", {"--forget"}, "n\n", PlantFiles, false, 1, false, "nothing removed"},
		{"no answer", {"--forget"}, nullptr, PlantFiles, false, 1, false, "nothing removed"},
		{"the volume is a link out", {"--forget", "--yes"}, nullptr,
			[](const Home& h) {
				PlantFiles(h);
				fs::rename(h.Volume(), h.outside / "volume");
				fs::create_symlink(h.outside / "volume", h.Volume());
			},
			false, 1, false, "is a symbolic link, not a folder"},
		{"the cache is a link out", {"--forget", "--yes"}, nullptr,
			[](const Home& h) {
				PlantFiles(h);
				fs::rename(h.Cache(), h.outside / "cache");
				fs::create_symlink(h.outside / "cache", h.Cache());
			},
			false, 1, false, "is a symbolic link, not a folder"},
		{"a folder in the volume is another user's", {"--forget", "--yes"}, nullptr,
			[](const Home& h) {
				PlantFiles(h);
				GiveAway(h.Volume() / "home");
			},
			true, 1, false, "belongs to user"},
		{"the volume's folder is another user's", {"--forget", "--yes"}, nullptr,
			[](const Home& h) {
				PlantFiles(h);
				GiveAway(h.data / "tolvanek");
			},
			true, 1, false, "belongs to user"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		if (c.needsRoot && geteuid() != 0) {
			std::cout << "[ skipped  ] " << c.name << ": only root gives a folder away\n";
			continue;
		}
		fs::path root = fDir.Path() / c.name;
		Home h{root / "home", root / "home" / "data", root / "home" / "cache", root / "outside"};
		for (const fs::path& folder : {h.data, h.cache, h.outside})
			fs::create_directories(folder);
		WriteFile(h.outside / "CheckBFS", "the tool\n");
		WriteFile(h.outside / "keep.txt", "not the volume's\n");
		c.plant(h);
		const bool planted = fs::exists(h.Volume() / "home" / "TVK_Report.txt");

		std::string output;
		EXPECT_EQ(Run(h, c.args, c.answer, &output), c.status) << output;
		EXPECT_NE(output.find(c.says), std::string::npos) << output;
		if (c.removed) {
			EXPECT_FALSE(fs::exists(fs::symlink_status(h.Volume()))) << output;
			EXPECT_FALSE(fs::exists(fs::symlink_status(h.Cache()))) << output;
			EXPECT_FALSE(fs::exists(fs::symlink_status(h.data / "tolvanek"))) << output;
		} else if (planted) {
			EXPECT_EQ(
				ReadFile(h.Volume() / "home" / "TVK_Report.txt"), "CheckBFS: checking /boot\n");
			EXPECT_TRUE(fs::is_symlink(h.Volume() / "beos" / "bin" / "CheckBFS"));
			EXPECT_EQ(ReadFile(h.Cache() / "fonts-0123456789abcdef"), "fonts\n");
		}
		// Nothing a link led to, and nothing beside the two folders.
		EXPECT_EQ(ReadFile(h.outside / "CheckBFS"), "the tool\n");
		EXPECT_EQ(ReadFile(h.outside / "keep.txt"), "not the volume's\n");
		EXPECT_TRUE(fs::is_directory(h.data));
		EXPECT_TRUE(fs::is_directory(h.cache));
	}
}

// The folder the volume is in is the command's own, but what else a user put
// there is not: it stays, with the folder, and the command says so.
TEST_F(Forget, KeepsWhatElseIsBesideTheVolume)
{
	fs::path root = fDir.Path();
	Home h{root / "home", root / "home" / "data", root / "home" / "cache", root / "outside"};
	fs::create_directories(h.outside);
	PlantFiles(h);
	WriteFile(h.data / "tolvanek" / "notes.txt", "mine\n");

	std::string output;
	EXPECT_EQ(Run(h, {"--forget", "--yes"}, nullptr, &output), 0) << output;
	EXPECT_FALSE(fs::exists(fs::symlink_status(h.Volume())));
	EXPECT_FALSE(fs::exists(fs::symlink_status(h.Cache())));
	EXPECT_EQ(ReadFile(h.data / "tolvanek" / "notes.txt"), "mine\n");
	EXPECT_NE(output.find("kept " + (h.data / "tolvanek").string()), std::string::npos) << output;
}
