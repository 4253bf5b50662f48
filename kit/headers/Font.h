// SPDX-License-Identifier: MIT
#ifndef _FONT_H
#define _FONT_H

#include <SupportDefs.h>

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

struct font_height {
	float ascent;
	float descent;
	float leading;
};

// What of a font BView::SetFont takes.
enum {
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_ALL = 0x000000FF
};

// Faces, as bits.
enum {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040
};

// A description of text: a family, its style (regular or bold) and a size
// in points. Two families are installed: the sans that be_plain_font and
// be_bold_font are, and the fixed-width one of be_fixed_font. A font is a
// small value; measuring it loads its face the first time, not before.
class BFont {
public:
	BFont();
	BFont(const BFont& font);
	BFont(const BFont* font);

	// A family by its name (or "sans-serif", "monospace"), and a style of it
	// ("Regular", "Bold", ...; NULL keeps the face); B_ERROR for a family
	// that is not installed.
	status_t SetFamilyAndStyle(const font_family family, const font_style style);
	status_t SetFamilyAndFace(const font_family family, uint16 face);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;

	void SetSize(float size);
	float Size() const;
	// B_REGULAR_FACE or B_BOLD_FACE, with other bits kept but drawn as these.
	void SetFace(uint16 face);
	uint16 Face() const;
	bool IsFixed() const;

	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
		float widthArray[]) const;
	void GetHeight(font_height* height) const;

	BFont& operator=(const BFont& font);
	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const;
	void PrintToStream() const;

private:
	friend class BView;

	// Takes what `mask` names of `font`.
	void _Take(const BFont& font, uint32 mask);

	uint8 fFamily; // 0 the sans, 1 the fixed-width family
	uint16 fFace;
	float fSize;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

// The installed families and their styles, for a program that offers them:
// the sans, then the fixed-width family (B_IS_FIXED) where one is found.
enum { B_HAS_TUNED_FONT = 0x0001, B_IS_FIXED = 0x0002 };
int32 count_font_families();
status_t get_font_family(int32 index, font_family* name, uint32* flags = NULL);
int32 count_font_styles(font_family name);
status_t get_font_style(font_family family, int32 index, font_style* name, uint32* flags = NULL);

#endif
