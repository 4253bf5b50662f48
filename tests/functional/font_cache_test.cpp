// SPDX-License-Identifier: MIT
// The fonts the kit keeps between runs, on the headless screen: the welcome
// alert a start draws from its cache entry is the one fontconfig's own
// choice draws, pixel for pixel.

#include "support/LauncherTitles.h"
#include "support/Program.h"

#include <sys/stat.h>

using namespace tvk;

namespace {

class HeadlessFontCache : public testing::Test {
protected:
	fs::path CacheHome() const { return fDir.Path() / "cache"; }

	// One start with the given cache folder: the welcome alert's screenshot
	// (PNG bytes), or "" with the reason in `failure`.
	std::string WelcomeAlert(const fs::path& cacheHome, const std::string& name)
	{
		const fs::path work = fDir.Path() / name;
		const fs::path home = work / "home";
		fs::create_directories(work / "automation");
		fs::copy(BinaryDir() / "volume" / "home", home, fs::copy_options::recursive);
		Process launcher({(BinaryDir() / "src" / "launchcheckbfs").string()},
			{{"KIT_BACKEND", "headless"}, {"KIT_AUTOMATION", (work / "automation").string()},
				{"XDG_CACHE_HOME", cacheHome.string()}},
			work, home);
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

	size_t Entries() const
	{
		size_t count = 0;
		std::error_code error;
		for (const auto& item : fs::directory_iterator(CacheHome() / "tolvanek", error))
			count += item.path().filename().string().rfind("fonts-", 0) == 0;
		return count;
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

} // namespace
