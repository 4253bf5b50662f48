// SPDX-License-Identifier: MIT
#include "look/Look.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "look/LookDrawing.h"
#include "look/Palette.h"

namespace kit {
namespace look {

namespace {

// An item's label in the disabled state, and the bevel's shadow.
constexpr rgb_color kDisabledText = palette::kButtonDisabledLabel;

// Disabled is tested first and wins over highlighted, in step with DrawMenuItemBackground, which
// gives a disabled item no selection colour.
rgb_color TextColour(uint32 state)
{
	if ((state & kMenuItemDisabled) != 0)
		return kDisabledText;
	return (state & kMenuItemHighlighted) != 0 ? palette::kMenuSelectedItemText
											   : palette::kMenuItemText;
}

// A small filled triangle, its tip pointing `direction` (0 right, 1 down, 2 up).
void FillArrow(Painter& p, BPoint centre, float size, int direction, rgb_color c)
{
	// Works from the base to the tip, each line one unit shorter on either side. Size 4 pointing
	// down at (10, 10) fills rows 8 to 11 with widths 7, 5, 3 and 1.
	for (float i = 0; i < size; i++) {
		const float half = size - 1 - i;
		switch (direction) {
			case 0:
				p.FillRect(BRect(centre.x - size / 2 + i, centre.y - half, centre.x - size / 2 + i,
							   centre.y + half),
					c);
				break;
			case 1:
				p.FillRect(BRect(centre.x - half, centre.y - size / 2 + i, centre.x + half,
							   centre.y - size / 2 + i),
					c);
				break;
			// Up runs from the bottom row towards the top, so the widest line is again drawn
			// first.
			default:
				p.FillRect(BRect(centre.x - half, centre.y + size / 2 - i, centre.x + half,
							   centre.y + size / 2 - i),
					c);
				break;
		}
	}
}

// The check mark: two strokes, a short one down and a long one up.
void DrawMark(Painter& p, BRect frame, rgb_color c)
{
	// The strokes span 4 to 11 units from the item's left edge, inside the 14 that kMenuItemLeft
	// keeps free before the label.
	const float x = frame.left + 4;
	const float y = std::round((frame.top + frame.bottom) / 2);
	// The second pass repeats both strokes one row lower, which makes the mark two units thick.
	for (float t = 0; t < 2; t++) {
		p.StrokeLine(BPoint(x, y - 1 + t), BPoint(x + 2, y + 1 + t), c);
		p.StrokeLine(BPoint(x + 2, y + 1 + t), BPoint(x + 7, y - 4 + t), c);
	}
}

// The modifiers a shortcut shows, left to right, each a key cap with its
// own sign.
enum class KeySign { kControl, kOption, kShift, kCommand };
struct ShownModifier {
	uint32 bit;
	KeySign sign;
};
// The order here is the order of the caps on screen. MenuShortcutWidth and DrawMenuItemExtras both
// walk this table, so an entry added here is measured and drawn alike, but needs a case in
// DrawKeyCap for its sign.
constexpr ShownModifier kShownModifiers[] = {
	{B_CONTROL_KEY, KeySign::kControl},
	{B_OPTION_KEY, KeySign::kOption},
	{B_SHIFT_KEY, KeySign::kShift},
	{B_COMMAND_KEY, KeySign::kCommand},
};

// Space between the letter and the item's right edge.
constexpr float kShortcutRight = 6;

// Changes only a to z; digits, signs and capitals pass through. Measuring and drawing both use it,
// since a small letter and its capital can differ in width.
char ShortcutLetter(char shortcut)
{
	return shortcut >= 'a' && shortcut <= 'z' ? char(shortcut - 'a' + 'A') : shortcut;
}

// A small raised key, `box` square, with its modifier's sign on it.
void DrawKeyCap(Painter& p, BRect box, KeySign sign, rgb_color c)
{
	StrokeRoundedFrame(p, box, c);
	// A cap from 0 to 8 has its centre at 4. Signs reach at most two units from there, 2 to 6,
	// which leaves a clear unit inside the frame.
	const float cx = std::round((box.left + box.right) / 2);
	const float cy = std::round((box.top + box.bottom) / 2);
	switch (sign) {
		case KeySign::kControl: // a caret
			p.StrokeLine(BPoint(cx - 2, cy + 1), BPoint(cx, cy - 1), c);
			p.StrokeLine(BPoint(cx, cy - 1), BPoint(cx + 2, cy + 1), c);
			break;
		case KeySign::kOption: // a bar with a step down
			p.StrokeLine(BPoint(cx - 2, cy - 1), BPoint(cx - 1, cy - 1), c);
			p.StrokeLine(BPoint(cx - 1, cy - 1), BPoint(cx + 1, cy + 1), c);
			p.StrokeLine(BPoint(cx + 1, cy + 1), BPoint(cx + 2, cy + 1), c);
			break;
		case KeySign::kShift: // an arrow up
			FillArrow(p, BPoint(cx, cy), 3, 2, c);
			break;
		case KeySign::kCommand: // a dot in a square
			p.StrokeRect(BRect(cx - 2, cy - 2, cx + 2, cy + 2), c);
			p.FillRect(BRect(cx, cy, cx, cy), c);
			break;
	}
}

} // namespace

float MenuShortcutWidth(char shortcut, uint32 shortcutModifiers)
{
	// Without a letter there is no shortcut, so modifiers alone take no room.
	if (shortcut == 0)
		return 0;
	const char letter[2] = {ShortcutLetter(shortcut), '\0'};
	float width = kShortcutRight + StringWidth(letter, kPlainFontSize);
	for (const ShownModifier& modifier : kShownModifiers) {
		// Command is added whatever the caller passes, and DrawMenuItemExtras does the same. With
		// Shift and a letter 7 units wide the sum is 6 + 7 + 2 * 11 = 35.
		if ((shortcutModifiers | B_COMMAND_KEY) & modifier.bit)
			width += kMenuKeyCapSize + kMenuKeyCapGap;
	}
	return width;
}

float MenuItemHeight()
{
	FontHeight height = GetFontHeight(kPlainFontSize, false);
	// Rounded up before the spare room is added, so the height is whole: a font of 11.4 units
	// gives 12 + 5 = 17.
	return std::ceil(height.ascent + height.descent) + 5;
}

void DrawMenuBackground(Painter& p, BRect bounds)
{
	if (!bounds.IsValid())
		return;
	p.FillRect(bounds, palette::kMenuBackground);
	// Drawn after the fill, which covers the edge units as well.
	StrokeBevel(p, bounds, palette::kWhite, tint_color(palette::kMenuBackground, B_DARKEN_2_TINT));
}

void DrawMenuBarBackground(Painter& p, BRect bounds)
{
	if (!bounds.IsValid())
		return;
	p.FillRect(bounds, palette::kMenuBackground);
	StrokeBevel(p, bounds, palette::kWhite, tint_color(palette::kMenuBackground, B_DARKEN_2_TINT));
}

void DrawMenuItemBackground(Painter& p, BRect frame, uint32 state)
{
	const bool highlighted =
		(state & kMenuItemHighlighted) != 0 && (state & kMenuItemDisabled) == 0;
	p.FillRect(frame, highlighted ? palette::kMenuSelectionBackground : palette::kMenuBackground);
}

void DrawMenuItemLabel(Painter& p, BRect frame, const char* label, uint32 state)
{
	if (label == nullptr || label[0] == '\0')
		return;
	// A bar item has no mark column, so its label starts at the bar's padding instead.
	const float left =
		frame.left + ((state & kMenuItemInBar) != 0 ? kMenuBarItemPadding : kMenuItemLeft);
	const float baseline = CentredBaseline(frame.top, frame.bottom, kPlainFontSize, false);
	// The clip is the whole item, so a long label is cut at the item's edge, not at the shortcut;
	// the item's width has to allow for both.
	DrawClippedString(
		p, frame, label, BPoint(left, baseline), TextColour(state), kPlainFontSize, false);
}

void DrawMenuItemExtras(
	Painter& p, BRect frame, char shortcut, uint32 state, uint32 shortcutModifiers)
{
	if ((state & kMenuItemInBar) != 0)
		return;
	const rgb_color c = TextColour(state);
	// Comes before the early returns below, so an item with a submenu or without a shortcut can
	// still be marked.
	if ((state & kMenuItemMarked) != 0)
		DrawMark(p, frame, c);
	const float middle = std::round((frame.top + frame.bottom) / 2);
	// The arrow and the shortcut share the right side; an item with a submenu shows only the
	// arrow.
	if ((state & kMenuItemSubmenu) != 0) {
		FillArrow(p, BPoint(frame.right - 8, middle), 4, 0, c);
		return;
	}
	if (shortcut == 0)
		return;
	const char letter[2] = {ShortcutLetter(shortcut), '\0'};
	const float width = StringWidth(letter, kPlainFontSize);
	const float baseline = CentredBaseline(frame.top, frame.bottom, kPlainFontSize, false);
	const float letterLeft = std::round(frame.right - kShortcutRight - width);
	p.DrawString(letter, BPoint(letterLeft, baseline), c, kPlainFontSize);
	// The caps start at the full width from the right edge and run up to the letter. With right
	// 200, a letter of 7 and Shift, the letter stands at 187 and the caps at 165 and 176; the last
	// one and its gap end at 187.
	float x = std::round(frame.right - MenuShortcutWidth(shortcut, shortcutModifiers));
	// A middle of 20 gives 15.5, rounded to 16, so the nine rows 16 to 24 lie evenly around it.
	const float top = std::round(middle - kMenuKeyCapSize / 2);
	for (const ShownModifier& modifier : kShownModifiers) {
		if (((shortcutModifiers | B_COMMAND_KEY) & modifier.bit) == 0)
			continue;
		DrawKeyCap(
			p, BRect(x, top, x + kMenuKeyCapSize - 1, top + kMenuKeyCapSize - 1), modifier.sign, c);
		x += kMenuKeyCapSize + kMenuKeyCapGap;
	}
}

void DrawMenuSeparator(Painter& p, BRect frame)
{
	p.FillRect(frame, palette::kMenuBackground);
	// In a separator eight rows high, 0 to 7, the dark line falls on row 3 and the white one on
	// row 4, with three rows left on either side. The pair reads as a groove.
	const float y = std::round((frame.top + frame.bottom) / 2) - 1;
	p.FillRect(BRect(frame.left + 1, y, frame.right - 1, y),
		tint_color(palette::kMenuBackground, B_DARKEN_2_TINT));
	p.FillRect(BRect(frame.left + 1, y + 1, frame.right - 1, y + 1), palette::kWhite);
}

void DrawMenuScrollArrow(Painter& p, BRect row, bool up)
{
	// Covers the full row first, so nothing drawn there earlier shows around the arrow.
	p.FillRect(row, palette::kMenuBackground);
	const BPoint centre(
		std::round((row.left + row.right) / 2), std::round((row.top + row.bottom) / 2));
	FillArrow(p, centre, 4, up ? 2 : 1, palette::kMenuItemText);
}

void DrawMenuFieldButton(Painter& p, BRect bounds, const char* text, uint32 state)
{
	if (!bounds.IsValid())
		return;
	const bool disabled = (state & kMenuItemDisabled) != 0;
	const rgb_color face = (state & kMenuItemHighlighted) != 0 ? palette::kMenuSelectionBackground
															   : palette::kMenuBackground;
	const rgb_color dark = tint_color(palette::kMenuBackground, B_DARKEN_2_TINT);
	// A raised button on a dark outline, its shadow below and to the right.
	p.FillRect(bounds, disabled ? tint_color(face, B_LIGHTEN_1_TINT) : face);
	p.StrokeRect(bounds,
		disabled ? tint_color(palette::kControlBorder, B_LIGHTEN_1_TINT) : palette::kControlBorder);
	// Set in by one unit to leave the outline drawn just before intact.
	StrokeBevel(p, bounds.InsetByCopy(1, 1), palette::kWhite, dark);
	const rgb_color c = disabled ? kDisabledText : palette::kMenuItemText;
	// Ends where the arrow's room begins, so a long text is cut off before it reaches the arrow.
	BRect textArea(
		bounds.left + 2, bounds.top + 2, bounds.right - kMenuFieldArrowRoom, bounds.bottom - 2);
	if (text != nullptr && text[0] != '\0') {
		const float baseline = CentredBaseline(bounds.top, bounds.bottom, kPlainFontSize, false);
		DrawClippedString(
			p, textArea, text, BPoint(bounds.left + 6, baseline), c, kPlainFontSize, false);
	}
	const float middle = std::round((bounds.top + bounds.bottom) / 2);
	// Nine units in is the middle of the 18 that kMenuFieldArrowRoom reserves.
	FillArrow(p, BPoint(bounds.right - 9, middle + 1), 4, 1, c);
	// This row lies inside the text area, so the line is drawn after the text to stay whole where
	// letters reach down to it.
	if ((state & kMenuItemFocused) != 0)
		p.FillRect(BRect(bounds.left + 4, bounds.bottom - 3, bounds.right - kMenuFieldArrowRoom,
					   bounds.bottom - 3),
			palette::kKeyboardNavigation);
}

} // namespace look
} // namespace kit
