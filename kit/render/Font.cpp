// SPDX-License-Identifier: MIT
#include "render/Font.h"
#include "render/FontCache.h"
#include "render/FontDiscovery.h"
#include "support/Modules.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_MODULE_H
#include FT_SIZES_H

namespace kit {

namespace {

// Glyphs are rendered at this many horizontal sub-pixel phases so that text
// keeps its design spacing without blurring every glyph differently.
constexpr int32 kPhases = 4;

// Larger text would only make huge coverage buffers; nothing in the kit
// draws anywhere near this.
constexpr float kMaxPixelSize = 1024.0f;

const uint32 kReplacementCharacter = 0xfffd;
const uint32 kUnknownGlyph = 0xffffffff;

// FreeType is not thread-safe across one library, and the caches are shared
// by every window thread: one lock guards all of it.
std::mutex gLock;

struct SizedGlyphs {
	FT_Size size = nullptr;
	std::unordered_map<uint64, std::unique_ptr<GlyphImage>> images;
	// The hinted outline of a glyph loaded at this size, until every phase
	// of it is rendered: the other phases are rendered from it, since
	// loading (the hinting) costs several times the rendering and does not
	// depend on the phase.
	struct Outline {
		FT_Glyph glyph = nullptr;
		int32 phasesLeft = kPhases;
	};
	std::unordered_map<uint32, Outline> outlines;
};

} // namespace

struct Font::Face {
	FT_Face face = nullptr;
	bool kerning = false;
	std::unordered_map<uint32, FT_Fixed> advances; // glyph index -> font units
	// Code point -> glyph index, asked of the cmap once: text is measured
	// over and over while it is wrapped. kUnknownGlyph where not asked yet.
	uint32 latinGlyphs[256];
	std::unordered_map<uint32, uint32> otherGlyphs;
	std::map<int32, std::unique_ptr<SizedGlyphs>> sizes; // 26.6 pixel size -> glyphs
};

namespace {

struct FontSystem {
	bool initialised = false;
	FT_Library library = nullptr;
	Font::Face* regular = nullptr;
	Font::Face* bold = nullptr;
	Font* regularFont = nullptr;
	Font* boldFont = nullptr;
	// The fixed-width faces, asked of fontconfig the first time a program
	// uses them: nothing else pays for them.
	bool fixedInitialised = false;
	Font* fixedFont = nullptr;
	Font* fixedBoldFont = nullptr;
};

// Lives until the process ends: window threads may still draw while static
// destructors run, so it is never torn down.
FontSystem& System()
{
	static FontSystem* system = new FontSystem;
	return *system;
}

// FreeType reads the font through the descriptor that was looked at, not
// by opening the path again.
unsigned long ReadFont(
	FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
	if (count == 0)
		return offset <= stream->size ? 0 : 1;
	unsigned long got = 0;
	while (got < count) {
		const ssize_t n =
			pread(int(stream->descriptor.value), buffer + got, count - got, off_t(offset + got));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		got += (unsigned long)n;
	}
	return got;
}

void CloseFont(FT_Stream stream)
{
	close(int(stream->descriptor.value));
	delete stream;
}

// Only a regular file is a font: a path (from the cache, or a font folder)
// that names a pipe or a device would block the open, or the reads, forever.
FT_Face OpenScalable(FT_Library library, const std::string& path, int index)
{
	FT_Face face = nullptr;
	if (path.empty())
		return nullptr;
	const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0)
		return nullptr;
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0
		|| (unsigned long long)st.st_size > 0x7fffffffull) {
		close(fd);
		return nullptr;
	}
	FT_Stream stream = new FT_StreamRec();
	stream->descriptor.value = fd;
	stream->size = (unsigned long)st.st_size;
	stream->read = ReadFont;
	stream->close = CloseFont;
	FT_Open_Args args = {};
	args.flags = FT_OPEN_STREAM;
	args.stream = stream;
	// On failure FreeType has closed the stream already.
	if (FT_Open_Face(library, &args, index, &face) != 0)
		return nullptr;
	if (FT_IS_SCALABLE(face) && face->units_per_EM > 0)
		return face;
	FT_Done_Face(face);
	return nullptr;
}

// The first of fontconfig's answers that opens as a scalable face.
FT_Face OpenFirst(FT_Library library, const std::vector<CachedFace>& candidates, CachedFace* chosen)
{
	for (const CachedFace& candidate : candidates) {
		if (FT_Face face = OpenScalable(library, candidate.path, candidate.index)) {
			*chosen = candidate;
			return face;
		}
	}
	return nullptr;
}

// The faces an earlier start chose, when nothing they came from has changed
// since; both null otherwise, and fontconfig is asked again.
void OpenCached(FontSystem& system, FT_Face* regular, FT_Face* bold)
{
	CachedFonts cached;
	*regular = *bold = nullptr;
	if (!fontcache::Load(&cached))
		return;
	*regular = OpenScalable(system.library, cached.regular.path, cached.regular.index);
	*bold = OpenScalable(system.library, cached.bold.path, cached.bold.index);
	if ((*regular == nullptr) != cached.regular.path.empty()
		|| (*bold == nullptr) != cached.bold.path.empty()) {
		if (*regular != nullptr)
			FT_Done_Face(*regular);
		if (*bold != nullptr)
			FT_Done_Face(*bold);
		*regular = *bold = nullptr;
	}
}

// Asks fontconfig, through its module, and keeps its choice for the next
// start.
void Discover(FT_Library library, FT_Face* regular, FT_Face* bold)
{
	std::string error;
	const FindFontsFunction find =
		ModuleFunction<FindFontsFunction>(kFontDiscoveryModule, kFindFontsFunction, &error);
	if (find == nullptr) {
		fprintf(stderr, "kit: %s; text will not be drawn\n", error.c_str());
		return;
	}
	FontCandidates found;
	if (!find(&found)) {
		fprintf(stderr, "kit: fontconfig did not start; text will not be drawn\n");
		return;
	}
	CachedFonts chosen;
	*regular = OpenFirst(library, found.regular, &chosen.regular);
	*bold = OpenFirst(library, found.bold, &chosen.bold);
	if (*regular == nullptr && *bold == nullptr)
		return;
	found.dependsOn.push_back(chosen.regular.path);
	found.dependsOn.push_back(chosen.bold.path);
	fontcache::Store(found.dependsOn, chosen);
}

Font::Face* NewFace(FT_Face ftFace)
{
	Font::Face* face = new Font::Face;
	face->face = ftFace;
	face->kerning = FT_HAS_KERNING(ftFace);
	std::fill(std::begin(face->latinGlyphs), std::end(face->latinGlyphs), kUnknownGlyph);
	return face;
}

void Initialise(FontSystem& system)
{
	system.initialised = true;
	if (FT_Init_FreeType(&system.library) != 0) {
		fprintf(stderr, "kit: FreeType did not start; text will not be drawn\n");
		return;
	}
	// Small text on this look's greys reads better a little heavier, closer
	// to the platform's own fonts. An older FreeType without the property
	// just draws lighter text.
	FT_Bool noDarkening = 0;
	FT_Property_Set(system.library, "cff", "no-stem-darkening", &noDarkening);
	FT_Face regular = nullptr;
	FT_Face bold = nullptr;
	// fontconfig's start reads its whole configuration and every font
	// cache, most of the time to the first frame; the answer rarely changes.
	OpenCached(system, &regular, &bold);
	if (regular == nullptr && bold == nullptr)
		Discover(system.library, &regular, &bold);
	if (regular == nullptr && bold == nullptr) {
		fprintf(stderr, "kit: no scalable sans font found; text will not be drawn\n");
		return;
	}
	// With only one style installed, both styles use it.
	if (regular == nullptr)
		regular = bold;
	if (bold == nullptr)
		bold = regular;
	system.regular = NewFace(regular);
	system.bold = bold == regular ? system.regular : NewFace(bold);
}

uint32 LookUpGlyph(FT_Face face, uint32 codePoint)
{
	uint32 index = FT_Get_Char_Index(face, codePoint);
	if (index == 0 && codePoint == kReplacementCharacter)
		index = FT_Get_Char_Index(face, '?');
	return index;
}

// The caller holds the lock.
uint32 GlyphIndex(Font::Face& face, uint32 codePoint)
{
	if (codePoint < std::size(face.latinGlyphs)) {
		uint32& known = face.latinGlyphs[codePoint];
		if (known == kUnknownGlyph)
			known = LookUpGlyph(face.face, codePoint);
		return known;
	}
	auto found = face.otherGlyphs.find(codePoint);
	if (found != face.otherGlyphs.end())
		return found->second;
	uint32 index = LookUpGlyph(face.face, codePoint);
	face.otherGlyphs.emplace(codePoint, index);
	return index;
}

// Copies FreeType's bitmap (grey or one bit a pixel) into 0..255 coverage.
void CopyCoverage(const FT_Bitmap& bitmap, GlyphImage& image)
{
	image.width = static_cast<int32>(bitmap.width);
	image.height = static_cast<int32>(bitmap.rows);
	image.coverage.assign(static_cast<size_t>(image.width) * image.height, 0);
	for (int32 y = 0; y < image.height; y++) {
		const uint8* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
		uint8* out = image.coverage.data() + static_cast<size_t>(y) * image.width;
		for (int32 x = 0; x < image.width; x++) {
			if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
				out[x] = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
			else
				out[x] = row[x];
		}
	}
}

// Font units; the caller holds the lock.
FT_Fixed Advance(Font::Face& face, uint32 glyph)
{
	auto found = face.advances.find(glyph);
	if (found != face.advances.end())
		return found->second;
	FT_Fixed advance = 0;
	if (FT_Get_Advance(face.face, glyph, FT_LOAD_NO_SCALE, &advance) != 0)
		advance = 0;
	face.advances.emplace(glyph, advance);
	return advance;
}

// Font units; the caller holds the lock.
FT_Pos Kerning(Font::Face& face, uint32 previous, uint32 glyph)
{
	if (!face.kerning || previous == 0 || glyph == 0)
		return 0;
	FT_Vector delta = {0, 0};
	if (FT_Get_Kerning(face.face, previous, glyph, FT_KERNING_UNSCALED, &delta) != 0)
		return 0;
	return delta.x;
}

// The caller holds the lock.
SizedGlyphs* Sized(Font::Face& face, float pixelSize)
{
	int32 key = static_cast<int32>(std::lround(pixelSize * 64));
	auto found = face.sizes.find(key);
	if (found != face.sizes.end())
		return found->second.get();

	auto sized = std::make_unique<SizedGlyphs>();
	if (FT_New_Size(face.face, &sized->size) != 0)
		return nullptr;
	FT_Activate_Size(sized->size);
	if (FT_Set_Char_Size(face.face, 0, key, 72, 72) != 0) {
		FT_Done_Size(sized->size);
		return nullptr;
	}
	SizedGlyphs* result = sized.get();
	face.sizes.emplace(key, std::move(sized));
	return result;
}

// The caller holds the lock and has activated `sized`'s size. Renders one
// phase of the glyph from its hinted outline, loading that first when no
// phase of it has been. An image left empty is a glyph with no outline.
void RenderPhase(Font::Face& face, SizedGlyphs& sized, uint32 glyph, int32 phase, GlyphImage& image)
{
	auto found = sized.outlines.find(glyph);
	if (found == sized.outlines.end()) {
		SizedGlyphs::Outline outline;
		if (FT_Load_Glyph(face.face, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0
			|| face.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE
			|| FT_Get_Glyph(face.face->glyph, &outline.glyph) != 0)
			outline.glyph = nullptr;
		found = sized.outlines.emplace(glyph, outline).first;
	}
	FT_Glyph rendered = nullptr;
	if (found->second.glyph != nullptr && FT_Glyph_Copy(found->second.glyph, &rendered) == 0) {
		FT_Vector shift = {phase * 64 / kPhases, 0};
		if (phase != 0)
			FT_Glyph_Transform(rendered, nullptr, &shift);
		if (FT_Glyph_To_Bitmap(&rendered, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
			auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(rendered);
			image.left = bitmap->left;
			image.top = bitmap->top;
			CopyCoverage(bitmap->bitmap, image);
		}
		FT_Done_Glyph(rendered);
	}
	// Each phase is rendered once (its image is kept): once all are, the
	// outline has nothing left to give.
	if (--found->second.phasesLeft == 0) {
		if (found->second.glyph != nullptr)
			FT_Done_Glyph(found->second.glyph);
		sized.outlines.erase(found);
	}
}

// The caller holds the lock and has activated `sized`'s size. A glyph that
// fails to render is cached empty so that it is not retried on every draw.
const GlyphImage* Render(Font::Face& face, SizedGlyphs& sized, uint32 glyph, int32 phase)
{
	uint64 key = (static_cast<uint64>(glyph) << 8) | static_cast<uint64>(phase);
	auto found = sized.images.find(key);
	if (found != sized.images.end())
		return found->second.get();

	auto image = std::make_unique<GlyphImage>();
	RenderPhase(face, sized, glyph, phase, *image);
	const GlyphImage* result = image.get();
	sized.images.emplace(key, std::move(image));
	return result;
}

// The caller holds the lock and has started the sans faces. Fills the
// fixed-width faces, null where the system has none. The choice is not kept
// between runs as the sans one is: fontconfig's module is loaded for it once
// in a process that uses it.
void InitialiseFixed(FontSystem& system, Font::Face** regularFace, Font::Face** boldFace)
{
	system.fixedInitialised = true;
	*regularFace = *boldFace = nullptr;
	if (system.library == nullptr)
		return;
	std::string error;
	const FindFontsFunction find =
		ModuleFunction<FindFontsFunction>(kFontDiscoveryModule, kFindFixedFontsFunction, &error);
	FontCandidates found;
	if (find == nullptr || !find(&found))
		return;
	CachedFace chosen;
	FT_Face regular = OpenFirst(system.library, found.regular, &chosen);
	FT_Face bold = OpenFirst(system.library, found.bold, &chosen);
	if (regular == nullptr)
		regular = bold;
	if (bold == nullptr)
		bold = regular;
	if (regular == nullptr)
		return;
	*regularFace = NewFace(regular);
	*boldFace = bold == regular ? *regularFace : NewFace(bold);
}

} // namespace

Font::Font(Face* face)
	: fFace(face)
{
}

Font* Font::Get(bool bold)
{
	return Get(FontFamily::kSans, bold);
}

Font* Font::Get(FontFamily family, bool bold)
{
	std::lock_guard<std::mutex> lock(gLock);
	FontSystem& system = System();
	if (!system.initialised) {
		Initialise(system);
		if (system.regular != nullptr)
			system.regularFont = new Font(system.regular);
		if (system.bold != nullptr)
			system.boldFont = new Font(system.bold);
	}
	if (family == FontFamily::kSans)
		return bold ? system.boldFont : system.regularFont;
	if (!system.fixedInitialised) {
		Face* regular = nullptr;
		Face* boldFace = nullptr;
		InitialiseFixed(system, &regular, &boldFace);
		if (regular == nullptr) {
			system.fixedFont = system.regularFont;
			system.fixedBoldFont = system.boldFont;
		} else {
			system.fixedFont = new Font(regular);
			system.fixedBoldFont = boldFace == regular ? system.fixedFont : new Font(boldFace);
		}
	}
	return bold ? system.fixedBoldFont : system.fixedFont;
}

std::string Font::FamilyName() const
{
	std::lock_guard<std::mutex> lock(gLock);
	const char* name = fFace->face->family_name;
	return name != nullptr ? name : "";
}

std::string Font::StyleName() const
{
	std::lock_guard<std::mutex> lock(gLock);
	const char* name = fFace->face->style_name;
	return name != nullptr ? name : "";
}

bool Font::IsFixedWidth() const
{
	std::lock_guard<std::mutex> lock(gLock);
	return FT_IS_FIXED_WIDTH(fFace->face);
}

float Font::StringWidth(const char* utf8, size_t length, float size)
{
	if (utf8 == nullptr || !(size > 0))
		return 0;
	std::lock_guard<std::mutex> lock(gLock);
	FT_Face face = fFace->face;
	const char* end = utf8 + length;
	double units = 0;
	uint32 previous = 0;
	uint32 codePoint;
	while (utf8 < end && NextCodePoint(utf8, codePoint)) {
		uint32 glyph = GlyphIndex(*fFace, codePoint);
		units += Kerning(*fFace, previous, glyph) + Advance(*fFace, glyph);
		previous = glyph;
	}
	return static_cast<float>(units * size / face->units_per_EM);
}

float Font::StringWidth(const char* utf8, float size)
{
	if (utf8 == nullptr || !(size > 0))
		return 0;
	std::lock_guard<std::mutex> lock(gLock);
	FT_Face face = fFace->face;
	double units = 0;
	uint32 previous = 0;
	uint32 codePoint;
	while (NextCodePoint(utf8, codePoint)) {
		uint32 glyph = GlyphIndex(*fFace, codePoint);
		units += Kerning(*fFace, previous, glyph) + Advance(*fFace, glyph);
		previous = glyph;
	}
	return static_cast<float>(units * size / face->units_per_EM);
}

void Font::CharacterEdges(const char* utf8, size_t length, float size, std::vector<float>* edges)
{
	edges->clear();
	edges->push_back(0);
	if (utf8 == nullptr || !(size > 0))
		return;
	std::lock_guard<std::mutex> lock(gLock);
	FT_Face face = fFace->face;
	const double perUnit = static_cast<double>(size) / face->units_per_EM;
	const char* end = utf8 + length;
	double units = 0;
	uint32 previous = 0;
	uint32 codePoint;
	while (utf8 < end && NextCodePoint(utf8, codePoint)) {
		uint32 glyph = GlyphIndex(*fFace, codePoint);
		units += Kerning(*fFace, previous, glyph) + Advance(*fFace, glyph);
		previous = glyph;
		edges->push_back(static_cast<float>(units * perUnit));
	}
}

FontHeight Font::Height(float size)
{
	std::lock_guard<std::mutex> lock(gLock);
	FT_Face face = fFace->face;
	float perUnit = size / face->units_per_EM;
	float ascent = face->ascender * perUnit;
	float descent = -face->descender * perUnit;
	float leading = face->height * perUnit - ascent - descent;
	return FontHeight{ascent, descent, leading > 0 ? leading : 0};
}

std::vector<PlacedGlyph> Font::Layout(const char* utf8, float pixelSize, double penX)
{
	std::vector<PlacedGlyph> placed;
	if (utf8 == nullptr || !(pixelSize > 0) || pixelSize > kMaxPixelSize)
		return placed;

	std::lock_guard<std::mutex> lock(gLock);
	SizedGlyphs* sized = Sized(*fFace, pixelSize);
	if (sized == nullptr)
		return placed;
	FT_Activate_Size(sized->size);

	FT_Face face = fFace->face;
	double pixelsPerUnit = static_cast<double>(pixelSize) / face->units_per_EM;
	double pen = penX;
	uint32 previous = 0;
	uint32 codePoint;
	while (NextCodePoint(utf8, codePoint)) {
		uint32 glyph = GlyphIndex(*fFace, codePoint);
		pen += Kerning(*fFace, previous, glyph) * pixelsPerUnit;
		previous = glyph;

		double column = std::floor(pen);
		int32 phase = std::min(static_cast<int32>((pen - column) * kPhases), kPhases - 1);
		const GlyphImage* image = Render(*fFace, *sized, glyph, phase);
		if (image->width > 0 && image->height > 0) {
			placed.push_back(
				PlacedGlyph{image, static_cast<int32>(column) + image->left, -image->top});
		}
		pen += Advance(*fFace, glyph) * pixelsPerUnit;
	}
	return placed;
}

bool NextCodePoint(const char*& text, uint32& codePoint)
{
	const uint8* s = reinterpret_cast<const uint8*>(text);
	uint8 lead = s[0];
	if (lead == 0)
		return false;
	if (lead < 0x80) {
		codePoint = lead;
		text += 1;
		return true;
	}

	int32 length;
	uint32 value;
	uint32 minimum;
	if ((lead & 0xe0) == 0xc0) {
		length = 2;
		value = lead & 0x1f;
		minimum = 0x80;
	} else if ((lead & 0xf0) == 0xe0) {
		length = 3;
		value = lead & 0x0f;
		minimum = 0x800;
	} else if ((lead & 0xf8) == 0xf0) {
		length = 4;
		value = lead & 0x07;
		minimum = 0x10000;
	} else {
		codePoint = kReplacementCharacter;
		text += 1;
		return true;
	}

	// A continuation byte that is missing (the terminating zero included)
	// ends the check before anything past it is read.
	for (int32 i = 1; i < length; i++) {
		if ((s[i] & 0xc0) != 0x80) {
			codePoint = kReplacementCharacter;
			text += 1;
			return true;
		}
		value = (value << 6) | (s[i] & 0x3f);
	}
	bool surrogate = value >= 0xd800 && value <= 0xdfff;
	if (value < minimum || value > 0x10ffff || surrogate) {
		codePoint = kReplacementCharacter;
		text += 1;
		return true;
	}
	codePoint = value;
	text += length;
	return true;
}

} // namespace kit
