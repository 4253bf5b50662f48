// SPDX-License-Identifier: MIT
// Tolvanek as a desktop user gets it: `cmake --install` into a prefix of its
// own, the installed `tolvanek` command run from there on the user's own
// BeOS volume and driven through automation, and scripts/uninstall taking
// the installation away again.

#include "support/Display.h"
#include "support/InstalledFiles.h"
#include "support/Notifications.h"
#include "support/Program.h"
#include "support/Session.h"
#include "support/Users.h"
#include "support/Weston.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

using namespace tvk;

namespace {

// The top-left tile of data/logo.bmp, and a logo of the user's own.
const std::vector<int> kLogoTopLeft = {215, 45, 45};
const uint32_t kOwnLogo = 0xc000c0;

const char* kBeosTools[] = {"CheckBFS", "bootman"};
// The menu entry is named after the launcher's executable, which names its
// windows (the Wayland app_id, the X11 WM_CLASS): that is how a desktop
// finds a window's entry and icon.
const char* kMenuEntry = "share/applications/launchcheckbfs.desktop";

// The CMake that configured this build.
fs::path CMakeCommand()
{
	std::istringstream cache(ReadFile(BinaryDir() / "CMakeCache.txt"));
	const std::string key = "CMAKE_COMMAND:INTERNAL=";
	for (std::string line; std::getline(cache, line);) {
		if (line.rfind(key, 0) == 0)
			return line.substr(key.size());
	}
	return "cmake";
}

// Every path under `root`, relative, directories with a trailing slash.
std::set<std::string> Tree(const fs::path& root)
{
	std::set<std::string> paths;
	for (const auto& entry : fs::recursive_directory_iterator(root)) {
		std::string path = fs::relative(entry.path(), root).string();
		paths.insert(entry.is_directory() && !entry.is_symlink() ? path + "/" : path);
	}
	return paths;
}

std::set<std::string> Lines(const std::string& text)
{
	std::set<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);) {
		if (!line.empty())
			lines.insert(line);
	}
	return lines;
}

// The value of `key` in the desktop entry's main group.
std::string EntryValue(const std::string& entry, const std::string& key)
{
	std::istringstream in(entry);
	for (std::string line; std::getline(in, line);) {
		if (line.rfind(key + "=", 0) == 0)
			return line.substr(key.size() + 1);
	}
	return "";
}

// Installs of one build folder share its manifest, so the tests here take
// turns. They install the component every rule belongs to, which writes a
// manifest of its own: a developer's `make install` stays uninstallable
// whatever the tests do.
class Installation : public ::testing::Test {
protected:
	void SetUp() override
	{
		fLock =
			open((BinaryDir() / "install-test.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
		ASSERT_GE(fLock, 0);
		ASSERT_EQ(flock(fLock, LOCK_EX), 0);
	}

	void TearDown() override
	{
		if (fs::exists(Manifest()))
			Uninstall();
		// Whatever the test did, the next finds no manifest of this one.
		std::error_code ignored;
		fs::remove(Manifest(), ignored);
		fs::remove(BinaryDir() / "install_manifest_Unspecified-directories.txt", ignored);
		if (fLock >= 0)
			close(fLock);
	}

	fs::path Manifest() const { return BinaryDir() / "install_manifest_Unspecified.txt"; }

	void Install(const fs::path& prefix)
	{
		fs::path log = fDir.Path() / "install";
		fs::create_directories(log);
		Process install({CMakeCommand().string(), "--install", BinaryDir().string(), "--prefix",
							prefix.string(), "--component", "Unspecified"},
			{}, log);
		ASSERT_EQ(install.Wait(60000), 0) << install.Stdout() << install.Stderr();
	}

	// Runs scripts/uninstall on `what` (a manifest or a build folder); its
	// exit status, with its output in `out` and `err`.
	int Uninstall(std::string* out = nullptr, std::string* err = nullptr)
	{
		return Uninstall(Manifest(), out, err);
	}

	int Uninstall(const fs::path& what, std::string* out, std::string* err)
	{
		fs::path log = fDir.Path() / "uninstall";
		fs::create_directories(log);
		Process uninstall(
			{(SourceDir() / "scripts" / "uninstall").string(), what.string()}, {}, log);
		int status = uninstall.Wait(60000);
		if (out != nullptr)
			*out = uninstall.Stdout();
		if (err != nullptr)
			*err = uninstall.Stderr();
		return status;
	}

	// `cmake --install` into `prefix`; its exit status, its output in `out`.
	int TryInstall(const std::string& prefix, std::string* out)
	{
		fs::path log = fDir.Path() / "install";
		fs::create_directories(log);
		Process install({CMakeCommand().string(), "--install", BinaryDir().string(), "--prefix",
							prefix, "--component", "Unspecified"},
			{}, log);
		int status = install.Wait(60000);
		*out = install.Stdout() + install.Stderr();
		return status;
	}

	struct Outcome {
		int status;
		std::string err;
	};

	// Runs the installed `tolvanek` of `prefix` on `dataHome` until it ends
	// by itself (-1 when it is still running after a while: it started),
	// through `wrapper` (e.g. setpriv) when one is given.
	Outcome RunTolvanek(
		const fs::path& prefix, const fs::path& dataHome, std::vector<std::string> wrapper = {})
	{
		static int runs = 0;
		fs::path work = fDir.Path() / ("run-" + std::to_string(runs++));
		fs::create_directories(work / "automation");
		wrapper.push_back((prefix / "bin" / "tolvanek").string());
		Process tolvanek(wrapper,
			{{"KIT_BACKEND", "headless"}, {"KIT_AUTOMATION", (work / "automation").string()},
				{"XDG_DATA_HOME", dataHome.string()}, {"HOME", (fDir.Path() / "home").string()}},
			work);
		int status = tolvanek.Wait(10000);
		return {status, tolvanek.Stderr()};
	}

	const fs::path& Temp() const { return fDir.Path(); }

private:
	TempDir fDir;
	int fLock = -1;
};

// The folders of a volume, from the data folder down.
const char* kVolumeFolders[] = {"tolvanek", "tolvanek/volume", "tolvanek/volume/beos",
	"tolvanek/volume/beos/bin", "tolvanek/volume/home"};

void MakeVolume(const fs::path& dataHome)
{
	for (const char* folder : kVolumeFolders) {
		fs::create_directories(dataHome / folder);
		fs::permissions(dataHome / folder, fs::perms(0755));
	}
}

mode_t ModeOf(const fs::path& path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Every name in `folder`.
std::set<std::string> Names(const fs::path& folder)
{
	std::set<std::string> names;
	for (const auto& entry : fs::directory_iterator(folder))
		names.insert(entry.path().filename().string());
	return names;
}

fs::path VolumeOf(const fs::path& dataHome)
{
	return dataHome / "tolvanek" / "volume";
}

// The libbe.so the dynamic loader picks for `program`, as ldd tells it.
fs::path LoadedKit(const fs::path& program, const fs::path& log)
{
	Process ldd({"/usr/bin/ldd", program.string()}, {}, log);
	if (ldd.Wait() != 0)
		return "";
	std::istringstream in(ldd.Stdout());
	for (std::string line; std::getline(in, line);) {
		size_t arrow = line.find("libbe.so => ");
		if (arrow == std::string::npos)
			continue;
		std::string path = line.substr(arrow + 12);
		path = path.substr(0, path.find(" ("));
		std::error_code error;
		fs::path found = fs::canonical(path, error);
		return error ? fs::path(path) : found;
	}
	return "";
}

} // namespace

TEST_F(Installation, PutsEachPartInItsPlaceAndListsExactlyThose)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);

	std::set<std::string> expected;
	for (const InstalledFile& file : InstalledFiles("lib/tolvanek")) {
		SCOPED_TRACE(file.path);
		fs::path path = prefix / file.path;
		expected.insert(path.string());
		ASSERT_TRUE(fs::is_regular_file(path));
		if (file.program) {
			EXPECT_EQ(access(path.c_str(), X_OK), 0);
		}
	}
	EXPECT_EQ(Lines(ReadFile(Manifest())), expected);
	EXPECT_EQ(ReadFile(prefix / "share" / "tolvanek" / "logo.bmp"),
		ReadFile(SourceDir() / "data" / "logo.bmp"));
}

TEST_F(Installation, ProgramsUseTheInstalledKit)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	fs::path kit = fs::canonical(prefix / "lib" / "tolvanek" / "libbe.so");
	for (const char* program : {"lib/tolvanek/launchcheckbfs", "lib/tolvanek/beos/bin/bootman"}) {
		SCOPED_TRACE(program);
		EXPECT_EQ(LoadedKit(prefix / program, Temp()), kit);
	}
}

TEST_F(Installation, LauncherKeepsItsFileTypeResource)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	Process listres({(prefix / "bin" / "kit-listres").string(),
						(prefix / "lib" / "tolvanek" / "launchcheckbfs").string()},
		{}, Temp());
	ASSERT_EQ(listres.Wait(), 0) << listres.Stderr();
	EXPECT_NE(
		listres.Stdout().find("\"BEOS:TYPE\"  'MIMS'  1  \"application/x-vnd.Be-elfexecutable\""),
		std::string::npos)
		<< listres.Stdout();
}

// The menu entry starts the installed command by its full path, quoted as
// the entry's rules want it when the path has special characters.
TEST_F(Installation, MenuEntryIsValidAndStartsTheInstalledCommand)
{
	struct Case {
		const char* prefixName;
		bool quoted;
		std::string exec; // after the temporary folder
	};
	const Case cases[] = {
		{"prefix", false, "/prefix/bin/tolvanek"},
		{"my 100% $apps", true, "/my 100%% \\\\$apps/bin/tolvanek"},
	};
	const fs::path validate = "/usr/bin/desktop-file-validate";
	ASSERT_TRUE(fs::exists(validate))
		<< "desktop-file-utils is missing: scripts/install-deps installs it";
	for (const Case& c : cases) {
		SCOPED_TRACE(c.prefixName);
		fs::path prefix = Temp() / c.prefixName;
		Install(prefix);
		fs::path entry = prefix / kMenuEntry;
		std::string text = ReadFile(entry);
		std::string exec = EntryValue(text, "Exec");
		std::string path = Temp().string() + c.exec;
		EXPECT_EQ(exec, c.quoted ? "\"" + path + "\"" : path) << text;
		EXPECT_EQ(EntryValue(text, "Icon"), "tolvanek");
		EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/scalable/apps/tolvanek.svg"));
		// Its one action opens the last report.
		EXPECT_EQ(EntryValue(text, "Actions"), "show-report;");
		const std::string action = text.substr(text.find("\n[Desktop Action show-report]\n"));
		EXPECT_EQ(EntryValue(action, "Name"), "Show the last report");
		EXPECT_EQ(EntryValue(action, "Exec"), exec + " --report");

		Process check({validate.string(), entry.string()}, {}, Temp());
		EXPECT_EQ(check.Wait(), 0) << check.Stdout() << check.Stderr();
		EXPECT_EQ(check.Stdout() + check.Stderr(), "");
	}
}

// A desktop finds the menu entry of a window by its app_id on Wayland, the
// entry's file name, and by its WM_CLASS on X11, the entry's StartupWMClass;
// the kit names both after the executable. The installed command's windows
// carry the names the installed entry gives: on a real X server, and on a
// real compositor (weston), which logs each request it gets, the app_id
// among them.
TEST_F(Installation, MenuEntryNamesTheWindowsOfTheInstalledLauncher)
{
	const std::string missing = MissingPrograms({"weston"});
	if (!missing.empty())
		GTEST_SKIP() << "needs " << missing << ", which are not installed";
	XDisplay display(XDisplay::kBare);
	ASSERT_TRUE(display.Ok()) << display.Error();
	Weston weston(1, {{"WAYLAND_DEBUG", "server"}});
	ASSERT_TRUE(weston.Ok()) << weston.Error();
	const fs::path prefix = Temp() / "prefix";
	Install(prefix);
	const fs::path entry = prefix / kMenuEntry;
	const std::string id = entry.stem().string();
	EXPECT_EQ(EntryValue(ReadFile(entry), "StartupWMClass"), id);

	std::map<std::string, std::string> env = display.Env();
	env["XDG_DATA_HOME"] = (Temp() / "data").string();
	env["HOME"] = (Temp() / "home").string();
	fs::create_directories(Temp() / "x11");
	Process launcher({(prefix / "bin" / "tolvanek").string()}, env, Temp() / "x11");
	const std::optional<XWindow> welcome = display.AwaitWindow(id, kWelcomeTitle);
	ASSERT_TRUE(welcome.has_value()) << "no window of class " << id << "; " << launcher.Stderr();
	std::string capitalised = id;
	capitalised[0] = char(std::toupper(capitalised[0]));
	EXPECT_EQ(display.Property(welcome->id, "WM_CLASS"),
		"WM_CLASS = \"" + id + "\", \"" + capitalised + "\"");

	env = weston.ClientEnv();
	env["XDG_DATA_HOME"] = (Temp() / "data").string();
	env["HOME"] = (Temp() / "home").string();
	fs::create_directories(Temp() / "wayland");
	Process onWayland({(prefix / "bin" / "tolvanek").string()}, env, Temp() / "wayland");
	// Each of its toplevels' app_ids, as weston got them.
	std::set<std::string> appIds;
	const std::string request = ".set_app_id(\"";
	EXPECT_TRUE(WaitUntil([&] {
		const std::string log = weston.Log();
		for (size_t at = log.find(request); at != std::string::npos;
			 at = log.find(request, at + 1)) {
			const size_t start = at + request.size();
			appIds.insert(log.substr(start, log.find('"', start) - start));
		}
		return !appIds.empty();
	})) << "weston got no app_id; the launcher said: "
		<< onWayland.Stderr();
	EXPECT_EQ(appIds, std::set<std::string>{id});
}

TEST_F(Installation, TolvanekRunsTheLauncherOnTheUsersOwnVolume)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	fs::path dataHome = Temp() / "data";
	fs::path volume = VolumeOf(dataHome);

	Session session(prefix / "bin" / "tolvanek", Temp(), dataHome.string(), Temp() / "home");
	session.Start();
	for (const char* tool : kBeosTools) {
		SCOPED_TRACE(tool);
		EXPECT_EQ(fs::canonical(volume / "beos" / "bin" / tool),
			fs::canonical(prefix / "lib" / "tolvanek" / "beos" / "bin" / tool));
	}
	EXPECT_EQ(session.LogoCorner(), kLogoTopLeft);

	session.RunCheckBFS();
	std::string report = ReadFile(volume / "home" / "TVK_Report.txt");
	EXPECT_NE(report.find("CheckBFS: checking /boot"), std::string::npos) << report;

	session.RunBootMan();

	EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
}

// The kit of this build starts the translator KIT_TRANSLATOR names, for the
// tests, only where it was built: installed, it starts its own, and a
// program planted under that name (in an environment sudo -E passes on,
// say) never runs. The planted one leaves a mark if it does.
TEST_F(Installation, InstalledKitStartsNoTranslatorItsEnvironmentNames)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	fs::path planted = Temp() / "planted" / "kit-translator";
	fs::path mark = Temp() / "planted-translator-ran";
	fs::create_directories(planted.parent_path());
	WriteFile(planted, "#!/bin/sh\nid > '" + mark.string() + "'\n");
	fs::permissions(planted, fs::perms(0755));

	Session session(prefix / "bin" / "tolvanek", Temp(), (Temp() / "data").string(),
		Temp() / "home", {{"KIT_TRANSLATOR", planted.string()}});
	session.Start();
	EXPECT_EQ(session.LogoCorner(), kLogoTopLeft);
	EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
	EXPECT_FALSE(fs::exists(mark)) << ReadFile(mark);
}

TEST_F(Installation, LaterRunKeepsTheReportAndTheUsersLogoUntilCheckBFSRewritesIt)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	fs::path dataHome = Temp() / "data";
	fs::path home = VolumeOf(dataHome) / "home";
	fs::path first = Temp() / "first", second = Temp() / "second";
	fs::create_directories(first);
	fs::create_directories(second);

	std::string report;
	{
		Session session(prefix / "bin" / "tolvanek", first, dataHome.string(), Temp());
		session.Start();
		session.RunCheckBFS();
		ASSERT_EQ(session.Close(), 0) << session.Proc().Stderr();
		report = ReadFile(home / "TVK_Report.txt") + "kept from the first run\n";
	}
	WriteFile(home / "TVK_Report.txt", report);
	WriteFile(home / "logo.bmp", MakeBmp(1, 1, {kOwnLogo}));

	Session session(prefix / "bin" / "tolvanek", second, dataHome.string(), Temp());
	session.Start();
	EXPECT_EQ(ReadFile(home / "TVK_Report.txt"), report);
	EXPECT_EQ(session.LogoCorner(), (std::vector<int>{0xc0, 0x00, 0xc0}));

	session.RunCheckBFS();
	std::string rewritten = ReadFile(home / "TVK_Report.txt");
	EXPECT_EQ(rewritten.find("kept from the first run"), std::string::npos);
	EXPECT_NE(rewritten.find("CheckBFS: checking /boot"), std::string::npos) << rewritten;
	EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
}

// Where the volume goes: XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share, as the base directory rules have it.
TEST_F(Installation, VolumeGoesUnderTheUsersDataHome)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	fs::path home = Temp() / "home";
	struct Case {
		const char* name;
		std::string dataHome;
		fs::path volume;
	};
	const Case cases[] = {
		{"absolute", (Temp() / "data").string(), VolumeOf(Temp() / "data")},
		{"unset", "", VolumeOf(home / ".local" / "share")},
		{"relative", "data", VolumeOf(home / ".local" / "share")},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		fs::path work = Temp() / c.name;
		fs::create_directories(work);
		Session session(prefix / "bin" / "tolvanek", work, c.dataHome, home);
		session.Start();
		EXPECT_TRUE(fs::is_regular_file(c.volume / "home" / "logo.bmp"));
		EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
		fs::remove_all(c.volume);
	}
	EXPECT_FALSE(fs::exists(Temp() / "relative" / "data"));
}

// A moved installation, started through a link, still finds itself and
// points the volume's tools at their new place.
TEST_F(Installation, MovedPrefixRunsItsOwnTools)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	fs::path dataHome = Temp() / "data";
	fs::path volume = VolumeOf(dataHome);
	fs::path first = Temp() / "first", second = Temp() / "second";
	fs::create_directories(first);
	fs::create_directories(second);
	{
		Session session(prefix / "bin" / "tolvanek", first, dataHome.string(), Temp());
		session.Start();
		ASSERT_EQ(session.Close(), 0) << session.Proc().Stderr();
	}

	fs::path moved = Temp() / "moved prefix";
	fs::rename(prefix, moved);
	fs::create_directories(Temp() / "links");
	fs::create_symlink(moved / "bin" / "tolvanek", Temp() / "links" / "tolvanek");

	Session session(Temp() / "links" / "tolvanek", second, dataHome.string(), Temp());
	session.Start();
	session.RunCheckBFS();
	std::string report = ReadFile(volume / "home" / "TVK_Report.txt");
	EXPECT_NE(report.find("CheckBFS: checking /boot"), std::string::npos) << report;
	for (const char* tool : kBeosTools) {
		SCOPED_TRACE(tool);
		EXPECT_EQ(fs::canonical(volume / "beos" / "bin" / tool),
			fs::canonical(moved / "lib" / "tolvanek" / "beos" / "bin" / tool));
	}
	EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
}

// Uninstalling removes each file of the manifest and the directories the
// install made; whatever was in the prefix before, or was added to it
// since, stays.
TEST_F(Installation, UninstallLeavesThePrefixAsItWas)
{
	struct Case {
		const char* name;
		std::vector<std::string> before; // directories end in "/"
		std::vector<std::string> addedAfter;
	};
	const Case cases[] = {
		{"EmptyPrefix", {}, {}},
		{"NewPrefix", {"-"}, {}}, // "-": the prefix itself does not exist
		{"SharedPrefix", {"bin/", "share/", "share/foreign.txt", "lib/other/", "lib/other/libx.so"},
			{"share/tolvanek/notes.txt"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		fs::path parent = Temp() / c.name;
		fs::path prefix = parent / "prefix";
		fs::create_directories(parent);
		bool fresh = c.before.size() == 1 && c.before[0] == "-";
		if (!fresh)
			fs::create_directories(prefix);
		for (const std::string& path : c.before) {
			if (fresh)
				break;
			if (path.back() == '/')
				fs::create_directories(prefix / path);
			else
				WriteFile(prefix / path, "not Tolvanek's\n");
		}
		std::set<std::string> before = fresh ? std::set<std::string>() : Tree(prefix);

		Install(prefix);
		for (const std::string& path : c.addedAfter)
			WriteFile(prefix / path, "the user's own\n");
		std::set<std::string> listed = Lines(ReadFile(Manifest()));
		ASSERT_FALSE(listed.empty());

		std::string out, err;
		ASSERT_EQ(Uninstall(&out, &err), 0) << out << err;
		std::set<std::string> expected = before;
		for (const std::string& path : c.addedAfter) {
			expected.insert(path);
			// Its folders stay with it.
			for (fs::path up = fs::path(path).parent_path(); !up.empty(); up = up.parent_path())
				expected.insert(up.string() + "/");
		}
		if (fresh) {
			EXPECT_TRUE(fs::is_empty(parent)) << out;
		} else {
			EXPECT_EQ(Tree(prefix), expected) << out;
		}
		for (const std::string& file : listed)
			EXPECT_NE(out.find("removed " + file + "\n"), std::string::npos) << out;
		EXPECT_FALSE(fs::exists(Manifest()));
		EXPECT_EQ(err, "");
	}
}

// Nothing to uninstall: no manifest at all, or one whose files are all
// somewhere else (another DESTDIR, a moved prefix). The manifest is kept.
TEST_F(Installation, UninstallThatFindsNothingSaysSoAndFails)
{
	fs::path build = Temp() / "build";
	fs::create_directories(build);
	std::string out, err;
	EXPECT_EQ(Uninstall(build, &out, &err), 1);
	EXPECT_NE(err.find("nothing has been installed"), std::string::npos) << err;
	EXPECT_EQ(out, "");

	Install(Temp() / "prefix");
	fs::rename(Temp() / "prefix", Temp() / "moved");
	std::set<std::string> moved = Tree(Temp() / "moved");
	EXPECT_EQ(Uninstall(&out, &err), 1);
	EXPECT_NE(err.find("none of the"), std::string::npos) << err;
	EXPECT_TRUE(fs::exists(Manifest()));
	EXPECT_EQ(Tree(Temp() / "moved"), moved);
}

// A prefix that CMake would split (`;`) or that would break the manifest's
// lines: once, the manifest named files of another folder, and the
// uninstall deleted them. Now the install refuses before copying anything.
TEST_F(Installation, RefusesAPrefixThatWouldSplitTheManifest)
{
	struct Case {
		const char* name;
		const char* separator;
	};
	const Case cases[] = {{"semicolon", ";"}, {"newline", "\n"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		fs::path victim = Temp() / c.name / "victim";
		fs::create_directories(victim / "bin");
		WriteFile(victim / "bin" / "tolvanek", "not Tolvanek's\n");
		std::string prefix = (Temp() / c.name / "prefix").string() + c.separator + victim.string();
		std::string out;
		EXPECT_NE(TryInstall(prefix, &out), 0) << out;
		EXPECT_NE(out.find("has a ';' or a line break in it"), std::string::npos) << out;
		EXPECT_FALSE(fs::exists(Manifest()));
		EXPECT_EQ(Names(Temp() / c.name), (std::set<std::string>{"victim"}));
		EXPECT_EQ(Names(victim / "bin"), (std::set<std::string>{"tolvanek"}));
		EXPECT_EQ(ReadFile(victim / "bin" / "tolvanek"), "not Tolvanek's\n");
	}
}

// A manifest changed after the install (whoever can write the build folder
// can) names files the install never made: outside the prefix, by way of
// `..`, or through a folder that became a link to elsewhere. The uninstall,
// maybe run as root, leaves each alone and says so; the rest goes.
TEST_F(Installation, UninstallRemovesOnlyPlainPathsUnderItsPrefix)
{
	fs::path prefix = Temp() / "prefix";
	fs::path victim = Temp() / "victim";
	Install(prefix);
	std::set<std::string> installed = Lines(ReadFile(Manifest()));

	fs::create_directories(victim / "linked");
	struct Forged {
		const char* name;
		std::string line;
		fs::path target; // what it would delete
	};
	fs::create_directory_symlink(victim / "linked", prefix / "share" / "elsewhere");
	const Forged forged[] = {
		{"outside", (victim / "outside").string(), victim / "outside"},
		{"dot-dot", (prefix / ".." / "victim" / "dotdot").string(), victim / "dotdot"},
		{"dot", (prefix / "." / "share" / ".." / ".." / "victim" / "dot").string(), victim / "dot"},
		{"linked folder", (prefix / "share" / "elsewhere" / "linked").string(),
			victim / "linked" / "linked"},
	};
	std::string manifest = ReadFile(Manifest());
	if (!manifest.empty() && manifest.back() != '\n')
		manifest += "\n"; // CMake ends the last line without one
	for (const Forged& f : forged) {
		WriteFile(f.target, "the victim's\n");
		manifest += f.line + "\n";
	}
	WriteFile(Manifest(), manifest);

	std::string out, err;
	EXPECT_EQ(Uninstall(&out, &err), 1) << out << err;
	for (const Forged& f : forged) {
		SCOPED_TRACE(f.name);
		EXPECT_EQ(ReadFile(f.target), "the victim's\n");
		EXPECT_NE(err.find(f.line + ": "), std::string::npos) << err;
	}
	for (const std::string& file : installed) {
		SCOPED_TRACE(file);
		EXPECT_FALSE(fs::exists(file));
	}
	EXPECT_TRUE(fs::exists(Manifest())); // kept: something was left

	// Without the note of the prefix, nothing at all is removed.
	fs::remove(Manifest());
	Install(prefix);
	fs::remove(BinaryDir() / "install_manifest_Unspecified-prefix.txt");
	EXPECT_EQ(Uninstall(&out, &err), 1);
	EXPECT_NE(err.find("without the prefix the install was made for"), std::string::npos) << err;
	for (const std::string& file : Lines(ReadFile(Manifest())))
		EXPECT_TRUE(fs::exists(file)) << file;
	fs::remove(Manifest());
	fs::remove_all(prefix);
}

// A volume someone else can write lets them choose what runs as you, or
// where your report goes: `tolvanek` names the folder and stops, before
// anything of the volume is used.
TEST_F(Installation, RefusesAVolumeSomeoneElseControls)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	struct Case {
		const char* name;
		std::function<void(const fs::path& dataHome)> plant;
		std::string folder; // under the data folder ("" for the data folder itself)
		std::string message;
		bool needsRoot;
	};
	const Case cases[] = {
		{"volume is a link",
			[](const fs::path& data) {
				fs::create_directories(data / "tolvanek");
				fs::create_directories(data / "elsewhere" / "beos" / "bin");
				fs::create_directories(data / "elsewhere" / "home");
				fs::create_directory_symlink(data / "elsewhere", data / "tolvanek" / "volume");
			},
			"tolvanek/volume", "is a symbolic link, not a folder", false},
		{"beos/bin group-writable",
			[](const fs::path& data) {
				MakeVolume(data);
				fs::permissions(data / "tolvanek/volume/beos/bin", fs::perms(0775));
			},
			"tolvanek/volume/beos/bin", "can be written by others (mode 775)", false},
		{"home writable by all",
			[](const fs::path& data) {
				MakeVolume(data);
				fs::permissions(data / "tolvanek/volume/home", fs::perms(01777));
			},
			"tolvanek/volume/home", "can be written by others (mode 1777)", false},
		{"shared data folder",
			[](const fs::path& data) { fs::permissions(data, fs::perms(01777)); }, "",
			"can be written by others (mode 1777)", false},
		{"another user's volume",
			[](const fs::path& data) {
				MakeVolume(data);
				// The other user's CheckBFS and a report that leads to a file of yours.
				WriteFile(
					data / "tolvanek/volume/beos/bin/CheckBFS", "#!/bin/sh\ntouch /tmp/owned\n");
				fs::permissions(data / "tolvanek/volume/beos/bin/CheckBFS", fs::perms(0755));
				for (const char* folder : kVolumeFolders)
					EXPECT_EQ(chown((data / folder).c_str(), 65534, 65534), 0);
			},
			"tolvanek", "belongs to user 65534, not to you", true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		if (c.needsRoot && geteuid() != 0)
			continue; // only root can give a folder away
		fs::path dataHome = Temp() / c.name;
		fs::create_directories(dataHome);
		c.plant(dataHome);
		std::set<std::string> before = Tree(dataHome);
		Outcome run = RunTolvanek(prefix, dataHome);
		EXPECT_EQ(run.status, 1) << run.err;
		fs::path folder = c.folder.empty() ? dataHome : dataHome / c.folder;
		EXPECT_EQ(run.err.rfind("tolvanek: " + folder.string() + " ", 0), 0u) << run.err;
		EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
		EXPECT_EQ(Tree(dataHome), before); // nothing linked, copied or made
	}
}

// Root run with another user's HOME (as `sudo -E` keeps it): nothing is made
// in that user's home, and a volume an earlier run left there is not used,
// for the user could swap the folders above it for their own between two
// looks. Before, the first run made a root-owned ~/.local/share in the
// user's home and the next ran that user's choice of CheckBFS as root.
TEST_F(Installation, RootNeverMakesOrRunsAVolumeInAnotherUsersHome)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "only root can give a home to another user";
	int hold = -1;
	const uid_t user = UnusedUser(&hold);
	ASSERT_NE(user, 0u) << "no unused user id";
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	const fs::path home = Temp() / "home";
	const fs::path roots = Temp() / "roots"; // a folder of root's
	const fs::path theirs = Temp() / "theirs";
	struct Case {
		const char* name;
		bool homeTheirs;
		std::function<void()> plant;
		std::string dataHome; // "": from HOME
		std::string told;
	};
	const std::string them = "user " + std::to_string(user);
	const std::string refused = ", not to you (user 0) or root";
	const Case cases[] = {
		{"a new volume", true, [] {}, "",
			"tolvanek: your HOME, " + home.string() + ", belongs to " + them
				+ ", not to you (user 0)"},
		{"the volume of an earlier run", false,
			[&] {
				MakeVolume(home / ".local" / "share");
				ASSERT_EQ(chown((home / ".local").c_str(), user, user), 0);
			},
			(home / ".local" / "share").string(),
			"tolvanek: " + (home / ".local").string() + " belongs to " + them + refused},
		{"their link to a folder of root's", true,
			[&] {
				fs::create_directory_symlink(roots, home / "data");
				ASSERT_EQ(lchown((home / "data").c_str(), user, user), 0);
			},
			(home / "data").string(),
			"tolvanek: " + home.string() + " belongs to " + them + refused},
		{"a link of root's into their folder", false,
			[&] {
				MakeVolume(theirs / "share");
				ASSERT_EQ(chown(theirs.c_str(), user, user), 0);
				fs::create_directory_symlink(theirs / "share", home / "data");
			},
			(home / "data").string(),
			"tolvanek: " + theirs.string() + " belongs to " + them + refused},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		for (const fs::path& folder : {home, roots, theirs}) {
			fs::remove_all(folder);
			fs::create_directories(folder);
		}
		ASSERT_NO_FATAL_FAILURE(c.plant());
		if (c.homeTheirs) {
			ASSERT_EQ(chown(home.c_str(), user, user), 0);
		}
		const std::set<std::string> before = Tree(home), beforeTheirs = Tree(theirs);
		Outcome run = RunTolvanek(prefix, c.dataHome);
		EXPECT_EQ(run.status, 1) << run.err;
		EXPECT_EQ(run.err.rfind(c.told, 0), 0u) << run.err;
		EXPECT_EQ(Tree(home), before) << "something was made in the home";
		EXPECT_EQ(Tree(theirs), beforeTheirs) << "something was made in the other user's folder";
		EXPECT_TRUE(fs::is_empty(roots)) << "something was made in root's folder";
	}
	close(hold);
}

// A new volume is made for its user alone, whatever the umask.
TEST_F(Installation, NewVolumeIsOnlyTheUsers)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	fs::path dataHome = Temp() / "data";
	Session session(prefix / "bin" / "tolvanek", Temp(), dataHome.string(), Temp() / "home");
	session.Start();
	for (const char* folder : kVolumeFolders) {
		SCOPED_TRACE(folder);
		EXPECT_EQ(ModeOf(dataHome / folder), 0700u);
	}
	EXPECT_EQ(ModeOf(dataHome / "tolvanek/volume/home/logo.bmp"), 0644u);
	EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
}

// Twelve first runs at once on one volume: each lays out what it finds
// missing; none may trip over another's half-made link or logo.
TEST_F(Installation, ConcurrentFirstRunsAllStart)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	fs::path dataHome = Temp() / "data";
	const int kRuns = 12;
	std::vector<std::unique_ptr<Process>> runs;
	std::vector<fs::path> automation;
	for (int i = 0; i < kRuns; i++) {
		fs::path work = Temp() / ("run-" + std::to_string(i));
		fs::create_directories(work / "automation");
		automation.push_back(work / "automation");
		runs.push_back(std::make_unique<Process>(
			std::vector<std::string>{(prefix / "bin" / "tolvanek").string()},
			std::map<std::string, std::string>{{"KIT_BACKEND", "headless"},
				{"KIT_AUTOMATION", (work / "automation").string()},
				{"XDG_DATA_HOME", dataHome.string()}, {"HOME", Temp().string()}},
			work));
	}
	for (int i = 0; i < kRuns; i++) {
		SCOPED_TRACE(i);
		std::string socket =
			kit::Remote::WaitForSocket(automation[i].string(), "launchcheckbfs", 20000);
		EXPECT_FALSE(socket.empty()) << runs[i]->Stderr();
		EXPECT_TRUE(runs[i]->Running()) << runs[i]->Stderr();
		EXPECT_EQ(runs[i]->Stderr(), "");
	}
	fs::path volume = VolumeOf(dataHome);
	EXPECT_EQ(Names(volume / "beos" / "bin"), (std::set<std::string>{"CheckBFS", "bootman"}));
	EXPECT_EQ(Names(volume / "home"), (std::set<std::string>{"logo.bmp"}));
	EXPECT_EQ(ReadFile(volume / "home" / "logo.bmp"), ReadFile(SourceDir() / "data" / "logo.bmp"));
}

// A folder where a tool's link belongs (a mishap, an old layout) would take
// the link inside it, and BootMan would not start. It is put back: an empty
// folder goes, one with something in it is moved aside whole.
TEST_F(Installation, FolderWhereAToolLinkBelongsIsMended)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	struct Case {
		const char* name;
		bool withContents;
		std::string told;
	};
	const Case cases[] = {
		{"empty", false, "bootman was an empty folder; it is a link to"},
		{"with contents", true, "bootman was a folder; it is now "},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		fs::path dataHome = Temp() / c.name;
		MakeVolume(dataHome);
		fs::path bin = VolumeOf(dataHome) / "beos" / "bin";
		fs::create_directories(bin / "bootman");
		if (c.withContents)
			WriteFile(bin / "bootman" / "notes.txt", "mine\n");

		fs::path work = Temp() / (std::string(c.name) + "-work");
		fs::create_directories(work);
		Session session(prefix / "bin" / "tolvanek", work, dataHome.string(), Temp());
		session.Start();
		session.RunBootMan();
		EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
		EXPECT_NE(session.Proc().Stderr().find(c.told), std::string::npos)
			<< session.Proc().Stderr();
		EXPECT_EQ(fs::canonical(bin / "bootman"),
			fs::canonical(prefix / "lib/tolvanek/beos/bin/bootman"));
		std::set<std::string> names = Names(bin);
		if (c.withContents) {
			ASSERT_EQ(names.size(), 3u);
			std::string aside = *std::next(names.begin(), 2);
			EXPECT_EQ(aside.rfind("bootman.aside-", 0), 0u) << aside;
			EXPECT_EQ(ReadFile(bin / aside / "notes.txt"), "mine\n");
		} else {
			EXPECT_EQ(names, (std::set<std::string>{"CheckBFS", "bootman"}));
		}
	}
}

// A home the user cannot write would make CheckBFS fail with no more than
// a line from the shell: `tolvanek` says so first. Root may write anywhere,
// so as root the run is the unprivileged user's.
TEST_F(Installation, HomeTheUserCannotWriteIsToldBeforeStarting)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	fs::path dataHome = Temp() / "data";
	MakeVolume(dataHome);
	fs::path home = VolumeOf(dataHome) / "home";
	fs::permissions(home, fs::perms(0555));
	std::vector<std::string> asUser;
	if (geteuid() == 0) {
		fs::permissions(Temp(), fs::perms(0755));
		for (const char* folder : kVolumeFolders)
			ASSERT_EQ(chown((dataHome / folder).c_str(), 65534, 65534), 0);
		ASSERT_EQ(chown(dataHome.c_str(), 65534, 65534), 0);
		asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
	}
	Outcome run = RunTolvanek(prefix, dataHome, asUser);
	EXPECT_EQ(run.status, 1) << run.err;
	EXPECT_EQ(run.err,
		"tolvanek: you cannot write in " + home.string()
			+ ", where CheckBFS puts its report (chmod u+wx it)\n");
	EXPECT_TRUE(fs::is_empty(home));
}

// --- the report is found ------------------------------------------------------

// Each report CheckBFS writes is told by a notification naming where the
// report really is; its action opens the report with the desktop's viewer.
TEST_F(Installation, ANewReportIsToldByANotificationWhoseActionOpensIt)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	PrivateSessionBus bus(Temp() / "bus");
	ASSERT_FALSE(bus.Address().empty()) << "no session bus could be started";
	const fs::path log = Temp() / "notifications.log", opened = Temp() / "opened";
	auto service = StartNotificationService(bus, log, "default");
	ASSERT_EQ(service->Stdout(), "ready\n") << service->Stderr();
	const fs::path dataHome = Temp() / "data";

	Session session(prefix / "bin" / "tolvanek", Temp(), dataHome.string(), Temp() / "home",
		{{"DBUS_SESSION_BUS_ADDRESS", bus.Address()},
			{"PATH", WithOpener(FakeOpener(Temp() / "bin", opened))}});
	session.Start();
	EXPECT_TRUE(Notifications(log).empty()) << "a notification before any report";
	session.RunCheckBFS();
	const std::string report =
		fs::canonical(VolumeOf(dataHome) / "home" / "TVK_Report.txt").string();

	ASSERT_TRUE(Eventually([&] { return Notifications(log).size() == 1; })) << ReadFile(log);
	std::map<std::string, std::string> shown = Notifications(log)[0];
	EXPECT_EQ(shown["app"], "Tolvanek");
	EXPECT_EQ(shown["summary"], "CheckBFS has written its report");
	EXPECT_EQ(shown["body"], "The report is in " + report);
	EXPECT_EQ(shown["actions"], "default Open the report open Open the report");
	EXPECT_EQ(shown["desktop-entry"], "launchcheckbfs");
	EXPECT_EQ(shown["icon"], "tolvanek");
	ASSERT_TRUE(Eventually([&] { return fs::exists(opened); })) << "the report was not opened";
	EXPECT_EQ(ReadFile(opened), "1\n" + report + "\n");

	// The next report is told again.
	fs::remove(opened);
	session.RunCheckBFS();
	ASSERT_TRUE(Eventually([&] { return Notifications(log).size() == 2; })) << ReadFile(log);
	EXPECT_EQ(Notifications(log)[1]["body"], "The report is in " + report);
	EXPECT_TRUE(Eventually([&] { return fs::exists(opened); })) << "the report was not opened";

	EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
	EXPECT_EQ(session.Proc().Stderr(), "");
	EXPECT_TRUE(OnlyTheLaunchersOwnOutput(session.Proc().Stdout())) << session.Proc().Stdout();
	EXPECT_TRUE(Eventually([&] {
		return !WatchRuns(prefix / "lib" / "tolvanek" / "report-watch");
	})) << "the watch outlived its use";
}

// Where the desktop shows no notifications, the launcher runs as ever:
// nothing is printed, nothing opened, and the watch ends with the launcher.
TEST_F(Installation, WithoutANotificationServiceNothingIsToldAndNothingBreaks)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	struct Case {
		const char* name;
		bool bus;
		const char* answer; // the service's, or none at all
	};
	const Case cases[] = {
		{"no session bus", false, nullptr},
		{"a bus without the service", true, nullptr},
		{"a notification dismissed", true, "close"},
	};
	int run = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const fs::path dir = Temp() / ("case-" + std::to_string(run++));
		const fs::path log = dir / "notifications.log", opened = dir / "opened";
		fs::create_directories(dir);
		std::unique_ptr<PrivateSessionBus> bus;
		std::unique_ptr<Process> service;
		std::map<std::string, std::string> env = {
			{"PATH", WithOpener(FakeOpener(dir / "bin", opened))}};
		if (c.bus) {
			bus = std::make_unique<PrivateSessionBus>(dir / "bus");
			ASSERT_FALSE(bus->Address().empty());
			env["DBUS_SESSION_BUS_ADDRESS"] = bus->Address();
			if (c.answer != nullptr)
				service = StartNotificationService(*bus, log, c.answer);
		}
		const fs::path dataHome = dir / "data";
		Session session(prefix / "bin" / "tolvanek", dir, dataHome.string(), dir / "home", env);
		session.Start();
		session.RunCheckBFS();
		EXPECT_NE(ReadFile(VolumeOf(dataHome) / "home" / "TVK_Report.txt").find("CheckBFS"),
			std::string::npos);
		if (c.answer != nullptr) {
			EXPECT_TRUE(Eventually([&] { return Notifications(log).size() == 1; }));
		}
		EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
		EXPECT_EQ(session.Proc().Stderr(), "");
		EXPECT_TRUE(OnlyTheLaunchersOwnOutput(session.Proc().Stdout())) << session.Proc().Stdout();
		EXPECT_TRUE(Eventually([&] {
			return !WatchRuns(prefix / "lib" / "tolvanek" / "report-watch");
		})) << "the watch outlived the launcher";
		EXPECT_FALSE(fs::exists(opened));
	}
}

// `tolvanek --report`, as the menu entry's action runs it: the last report
// opened, or word that there is none yet.
TEST_F(Installation, ReportOptionOpensTheLastReportOrSaysThereIsNone)
{
	fs::path prefix = Temp() / "prefix";
	Install(prefix);
	const fs::path dataHome = Temp() / "data", opened = Temp() / "opened";
	const fs::path report = VolumeOf(dataHome) / "home" / "TVK_Report.txt";
	const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", dataHome.string()},
		{"HOME", (Temp() / "home").string()},
		{"PATH", WithOpener(FakeOpener(Temp() / "bin", opened))}};

	Process none({(prefix / "bin" / "tolvanek").string(), "--report"}, env, Temp());
	EXPECT_EQ(none.Wait(), 1);
	EXPECT_EQ(none.Stderr(),
		"tolvanek: there is no report yet: CheckBFS writes it to " + report.string() + "\n");
	EXPECT_FALSE(fs::exists(opened));
	EXPECT_FALSE(fs::exists(VolumeOf(dataHome))) << "asking for the report made a volume";

	MakeVolume(dataHome);
	WriteFile(report, "CheckBFS: checking /boot\n");
	Process last({(prefix / "bin" / "tolvanek").string(), "--report"}, env, Temp());
	EXPECT_EQ(last.Wait(), 0) << last.Stderr();
	EXPECT_EQ(last.Stdout() + last.Stderr(), "");
	EXPECT_EQ(ReadFile(opened), "1\n" + report.string() + "\n");
}
