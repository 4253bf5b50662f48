// SPDX-License-Identifier: MIT
#include "render/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/Font.h"
#include "render/Units.h"

namespace kit {

namespace {

struct PixelBox {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;

	bool IsEmpty() const { return left > right || top > bottom; }
	PixelBox operator&(const PixelBox& o) const
	{
		return PixelBox{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
			std::min(bottom, o.bottom)};
	}
};

int32 ToPixel(double value)
{
	return RoundToPixel(value);
}

double ClampPixel(double value)
{
	if (!(value > -kPixelLimit))
		return -kPixelLimit;
	if (!(value < kPixelLimit))
		return kPixelLimit;
	return value;
}

// Unit column x covers pixels [round(x * scale), round((x + 1) * scale) - 1].
PixelBox UnitsToPixels(BRect r, BPoint origin, float scale)
{
	return PixelBox{ToPixel((static_cast<double>(r.left) + origin.x) * scale),
		ToPixel((static_cast<double>(r.top) + origin.y) * scale),
		ToPixel((static_cast<double>(r.right) + origin.x + 1) * scale) - 1,
		ToPixel((static_cast<double>(r.bottom) + origin.y + 1) * scale) - 1};
}

PixelBox BufferPixels(const PixelBuffer& buffer)
{
	if (buffer.pixels == nullptr || buffer.width <= 0 || buffer.height <= 0)
		return PixelBox{0, 0, -1, -1};
	return PixelBox{0, 0, buffer.width - 1, buffer.height - 1};
}

PixelBox ClipPixels(const Painter& p)
{
	return UnitsToPixels(p.Clip(), B_ORIGIN, p.Scale()) & BufferPixels(p.Buffer());
}

uint32 Pack(rgb_color c)
{
	return 0xff000000u | (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue;
}

uint32 Mix(uint32 under, uint32 over, uint32 alpha)
{
	uint32 inverse = 255 - alpha;
	uint32 r = (((over >> 16) & 0xff) * alpha + ((under >> 16) & 0xff) * inverse + 127) / 255;
	uint32 g = (((over >> 8) & 0xff) * alpha + ((under >> 8) & 0xff) * inverse + 127) / 255;
	uint32 b = ((over & 0xff) * alpha + (under & 0xff) * inverse + 127) / 255;
	return 0xff000000u | (r << 16) | (g << 8) | b;
}

uint32* Row(const PixelBuffer& buffer, int32 y)
{
	return buffer.pixels + static_cast<ptrdiff_t>(y) * buffer.stride;
}

// `area` must already be clipped.
void Fill(const PixelBuffer& buffer, PixelBox area, uint32 color)
{
	if (area.IsEmpty())
		return;
	for (int32 y = area.top; y <= area.bottom; y++)
		std::fill(Row(buffer, y) + area.left, Row(buffer, y) + area.right + 1, color);
}

// floor((2n + d) / 2d) for d > 0: n / d rounded half up, exactly.
int64 RoundedQuotient(int64 n, int64 d)
{
	int64 num = 2 * n + d;
	int64 den = 2 * d;
	int64 q = num / den;
	return (num % den != 0 && num < 0) ? q - 1 : q;
}

// A line between two pixels drawn with a square pen of `pen` pixels whose top
// left follows the line. The major axis is walked only across the clip, so a
// line of any length costs what it shows.
void PixelLine(const PixelBuffer& buffer, PixelBox clip, int64 x0, int64 y0, int64 x1, int64 y1,
	int32 pen, uint32 color)
{
	bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
	if (!xMajor) {
		std::swap(x0, y0);
		std::swap(x1, y1);
	}
	if (x0 > x1) {
		std::swap(x0, x1);
		std::swap(y0, y1);
	}
	int64 majorLow = xMajor ? clip.left : clip.top;
	int64 majorHigh = xMajor ? clip.right : clip.bottom;
	int64 from = std::max(x0, majorLow - pen + 1);
	int64 to = std::min(x1, majorHigh);
	int64 dx = x1 - x0;
	int64 dy = y1 - y0;
	for (int64 major = from; major <= to; major++) {
		int64 minor = dx == 0 ? y0 : y0 + RoundedQuotient((major - x0) * dy, dx);
		int64 px = xMajor ? major : minor;
		int64 py = xMajor ? minor : major;
		PixelBox dot{static_cast<int32>(px), static_cast<int32>(py),
			static_cast<int32>(px + pen - 1), static_cast<int32>(py + pen - 1)};
		Fill(buffer, dot & clip, color);
	}
}

// The columns of row `y` whose pixel centres lie inside the ellipse inscribed
// in `box`, shrunk by `inset` pixels on every side. False when none do.
bool EllipseSpan(PixelBox box, int32 inset, int32 y, int32* left, int32* right)
{
	double cx = (static_cast<double>(box.left) + box.right + 1) / 2;
	double cy = (static_cast<double>(box.top) + box.bottom + 1) / 2;
	double rx = (static_cast<double>(box.right) - box.left + 1) / 2 - inset;
	double ry = (static_cast<double>(box.bottom) - box.top + 1) / 2 - inset;
	if (rx <= 0 || ry <= 0)
		return false;
	double dy = (y + 0.5 - cy) / ry;
	double t = 1 - dy * dy;
	if (t < 0)
		return false;
	double half = rx * std::sqrt(t);
	*left = ToPixel(std::ceil(cx - half - 0.5));
	*right = ToPixel(std::floor(cx + half - 0.5));
	return *left <= *right;
}

void FillSpan(
	const PixelBuffer& buffer, PixelBox clip, int32 y, int32 left, int32 right, uint32 color)
{
	Fill(buffer, PixelBox{left, y, right, y} & clip, color);
}

void BlendGlyph(const PixelBuffer& buffer, PixelBox clip, const GlyphImage& image, int32 x, int32 y,
	uint32 color)
{
	PixelBox area = PixelBox{x, y, x + image.width - 1, y + image.height - 1} & clip;
	for (int32 row = area.top; row <= area.bottom; row++) {
		const uint8* coverage =
			image.coverage.data() + static_cast<size_t>(row - y) * image.width + (area.left - x);
		uint32* out = Row(buffer, row);
		for (int32 column = area.left; column <= area.right; column++) {
			uint32 alpha = coverage[column - area.left];
			if (alpha == 255)
				out[column] = color;
			else if (alpha != 0)
				out[column] = Mix(out[column], color, alpha);
		}
	}
}

// Source index for each of `count` destination pixels starting `first`
// pixels into a destination `length` pixels long: nearest neighbour by pixel
// centres, clamped into [0, limit).
void SourceIndices(double sourceStart, double sourceLength, int64 length, int64 first, int32 count,
	int32 limit, int32* out)
{
	double step = sourceLength / static_cast<double>(length);
	for (int32 i = 0; i < count; i++) {
		double position = ClampPixel(std::floor(sourceStart + (first + i + 0.5) * step));
		out[i] = std::clamp(static_cast<int32>(position), 0, limit - 1);
	}
}

// Destination pixels a row is copied in between two prefetches.
constexpr int32 kPrefetchRun = 16;

// A scaled source skips rows, and the hardware prefetcher does not follow a
// jump from one row to the next: ask for the lines the next row will read
// while this one is copied. Over a large source this halves the time; for
// one already in cache it costs two instructions a run.
void PrefetchRun(const uint32* nextIn, const int32* columns)
{
	const char* line = reinterpret_cast<const char*>(nextIn + columns[0]);
	__builtin_prefetch(line);
	__builtin_prefetch(line + 64);
}

void CopyRow(const uint32* in, const uint32* nextIn, const int32* columns, int32 count, uint32* out)
{
	int32 i = 0;
	for (; i + kPrefetchRun <= count; i += kPrefetchRun) {
		PrefetchRun(nextIn, columns + i);
		for (int32 k = i; k < i + kPrefetchRun; k++)
			out[k] = in[columns[k]] | 0xff000000u;
	}
	for (; i < count; i++)
		out[i] = in[columns[i]] | 0xff000000u;
}

void BlendRow(
	const uint32* in, const uint32* nextIn, const int32* columns, int32 count, uint32* out)
{
	for (int32 i = 0; i < count; i++) {
		if (i % kPrefetchRun == 0)
			PrefetchRun(nextIn, columns + i);
		uint32 pixel = in[columns[i]];
		uint32 alpha = pixel >> 24;
		if (alpha == 255)
			out[i] = pixel;
		else if (alpha != 0)
			out[i] = Mix(out[i], pixel, alpha);
	}
}

} // namespace

Painter::Painter(PixelBuffer buffer, float scale)
	: fBuffer(buffer),
	  fScale(std::isfinite(scale) && scale > 0 ? scale : 1.0f),
	  fOrigin(0, 0)
{
	fClip = BRect(0, 0, fBuffer.width / fScale - 1, fBuffer.height / fScale - 1);
}

void Painter::SetClip(BRect clip)
{
	fClip = clip & BRect(0, 0, fBuffer.width / fScale - 1, fBuffer.height / fScale - 1);
}

void Painter::FillRect(BRect r, rgb_color c)
{
	if (!r.IsValid())
		return;
	Fill(fBuffer, UnitsToPixels(r, fOrigin, fScale) & ClipPixels(*this), Pack(c));
}

void Painter::StrokeRect(BRect r, rgb_color c)
{
	if (!r.IsValid())
		return;
	FillRect(BRect(r.left, r.top, r.right, r.top), c);
	FillRect(BRect(r.left, r.bottom, r.right, r.bottom), c);
	FillRect(BRect(r.left, r.top, r.left, r.bottom), c);
	FillRect(BRect(r.right, r.top, r.right, r.bottom), c);
}

void Painter::StrokeLine(BPoint a, BPoint b, rgb_color c)
{
	// Straight lines are unit rows or columns, so they meet rectangles
	// drawn next to them exactly at every scale.
	if (a.x == b.x || a.y == b.y) {
		FillRect(
			BRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)),
			c);
		return;
	}
	PixelBox clip = ClipPixels(*this);
	if (clip.IsEmpty())
		return;
	int32 pen = std::max(1, ToPixel(fScale));
	PixelLine(fBuffer, clip, ToPixel((static_cast<double>(a.x) + fOrigin.x) * fScale),
		ToPixel((static_cast<double>(a.y) + fOrigin.y) * fScale),
		ToPixel((static_cast<double>(b.x) + fOrigin.x) * fScale),
		ToPixel((static_cast<double>(b.y) + fOrigin.y) * fScale), pen, Pack(c));
}

void Painter::FillEllipse(BRect r, rgb_color c, float inset)
{
	if (!r.IsValid())
		return;
	PixelBox box = UnitsToPixels(r, fOrigin, fScale);
	const int32 pixels = std::max(0, ToPixel(double(inset) * fScale));
	PixelBox inside{box.left + pixels, box.top + pixels, box.right - pixels, box.bottom - pixels};
	PixelBox rows = inside & ClipPixels(*this);
	uint32 color = Pack(c);
	for (int32 y = rows.top; y <= rows.bottom; y++) {
		int32 left, right;
		if (EllipseSpan(box, pixels, y, &left, &right))
			FillSpan(fBuffer, rows, y, left, right, color);
	}
}

void Painter::StrokeEllipse(BRect r, rgb_color c)
{
	if (!r.IsValid())
		return;
	PixelBox box = UnitsToPixels(r, fOrigin, fScale);
	PixelBox rows = box & ClipPixels(*this);
	int32 pen = std::max(1, ToPixel(fScale));
	uint32 color = Pack(c);
	for (int32 y = rows.top; y <= rows.bottom; y++) {
		int32 left, right;
		if (!EllipseSpan(box, 0, y, &left, &right))
			continue;
		int32 innerLeft, innerRight;
		if (!EllipseSpan(box, pen, y, &innerLeft, &innerRight)) {
			FillSpan(fBuffer, rows, y, left, right, color);
			continue;
		}
		FillSpan(fBuffer, rows, y, left, innerLeft - 1, color);
		FillSpan(fBuffer, rows, y, innerRight + 1, right, color);
	}
}

void Painter::DrawString(const char* utf8, BPoint baseline, rgb_color c, float size, bool bold)
{
	if (utf8 == nullptr || utf8[0] == '\0' || !(size > 0) || ClipPixels(*this).IsEmpty())
		return;
	DrawString(utf8, baseline, c, size, Font::Get(bold));
}

void Painter::DrawString(const char* utf8, BPoint baseline, rgb_color c, float size, Font* font)
{
	if (utf8 == nullptr || utf8[0] == '\0' || !(size > 0) || font == nullptr)
		return;
	PixelBox clip = ClipPixels(*this);
	if (clip.IsEmpty())
		return;

	// The baseline is the bottom edge of unit row baseline.y: glyphs sit on
	// that row, as the platform's text does.
	double penX = ClampPixel((static_cast<double>(baseline.x) + fOrigin.x) * fScale);
	int32 baseRow = ToPixel((static_cast<double>(baseline.y) + fOrigin.y + 1) * fScale);
	uint32 color = Pack(c);
	for (const PlacedGlyph& glyph : font->Layout(utf8, size * fScale, penX))
		BlendGlyph(fBuffer, clip, *glyph.image, glyph.x, baseRow + glyph.y, color);
}

void Painter::DrawPixels(const PixelSource& pixels, BRect source, BRect destination)
{
	if (!pixels.bounds.IsValid() || !source.IsValid() || !destination.IsValid())
		return;
	BRect bounds = pixels.bounds;
	int32 sourceWidth = bounds.IntegerWidth() + 1;
	int32 sourceHeight = bounds.IntegerHeight() + 1;
	const uint8* bits = pixels.bits;
	int32 bytesPerRow = pixels.bytesPerRow;
	if (bits == nullptr || sourceWidth <= 0 || sourceHeight <= 0 || bytesPerRow < sourceWidth * 4)
		return;

	PixelBox whole = UnitsToPixels(destination, fOrigin, fScale);
	PixelBox visible = whole & ClipPixels(*this);
	if (whole.IsEmpty() || visible.IsEmpty())
		return;

	int64 wholeWidth = static_cast<int64>(whole.right) - whole.left + 1;
	int64 wholeHeight = static_cast<int64>(whole.bottom) - whole.top + 1;
	int32 count = visible.right - visible.left + 1;
	std::vector<int32> columns(count);
	SourceIndices(source.left - bounds.left, source.Width() + 1.0, wholeWidth,
		visible.left - whole.left, count, sourceWidth, columns.data());

	int32 rowCount = visible.bottom - visible.top + 1;
	std::vector<int32> rows(rowCount);
	SourceIndices(source.top - bounds.top, source.Height() + 1.0, wholeHeight,
		visible.top - whole.top, rowCount, sourceHeight, rows.data());
	auto sourceLine = [&](int32 row) {
		return reinterpret_cast<const uint32*>(bits + static_cast<ptrdiff_t>(row) * bytesPerRow);
	};

	bool blend = pixels.alpha;
	for (int32 r = 0; r < rowCount; r++) {
		uint32* out = Row(fBuffer, visible.top + r) + visible.left;
		// Copied rows from the same source row are identical: reuse the last.
		if (!blend && r > 0 && rows[r] == rows[r - 1]) {
			std::memcpy(out, out - fBuffer.stride, count * sizeof(uint32));
			continue;
		}
		const uint32* in = sourceLine(rows[r]);
		const uint32* nextIn = sourceLine(rows[std::min(r + 1, rowCount - 1)]);
		if (blend)
			BlendRow(in, nextIn, columns.data(), count, out);
		else
			CopyRow(in, nextIn, columns.data(), count, out);
	}
}

void PrepareString(const char* utf8, BPoint baseline, float size, float scale, Font* font)
{
	if (utf8 == nullptr || utf8[0] == '\0' || !(size > 0) || font == nullptr)
		return;
	// The pen as Painter::DrawString places it, so that the same phases of
	// the glyphs are made.
	const float pixels = std::isfinite(scale) && scale > 0 ? scale : 1.0f;
	font->Layout(utf8, size * pixels, ClampPixel(static_cast<double>(baseline.x) * pixels));
}

float StringWidth(const char* utf8, float size, bool bold)
{
	return StringWidth(utf8, size, Font::Get(bold));
}

float StringWidth(const char* utf8, float size, Font* font)
{
	return font != nullptr ? font->StringWidth(utf8, size) : 0;
}

FontHeight GetFontHeight(float size, Font* font)
{
	return font != nullptr ? font->Height(size) : FontHeight{0, 0, 0};
}

void CharacterEdges(const char* utf8, size_t length, float size, std::vector<float>* edges)
{
	Font* font = Font::Get(false);
	if (font != nullptr) {
		font->CharacterEdges(utf8, length, size, edges);
		return;
	}
	// No font draws nothing: every character is at the start, but each has its edge.
	edges->assign(1, 0.0f);
	for (const char* end = utf8 + length; utf8 < end;) {
		uint32 codePoint;
		if (!NextCodePoint(utf8, codePoint))
			break;
		edges->push_back(0.0f);
	}
}

FontHeight GetFontHeight(float size, bool bold)
{
	return GetFontHeight(size, Font::Get(bold));
}

} // namespace kit
