// SPDX-License-Identifier: MIT
// What an installation of Tolvanek holds, for the tests of `make install` and
// of the Debian package: one list, so that the two cannot disagree.
#ifndef TVK_TESTS_INSTALLED_FILES_H
#define TVK_TESTS_INSTALLED_FILES_H

#include <sstream>
#include <string>
#include <vector>

namespace tvk {

struct InstalledFile {
	std::string path; // under the prefix
	bool program;
};

// Every file an install puts under its prefix, where `privateDir` is the
// kit's own directory under the prefix (lib/tolvanek, or lib/TRIPLET/tolvanek
// in the package). The kit's modules are the build's, each declared once in
// kit/CMakeLists.txt.
inline std::vector<InstalledFile> InstalledFiles(const std::string& privateDir)
{
	std::vector<InstalledFile> files = {
		{"bin/tolvanek", true},
		{"bin/kit-remote", true},
		{"bin/kit-listres", true},
		{privateDir + "/libbe.so", false},
		{privateDir + "/kit-translator", true},
		{privateDir + "/launchcheckbfs", true},
		{privateDir + "/boot-volume", true},
		{privateDir + "/report-watch", true},
		{privateDir + "/beos/bin/CheckBFS", true},
		{privateDir + "/beos/bin/bootman", true},
		{"share/tolvanek/logo.bmp", false},
		{"share/applications/launchcheckbfs.desktop", false},
		{"share/icons/hicolor/scalable/apps/tolvanek.svg", false},
		{"share/metainfo/org.example.tolvanek.metainfo.xml", false},
		{"share/man/man1/tolvanek.1.gz", false},
		{"share/man/man1/kit-remote.1.gz", false},
		{"share/man/man1/kit-listres.1.gz", false},
		{"share/doc/tolvanek/copyright", false},
		{"share/doc/tolvanek/changelog.gz", false},
	};
	std::istringstream modules(TVK_KIT_MODULES);
	for (std::string module; modules >> module;)
		files.push_back({privateDir + "/" + module, false});
	return files;
}

} // namespace tvk

#endif
