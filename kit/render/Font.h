// SPDX-License-Identifier: MIT
// Text for the rasteriser: a Helvetica-metric sans found through fontconfig,
// rendered by FreeType into grey-scale coverage. Faces and rendered glyphs are
// cached for the life of the process per (pixel size, bold), so repeated text
// costs a lookup. Safe to use from any thread.
#ifndef KIT_RENDER_FONT_H
#define KIT_RENDER_FONT_H

#include <SupportDefs.h>

#include <string>
#include <vector>

#include "render/Painter.h"

namespace kit {

// One rendered glyph: coverage rows of `width` bytes, `left`/`top` the offset
// of its top-left pixel from the pen position (top counts upwards).
struct GlyphImage {
	int32 left = 0;
	int32 top = 0;
	int32 width = 0;
	int32 height = 0;
	std::vector<uint8> coverage;
};

// A glyph of a laid-out string: its image and the pixel where the image's
// top-left pixel goes; x in the same columns as Layout's penX, y relative to
// the baseline (negative above it).
struct PlacedGlyph {
	const GlyphImage* image;
	int32 x;
	int32 y;
};

// The families a program can ask for: the sans every control uses, and a
// fixed-width one, looked for only when something first uses it.
enum class FontFamily : uint8 { kSans, kFixed };

class Font {
public:
	// The regular or bold face; null (after one warning on stderr) when the
	// system has no usable font. The object lives until the process ends.
	static Font* Get(bool bold);
	// The same of a family; a system without a fixed-width font gives the
	// sans for it.
	static Font* Get(FontFamily family, bool bold);

	float StringWidth(const char* utf8, float size);
	// The width of the first `length` bytes only.
	float StringWidth(const char* utf8, size_t length, float size);
	// The face's own names, as fontconfig and the font file have them.
	std::string FamilyName() const;
	std::string StyleName() const;
	bool IsFixedWidth() const;
	// Where each character of the `length` bytes at `utf8` starts, then where
	// the last one ends, in units from the first's start at `size`: one pass,
	// kerning as StringWidth has it, for text that is measured at every
	// character (a caret, a hit, a wrap).
	void CharacterEdges(const char* utf8, size_t length, float size, std::vector<float>* edges);
	FontHeight Height(float size);

	// Lays `utf8` out at `pixelSize` starting at the fractional pixel column
	// `penX`. Images stay valid for the life of the process.
	std::vector<PlacedGlyph> Layout(const char* utf8, float pixelSize, double penX);

	struct Face;

private:
	explicit Font(Face* face);

	Face* fFace;
};

// Decodes one code point of `text` and advances it; malformed input yields
// U+FFFD and consumes one byte. Returns false at the terminating zero.
bool NextCodePoint(const char*& text, uint32& codePoint);

} // namespace kit

#endif
