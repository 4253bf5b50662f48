// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include <algorithm>
#include <cmath>

#include "look/LookDrawing.h"
#include "look/Palette.h"

namespace kit {
namespace look {

namespace {

// Room between the text line and the bar, in units.
constexpr float kTextGap = 3.0f;
// Room between the label and the text after it, and the trailing pair.
constexpr float kWordGap = 4.0f;

float LineHeight()
{
	FontHeight font = GetFontHeight(kPlainFontSize);
	return std::ceil(font.ascent + font.descent);
}

// Draws `first` then `second` from x, returns where they end.
float DrawPair(Painter& p, BRect line, float x, float baseline, const char* first,
	const char* second, rgb_color c)
{
	for (const char* part : {first, second}) {
		if (part == nullptr || part[0] == '\0')
			continue;
		DrawClippedString(p, line, part, BPoint(x, baseline), c, kPlainFontSize, false);
		x += std::ceil(StringWidth(part, kPlainFontSize)) + kWordGap;
	}
	return x;
}

float PairWidth(const char* first, const char* second)
{
	float width = 0;
	for (const char* part : {first, second}) {
		if (part != nullptr && part[0] != '\0')
			width += std::ceil(StringWidth(part, kPlainFontSize)) + kWordGap;
	}
	return width > 0 ? width - kWordGap : 0;
}

} // namespace

BRect StatusBarFrame(BRect bounds, float barHeight)
{
	float top = bounds.top + LineHeight() + kTextGap;
	return BRect(bounds.left, top, bounds.right, top + barHeight - 1);
}

void PreferredStatusBarSize(float barHeight, float* height)
{
	*height = LineHeight() + kTextGap + barHeight - 1;
}

void DrawStatusBar(Painter& p, BRect bounds, const StatusBarFace& face)
{
	if (!bounds.IsValid())
		return;
	BRect line(bounds.left, bounds.top, bounds.right, bounds.top + LineHeight() - 1);
	float baseline = CentredBaseline(line.top, line.bottom, kPlainFontSize, false);
	rgb_color text = palette::kPanelText;
	float end = DrawPair(p, line, line.left, baseline, face.label, face.text, text);
	// The trailing pair keeps to the right, but never over the leading one.
	float trailing =
		std::max(end, line.right + 1 - PairWidth(face.trailingText, face.trailingLabel));
	DrawPair(p, line, trailing, baseline, face.trailingText, face.trailingLabel, text);

	// The bar: sunk into the panel, filled from the left.
	BRect bar = StatusBarFrame(bounds, face.barHeight) & bounds;
	if (!bar.IsValid())
		return;
	StrokeBevel(p, bar, tint_color(palette::kPanelBackground, B_DARKEN_2_TINT), palette::kWhite);
	BRect inner = bar.InsetByCopy(1, 1);
	if (!inner.IsValid())
		return;
	StrokeBevel(p, inner, palette::kControlBorder, palette::kPanelBackground);
	BRect well = inner.InsetByCopy(1, 1);
	if (!well.IsValid())
		return;
	float fraction = std::clamp(std::isnan(face.fraction) ? 0.0f : face.fraction, 0.0f, 1.0f);
	float filled = std::round((well.Width() + 1) * fraction);
	if (filled > 0)
		p.FillRect(BRect(well.left, well.top, well.left + filled - 1, well.bottom), face.barColor);
	if (well.left + filled <= well.right)
		p.FillRect(BRect(well.left + filled, well.top, well.right, well.bottom), palette::kWhite);
}

} // namespace look
} // namespace kit
