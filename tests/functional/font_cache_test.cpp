// SPDX-License-Identifier: MIT
// The fonts the kit keeps between runs, on the headless screen: the welcome
// alert a start draws from its cache entry is the one fontconfig's own
// choice draws, pixel for pixel.

#include "support/LauncherTitles.h"
#include "support/Program.h"
#include "support/Users.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace tvk;

namespace {

class HeadlessFontCache : public testing::Test {
protected:
	fs::path CacheHome() const { return fDir.Path() / "cache"; }

	// One start with the given cache folder (or, when it is empty, the one
	// in `userHome`): the welcome alert's screenshot (PNG bytes), or "".
	std::string WelcomeAlert(
		const fs::path& cacheHome, const std::string& name, const fs::path& userHome = {})
	{
		const fs::path work = fDir.Path() / name;
		const fs::path home = work / "home";
		fs::create_directories(work / "automation");
		fs::copy(BinaryDir() / "volume" / "home", home, fs::copy_options::recursive);
		std::map<std::string, std::string> env = {{"KIT_BACKEND", "headless"},
			{"KIT_AUTOMATION", (work / "automation").string()},
			{"XDG_CACHE_HOME", cacheHome.string()}};
		if (!userHome.empty())
			env["HOME"] = userHome.string();
		Process launcher({(BinaryDir() / "src" / "launchcheckbfs").string()}, env, work, home);
		const std::string socket =
			kit::Remote::WaitForSocket((work / "automation").string(), "launchcheckbfs", 20000);
		kit::Remote remote;
		if (socket.empty() || !remote.Connect(socket)) {
			ADD_FAILURE() << "no automation socket; stderr:\n" << launcher.Stderr();
			return std::string();
		}
		json waited = remote.Wait(kWelcomeTitle, "shown", 20000);
		EXPECT_TRUE(waited.value("ok", false)) << waited.dump();
		const fs::path shot = work / "welcome.png";
		json reply = remote.Screenshot(kWelcomeTitle, shot.string());
		EXPECT_TRUE(reply.value("ok", false)) << reply.dump();
		return fs::exists(shot) ? ReadFile(shot) : std::string();
	}

	size_t Entries() const { return EntriesIn(CacheHome() / "tolvanek"); }

	static size_t EntriesIn(const fs::path& folder)
	{
		size_t count = 0;
		std::error_code error;
		for (const auto& item : fs::directory_iterator(folder, error))
			count += item.path().filename().string().rfind("fonts-", 0) == 0;
		return count;
	}

	// The one entry, its regular face changed to `path`.
	void PointEntryAt(const fs::path& path)
	{
		fs::path entry;
		for (const auto& item : fs::directory_iterator(CacheHome() / "tolvanek"))
			entry = item.path();
		ASSERT_FALSE(entry.empty());
		std::string text = ReadFile(entry);
		const size_t at = text.find("\nregular ");
		ASSERT_NE(at, std::string::npos) << text;
		const size_t end = text.find('\n', at + 1);
		text.replace(at + 1, end - at - 1, "regular 0 " + path.string());
		WriteFile(entry, text);
	}

	TempDir fDir;
};

// No cache at all (its folder cannot be made: the parent is a file), the
// start that makes the entry and the start that uses it draw the same.
TEST_F(HeadlessFontCache, AlertIsTheSameWithoutTheCacheWhenMakingItAndFromIt)
{
	ASSERT_NE(getenv("FONTCONFIG_FILE"), nullptr) << "the tests run with FONTCONFIG_FILE set";
	WriteFile(fDir.Path() / "not-a-folder", "");
	const std::string uncached = WelcomeAlert(fDir.Path() / "not-a-folder", "uncached");
	ASSERT_FALSE(uncached.empty());
	fs::create_directories(CacheHome());
	fs::permissions(CacheHome(), fs::perms::owner_all);
	const std::string making = WelcomeAlert(CacheHome(), "making");
	EXPECT_EQ(Entries(), 1u) << "the first start left no entry";
	const std::string cached = WelcomeAlert(CacheHome(), "cached");
	EXPECT_TRUE(making == uncached) << "the start that made the entry drew differently";
	EXPECT_TRUE(cached == uncached) << "the start from the entry drew differently";
	EXPECT_EQ(Entries(), 1u);
}

// An entry whose face names something that is not a regular file (a pipe
// that no one writes would hold the start in open() for good, a folder or
// a device) is not used: the start draws what fontconfig's own choice draws.
TEST_F(HeadlessFontCache, AFaceThatIsNoRegularFileIsNotOpened)
{
	const std::string uncached = WelcomeAlert(fDir.Path() / "none", "uncached");
	ASSERT_FALSE(uncached.empty());
	fs::create_directories(CacheHome());
	fs::permissions(CacheHome(), fs::perms::owner_all);
	ASSERT_FALSE(WelcomeAlert(CacheHome(), "making").empty());
	ASSERT_EQ(Entries(), 1u);
	const fs::path pipe = fDir.Path() / "font.pipe";
	ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << strerror(errno);
	for (const fs::path& face : {pipe, fDir.Path(), fs::path("/dev/zero")}) {
		SCOPED_TRACE(face);
		ASSERT_NO_FATAL_FAILURE(PointEntryAt(face));
		EXPECT_TRUE(WelcomeAlert(CacheHome(), "not-a-font") == uncached);
		fs::remove_all(fDir.Path() / "not-a-font");
	}
}

// Root, run with another user's HOME (as `sudo -E` keeps it), keeps no cache
// in that home: neither through a ~/.cache the user made a link into a
// folder of root's, nor in a ~/.cache of the user's own.
TEST_F(HeadlessFontCache, NoEntryIsWrittenThroughAnotherUsersFolders)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "only root can give a home to another user";
	int hold = -1;
	const uid_t user = UnusedUser(&hold);
	ASSERT_NE(user, 0u) << "no unused user id";
	const fs::path rootsFolder = fDir.Path() / "roots";
	struct Case {
		const char* name;
		bool link;
	};
	for (const Case& c : {Case{"link", true}, Case{"folder", false}}) {
		SCOPED_TRACE(c.name);
		const fs::path home = fDir.Path() / (std::string(c.name) + "-home");
		fs::create_directories(home);
		fs::create_directories(rootsFolder);
		fs::permissions(rootsFolder, fs::perms::owner_all);
		if (c.link) {
			fs::create_directory_symlink(rootsFolder, home / ".cache");
			ASSERT_EQ(lchown((home / ".cache").c_str(), user, user), 0);
		} else {
			fs::create_directories(home / ".cache");
			fs::permissions(home / ".cache", fs::perms::owner_all);
			ASSERT_EQ(chown((home / ".cache").c_str(), user, user), 0);
		}
		ASSERT_EQ(chown(home.c_str(), user, user), 0);
		EXPECT_FALSE(WelcomeAlert("", std::string(c.name) + "-run", home).empty());
		EXPECT_FALSE(fs::exists(rootsFolder / "tolvanek")) << "root's cache went into its folder";
		EXPECT_FALSE(fs::exists(fs::symlink_status(home / ".cache" / "tolvanek")))
			<< "root's cache went into the other user's home";
		fs::remove_all(rootsFolder);
	}
	close(hold);
}

} // namespace
