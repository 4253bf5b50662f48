// SPDX-License-Identifier: MIT
// The Debian package as a Debian user gets it: built by scripts/build-package
// (the Package.Build step before these), unpacked into a root of its own the
// way dpkg would lay it out, and run from there through a whole session.
// Also what Debian's own tools say of it.

#include "support/InstalledFiles.h"
#include "support/Notifications.h"
#include "support/Program.h"
#include "support/Session.h"

#include <algorithm>
#include <set>

using namespace tvk;

namespace {

const std::string kVersion = TVK_VERSION;
const std::string kPrivate = "usr/lib/" TVK_MULTIARCH "/tolvanek";

enum Kind { kDirectory, kFile, kProgram };
struct PackagedFile {
	std::string path;
	Kind kind;
};

// Everything the package holds, and nothing else may be there.
std::vector<PackagedFile> PackagedFiles()
{
	std::vector<PackagedFile> files = {{"usr/share/lintian/overrides/tolvanek", kFile},
		{"usr/share/doc/tolvanek/README.Debian", kFile}};
	for (const InstalledFile& file : InstalledFiles("lib/" TVK_MULTIARCH "/tolvanek"))
		files.push_back({"usr/" + file.path, file.program ? kProgram : kFile});
	// Every folder on the way to them.
	std::set<std::string> folders;
	for (const PackagedFile& file : files) {
		for (fs::path up = fs::path(file.path).parent_path(); !up.empty(); up = up.parent_path())
			folders.insert(up.string());
	}
	for (const std::string& folder : folders)
		files.push_back({folder, kDirectory});
	return files;
}

std::string RunTool(const std::vector<std::string>& argv, const fs::path& log, int* status,
	const std::map<std::string, std::string>& env = {})
{
	fs::create_directories(log);
	Process process(argv, env, log);
	*status = process.Wait(120000);
	return process.Stdout() + process.Stderr();
}

// Lines of `text` without those that only say lintian runs as root.
std::string WithoutRootNotice(const std::string& text)
{
	std::istringstream in(text);
	std::string kept;
	for (std::string line; std::getline(in, line);) {
		if (line.find("running with root privileges is not recommended") == std::string::npos)
			kept += line + "\n";
	}
	return kept;
}

class Package : public ::testing::Test {
protected:
	void SetUp() override
	{
		int status;
		std::string arch =
			RunTool({"/usr/bin/dpkg", "--print-architecture"}, fDir.Path() / "arch", &status);
		arch.erase(std::remove(arch.begin(), arch.end(), '\n'), arch.end());
		fDeb = BinaryDir() / ("tolvanek_" + kVersion + "_" + arch + ".deb");
		ASSERT_TRUE(fs::is_regular_file(fDeb)) << fDeb << ": scripts/build-package makes it";
		fRoot = fDir.Path() / "root";
		std::string out = RunTool({"/usr/bin/dpkg-deb", "-x", fDeb.string(), fRoot.string()},
			fDir.Path() / "unpack", &status);
		ASSERT_EQ(status, 0) << out;
	}

	const fs::path& Deb() const { return fDeb; }
	const fs::path& Root() const { return fRoot; }
	const fs::path& Temp() const { return fDir.Path(); }

private:
	TempDir fDir;
	fs::path fDeb;
	fs::path fRoot;
};

} // namespace

// Exactly the files of the list, each owned by root with Debian's modes,
// and not one that names a folder of the machine it was built on.
TEST_F(Package, HoldsExactlyItsFilesAndNoPathOfTheBuild)
{
	std::map<std::string, Kind> expected;
	for (const PackagedFile& file : PackagedFiles())
		expected[file.path] = file.kind;

	std::set<std::string> found;
	for (const auto& entry : fs::recursive_directory_iterator(Root())) {
		std::string path = fs::relative(entry.path(), Root()).string();
		found.insert(path);
		SCOPED_TRACE(path);
		auto it = expected.find(path);
		if (it == expected.end())
			continue;
		ASSERT_FALSE(entry.is_symlink());
		struct stat info;
		ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
		mode_t mode = info.st_mode & 07777;
		switch (it->second) {
			case kDirectory:
				EXPECT_TRUE(S_ISDIR(info.st_mode));
				EXPECT_EQ(mode, 0755u);
				break;
			case kFile:
				EXPECT_TRUE(S_ISREG(info.st_mode));
				EXPECT_EQ(mode, 0644u);
				break;
			case kProgram:
				EXPECT_TRUE(S_ISREG(info.st_mode));
				EXPECT_EQ(mode, 0755u);
				break;
		}
		if (S_ISREG(info.st_mode)) {
			std::string bytes = ReadFile(entry.path());
			for (const fs::path& tree : {SourceDir(), BinaryDir()})
				EXPECT_EQ(bytes.find(tree.string()), std::string::npos) << "names " << tree;
		}
	}
	std::set<std::string> listed;
	for (const auto& [path, kind] : expected)
		listed.insert(path);
	EXPECT_EQ(found, listed);

	// As dpkg will install them: root's, whoever built the package.
	int status;
	std::string contents =
		RunTool({"/usr/bin/dpkg-deb", "--contents", Deb().string()}, Temp() / "contents", &status);
	ASSERT_EQ(status, 0) << contents;
	std::istringstream lines(contents);
	for (std::string line; std::getline(lines, line);)
		EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
}

// Each program reaches libbe through a run path relative to itself, so the
// unpacked tree, wherever it lies, uses its own kit and no other.
TEST_F(Package, ProgramsFindTheKitBesideThemselves)
{
	int elves = 0;
	for (const auto& entry : fs::recursive_directory_iterator(Root())) {
		if (!entry.is_regular_file() || ReadFile(entry.path()).rfind("\177ELF", 0) != 0)
			continue;
		elves++;
		std::string path = fs::relative(entry.path(), Root()).string();
		SCOPED_TRACE(path);
		int status;
		std::string dynamic = RunTool(
			{"/usr/bin/readelf", "--dynamic", entry.path().string()}, Temp() / "readelf", &status);
		ASSERT_EQ(status, 0) << dynamic;
		EXPECT_EQ(dynamic.find("(RPATH)"), std::string::npos) << dynamic;
		std::istringstream lines(dynamic);
		for (std::string line; std::getline(lines, line);) {
			size_t at = line.find("Library runpath: [");
			if (at == std::string::npos)
				continue;
			std::string runpath = line.substr(at + 18);
			runpath = runpath.substr(0, runpath.find(']'));
			EXPECT_EQ(runpath.rfind("$ORIGIN", 0), 0u) << runpath;
		}
		bool usesKit = dynamic.find("Shared library: [libbe.so]") != std::string::npos;
		if (!usesKit)
			continue;
		std::string ldd = RunTool({"/usr/bin/ldd", entry.path().string()}, Temp() / "ldd", &status);
		ASSERT_EQ(status, 0) << ldd;
		size_t arrow = ldd.find("libbe.so => ");
		ASSERT_NE(arrow, std::string::npos) << ldd;
		std::string kit = ldd.substr(arrow + 12);
		kit = kit.substr(0, kit.find(" ("));
		EXPECT_EQ(fs::canonical(kit), fs::canonical(Root() / kPrivate / "libbe.so")) << ldd;
	}
	EXPECT_GE(elves, 6);
}

// The unpacked command, on a volume of a user of its own: welcome, CheckBFS
// and its report, BootMan, goodbye, exit 0.
TEST_F(Package, UnpackedTolvanekRunsAWholeSession)
{
	fs::path dataHome = Temp() / "data";
	fs::path volume = dataHome / "tolvanek" / "volume";
	fs::create_directories(Temp() / "work");
	Session session(
		Root() / "usr" / "bin" / "tolvanek", Temp() / "work", dataHome.string(), Temp() / "home");
	session.Start();
	EXPECT_EQ(fs::canonical(volume / "beos" / "bin" / "CheckBFS"),
		fs::canonical(Root() / kPrivate / "beos" / "bin" / "CheckBFS"));

	session.RunCheckBFS();
	std::string report = ReadFile(volume / "home" / "TVK_Report.txt");
	EXPECT_NE(report.find("CheckBFS: checking /boot"), std::string::npos) << report;

	session.RunBootMan();
	EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
}

// The unpacked command tells each report by a notification of the desktop's
// and opens it on its action, and `tolvanek --report` opens the last one.
TEST_F(Package, UnpackedTolvanekTellsWhereTheReportIsAndOpensIt)
{
	PrivateSessionBus bus(Temp() / "bus");
	ASSERT_FALSE(bus.Address().empty()) << "no session bus could be started";
	const fs::path log = Temp() / "notifications.log", opened = Temp() / "opened";
	auto service = StartNotificationService(bus, log, "default");
	ASSERT_EQ(service->Stdout(), "ready\n") << service->Stderr();
	const fs::path dataHome = Temp() / "data", bin = FakeOpener(Temp() / "bin", opened);
	const fs::path report = dataHome / "tolvanek" / "volume" / "home" / "TVK_Report.txt";
	const fs::path tolvanek = Root() / "usr" / "bin" / "tolvanek";
	const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", dataHome.string()},
		{"HOME", (Temp() / "home").string()}, {"PATH", WithOpener(bin)}};
	fs::create_directories(Temp() / "none");
	Process none({tolvanek.string(), "--report"}, env, Temp() / "none");
	EXPECT_EQ(none.Wait(), 1);
	EXPECT_EQ(none.Stderr(),
		"tolvanek: there is no report yet: CheckBFS writes it to " + report.string() + "\n");

	fs::create_directories(Temp() / "work");
	Session session(tolvanek, Temp() / "work", dataHome.string(), Temp() / "home",
		{{"DBUS_SESSION_BUS_ADDRESS", bus.Address()}, {"PATH", WithOpener(bin)}});
	session.Start();
	session.RunCheckBFS();
	ASSERT_TRUE(Eventually([&] { return Notifications(log).size() == 1; })) << ReadFile(log);
	EXPECT_EQ(Notifications(log)[0]["body"], "The report is in " + report.string());
	ASSERT_TRUE(Eventually([&] { return fs::exists(opened); })) << "the report was not opened";
	EXPECT_EQ(ReadFile(opened), "1\n" + report.string() + "\n");
	EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();

	fs::remove(opened);
	fs::create_directories(Temp() / "last");
	Process last({tolvanek.string(), "--report"}, env, Temp() / "last");
	EXPECT_EQ(last.Wait(), 0) << last.Stderr();
	EXPECT_EQ(ReadFile(opened), "1\n" + report.string() + "\n");
}

// The installed kit starts its own translator only: one that KIT_TRANSLATOR
// names (an environment sudo -E passes on, say) would run before any
// sandbox, as the caller, at the application's start. The planted program
// leaves a mark if it ever runs; the real translator shows the logo.
TEST_F(Package, TheKitStartsNoTranslatorItsEnvironmentNames)
{
	fs::path planted = Temp() / "planted" / "kit-translator";
	fs::path mark = Temp() / "planted-translator-ran";
	fs::create_directories(planted.parent_path());
	WriteFile(planted, "#!/bin/sh\nid > '" + mark.string() + "'\n");
	fs::permissions(planted, fs::perms(0755));
	fs::create_directories(Temp() / "work");
	Session session(Root() / "usr" / "bin" / "tolvanek", Temp() / "work",
		(Temp() / "data").string(), Temp() / "home", {{"KIT_TRANSLATOR", planted.string()}});
	session.Start();
	EXPECT_EQ(session.LogoCorner(), (std::vector<int>{215, 45, 45}));
	EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
	EXPECT_FALSE(fs::exists(mark)) << ReadFile(mark);
}

// dpkg refuses to install a file another package owns, and removing ours
// must never take theirs: the kit's resource lister, once /usr/bin/listres,
// clashed with x11-utils'. No file of the package may belong to any other
// package installed here (scripts/install-deps installs x11-utils).
TEST_F(Package, OwnsNoFileAnotherPackageShips)
{
	// dpkg's own program, which dpkg owns: its owner must be found, or the
	// search never looked.
	const std::string witness = "/usr/bin/dpkg-query";
	std::vector<std::string> argv = {"/usr/bin/dpkg-query", "--search", witness};
	for (const PackagedFile& file : PackagedFiles()) {
		if (file.kind != kDirectory)
			argv.push_back("/" + file.path);
	}
	int status;
	std::string out = RunTool(argv, Temp() / "search", &status, {{"LC_ALL", "C"}});
	// 1 says only that some path has no owner; anything else but 0 that it
	// could not look.
	ASSERT_TRUE(status == 0 || status == 1)
		<< "dpkg-query --search exited " << status << ": " << out;
	bool witnessFound = false;
	std::istringstream lines(out);
	for (std::string line; std::getline(lines, line);) {
		if (line == "dpkg: " + witness) {
			witnessFound = true;
			continue;
		}
		// "PACKAGE[, PACKAGE]: PATH" names an owner; tolvanek itself, when
		// installed, owns them rightly.
		if (line.find("no path found matching pattern") != std::string::npos
			|| line.rfind("tolvanek: ", 0) == 0)
			continue;
		ADD_FAILURE() << "owned by another package: " << line;
	}
	EXPECT_TRUE(witnessFound) << out;
}

TEST_F(Package, CommandsTellTheProjectsVersionAndUsage)
{
	struct Case {
		const char* command;
		const char* option;
		std::string expected; // the start of standard output
	};
	const Case cases[] = {
		{"tolvanek", "--version", "tolvanek " + kVersion + "\n"},
		{"kit-remote", "--version", "kit-remote " + kVersion + "\n"},
		{"kit-listres", "--version", "kit-listres " + kVersion + "\n"},
		{"tolvanek", "--help",
			"usage: tolvanek [--help | --version | --report | --forget [--yes]]\n"},
		{"kit-remote", "--help", "usage: kit-remote "},
		{"kit-listres", "--help", "usage: kit-listres FILE\n"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.command) + " " + c.option);
		fs::path log = Temp() / (std::string(c.command) + c.option);
		fs::create_directories(log);
		Process process({(Root() / "usr" / "bin" / c.command).string(), c.option}, {}, log);
		EXPECT_EQ(process.Wait(), 0) << process.Stderr();
		EXPECT_EQ(process.Stdout().substr(0, c.expected.size()), c.expected) << process.Stdout();
		EXPECT_EQ(process.Stderr(), "");
	}
}

// What Debian checks a package by: lintian with no tag at all on the
// build's .changes, both packages (its overrides say why), the software
// centre's validator, the menu entry's, and man's warnings on every page.
TEST_F(Package, PassesDebiansChecks)
{
	struct Check {
		std::string name;
		std::vector<std::string> argv;
	};
	std::vector<Check> checks = {
		{"lintian",
			{"/usr/bin/lintian", "--info", "--pedantic", "--fail-on", "error,warning,info,pedantic",
				(BinaryDir() / "package" / Deb().filename().replace_extension(".changes"))
					.string()}},
		{"appstreamcli",
			{"/usr/bin/appstreamcli", "validate", "--no-net", "--pedantic",
				(Root() / "usr/share/metainfo/org.example.tolvanek.metainfo.xml").string()}},
		{"desktop-file-validate",
			{"/usr/bin/desktop-file-validate",
				(Root() / "usr/share/applications/launchcheckbfs.desktop").string()}},
	};
	for (const char* page : {"tolvanek", "kit-remote", "kit-listres"}) {
		checks.push_back({std::string("man ") + page,
			{"/usr/bin/man", "--warnings", "--local-file",
				(Root() / "usr/share/man/man1" / (std::string(page) + ".1.gz")).string()}});
	}
	for (const Check& check : checks) {
		SCOPED_TRACE(check.name);
		ASSERT_TRUE(fs::exists(check.argv[0])) << "scripts/install-deps installs it";
		fs::path log = Temp() / "check";
		fs::create_directories(log);
		Process process(check.argv, {{"LC_ALL", "C.UTF-8"}, {"MANWIDTH", "80"}}, log);
		EXPECT_EQ(process.Wait(120000), 0) << process.Stdout() << process.Stderr();
		std::string complaints = WithoutRootNotice(process.Stderr());
		if (check.name == "appstreamcli")
			EXPECT_EQ(process.Stdout(), "✔ Validation was successful.\n");
		else if (check.name.rfind("man ", 0) != 0)
			complaints += process.Stdout();
		EXPECT_EQ(complaints, "");
	}
}
