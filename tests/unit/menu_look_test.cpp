// SPDX-License-Identifier: MIT
// How menus are painted: the grey panel with its light bevel, the selection
// colour behind the highlighted item, the mark at the left, the shortcut
// letter or the submenu arrow at the right, separators, and a menu field's
// pop-up button with its down arrow; at scales 1, 1.5 and 2, enabled and
// disabled. Pixels are read at the centre of each unit.
#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "look/Look.h"
#include "render/Painter.h"

namespace look = kit::look;

namespace {

const rgb_color kMenuGrey = {216, 216, 216, 255};
const rgb_color kSelection = {152, 152, 152, 255};
const rgb_color kWhite = {255, 255, 255, 255};

// A buffer of `width` × `height` units at any scale.
class Sheet {
public:
	Sheet(float width, float height, float scale)
		: fScale(scale),
		  fWidth(int32(std::ceil(width * scale))),
		  fHeight(int32(std::ceil(height * scale))),
		  fPixels(size_t(fWidth) * fHeight, 0xff336699),
		  fPainter(kit::PixelBuffer{fPixels.data(), fWidth, fHeight, fWidth}, scale)
	{
	}

	kit::Painter& P() { return fPainter; }

	rgb_color At(float x, float y) const
	{
		const int32 px = std::min(fWidth - 1, int32((x + 0.5f) * fScale));
		const int32 py = std::min(fHeight - 1, int32((y + 0.5f) * fScale));
		const uint32 word = fPixels[size_t(py) * fWidth + px];
		return make_color((word >> 16) & 0xff, (word >> 8) & 0xff, word & 0xff);
	}

	// Units of the area whose centre is darker than `below` (a grey level).
	int32 Dark(BRect area, int32 below) const
	{
		int32 count = 0;
		for (float y = area.top; y <= area.bottom; y++) {
			for (float x = area.left; x <= area.right; x++)
				count += At(x, y).red < below ? 1 : 0;
		}
		return count;
	}

private:
	float fScale;
	int32 fWidth;
	int32 fHeight;
	std::vector<uint32> fPixels;
	kit::Painter fPainter;
};

struct LookCase {
	const char* name;
	float scale;
	bool enabled;
};

void PrintTo(const LookCase& c, std::ostream* out)
{
	*out << c.name;
}

class MenuLook : public testing::TestWithParam<LookCase> {};

// A column of three items and a separator, the first highlighted and
// marked, the second with a shortcut, the third opening a submenu.
TEST_P(MenuLook, PanelItemsMarkShortcutArrowAndSeparator)
{
	const LookCase& c = GetParam();
	const float row = look::MenuItemHeight();
	const float width = 120;
	const float height = 3 * row + look::kMenuSeparatorHeight + 2;
	Sheet sheet(width, height, c.scale);
	const BRect bounds(0, 0, width - 1, height - 1);
	look::DrawMenuBackground(sheet.P(), bounds);
	const uint32 disabled = c.enabled ? 0u : uint32(look::kMenuItemDisabled);
	const BRect first(1, 1, width - 2, row);
	const BRect second = first.OffsetByCopy(0, row);
	const BRect third = second.OffsetByCopy(0, row);
	const BRect separator(
		1, third.bottom + 1, width - 2, third.bottom + look::kMenuSeparatorHeight);
	const uint32 states[] = {look::kMenuItemHighlighted | look::kMenuItemMarked | disabled,
		disabled, look::kMenuItemSubmenu | disabled};
	const BRect frames[] = {first, second, third};
	const char* labels[] = {"hda2 Linux", "Quit", "Recent"};
	for (int i = 0; i < 3; i++) {
		look::DrawMenuItemBackground(sheet.P(), frames[i], states[i]);
		look::DrawMenuItemLabel(sheet.P(), frames[i], labels[i], states[i]);
		look::DrawMenuItemExtras(sheet.P(), frames[i], i == 1 ? 'q' : 0, states[i]);
	}
	look::DrawMenuSeparator(sheet.P(), separator);

	// The bevel: white along the top and left, darker along the bottom.
	EXPECT_EQ(sheet.At(width / 2, 0), kWhite);
	EXPECT_EQ(sheet.At(0, height / 2), kWhite);
	EXPECT_LT(sheet.At(width / 2, height - 1).red, kMenuGrey.red - 20);
	// The highlighted item lies on the selection colour, unless disabled.
	EXPECT_EQ(sheet.At(width - 30, first.top + row / 2), c.enabled ? kSelection : kMenuGrey);
	EXPECT_EQ(sheet.At(width - 30, second.top + row / 2), kMenuGrey);
	// Dark (or, disabled, grey) strokes: the mark at the left, the
	// shortcut's letter and the arrow at the right, each label.
	const int32 ink = c.enabled ? 80 : 170;
	auto strokes = [&](BRect frame, float left, float right) {
		return sheet.Dark(
			BRect(frame.left + left, frame.top + 2, frame.left + right, frame.bottom - 2), ink);
	};
	EXPECT_GT(strokes(first, 3, 12), 3) << "no mark";
	EXPECT_EQ(strokes(second, 3, 12), 0) << "a mark on an unmarked item";
	EXPECT_GT(strokes(second, width - 16, width - 6), 2) << "no shortcut";
	EXPECT_GT(strokes(third, width - 14, width - 6), 2) << "no arrow";
	EXPECT_EQ(strokes(first, width - 16, width - 6), 0) << "a shortcut or arrow where none is";
	for (const BRect& frame : frames)
		EXPECT_GT(strokes(frame, look::kMenuItemLeft, look::kMenuItemLeft + 20), 3);
	if (!c.enabled) {
		EXPECT_EQ(sheet.Dark(BRect(1, 1, width - 2, third.bottom), 100), 0)
			<< "a disabled item has dark ink";
	}
	// The separator: a dark line over a white one across the menu.
	int32 darkRows = 0, whiteRows = 0;
	for (float y = separator.top; y <= separator.bottom; y++) {
		darkRows += sheet.At(width / 2, y).red < kMenuGrey.red - 20 ? 1 : 0;
		whiteRows += sheet.At(width / 2, y) == kWhite ? 1 : 0;
	}
	EXPECT_EQ(darkRows, 1);
	EXPECT_EQ(whiteRows, 1);
}

// A shortcut: a key cap for each of its modifiers, Command always, then the
// letter, right-aligned; nothing further left. The menu makes room for it.
TEST_P(MenuLook, AShortcutShowsAKeyCapForEachModifierBeforeItsLetter)
{
	const LookCase& c = GetParam();
	struct Shortcut {
		uint32 modifiers;
		int caps;
	};
	const Shortcut cases[] = {{0, 1}, {B_COMMAND_KEY, 1}, {B_SHIFT_KEY, 2},
		{B_SHIFT_KEY | B_CONTROL_KEY | B_OPTION_KEY, 4}};
	const float row = look::MenuItemHeight();
	const float width = 120;
	const uint32 disabled = c.enabled ? 0u : uint32(look::kMenuItemDisabled);
	const int32 ink = c.enabled ? 80 : 170;
	const float cap = look::kMenuKeyCapSize + look::kMenuKeyCapGap;
	for (const Shortcut& shortcut : cases) {
		SCOPED_TRACE(shortcut.modifiers);
		Sheet sheet(width, row + 2, c.scale);
		const BRect frame(1, 1, width - 2, row);
		look::DrawMenuBackground(sheet.P(), BRect(0, 0, width - 1, row + 1));
		look::DrawMenuItemBackground(sheet.P(), frame, disabled);
		look::DrawMenuItemExtras(sheet.P(), frame, 'v', disabled, shortcut.modifiers);
		const float room = look::MenuShortcutWidth('v', shortcut.modifiers);
		EXPECT_GT(room, shortcut.caps * cap);
		const float first = std::round(frame.right - room);
		auto inkIn = [&](float left, float right) {
			return sheet.Dark(BRect(left, frame.top + 1, right, frame.bottom - 1), ink);
		};
		for (int i = 0; i < shortcut.caps; i++) {
			const float left = first + i * cap;
			EXPECT_GT(inkIn(left, left + look::kMenuKeyCapSize - 1), 8) << "no key cap " << i;
		}
		EXPECT_GT(inkIn(first + shortcut.caps * cap, frame.right - 4), 3) << "no letter";
		EXPECT_EQ(inkIn(frame.left + 1, first - 1), 0) << "ink left of the shortcut";
	}
	// The same letter with no shortcut modifiers takes less room.
	EXPECT_LT(look::MenuShortcutWidth('v', 0), look::MenuShortcutWidth('v', B_SHIFT_KEY));
	EXPECT_EQ(look::MenuShortcutWidth(0, B_SHIFT_KEY), 0);
}

TEST_P(MenuLook, TheFieldsButtonShowsItsTextAndADownArrow)
{
	const LookCase& c = GetParam();
	const float width = 100, height = look::MenuItemHeight() + 4;
	Sheet sheet(width, height, c.scale);
	const BRect bounds(0, 0, width - 1, height - 1);
	look::DrawMenuFieldButton(
		sheet.P(), bounds, "hda2 Linux", c.enabled ? 0u : uint32(look::kMenuItemDisabled));
	const int32 ink = c.enabled ? 80 : 170;
	const float middle = std::round(height / 2);
	// The arrow, pointing down: wider above than below.
	const BRect arrow(width - 14, 2, width - 4, height - 3);
	EXPECT_GT(sheet.Dark(arrow, ink), 3);
	EXPECT_GT(sheet.Dark(BRect(arrow.left, middle - 1, arrow.right, middle - 1), ink),
		sheet.Dark(BRect(arrow.left, middle + 2, arrow.right, middle + 2), ink));
	EXPECT_GT(sheet.Dark(BRect(4, 2, 50, height - 3), ink), 5) << "no text";
	EXPECT_EQ(sheet.At(width - 1, middle).red < 120, c.enabled) << "the outline";
	EXPECT_EQ(sheet.At(1, middle), kWhite) << "the bevel's light edge";
	if (!c.enabled) {
		EXPECT_EQ(sheet.Dark(BRect(2, 2, width - 3, height - 3), 100), 0);
	}
}

INSTANTIATE_TEST_SUITE_P(Scales, MenuLook,
	testing::Values(LookCase{"Scale1", 1, true}, LookCase{"Scale1Disabled", 1, false},
		LookCase{"Scale1_5", 1.5f, true}, LookCase{"Scale1_5Disabled", 1.5f, false},
		LookCase{"Scale2", 2, true}, LookCase{"Scale2Disabled", 2, false}),
	[](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

} // namespace
