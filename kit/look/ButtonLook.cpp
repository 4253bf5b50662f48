// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include <algorithm>
#include <cmath>

#include "look/LookDrawing.h"
#include "look/Palette.h"

namespace kit {
namespace look {

namespace {

// Room between the label's baseline and the focus underline, in units.
constexpr float kFocusLineGap = 2.0f;

struct FaceColors {
	rgb_color face;
	rgb_color frame;
	rgb_color topLeft; // the bevel's first line inside the frame
	rgb_color bottomRight;
	rgb_color innerShadow; // a softer second line on the bottom and right
	rgb_color label;
};

FaceColors ColorsFor(uint32 state)
{
	if ((state & kButtonDisabled) != 0) {
		rgb_color face = tint_color(palette::kButtonFace, B_DARKEN_1_TINT);
		return FaceColors{face, tint_color(palette::kButtonFrame, B_LIGHTEN_1_TINT),
			palette::kWhite, tint_color(face, B_DARKEN_1_TINT), face,
			palette::kButtonDisabledLabel};
	}
	if ((state & kButtonPressed) != 0) {
		// Pushed in: a clearly darker face, the bevel turned around.
		rgb_color face = palette::kButtonPressedFace;
		return FaceColors{face, palette::kButtonFrame, tint_color(face, B_DARKEN_2_TINT),
			tint_color(face, B_LIGHTEN_1_TINT), face, palette::kBlack};
	}
	rgb_color face = palette::kButtonFace;
	return FaceColors{face, palette::kButtonFrame, palette::kWhite,
		tint_color(face, B_DARKEN_2_TINT), tint_color(face, B_DARKEN_1_TINT),
		palette::kControlText};
}

// The heavy ring around a default button; returns the colour it leaves
// next to the face, for the face's corners.
rgb_color DrawDefaultRing(Painter& p, BRect bounds, rgb_color background)
{
	rgb_color ring = tint_color(palette::kPanelBackground, B_DARKEN_2_TINT);
	BRect inner = bounds.InsetByCopy(1, 1);
	BRect face = bounds.InsetByCopy(kDefaultButtonInset, kDefaultButtonInset);
	// Fill the ring only, not the face, to keep the painting cheap.
	p.FillRect(BRect(inner.left, inner.top, inner.right, face.top - 1), ring);
	p.FillRect(BRect(inner.left, face.bottom + 1, inner.right, inner.bottom), ring);
	p.FillRect(BRect(inner.left, face.top, face.left - 1, face.bottom), ring);
	p.FillRect(BRect(face.right + 1, face.top, inner.right, face.bottom), ring);
	StrokeRoundedFrame(p, bounds, palette::kButtonDefaultFrame);
	StrokeRoundedFrame(p, inner, palette::kButtonDefaultFrame);
	p.FillRect(BRect(bounds.left, bounds.top, bounds.left, bounds.top), background);
	p.FillRect(BRect(bounds.right, bounds.top, bounds.right, bounds.top), background);
	p.FillRect(BRect(bounds.left, bounds.bottom, bounds.left, bounds.bottom), background);
	p.FillRect(BRect(bounds.right, bounds.bottom, bounds.right, bounds.bottom), background);
	return ring;
}

void DrawFace(Painter& p, BRect r, const FaceColors& colors, rgb_color corners)
{
	p.FillRect(BRect(r.left, r.top, r.left, r.top), corners);
	p.FillRect(BRect(r.right, r.top, r.right, r.top), corners);
	p.FillRect(BRect(r.left, r.bottom, r.left, r.bottom), corners);
	p.FillRect(BRect(r.right, r.bottom, r.right, r.bottom), corners);
	StrokeRoundedFrame(p, r, colors.frame);

	BRect bevel = r.InsetByCopy(1, 1);
	StrokeBevel(p, bevel, colors.topLeft, colors.bottomRight);
	BRect inner = bevel.InsetByCopy(1, 1);
	p.FillRect(BRect(inner.left, inner.bottom, inner.right, inner.bottom), colors.innerShadow);
	p.FillRect(BRect(inner.right, inner.top, inner.right, inner.bottom - 1), colors.innerShadow);
	p.FillRect(BRect(inner.left, inner.top, inner.right - 1, inner.bottom - 1), colors.face);
}

void DrawLabel(Painter& p, BRect face, const char* label, uint32 state, const FaceColors& colors)
{
	if (label == nullptr || label[0] == '\0')
		return;
	float width = StringWidth(label, kPlainFontSize);
	float x = std::round((face.left + face.right + 1 - width) / 2);
	float baseline = CentredBaseline(face.top, face.bottom, kPlainFontSize, false);
	// A press moves the label with the face, as a real key would.
	if ((state & kButtonPressed) != 0) {
		x += 1;
		baseline += 1;
	}
	DrawClippedString(
		p, face.InsetByCopy(2, 2), label, BPoint(x, baseline), colors.label, kPlainFontSize, false);
	if ((state & kButtonFocused) == 0)
		return;
	float underline = std::min(baseline + kFocusLineGap, face.bottom - 2);
	p.FillRect(
		BRect(x, underline, x + std::round(width) - 1, underline), palette::kKeyboardNavigation);
}

} // namespace

void DrawButton(Painter& p, BRect bounds, const char* label, uint32 state, rgb_color background)
{
	if (!bounds.IsValid())
		return;
	FaceColors colors = ColorsFor(state);
	BRect face = bounds;
	rgb_color corners = background;
	if ((state & kButtonDefault) != 0) {
		corners = DrawDefaultRing(p, bounds, background);
		face.InsetBy(kDefaultButtonInset, kDefaultButtonInset);
	}
	DrawFace(p, face, colors, corners);
	DrawLabel(p, face, label, state, colors);
}

} // namespace look
} // namespace kit
