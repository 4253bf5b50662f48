// SPDX-License-Identifier: MIT
// The source package's promises, beside what Debian's tools check: it
// builds with what it declares and what the project's own setup installs,
// the software centre finds the menu entry it describes, and the package
// tells its users where their own files are left.

#include "support/Program.h"

#include <regex>
#include <set>

using namespace tvk;

namespace {

std::string RunTool(const std::vector<std::string>& argv, const fs::path& log, int* status)
{
	fs::create_directories(log);
	// Lines long enough that man breaks no word.
	Process process(argv, {{"LC_ALL", "C"}, {"MANWIDTH", "1000"}}, log);
	*status = process.Wait(60000);
	return process.Stdout() + process.Stderr();
}

// The names of a control field's packages, without versions, architectures
// or alternatives' bars.
std::set<std::string> PackageNames(const std::string& control, const std::string& field)
{
	std::istringstream lines(control);
	std::string value;
	bool in = false;
	for (std::string line; std::getline(lines, line);) {
		if (line.rfind(field + ":", 0) == 0) {
			in = true;
			value += line.substr(field.size() + 1) + "\n";
		} else if (in && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
			value += line + "\n";
		} else {
			in = false;
		}
	}
	std::set<std::string> names;
	const std::regex name("(^|[,|])\\s*([a-z0-9][a-z0-9+.-]+)");
	for (std::sregex_iterator it(value.begin(), value.end(), name), end; it != end; ++it)
		names.insert((*it)[2]);
	return names;
}

class Debian : public ::testing::Test {
protected:
	void SetUp() override
	{
		int status;
		std::string arch =
			RunTool({"/usr/bin/dpkg", "--print-architecture"}, fDir.Path() / "a", &status);
		arch.erase(arch.find_last_not_of('\n') + 1);
		fDeb = BinaryDir() / ("tolvanek_" TVK_VERSION "_" + arch + ".deb");
		ASSERT_TRUE(fs::is_regular_file(fDeb)) << fDeb << ": scripts/build-package makes it";
		fRoot = fDir.Path() / "root";
		std::string out = RunTool(
			{"/usr/bin/dpkg-deb", "-x", fDeb.string(), fRoot.string()}, fDir.Path() / "x", &status);
		ASSERT_EQ(status, 0) << out;
	}

	TempDir fDir;
	fs::path fDeb;
	fs::path fRoot;
};

} // namespace

// A build daemon installs the Build-Depends and nothing more; make package
// builds on what scripts/install-deps installs. Both must be the same set,
// or one of them builds where the other cannot.
TEST_F(Debian, BuildsWithWhatTheProjectInstalls)
{
	std::set<std::string> declared =
		PackageNames(ReadFile(SourceDir() / "debian/control"), "Build-Depends");
	ASSERT_EQ(declared.count("debhelper-compat"), 1u);
	declared.erase("debhelper-compat");

	int status;
	std::string printed =
		RunTool({(SourceDir() / "scripts/install-deps").string(), "--print", "build"},
			fDir.Path() / "deps", &status);
	ASSERT_EQ(status, 0) << printed;
	std::set<std::string> installed;
	std::istringstream lines(printed);
	for (std::string line; std::getline(lines, line);)
		installed.insert(line);
	// Debian's build daemons always have it; debian/control never names it.
	ASSERT_EQ(installed.erase("build-essential"), 1u);
	EXPECT_EQ(declared, installed);
}

// The software centre knows the program by its AppStream id and starts it
// through the menu entry its launchable names: that entry must be the one
// the package installs. It names no address that cannot be reached.
TEST_F(Debian, SoftwareCentreFindsTheMenuEntry)
{
	const fs::path metainfo = fRoot / "usr/share/metainfo/org.example.tolvanek.metainfo.xml";
	const std::string text = ReadFile(metainfo);
	std::smatch match;
	ASSERT_TRUE(std::regex_search(text, match, std::regex("<id>([^<]+)</id>"))) << text;
	EXPECT_EQ(match[1].str() + ".metainfo.xml", metainfo.filename().string());
	ASSERT_TRUE(std::regex_search(
		text, match, std::regex("<launchable type=\"desktop-id\">([^<]+)</launchable>")))
		<< text;
	const fs::path entry = fRoot / "usr/share/applications" / match[1].str();
	EXPECT_TRUE(fs::is_regular_file(entry)) << entry;
	EXPECT_NE(ReadFile(entry).find("\nExec=/usr/bin/tolvanek\n"), std::string::npos);
	EXPECT_EQ(text.find("example.org"), std::string::npos) << text;
	EXPECT_EQ(text.find("<screenshot"), std::string::npos) << text;
}

// dpkg never touches home folders, so the package must say what it leaves
// there and how a user removes it: README.Debian, the manual page and the
// software centre's description.
TEST_F(Debian, TellsWhereEachUsersFilesAreLeft)
{
	int status;
	std::string page = RunTool(
		{"/usr/bin/man", "--local-file", (fRoot / "usr/share/man/man1/tolvanek.1.gz").string()},
		fDir.Path() / "man", &status);
	ASSERT_EQ(status, 0) << page;
	struct Document {
		const char* name;
		std::string text;
	};
	const Document documents[] = {
		{"README.Debian", ReadFile(fRoot / "usr/share/doc/tolvanek/README.Debian")},
		{"tolvanek(1)", page},
		{"metainfo", ReadFile(fRoot / "usr/share/metainfo/org.example.tolvanek.metainfo.xml")},
	};
	for (const Document& document : documents) {
		SCOPED_TRACE(document.name);
		// Filled lines: the words are what count.
		std::string text = std::regex_replace(document.text, std::regex("\\s+"), " ");
		EXPECT_NE(text.find("tolvanek --forget"), std::string::npos) << text;
		EXPECT_TRUE(text.find("~/.local/share/tolvanek/volume") != std::string::npos
			|| text.find("$XDG_DATA_HOME/tolvanek/volume") != std::string::npos)
			<< text;
		EXPECT_TRUE(text.find("~/.cache/tolvanek") != std::string::npos
			|| text.find("$XDG_CACHE_HOME/tolvanek") != std::string::npos)
			<< text;
		EXPECT_TRUE(std::regex_search(text, std::regex("purg(e|ing)"))) << text;
	}
}
