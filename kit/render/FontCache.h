// SPDX-License-Identifier: MIT
// The two font files fontconfig chose, kept between runs so that a start
// need not load fontconfig's whole configuration and caches to find them
// again. An entry holds the environment that fontconfig reads and the times
// of every file and folder its choice depended on (its configuration files,
// font folders and cache folders, the fonts themselves); any difference, or
// any doubt about who could have written the entry, and it is not used.
#ifndef KIT_RENDER_FONT_CACHE_H
#define KIT_RENDER_FONT_CACHE_H

#include <string>
#include <vector>

namespace kit {

struct CachedFace {
	std::string path; // empty: fontconfig found none
	int index = 0;
};

struct CachedFonts {
	CachedFace regular;
	CachedFace bold;
};

namespace fontcache {

// What fontconfig's choice depends on besides files: its own variables, the
// locale it takes the language from, the program name it may match on.
std::string SetupKey();

// The folder entries live in: $XDG_CACHE_HOME/tolvanek, else
// $HOME/.cache/tolvanek; empty when neither is absolute.
std::string Folder();

// The entry's file name for a setup key.
std::string FileName(const std::string& key);

// The entry's text for `fonts`, found with `key`, depending on `files`;
// empty when a path or value cannot be written on one line.
std::string Format(
	const std::string& key, const std::vector<std::string>& files, const CachedFonts& fonts);

// Fills `fonts` from an entry's text when its key is `key` and every file
// it names is as it was then.
bool Parse(const std::string& text, const std::string& key, CachedFonts* fonts);

// The cached choice for this process's setup, if one can be trusted.
bool Load(CachedFonts* fonts);

// Keeps fontconfig's choice, depending on `files`; best effort, silent.
void Store(const std::vector<std::string>& files, const CachedFonts& fonts);

} // namespace fontcache
} // namespace kit

#endif
