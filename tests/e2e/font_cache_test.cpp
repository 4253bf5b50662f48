// SPDX-License-Identifier: MIT
// The fonts the kit keeps between runs ($XDG_CACHE_HOME/tolvanek): the real
// launcher on a real X server, its welcome alert read back from the screen.
// An entry that still holds is used; one that is stale, broken or could have
// been written by anyone but the user changes nothing on the screen, and is
// made again where the user's own folder allows.

#include "support/Display.h"
#include "support/LauncherTitles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace tvk;

namespace {

const char* kLauncherClass = "launchcheckbfs";

// The faces the tests' fonts.conf lets fontconfig choose from.
const char* kNimbusRegular = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const char* kDejaVuRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

XDisplay* gDisplay = nullptr;
std::string gMissing;

class BareX11 : public testing::Environment {
public:
	void SetUp() override
	{
		gMissing = MissingPrograms({"Xvfb", "xdotool", "xwd", "xwininfo"});
		if (gMissing.empty())
			gDisplay = new XDisplay(XDisplay::kBare);
	}
	void TearDown() override
	{
		delete gDisplay;
		gDisplay = nullptr;
	}
};

testing::Environment* const kBareX11 = testing::AddGlobalTestEnvironment(new BareX11);

// One start of the launcher, in a copy of its home folder, with the font
// configuration and cache folder given; what its welcome alert showed.
Screenshot WelcomeAlert(const fs::path& fontsConf, const fs::path& cacheHome, const fs::path& work,
	std::string* failure)
{
	const fs::path home = work / "home";
	fs::remove_all(home);
	fs::copy(BinaryDir() / "volume" / "home", home, fs::copy_options::recursive);
	const fs::path output = work / "output";
	fs::create_directories(output);
	std::map<std::string, std::string> env = gDisplay->Env();
	env["KIT_BACKEND"] = "";
	env["FONTCONFIG_FILE"] = fontsConf.string();
	env["XDG_CACHE_HOME"] = cacheHome.string();
	auto launcher = std::make_unique<Process>(
		std::vector<std::string>{(BinaryDir() / "src" / "launchcheckbfs").string()}, env, output,
		home);
	// Its windows go with its connection, before the next start looks for its own.
	auto end = [&] {
		launcher.reset();
		WaitUntil([] { return gDisplay->VisibleIds(kLauncherClass).empty(); }, 10000, 30);
	};
	std::optional<XWindow> alert = gDisplay->AwaitWindow(kLauncherClass, kWelcomeTitle);
	if (!alert) {
		*failure = "no welcome alert came up; stderr:\n" + launcher->Stderr();
		end();
		return Screenshot();
	}
	// Drawn once the alert shows its text and two shots in a row agree.
	Screenshot last;
	Screenshot shown;
	WaitUntil(
		[&] {
			std::string error;
			Screenshot now = gDisplay->Shoot(&error).Crop(alert->left, alert->top,
				alert->left + alert->width - 1, alert->top + alert->height - 1);
			const int ink = now.Count(0, 0, now.Width() - 1, now.Height() - 1,
				[](Rgb c) { return c.r >= 0 && c.r < 80 && c.g < 80 && c.b < 80; });
			if (ink > 100 && now == last)
				shown = now;
			last = now;
			return !shown.Empty();
		},
		kPatienceMs, 40);
	if (shown.Empty())
		*failure = "the welcome alert never settled with its text drawn";
	end();
	return shown;
}

std::string RegularLine(const std::string& entry)
{
	const size_t at = entry.find("\nregular ");
	if (at == std::string::npos)
		return std::string();
	return entry.substr(at + 1, entry.find('\n', at + 1) - at - 1);
}

class FontCache : public testing::Test {
public:
	// In a folder of its own: the times of the folder that holds the
	// configuration are part of what an entry depends on.
	fs::path FontsConf() const { return fDir.Path() / "fontconfig" / "fonts.conf"; }
	fs::path CacheHome() const { return fDir.Path() / "cache"; }
	fs::path Folder() const { return CacheHome() / "tolvanek"; }
	// A font folder of the test's own in its configuration, empty at first.
	fs::path FontFolder() const { return fDir.Path() / "fonts"; }

protected:
	void SetUp() override
	{
		if (!gMissing.empty())
			GTEST_SKIP() << "needs " << gMissing << ", which are not installed";
		ASSERT_NE(gDisplay, nullptr);
		ASSERT_TRUE(gDisplay->Ok()) << gDisplay->Error();
		// A configuration of the test's own (a copy of the tests' one, with
		// the same fonts and fontconfig cache), so that it can be changed.
		const char* shared = getenv("FONTCONFIG_FILE");
		ASSERT_NE(shared, nullptr) << "the tests run with FONTCONFIG_FILE set";
		fs::create_directories(FontsConf().parent_path());
		fs::create_directories(FontFolder());
		// fontconfig keeps what it learns of that folder beside it, not in
		// the cache the other tests share.
		std::string conf = ReadFile(shared);
		const size_t at = conf.find("<fontconfig>");
		ASSERT_NE(at, std::string::npos) << conf;
		conf.insert(at + 12,
			"\n\t<cachedir>" + (fDir.Path() / "fc-cache").string() + "</cachedir>\n\t<dir>"
				+ FontFolder().string() + "</dir>");
		WriteFile(FontsConf(), conf);
		fs::create_directories(CacheHome());
		fs::permissions(CacheHome(), fs::perms::owner_all);
	}

	// The one entry in the cache folder, or an empty path.
	fs::path Entry() const
	{
		std::error_code error;
		for (const auto& item : fs::directory_iterator(Folder(), error)) {
			if (item.path().filename().string().rfind("fonts-", 0) == 0)
				return item.path();
		}
		return fs::path();
	}

	Screenshot Run(const fs::path& cacheHome)
	{
		std::string failure;
		Screenshot shot = WelcomeAlert(FontsConf(), cacheHome, fDir.Path(), &failure);
		EXPECT_TRUE(failure.empty()) << failure;
		return shot;
	}

	// What the alert looks like with no cache at all: the cache folder's
	// parent is a file, so none can be read or made.
	Screenshot Uncached()
	{
		WriteFile(fDir.Path() / "not-a-folder", "");
		return Run(fDir.Path() / "not-a-folder");
	}

	// An entry as a start leaves it, then changed to name DejaVu Sans for
	// the regular face: believed, it shows on the screen.
	void PlantDejaVuEntry()
	{
		Run(CacheHome());
		const fs::path entry = Entry();
		ASSERT_FALSE(entry.empty()) << "the first start left no entry in " << Folder();
		std::string text = ReadFile(entry);
		const std::string regular = RegularLine(text);
		ASSERT_NE(regular.find(kNimbusRegular), std::string::npos) << text;
		text.replace(
			text.find(regular), regular.size(), std::string("regular 0 ") + kDejaVuRegular);
		WriteFile(entry, text);
		fEntry = entry;
	}

	TempDir fDir;
	fs::path fEntry;
};

// The first start leaves an entry only its user may write, and the next
// start, which uses it, shows exactly what fontconfig's own choice showed.
TEST_F(FontCache, FirstStartLeavesAPrivateEntryTheNextOneDrawsTheSameWith)
{
	const Screenshot uncached = Uncached();
	ASSERT_FALSE(uncached.Empty());
	EXPECT_EQ(Run(CacheHome()), uncached);
	const fs::path entry = Entry();
	ASSERT_FALSE(entry.empty()) << "no entry in " << Folder();
	struct stat st;
	ASSERT_EQ(stat(entry.c_str(), &st), 0);
	EXPECT_EQ(st.st_uid, geteuid());
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	ASSERT_EQ(stat(Folder().c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	EXPECT_NE(RegularLine(ReadFile(entry)).find(kNimbusRegular), std::string::npos);
	EXPECT_EQ(Run(CacheHome()), uncached);
	EXPECT_EQ(fs::last_write_time(entry), fs::last_write_time(Entry()))
		<< "an entry that holds is used, not written again";
}

// Without this the cases below would pass with a cache that is never read.
TEST_F(FontCache, AnEntryThatHoldsIsWhatTheAlertIsDrawnWith)
{
	const Screenshot uncached = Uncached();
	ASSERT_NO_FATAL_FAILURE(PlantDejaVuEntry());
	const Screenshot planted = Run(CacheHome());
	ASSERT_FALSE(planted.Empty());
	EXPECT_FALSE(planted == uncached) << "the planted entry naming DejaVu Sans was not used";
}

// Two configurations, two entries: one start's entry is never another
// configuration's answer, and neither start disturbs the other's entry.
TEST_F(FontCache, EachConfigurationKeepsAnEntryOfItsOwn)
{
	const Screenshot uncached = Uncached();
	ASSERT_NO_FATAL_FAILURE(PlantDejaVuEntry());
	const fs::path otherConf = fDir.Path() / "other" / "fonts.conf";
	fs::create_directories(otherConf.parent_path());
	WriteFile(otherConf, ReadFile(FontsConf()));
	const auto plantedTime = fs::last_write_time(fEntry);

	std::string failure;
	const Screenshot other = WelcomeAlert(otherConf, CacheHome(), fDir.Path(), &failure);
	ASSERT_TRUE(failure.empty()) << failure;
	EXPECT_EQ(other, uncached) << "the other configuration's start used this one's entry";
	std::vector<fs::path> entries;
	for (const auto& item : fs::directory_iterator(Folder())) {
		if (item.path().filename().string().rfind("fonts-", 0) == 0)
			entries.push_back(item.path());
	}
	EXPECT_EQ(entries.size(), 2u) << "one entry for each configuration";
	EXPECT_EQ(fs::last_write_time(fEntry), plantedTime);
	// This configuration's entry is still the one its starts believe.
	EXPECT_FALSE(Run(CacheHome()) == uncached);
	EXPECT_EQ(WelcomeAlert(otherConf, CacheHome(), fDir.Path(), &failure), uncached);
}

struct DoubtCase {
	const char* name;
	// Makes the planted entry one that must not be believed.
	std::function<void(FontCache& test, const fs::path& entry)> spoil;
	// Whether the start writes a good entry in its place.
	bool remade;
	bool needsRoot;
};

void PrintTo(const DoubtCase& c, std::ostream* out)
{
	*out << c.name;
}

class DoubtfulEntry : public FontCache, public testing::WithParamInterface<DoubtCase> {};

const DoubtCase kDoubts[] = {
	{"ConfigurationChanged",
		[](FontCache& test, const fs::path&) {
			std::string conf = ReadFile(test.FontsConf());
			conf.insert(conf.find("<fontconfig>") + 12, "\n\t<!-- the user's own edit -->");
			WriteFile(test.FontsConf(), conf);
		},
		true, false},
	{"AFontAddedToAFolder",
		[](FontCache& test, const fs::path&) {
			WriteFile(test.FontFolder() / "NewSans.ttf",
				ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
		},
		true, false},
	{"AFontFolderTouched",
		[](FontCache& test, const fs::path&) {
			WriteFile(test.FontFolder() / "notes.txt", "not a font\n");
			fs::remove(test.FontFolder() / "notes.txt");
		},
		true, false},
	{"CutOffHalfway",
		[](FontCache&, const fs::path& entry) {
			const std::string text = ReadFile(entry);
			WriteFile(entry, text.substr(0, text.size() / 2));
		},
		true, false},
	{"OnlyItsEndLost",
		[](FontCache&, const fs::path& entry) {
			std::string text = ReadFile(entry);
			WriteFile(entry, text.substr(0, text.rfind("end\n")));
		},
		true, false},
	{"Garbage",
		[](FontCache&, const fs::path& entry) {
			std::string bytes(4096, '\0');
			for (size_t i = 0; i < bytes.size(); i++)
				bytes[i] = char((i * 131 + 7) & 0xff);
			WriteFile(entry, bytes);
		},
		true, false},
	{"Empty", [](FontCache&, const fs::path& entry) { WriteFile(entry, ""); }, true, false},
	{"ForAnotherConfiguration",
		[](FontCache&, const fs::path& entry) {
			std::string text = ReadFile(entry);
			const size_t at = text.find("key env FONTCONFIG_FILE=");
			text.insert(text.find('\n', at), ".other");
			WriteFile(entry, text);
		},
		true, false},
	{"WritableByTheWorld",
		[](FontCache&, const fs::path& entry) {
			fs::permissions(entry, fs::perms::others_write, fs::perm_options::add);
		},
		true, false},
	{"WritableByTheGroup",
		[](FontCache&, const fs::path& entry) {
			fs::permissions(entry, fs::perms::group_write, fs::perm_options::add);
		},
		true, false},
	{"ALinkToAnEntryElsewhere",
		[](FontCache& test, const fs::path& entry) {
			const fs::path elsewhere = test.Folder().parent_path() / "planted";
			fs::rename(entry, elsewhere);
			fs::create_symlink(elsewhere, entry);
		},
		true, false},
	{"FolderWritableByTheWorld",
		[](FontCache& test, const fs::path&) {
			fs::permissions(test.Folder(), fs::perms::others_all, fs::perm_options::add);
		},
		false, false},
	{"OwnedByAnotherUser",
		[](FontCache&, const fs::path& entry) {
			ASSERT_EQ(chown(entry.c_str(), 65534, 65534), 0) << strerror(errno);
		},
		true, true},
	{"FolderOwnedByAnotherUser",
		[](FontCache& test, const fs::path&) {
			ASSERT_EQ(chown(test.Folder().c_str(), 65534, 65534), 0) << strerror(errno);
		},
		false, true},
};

} // namespace

// Each doubtful entry leaves the alert exactly as fontconfig's own choice
// draws it; where the folder is the user's alone, a good entry replaces it.
TEST_P(DoubtfulEntry, ChangesNothingOnTheScreen)
{
	const DoubtCase& c = GetParam();
	if (c.needsRoot && geteuid() != 0)
		GTEST_SKIP() << "only root can give a file to another user";
	const Screenshot uncached = Uncached();
	ASSERT_FALSE(uncached.Empty());
	ASSERT_NO_FATAL_FAILURE(PlantDejaVuEntry());
	const std::string name = fEntry.filename().string();
	ASSERT_NO_FATAL_FAILURE(c.spoil(*this, fEntry));
	EXPECT_EQ(Run(CacheHome()), uncached) << "the doubtful entry was used";
	const std::string after = fs::is_regular_file(fs::symlink_status(Folder() / name))
		? ReadFile(Folder() / name)
		: std::string();
	if (c.remade) {
		EXPECT_NE(RegularLine(after).find(kNimbusRegular), std::string::npos)
			<< "no good entry was written in its place:\n"
			<< after;
		struct stat st;
		ASSERT_EQ(lstat((Folder() / name).c_str(), &st), 0);
		EXPECT_EQ(st.st_uid, geteuid());
		EXPECT_EQ(st.st_mode & 0777, 0600u);
	} else {
		EXPECT_EQ(RegularLine(after).find(kNimbusRegular), std::string::npos)
			<< "an entry was written into a folder others may change";
	}
	// Whatever it found, the next start draws the same again.
	EXPECT_EQ(Run(CacheHome()), uncached);
}

INSTANTIATE_TEST_SUITE_P(Entries, DoubtfulEntry, testing::ValuesIn(kDoubts),
	[](const testing::TestParamInfo<DoubtCase>& info) { return std::string(info.param.name); });
