// SPDX-License-Identifier: MIT
// Asking fontconfig for the faces, which only a start without a usable font
// cache entry does. fontconfig (and expat under it) lives in a module of its
// own, libkit-fontconfig.so, so that a start from the cache never maps it.
#ifndef KIT_RENDER_FONT_DISCOVERY_H
#define KIT_RENDER_FONT_DISCOVERY_H

#include "render/FontCache.h"

#include <string>
#include <vector>

namespace kit {

// fontconfig's answers, best first for each style, and what they came from.
struct FontCandidates {
	std::vector<CachedFace> regular;
	std::vector<CachedFace> bold;
	// Every file and folder whose change must make fontconfig be asked
	// again (fontcache::Store), but for the faces that are opened.
	std::vector<std::string> dependsOn;
};

// Fills `found`; false when fontconfig did not start.
using FindFontsFunction = bool (*)(FontCandidates* found);

constexpr const char* kFontDiscoveryModule = "libkit-fontconfig.so";
constexpr const char* kFindFontsFunction = "kit_find_fonts";
// The same for the fixed-width family; leaves `dependsOn` empty, as that
// choice is not kept between starts.
constexpr const char* kFindFixedFontsFunction = "kit_find_fixed_fonts";

} // namespace kit

#endif
