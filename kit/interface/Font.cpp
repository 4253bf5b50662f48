// SPDX-License-Identifier: MIT
#include <Font.h>

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <cmath>
#include <string>
#include <vector>

#include "interface/FontFace.h"
#include "look/Look.h"
#include "render/Font.h"

namespace {

// Describes a font as a family number, face bits and a size, and finds the rasteriser's face for
// it only when a name or a measurement is needed. Names given by a program are resolved to one of
// the two families by FindFamily, and FaceOf goes the other way, from a BFont to a loaded face.
// Copying or comparing fonts therefore loads nothing. The enumeration functions at the end build
// their lists anew on each call, from what the system has.
enum { kSansFamily = 0, kFixedFamily = 1 };

// The fixed-width family's size as the platform has it; the sans sizes are
// the look's.
const float kFixedFontSize = 12.0f;

// Names a program may ask for a family by, besides the installed family's
// own: generic ones, those of the fonts these metrics come from, and the
// platform's own defaults.
const char* const kSansNames[] = {"sans-serif", "sans", "Helvetica", "Swis721 BT"};
const char* const kFixedNames[] = {"monospace", "fixed", "Courier", "Courier10 BT"};

// The array length is deduced from the argument, so names can be added to a table without a count
// to keep in step. Case is ignored.
template <size_t N>
bool Names(const char* const (&names)[N], const char* name)
{
	for (const char* each : names) {
		if (strcasecmp(each, name) == 0)
			return true;
	}
	return false;
}

kit::FontFamily FamilyOf(uint8 family)
{
	return family == kFixedFamily ? kit::FontFamily::kFixed : kit::FontFamily::kSans;
}

// The family `name` is, or -1 when none is; the installed families' own names
// load them to be read.
int32 FindFamily(const char* name)
{
	// The fixed tables come first, so a generic name is answered without loading a font.
	if (Names(kSansNames, name))
		return kSansFamily;
	if (Names(kFixedNames, name))
		return kFixedFamily;
	for (uint8 family : {kSansFamily, kFixedFamily}) {
		kit::Font* font = kit::Font::Get(FamilyOf(family), false);
		if (font != nullptr && strcasecmp(font->FamilyName().c_str(), name) == 0)
			return family;
	}
	return -1;
}

// Looks for words anywhere in the style name, in any case: "Bold Oblique" gives the bold and
// italic bits together, while a name with none of the words, such as "Medium", gives the regular
// face.
uint16 FaceOfStyle(const char* style)
{
	uint16 face = 0;
	if (strcasestr(style, "bold") != NULL)
		face |= B_BOLD_FACE;
	if (strcasestr(style, "italic") != NULL || strcasestr(style, "oblique") != NULL)
		face |= B_ITALIC_FACE;
	return face != 0 ? face : uint16(B_REGULAR_FACE);
}

void CopyName(const std::string& name, char* out, size_t size)
{
	// A name too long for the buffer is cut, and the result is still terminated.
	snprintf(out, size, "%s", name.c_str());
}

BFont MakeFont(uint8 family, uint16 face, float size)
{
	BFont font;
	font.SetSize(size);
	font.SetFace(face);
	// "monospace" is in the name table, so making the global fonts at start-up does not load a
	// face.
	if (family == kFixedFamily)
		font.SetFamilyAndFace("monospace", face);
	return font;
}

const BFont kPlainFont = MakeFont(kSansFamily, B_REGULAR_FACE, kit::look::kPlainFontSize);
const BFont kBoldFont = MakeFont(kSansFamily, B_BOLD_FACE, kit::look::kBoldFontSize);
const BFont kFixedFont = MakeFont(kFixedFamily, B_REGULAR_FACE, kFixedFontSize);

} // namespace

const BFont* be_plain_font = &kPlainFont;
const BFont* be_bold_font = &kBoldFont;
const BFont* be_fixed_font = &kFixedFont;

namespace kit {

Font* FaceOf(const BFont& font)
{
	// Only the family and the bold bit choose the face; an italic font gets the same one as its
	// upright form.
	return Font::Get(
		font.IsFixed() ? FontFamily::kFixed : FontFamily::kSans, (font.Face() & B_BOLD_FACE) != 0);
}

} // namespace kit

// Of be_plain_font, without reading it: a view may be made before the
// globals are.
BFont::BFont()
	: fFamily(kSansFamily),
	  fFace(B_REGULAR_FACE),
	  fSize(kit::look::kPlainFontSize)
{
}

BFont::BFont(const BFont& font)
	: fFamily(font.fFamily),
	  fFace(font.fFace),
	  fSize(font.fSize)
{
}

BFont::BFont(const BFont* font)
	: BFont()
{
	// A null font leaves the plain defaults set by the delegated constructor.
	if (font != NULL)
		*this = *font;
}

BFont& BFont::operator=(const BFont& font)
{
	fFamily = font.fFamily;
	fFace = font.fFace;
	fSize = font.fSize;
	return *this;
}

bool BFont::operator==(const BFont& font) const
{
	return fFamily == font.fFamily && fFace == font.fFace && fSize == font.fSize;
}

bool BFont::operator!=(const BFont& font) const
{
	return !(*this == font);
}

// Copies only the parts named in the mask: with B_FONT_SIZE alone, the family and face stay as
// they were. The face is taken under either of two bits, as it is part of the style too.
void BFont::_Take(const BFont& font, uint32 mask)
{
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
		fFamily = font.fFamily;
		fFace = font.fFace;
	}
	if ((mask & B_FONT_SIZE) != 0)
		fSize = font.fSize;
	if ((mask & B_FONT_FACE) != 0)
		fFace = font.fFace;
}

status_t BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	int32 found = fFamily;
	if (family != NULL) {
		found = FindFamily(family);
		// Returns before anything is stored, so an unknown family leaves the style unchanged as
		// well.
		if (found < 0)
			return B_ERROR;
	}
	fFamily = uint8(found);
	if (style != NULL)
		fFace = FaceOfStyle(style);
	return B_OK;
}

status_t BFont::SetFamilyAndFace(const font_family family, uint16 face)
{
	if (family != NULL) {
		const int32 found = FindFamily(family);
		if (found < 0)
			return B_ERROR;
		fFamily = uint8(found);
	}
	// A face of 0 keeps the current one, since SetFace ignores it.
	SetFace(face);
	return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	// The names are those of the face actually loaded, so a font asked for by a generic name
	// reports the installed family. With no font at all both come back empty.
	kit::Font* font = kit::FaceOf(*this);
	if (family != NULL)
		CopyName(font != nullptr ? font->FamilyName() : "", *family, sizeof(font_family));
	if (style != NULL)
		CopyName(font != nullptr ? font->StyleName() : "", *style, sizeof(font_style));
}

void BFont::SetSize(float size)
{
	// Zero, negative, infinite and NaN sizes are ignored and the old size stays; NaN already fails
	// the first comparison.
	if (size > 0 && std::isfinite(size))
		fSize = size;
}

float BFont::Size() const
{
	return fSize;
}

void BFont::SetFace(uint16 face)
{
	if (face != 0)
		fFace = face;
}

uint16 BFont::Face() const
{
	return fFace;
}

bool BFont::IsFixed() const
{
	return fFamily == kFixedFamily;
}

float BFont::StringWidth(const char* string) const
{
	return string != NULL ? kit::StringWidth(string, fSize, kit::FaceOf(*this)) : 0;
}

float BFont::StringWidth(const char* string, int32 length) const
{
	// A negative length must stop here, as the cast to size_t below would make it huge.
	if (string == NULL || length <= 0)
		return 0;
	kit::Font* font = kit::FaceOf(*this);
	// Measures up to the terminator or the length, whichever comes first: "abc" with a length of
	// 10 measures 3 bytes.
	return font != nullptr ? font->StringWidth(string, strnlen(string, size_t(length)), fSize) : 0;
}

// All three arrays must hold at least numStrings entries; a count of zero or less writes nothing.
void BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
	float widthArray[]) const
{
	if (stringArray == NULL || lengthArray == NULL || widthArray == NULL)
		return;
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

void BFont::GetHeight(font_height* height) const
{
	if (height == NULL)
		return;
	kit::FontHeight h = kit::GetFontHeight(fSize, kit::FaceOf(*this));
	height->ascent = h.ascent;
	height->descent = h.descent;
	height->leading = h.leading;
}

namespace {

// The faces of a family: its regular one, then its bold one unless the
// system has only one of them.
std::vector<kit::Font*> StylesOf(uint8 family)
{
	std::vector<kit::Font*> styles;
	kit::Font* regular = kit::Font::Get(FamilyOf(family), false);
	kit::Font* bold = kit::Font::Get(FamilyOf(family), true);
	if (regular != nullptr)
		styles.push_back(regular);
	// The same pointer for both means one face serves as regular and bold, and it must be counted
	// once.
	if (bold != nullptr && bold != regular)
		styles.push_back(bold);
	return styles;
}

// The installed families: a system without a fixed-width font gives the
// sans for it, which is not a family of its own then.
std::vector<uint8> Families()
{
	std::vector<uint8> families;
	kit::Font* sans = kit::Font::Get(kit::FontFamily::kSans, false);
	kit::Font* fixed = kit::Font::Get(kit::FontFamily::kFixed, false);
	if (sans != nullptr)
		families.push_back(kSansFamily);
	if (fixed != nullptr && fixed != sans)
		families.push_back(kFixedFamily);
	return families;
}

} // namespace

int32 count_font_families()
{
	return int32(Families().size());
}

status_t get_font_family(int32 index, font_family* name, uint32* flags)
{
	// The index counts installed families, not family numbers: if only the fixed one is present,
	// it is index 0.
	const std::vector<uint8> families = Families();
	if (name == NULL || index < 0 || index >= int32(families.size()))
		return B_BAD_VALUE;
	CopyName(
		kit::Font::Get(FamilyOf(families[index]), false)->FamilyName(), *name, sizeof(font_family));
	if (flags != NULL)
		*flags = families[index] == kFixedFamily ? B_IS_FIXED : 0;
	return B_OK;
}

int32 count_font_styles(font_family name)
{
	// A null or unknown name has zero styles rather than an error.
	const int32 family = name != NULL ? FindFamily(name) : -1;
	return family < 0 ? 0 : int32(StylesOf(uint8(family)).size());
}

status_t get_font_style(font_family family, int32 index, font_style* name, uint32* flags)
{
	const int32 found = family != NULL ? FindFamily(family) : -1;
	if (found < 0 || name == NULL)
		return B_BAD_VALUE;
	const std::vector<kit::Font*> styles = StylesOf(uint8(found));
	// Valid indices run from 0 to one less than count_font_styles gives for the same family.
	if (index < 0 || index >= int32(styles.size()))
		return B_BAD_VALUE;
	CopyName(styles[index]->StyleName(), *name, sizeof(font_style));
	if (flags != NULL)
		*flags = found == kFixedFamily ? B_IS_FIXED : 0;
	return B_OK;
}

void BFont::PrintToStream() const
{
	font_family family;
	font_style style;
	// Fills both buffers even when no font is found, so they can be printed either way.
	GetFamilyAndStyle(&family, &style);
	printf("BFont { %s, %s, %g, face 0x%x }\n", family, style, double(fSize), unsigned(fFace));
}
