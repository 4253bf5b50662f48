// SPDX-License-Identifier: MIT
// The module that asks fontconfig (render/FontDiscovery.h).
#include "render/FontDiscovery.h"

#include <cstdlib>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

namespace kit {

namespace {

// Families asked of fontconfig, best first. "Helvetica" resolves to a
// metric-compatible clone (Nimbus Sans) where one is installed.
const char* const kRegularPatterns[] = {"Helvetica", "sans-serif"};
const char* const kBoldPatterns[] = {"Helvetica:bold", "sans-serif:bold"};
// The fixed-width family, Courier's metrics where a clone is installed.
const char* const kFixedPatterns[] = {"Courier", "monospace"};
const char* const kFixedBoldPatterns[] = {"Courier:bold", "monospace:bold"};

CachedFace MatchFile(FcConfig* config, const char* name)
{
	CachedFace face;
	FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
	if (pattern == nullptr)
		return face;
	FcConfigSubstitute(config, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result = FcResultNoMatch;
	FcPattern* match = FcFontMatch(config, pattern, &result);
	FcPatternDestroy(pattern);
	if (match == nullptr)
		return face;
	FcChar8* file = nullptr;
	if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
		face.path = reinterpret_cast<const char*>(file);
	if (FcPatternGetInteger(match, FC_INDEX, 0, &face.index) != FcResultMatch)
		face.index = 0;
	FcPatternDestroy(match);
	return face;
}

void AddAll(FcStrList* list, std::vector<std::string>* out)
{
	if (list == nullptr)
		return;
	while (FcChar8* item = FcStrListNext(list))
		out->push_back(reinterpret_cast<const char*>(item));
	FcStrListDone(list);
}

std::string Parent(const std::string& path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Everything fontconfig's choice came from: its configuration files and
// their folders (a file added to conf.d), the font and cache folders it
// scanned, the user's own font configuration and folders even where they do
// not exist yet, and fontconfig itself, whose matching a newer release may
// change.
std::vector<std::string> ChoiceDependsOn(FcConfig* config)
{
	std::vector<std::string> files;
	AddAll(FcConfigGetConfigFiles(config), &files);
	const size_t configFiles = files.size();
	for (size_t i = 0; i < configFiles; i++)
		files.push_back(Parent(files[i]));
	if (const char* file = getenv("FONTCONFIG_FILE"))
		files.push_back(file);
	files.push_back("/etc/fonts/fonts.conf");
	files.push_back("/etc/fonts/conf.d");
	AddAll(FcConfigGetFontDirs(config), &files);
	AddAll(FcConfigGetCacheDirs(config), &files);
	const char* home = getenv("HOME");
	const char* configHome = getenv("XDG_CONFIG_HOME");
	const char* dataHome = getenv("XDG_DATA_HOME");
	const std::string homeDir = home != nullptr ? home : "";
	const std::string configDir = configHome != nullptr && configHome[0] == '/'
		? std::string(configHome)
		: homeDir + "/.config";
	const std::string dataDir = dataHome != nullptr && dataHome[0] == '/'
		? std::string(dataHome)
		: homeDir + "/.local/share";
	for (const std::string& path : {configDir + "/fontconfig", configDir + "/fontconfig/fonts.conf",
			 configDir + "/fontconfig/conf.d", dataDir + "/fonts", homeDir + "/.fonts.conf",
			 homeDir + "/.fonts.conf.d", homeDir + "/.fonts"})
		files.push_back(path);
	Dl_info library;
	if (dladdr(reinterpret_cast<void*>(&FcFontMatch), &library) != 0 && library.dli_fname != nullptr
		&& library.dli_fname[0] == '/')
		files.push_back(library.dli_fname);
	return files;
}

template <size_t RegularCount, size_t BoldCount>
void MatchAll(FcConfig* config, const char* const (&regular)[RegularCount],
	const char* const (&bold)[BoldCount], FontCandidates* found)
{
	for (const char* name : regular)
		found->regular.push_back(MatchFile(config, name));
	for (const char* name : bold)
		found->bold.push_back(MatchFile(config, name));
}

} // namespace

} // namespace kit

// The module's one entry, which render/Font.cpp finds by name.
extern "C" __attribute__((visibility("default"))) bool kit_find_fonts(kit::FontCandidates* found)
{
	// fontconfig's start reads its whole configuration and every font cache.
	FcConfig* config = FcInitLoadConfigAndFonts();
	if (config == nullptr)
		return false;
	kit::MatchAll(config, kit::kRegularPatterns, kit::kBoldPatterns, found);
	found->dependsOn = kit::ChoiceDependsOn(config);
	FcConfigDestroy(config);
	return true;
}

extern "C" __attribute__((visibility("default"))) bool kit_find_fixed_fonts(
	kit::FontCandidates* found)
{
	FcConfig* config = FcInitLoadConfigAndFonts();
	if (config == nullptr)
		return false;
	kit::MatchAll(config, kit::kFixedPatterns, kit::kFixedBoldPatterns, found);
	FcConfigDestroy(config);
	return true;
}
