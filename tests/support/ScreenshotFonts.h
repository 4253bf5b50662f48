// SPDX-License-Identifier: MIT
// The screenshots in docs/screenshots were drawn by FreeType 2.12 from the
// fonts the tests install; another FreeType may place a glyph's grey a
// little differently, so tests compare with them only under that one.
#ifndef TVK_TESTS_SCREENSHOT_FONTS_H
#define TVK_TESTS_SCREENSHOT_FONTS_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace tvk {

// "" when this FreeType draws as the screenshots' did, else why not.
inline std::string ScreenshotsNotComparable()
{
	const int kMajor = 2, kMinor = 12;
	FT_Library library = nullptr;
	if (FT_Init_FreeType(&library) != 0)
		return "FreeType does not start";
	FT_Int major = 0, minor = 0, patch = 0;
	FT_Library_Version(library, &major, &minor, &patch);
	FT_Done_FreeType(library);
	if (major == kMajor && minor == kMinor)
		return "";
	return "the screenshots were drawn with FreeType " + std::to_string(kMajor) + "."
		+ std::to_string(kMinor) + ", this is " + std::to_string(major) + "."
		+ std::to_string(minor) + "." + std::to_string(patch);
}

} // namespace tvk

#endif
