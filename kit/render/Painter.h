// SPDX-License-Identifier: MIT
// The kit's rasteriser: every pixel a window, an alert or the virtual screen
// shows is drawn through a Painter into a B_RGB32 buffer.
//
// Coordinates are in BeOS units. A unit is `scale` pixels; unit column x covers
// pixel columns [round(x * scale), round((x + 1) * scale) - 1], so rectangles
// are inclusive of both edges as BRect is. The origin (in buffer units) is
// added to every coordinate; the clip (in buffer units) limits every write.
#ifndef KIT_RENDER_PAINTER_H
#define KIT_RENDER_PAINTER_H

#include <GraphicsDefs.h>
#include <Rect.h>

#include <vector>

namespace kit {

class Font;

struct PixelBuffer {
	uint32* pixels = nullptr; // 0xAARRGGBB words (alpha written as 0xff)
	int32 width = 0; // in pixels
	int32 height = 0;
	int32 stride = 0; // in pixels (uint32 words) per row
};

// Pixels to paint from: 0xAARRGGBB words (B_RGB32 or B_RGBA32 rows), with
// the bounds they cover in their own coordinates (inclusive).
struct PixelSource {
	const uint8* bits = nullptr;
	int32 bytesPerRow = 0;
	BRect bounds;
	bool alpha = false; // blended by its alpha (B_RGBA32), else copied
};

struct FontHeight {
	float ascent;
	float descent;
	float leading;
};

class Painter {
public:
	Painter(PixelBuffer buffer, float scale);

	float Scale() const { return fScale; }
	const PixelBuffer& Buffer() const { return fBuffer; }

	// Both in buffer units. The clip is intersected with the buffer.
	void SetOrigin(BPoint origin) { fOrigin = origin; }
	BPoint Origin() const { return fOrigin; }
	void SetClip(BRect clip);
	BRect Clip() const { return fClip; }

	void FillRect(BRect r, rgb_color c);
	void StrokeRect(BRect r, rgb_color c); // one unit wide, on the rect's edge pixels
	void StrokeLine(BPoint a, BPoint b, rgb_color c); // both end points drawn
	// Shrunk by `inset` units, as the same whole pixels on every side: rings
	// of one rectangle stay concentric where a unit is no whole pixel.
	void FillEllipse(BRect r, rgb_color c, float inset = 0);
	void StrokeEllipse(BRect r, rgb_color c);

	// Anti-aliased text, blended over what is there. baseline is the pen
	// position of the first glyph's origin.
	void DrawString(const char* utf8, BPoint baseline, rgb_color c, float size, bool bold = false);
	// The same in any face; null draws nothing.
	void DrawString(const char* utf8, BPoint baseline, rgb_color c, float size, Font* font);

	// Paints the source rectangle (the pixels' coordinates, inclusive) scaled
	// into the destination rectangle (inclusive), nearest neighbour.
	void DrawPixels(const PixelSource& pixels, BRect source, BRect destination);

private:
	PixelBuffer fBuffer;
	float fScale;
	BPoint fOrigin;
	BRect fClip;
};

// Renders the glyphs that a Painter at `scale` would draw for `utf8` with
// its baseline at `baseline` (units from the buffer's top left), without
// drawing them: a draw on another thread later finds them made.
void PrepareString(const char* utf8, BPoint baseline, float size, float scale, Font* font);

// Font metrics in units for a size in points (one point is one unit).
float StringWidth(const char* utf8, float size, bool bold = false);
FontHeight GetFontHeight(float size, bool bold = false);
// The same of any face; all 0 for null.
float StringWidth(const char* utf8, float size, Font* font);
FontHeight GetFontHeight(float size, Font* font);
// Font::CharacterEdges of the regular face (all 0 without a font).
void CharacterEdges(const char* utf8, size_t length, float size, std::vector<float>* edges);

} // namespace kit

#endif
