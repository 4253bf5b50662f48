// SPDX-License-Identifier: MIT
// Fuzz target: a font cache entry as a start finds it on disk, whoever
// wrote it. fontcache::Parse either refuses it or returns faces whose paths
// are absolute, one line each, with an index in range, and what it accepted
// is what Format writes back for the same faces.
//
// Input: the entry's bytes; the key is fixed, and the entry's "file" lines
// name real paths or none (a stamp that does not match makes it refused).

#include <cstdlib>
#include <string>

#include "render/FontCache.h"

namespace {

const char kKey[] = "fontconfig 21401\nuser 0\nenv HOME=/root\nprogram /fuzz\n";

void Check(bool ok)
{
	if (!ok)
		abort();
}

void CheckFace(const kit::CachedFace& face)
{
	if (face.path.empty())
		return;
	Check(face.path[0] == '/');
	Check(face.path.find('\n') == std::string::npos);
	Check(face.index >= 0 && face.index <= 0xffff);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string text(reinterpret_cast<const char*>(data), size);
	kit::CachedFonts fonts;
	if (!kit::fontcache::Parse(text, kKey, &fonts))
		return 0;
	CheckFace(fonts.regular);
	CheckFace(fonts.bold);
	Check(!fonts.regular.path.empty() || !fonts.bold.path.empty());
	const std::string again = kit::fontcache::Format(kKey, {}, fonts);
	kit::CachedFonts reread;
	Check(kit::fontcache::Parse(again, kKey, &reread));
	Check(reread.regular.path == fonts.regular.path && reread.regular.index == fonts.regular.index);
	Check(reread.bold.path == fonts.bold.path && reread.bold.index == fonts.bold.index);
	return 0;
}
