// SPDX-License-Identifier: MIT
// Where a Wayland window the kit decorates itself is pressed: the content,
// the tab that moves it, the close and zoom boxes, the border that resizes
// it by the sides a point is near, and nothing beside the tab.
#include <gtest/gtest.h>

#include "look/Look.h"
#include "render/Painter.h"
#include "render/Units.h"
#include "server/DecorationLayout.h"
#include "support/LauncherTitles.h"

#include <string>
#include <vector>

using kit::Decoration;
using kit::DecorationHit;
using kit::DecorationLayout;
using kit::DecorationPart;
namespace wl = kit; // the edges, as the tests have always named them

namespace {

// Checks DecorationLayout, which turns a content size, a decoration and a title into rectangles
// and names the part under a point. One test compares the rectangles with sums worked out by hand,
// and a table of points checks the part and resize edges that Hit returns. The last test draws the
// decoration into a buffer and asks Hit about its pixels, so the layout and the look cannot drift
// apart unnoticed. The cases share one title and content size, on which the table's points depend.
const std::string kTitle = tvk::kLauncherTitle;
// BRect edges are inclusive, so this is one less than the columns covered: content from x = 5 ends
// at 325 and holds 321 of them.
constexpr float kWidth = 320; // as BRect::Width()
constexpr float kHeight = 65;

// Gives a failed comparison a readable word instead of a number. The switch has no default, so a
// compiler that warns about unhandled enumerators can point out a new part.
const char* Name(DecorationPart part)
{
	switch (part) {
		case DecorationPart::kOutside:
			return "outside";
		case DecorationPart::kContent:
			return "content";
		case DecorationPart::kTab:
			return "tab";
		case DecorationPart::kCloseBox:
			return "close box";
		case DecorationPart::kZoomBox:
			return "zoom box";
		case DecorationPart::kBorder:
			return "border";
	}
	return "?";
}

} // namespace

TEST(WaylandDecorationLayout, SurfaceHoldsTabBorderAndContentFromTheOrigin)
{
	const DecorationLayout titled(kWidth, kHeight, Decoration::kTitled, kTitle);
	// Comes to 24 with a border of 5 and a tab of 19. The content then ends at 24 + 65 = 89, and
	// the border below it takes the surface to 94.
	const float above = kit::look::kWindowBorder + kit::look::kTabHeight;
	EXPECT_EQ(titled.Content(), BRect(5, above, 5 + kWidth, above + kHeight));
	EXPECT_EQ(titled.Surface(), BRect(0, 0, kWidth + 10, above + kHeight + 5));
	EXPECT_EQ(titled.Tab().LeftTop(), BPoint(0, 0));
	EXPECT_LT(titled.Tab().right, titled.Surface().right) << "the tab is as wide as its title";

	const DecorationLayout modal(kWidth, kHeight, Decoration::kModal, kTitle);
	// A rectangle whose right or bottom lies before its left or top is invalid, which is how the
	// layout says there is no tab. The content then starts just inside the border, at 5 instead of
	// 24.
	EXPECT_FALSE(modal.Tab().IsValid());
	EXPECT_EQ(modal.Content(), BRect(5, 5, 5 + kWidth, 5 + kHeight));

	const DecorationLayout bare(kWidth, kHeight, Decoration::kNone, kTitle);
	EXPECT_EQ(bare.Content(), BRect(0, 0, kWidth, kHeight));
	// With no border and no tab the title passed in changes nothing.
	EXPECT_EQ(bare.Surface(), bare.Content());
}

struct HitCase {
	const char* name;
	Decoration decoration;
	BPoint where; // in the surface's units
	bool resizableH;
	bool resizableV;
	DecorationPart part;
	// A mask of the sides a drag would move, 0 away from the border. A side on a fixed axis is
	// left out: (329, 93) gives bottom and right when both axes resize, but only right when the
	// height is fixed.
	uint32 edges;
};

class WaylandDecorationHit : public testing::TestWithParam<HitCase> {};

TEST_P(WaylandDecorationHit, NamesThePartUnderThePoint)
{
	const HitCase& c = GetParam();
	const DecorationLayout layout(kWidth, kHeight, c.decoration, kTitle);
	const DecorationHit hit = layout.Hit(c.where, c.resizableH, c.resizableV);
	EXPECT_STREQ(Name(hit.part), Name(c.part));
	// Compared as a whole mask, so an extra side fails just as a missing one does.
	EXPECT_EQ(hit.edges, c.edges);
}

// A titled window of 321 × 66 units: content (5, 24)-(325, 89), border to
// (330, 94), tab from (0, 0) with the close box at (3, 3)-(15, 15).
const HitCase kHitCases[] = {
	{"ContentMiddle", Decoration::kTitled, {160, 50}, true, true, DecorationPart::kContent, 0},
	{"ContentFirstPixel", Decoration::kTitled, {5, 24}, true, true, DecorationPart::kContent, 0},
	{"CloseBox", Decoration::kTitled, {9, 9}, true, true, DecorationPart::kCloseBox, 0},
	{"TabBesideCloseBox", Decoration::kTitled, {17, 9}, true, true, DecorationPart::kTab, 0},
	{"TabTitle", Decoration::kTitled, {60, 9}, true, true, DecorationPart::kTab, 0},
	{"BesideTheTab", Decoration::kTitled, {320, 9}, true, true, DecorationPart::kOutside, 0},
	{"OffTheSurface", Decoration::kTitled, {400, 200}, true, true, DecorationPart::kOutside, 0},
	{"LeftBorder", Decoration::kTitled, {2, 55}, true, true, DecorationPart::kBorder,
		wl::kEdgeLeft},
	{"RightBorder", Decoration::kTitled, {328, 55}, true, true, DecorationPart::kBorder,
		wl::kEdgeRight},
	{"TopBorder", Decoration::kTitled, {160, 20}, true, true, DecorationPart::kBorder,
		wl::kEdgeTop},
	{"BottomBorder", Decoration::kTitled, {160, 92}, true, true, DecorationPart::kBorder,
		wl::kEdgeBottom},
	{"BottomRightCorner", Decoration::kTitled, {329, 93}, true, true, DecorationPart::kBorder,
		wl::kEdgeBottom | wl::kEdgeRight},
	{"BottomBorderNearTheRightCorner", Decoration::kTitled, {315, 92}, true, true,
		DecorationPart::kBorder, wl::kEdgeBottom | wl::kEdgeRight},
	{"RightBorderNearTheBottom", Decoration::kTitled, {328, 80}, true, true,
		DecorationPart::kBorder, wl::kEdgeBottom | wl::kEdgeRight},
	{"TopLeftCorner", Decoration::kTitled, {1, 20}, true, true, DecorationPart::kBorder,
		wl::kEdgeTop | wl::kEdgeLeft},
	{"CornerOfAWindowOnlyWider", Decoration::kTitled, {329, 93}, true, false,
		DecorationPart::kBorder, wl::kEdgeRight},
	{"BorderOfAFixedWindowMovesIt", Decoration::kTitled, {2, 55}, false, false,
		DecorationPart::kBorder, 0},
	{"DialogHasNoTab", Decoration::kModal, {9, 2}, false, false, DecorationPart::kBorder, 0},
	{"DialogContent", Decoration::kModal, {5, 5}, false, false, DecorationPart::kContent, 0},
	{"BareWindowIsAllContent", Decoration::kNone, {0, 0}, true, true, DecorationPart::kContent, 0},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Points, WaylandDecorationHit, testing::ValuesIn(kHitCases),
	[](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

// The hit test and the drawing agree: every pixel the look paints belongs
// to a part, every clear one to none, and the tab's yellow only to the tab.
TEST(WaylandDecorationLayout, PartsCoverExactlyWhatTheLookDraws)
{
	const uint32 kClear = 0;
	const uint32 kYellow = kit::PackColor(make_color(255, 203, 0));
	// kNone is left out because its surface is all content, which the loop below skips.
	for (Decoration decoration :
		{Decoration::kTitled, Decoration::kDocument, Decoration::kModal, Decoration::kBordered}) {
		for (float scale : {1.0f, 2.0f}) {
			SCOPED_TRACE(
				testing::Message() << "decoration " << int(decoration) << " scale " << scale);
			const DecorationLayout layout(kWidth, kHeight, decoration, kTitle);
			// The titled surface has a Width() of 330, so the buffer is 331 pixels wide at scale 1
			// and 662 at scale 2.
			const int32 width = kit::ExtentToPixels(layout.Surface().Width(), scale);
			const int32 height = kit::ExtentToPixels(layout.Surface().Height(), scale);
			std::vector<uint32> pixels(size_t(width) * size_t(height), kClear);
			kit::Painter painter(kit::PixelBuffer{pixels.data(), width, height, width}, scale);
			kit::look::DrawWindowDecoration(
				painter, layout.Content(), kTitle.c_str(), decoration, true);
			int32 wrong = 0;
			int32 yellow = 0;
			for (int32 y = 0; y < height; y++) {
				for (int32 x = 0; x < width; x++) {
					const uint32 pixel = pixels[size_t(y) * size_t(width) + size_t(x)];
					const BPoint where(kit::PixelToUnit(x, scale), kit::PixelToUnit(y, scale));
					const DecorationPart part = layout.Hit(where, true, true).part;
					// Both boxes lie on the tab, so its yellow may show under them too.
					const bool onTab = part == DecorationPart::kTab
						|| part == DecorationPart::kCloseBox || part == DecorationPart::kZoomBox;
					// What the content holds is not the decoration's concern, so its pixels are
					// not compared.
					if (part == DecorationPart::kContent)
						continue;
					// The first test fails both ways: on a painted pixel that Hit calls outside,
					// and on a clear one that it gives to a part. The second catches yellow that
					// has spilled onto the border.
					if ((part == DecorationPart::kOutside) != (pixel == kClear)
						|| (pixel == kYellow && !onTab))
						wrong++;
					yellow += pixel == kYellow;
				}
			}
			EXPECT_EQ(wrong, 0);
			const bool tabbed =
				decoration == Decoration::kTitled || decoration == Decoration::kDocument;
			// A tab painted in some other colour would leave the count of wrong pixels at 0, so
			// yellow must also turn up where a tab is due, and nowhere on modal and bordered
			// windows.
			EXPECT_EQ(yellow > 0, tabbed);
		}
	}
}
