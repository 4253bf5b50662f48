// SPDX-License-Identifier: MIT
// BFont as a program uses it: the three fonts every program has, measuring,
// choosing a family and a face, a view's font and the text a view draws in
// it (read back from the window's frame on the headless screen), and a
// program that never asks for the fixed-width font never opening it.
#include <Application.h>
#include <Font.h>
#include <ListView.h>
#include <View.h>
#include <Window.h>

#include "Remote.h"
#include "support/HeadlessApplication.h"
#include "support/Tools.h"
#include "support/WindowImage.h"

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

using tvk::json;

namespace {

tvk::HeadlessApplication* gEnvironment =
	tvk::AddHeadlessApplication("application/x-vnd.Tolvanek-font-test");

// The fonts tests/fonts/fonts.conf.in lets the tests see.
const char* kSansFamily = "Nimbus Sans";
const char* kFixedFamily = "Nimbus Mono PS";
const char* kFixedFile = "NimbusMonoPS";

struct Family {
	std::string family;
	std::string style;
};

Family NamesOf(const BFont& font)
{
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	return {family, style};
}

// Whether this process holds a file open whose path has `part` in it.
bool HoldsOpen(const char* part)
{
	DIR* dir = opendir("/proc/self/fd");
	if (dir == nullptr)
		return false;
	bool found = false;
	while (dirent* entry = readdir(dir)) {
		char target[4096];
		const std::string link = std::string("/proc/self/fd/") + entry->d_name;
		const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
		if (n <= 0)
			continue;
		target[n] = '\0';
		found = found || strstr(target, part) != nullptr;
	}
	closedir(dir);
	return found;
}

// Waits for the window to be shown and to have handled what it was sent.
void AwaitShown(kit::Remote& remote, const std::string& title)
{
	ASSERT_TRUE(remote.Connect(
		kit::Remote::WaitForSocket(gEnvironment->fDir.Path().string(), "", 5000, getpid())));
	json reply = remote.Request(
		{{"cmd", "wait"}, {"title", title}, {"state", "shown"}, {"timeout_ms", 10000}});
	ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
	reply = remote.Request(
		{{"cmd", "wait"}, {"window", title}, {"state", "idle"}, {"timeout_ms", 10000}});
	ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
}

// The window's frame once it shows ink (below mid-grey in blue); empty
// when it never does.
tvk::WindowImage InkedFrame(kit::Remote& remote, const std::string& title)
{
	const std::string path = (gEnvironment->fDir.Path() / (title + ".png")).string();
	tvk::WindowImage image;
	tvk::WaitUntil([&] {
		json reply = remote.Request({{"cmd", "screenshot"}, {"window", title}, {"path", path}});
		std::string error;
		image = reply.value("ok", false) ? tvk::ReadPngImage(path, &error) : tvk::WindowImage();
		for (uint32_t pixel : image.pixels) {
			if ((pixel & 0xff) < 128)
				return true;
		}
		return false;
	});
	return image;
}

// --- The fonts every program has

struct GlobalCase {
	const char* name;
	const BFont* const* font;
	float size;
	uint16 face;
	bool fixed;
	const char* family;
	const char* style;
};

void PrintTo(const GlobalCase& c, std::ostream* out)
{
	*out << c.name;
}

class GlobalFonts : public ::testing::TestWithParam<GlobalCase> {};

TEST_P(GlobalFonts, AreTheFamilySizeAndFaceTheyName)
{
	const GlobalCase& c = GetParam();
	const BFont& font = **c.font;
	EXPECT_EQ(font.Size(), c.size);
	EXPECT_EQ(font.Face(), c.face);
	EXPECT_EQ(font.IsFixed(), c.fixed);
	const Family names = NamesOf(font);
	EXPECT_EQ(names.family, c.family);
	EXPECT_EQ(names.style, c.style);

	// Narrow and wide letters take the same room only in the fixed font.
	const float narrow = font.StringWidth("iiiiiiii");
	const float wide = font.StringWidth("MMMMMMMM");
	EXPECT_GT(narrow, 0);
	if (c.fixed)
		EXPECT_FLOAT_EQ(narrow, wide);
	else
		EXPECT_LT(narrow * 2, wide);

	// A length measures that much of the string, and no further than its end.
	EXPECT_FLOAT_EQ(font.StringWidth("Mailbox", 4), font.StringWidth("Mail"));
	EXPECT_FLOAT_EQ(font.StringWidth("Mail", 400), font.StringWidth("Mail"));
	EXPECT_EQ(font.StringWidth("Mail", 0), 0);
	EXPECT_EQ(font.StringWidth(NULL), 0);

	// Everything scales with the size.
	BFont twice(font);
	twice.SetSize(font.Size() * 2);
	EXPECT_NEAR(twice.StringWidth("Mailbox"), font.StringWidth("Mailbox") * 2, 0.01);
	font_height height;
	font_height twiceHeight;
	font.GetHeight(&height);
	twice.GetHeight(&twiceHeight);
	EXPECT_GT(height.ascent, font.Size() / 2);
	EXPECT_GT(height.descent, 0);
	EXPECT_GE(height.leading, 0);
	EXPECT_NEAR(twiceHeight.ascent, height.ascent * 2, 0.01);
	EXPECT_NEAR(twiceHeight.descent, height.descent * 2, 0.01);

	// Its names choose it again.
	BFont chosen;
	chosen.SetSize(c.size);
	ASSERT_EQ(chosen.SetFamilyAndStyle(names.family.c_str(), names.style.c_str()), B_OK);
	EXPECT_TRUE(chosen == font);
	EXPECT_FALSE(chosen != font);
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlobalFonts,
	::testing::Values(
		GlobalCase{"Plain", &be_plain_font, 10, B_REGULAR_FACE, false, kSansFamily, "Regular"},
		GlobalCase{"Bold", &be_bold_font, 12, B_BOLD_FACE, false, kSansFamily, "Bold"},
		GlobalCase{"Fixed", &be_fixed_font, 12, B_REGULAR_FACE, true, kFixedFamily, "Regular"}),
	[](const auto& info) { return std::string(info.param.name); });

TEST(GlobalFonts, BoldIsWiderThanPlainAtOneSize)
{
	BFont bold(be_bold_font);
	bold.SetSize(be_plain_font->Size());
	EXPECT_GT(bold.StringWidth("Mailbox"), be_plain_font->StringWidth("Mailbox"));
	float widths[2];
	const char* strings[] = {"Mail", "Mailbox"};
	const int32 lengths[] = {4, 4};
	bold.GetStringWidths(strings, lengths, 2, widths);
	EXPECT_FLOAT_EQ(widths[0], bold.StringWidth("Mail"));
	EXPECT_FLOAT_EQ(widths[1], bold.StringWidth("Mail"));
}

// --- Choosing a family and a face

struct ChoiceCase {
	const char* name;
	const char* family;
	const char* style;
	status_t status;
	bool fixed;
	uint16 face;
};

void PrintTo(const ChoiceCase& c, std::ostream* out)
{
	*out << c.name;
}

class FontChoice : public ::testing::TestWithParam<ChoiceCase> {};

// From be_bold_font at 15 points; the size stays whatever is chosen.
TEST_P(FontChoice, TakesTheFamilyAndStyleAsked)
{
	const ChoiceCase& c = GetParam();
	BFont font(be_bold_font);
	font.SetSize(15);
	EXPECT_EQ(font.SetFamilyAndStyle(c.family, c.style), c.status);
	EXPECT_EQ(font.IsFixed(), c.fixed);
	EXPECT_EQ(font.Face(), c.face);
	EXPECT_EQ(font.Size(), 15);
	EXPECT_EQ(NamesOf(font).family, c.fixed ? kFixedFamily : kSansFamily);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontChoice,
	::testing::Values(ChoiceCase{"Courier", "Courier", "Bold", B_OK, true, B_BOLD_FACE},
		ChoiceCase{"MonospaceKeepsTheFace", "monospace", NULL, B_OK, true, B_BOLD_FACE},
		ChoiceCase{"ByItsOwnName", kFixedFamily, "Regular", B_OK, true, B_REGULAR_FACE},
		ChoiceCase{"SansByName", kSansFamily, "Roman", B_OK, false, B_REGULAR_FACE},
		ChoiceCase{"Helvetica", "helvetica", "Regular", B_OK, false, B_REGULAR_FACE},
		ChoiceCase{"OnlyTheStyle", NULL, "Regular", B_OK, false, B_REGULAR_FACE},
		ChoiceCase{"BoldItalic", NULL, "Bold Italic", B_OK, false, B_BOLD_FACE | B_ITALIC_FACE},
		ChoiceCase{"NotInstalled", "No Such Family", "Regular", B_ERROR, false, B_BOLD_FACE}),
	[](const auto& info) { return std::string(info.param.name); });

TEST(FontChoice, AFaceChoosesTheStyle)
{
	BFont font(be_fixed_font);
	font.SetFace(B_BOLD_FACE);
	EXPECT_EQ(NamesOf(font).style, "Bold");
	EXPECT_GT(font.StringWidth("iiii"), 0);
	font.SetFace(B_REGULAR_FACE);
	EXPECT_EQ(NamesOf(font).style, "Regular");
	font.SetFace(0);
	EXPECT_EQ(font.Face(), B_REGULAR_FACE) << "no face is no change";
	EXPECT_EQ(font.SetFamilyAndFace("sans-serif", B_BOLD_FACE), B_OK);
	EXPECT_TRUE(font == BFont(be_bold_font)) << "at the size it had";
	font.SetSize(-3);
	font.SetSize(NAN);
	EXPECT_EQ(font.Size(), 12);
}

// The families a program can offer, each with its styles, choose fonts
// that are those families.
TEST(FontFamilies, AreTheSansAndTheFixedWidthOne)
{
	ASSERT_EQ(count_font_families(), 2);
	const char* const families[] = {kSansFamily, kFixedFamily};
	for (int32 i = 0; i < 2; i++) {
		font_family family;
		uint32 flags = 0xffff;
		ASSERT_EQ(get_font_family(i, &family, &flags), B_OK);
		EXPECT_STREQ(family, families[i]);
		EXPECT_EQ(flags, i == 1 ? uint32(B_IS_FIXED) : 0u);
		ASSERT_EQ(count_font_styles(family), 2);
		for (int32 j = 0; j < 2; j++) {
			font_style style;
			ASSERT_EQ(get_font_style(family, j, &style), B_OK);
			EXPECT_STREQ(style, j == 0 ? "Regular" : "Bold");
			BFont font;
			ASSERT_EQ(font.SetFamilyAndStyle(family, style), B_OK);
			EXPECT_EQ(font.IsFixed(), i == 1);
			EXPECT_EQ(font.Face(), j == 0 ? B_REGULAR_FACE : B_BOLD_FACE);
			EXPECT_EQ(NamesOf(font).style, style);
		}
		font_style none;
		EXPECT_EQ(get_font_style(family, 2, &none), B_BAD_VALUE);
	}
	font_family none;
	EXPECT_EQ(get_font_family(2, &none), B_BAD_VALUE);
	EXPECT_EQ(get_font_family(-1, &none), B_BAD_VALUE);
	EXPECT_EQ(get_font_family(0, NULL), B_BAD_VALUE);
	font_family unknown = "No Such Family";
	EXPECT_EQ(count_font_styles(unknown), 0);
	font_style style;
	EXPECT_EQ(get_font_style(unknown, 0, &style), B_BAD_VALUE);
}

// --- A view's font

TEST(ViewFont, IsPlainUntilSetAndTakesWhatTheMaskNames)
{
	BView view(BRect(0, 0, 99, 99), "view", B_FOLLOW_NONE, B_WILL_DRAW);
	BFont font;
	view.GetFont(&font);
	EXPECT_TRUE(font == *be_plain_font);
	EXPECT_EQ(view.FontSize(), 10);

	view.SetFont(be_fixed_font, B_FONT_SIZE);
	view.GetFont(&font);
	EXPECT_FALSE(font.IsFixed()) << "the size alone was asked for";
	EXPECT_EQ(font.Size(), 12);

	view.SetFontSize(20);
	view.SetFont(be_fixed_font, B_FONT_FAMILY_AND_STYLE);
	view.GetFont(&font);
	EXPECT_TRUE(font.IsFixed());
	EXPECT_EQ(font.Size(), 20);
	EXPECT_EQ(view.StringWidth("Mailbox"), font.StringWidth("Mailbox"));
	EXPECT_EQ(view.StringWidth("Mailbox", 4), font.StringWidth("Mail"));
	font_height fromView;
	font_height fromFont;
	view.GetFontHeight(&fromView);
	font.GetHeight(&fromFont);
	EXPECT_EQ(fromView.ascent, fromFont.ascent);
	EXPECT_EQ(fromView.descent, fromFont.descent);

	view.SetFont(be_bold_font, B_FONT_FACE);
	view.GetFont(&font);
	EXPECT_EQ(font.Face(), B_BOLD_FACE);
	EXPECT_TRUE(font.IsFixed());
	view.SetFont(be_bold_font);
	view.GetFont(&font);
	EXPECT_TRUE(font == *be_bold_font);
	view.SetFont(NULL);
	view.SetFontSize(0);
	view.GetFont(&font);
	EXPECT_TRUE(font == *be_bold_font);
}

// --- What a view draws in its font

const char* kText = "iiiiiiii";
const float kPenX = 10;
const float kRowHeight = 30;

// One row a font, each "iiiiiiii" from kPenX on its baseline, black on white.
class TextView : public BView {
public:
	TextView(BRect frame, const BFont& font)
		: BView(frame, "text", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		SetFont(&font);
	}
	void Draw(BRect) override
	{
		SetHighColor(0, 0, 0);
		DrawString(kText, BPoint(kPenX, 20));
	}
};

struct DrawnCase {
	const char* name;
	BFont (*font)();
};

void PrintTo(const DrawnCase& c, std::ostream* out)
{
	*out << c.name;
}

BFont Fixed()
{
	return BFont(be_fixed_font);
}

BFont BigPlain()
{
	BFont font;
	font.SetSize(24);
	return font;
}

BFont BoldAtTen()
{
	BFont font(be_bold_font);
	font.SetSize(10);
	return font;
}

BFont CourierBold()
{
	BFont font;
	font.SetFamilyAndStyle("Courier", "Bold");
	font.SetSize(14);
	return font;
}

class ViewText : public ::testing::TestWithParam<DrawnCase> {};

// The ink a view's text leaves ends where its font says the text ends: a
// view that drew in any other face or size would end elsewhere.
TEST_P(ViewText, IsDrawnInTheViewsFont)
{
	const BFont font = GetParam().font();
	const std::string title = std::string("text ") + GetParam().name;
	BWindow* window = new BWindow(BRect(60, 60, 259, 99), title.c_str(), B_TITLED_WINDOW, 0);
	window->AddChild(new TextView(BRect(0, 0, 199, kRowHeight + 9), font));
	window->Show();

	kit::Remote remote;
	AwaitShown(remote, title);
	const tvk::WindowImage image = InkedFrame(remote, title);

	int left = image.width;
	int right = -1;
	for (int y = 0; y < image.height; y++) {
		for (int x = 0; x < image.width; x++) {
			if ((image.At(x, y) & 0xff) < 128) {
				left = std::min(left, x);
				right = std::max(right, x);
			}
		}
	}
	ASSERT_GE(right, 0) << "no text drawn";
	const float width = font.StringWidth(kText);
	EXPECT_GE(left, kPenX - 1);
	EXPECT_LE(right, kPenX + width + 1);
	// The last "i" ends less than half a letter before the text's end.
	EXPECT_GE(right, kPenX + width - font.StringWidth("i") / 2 - 1)
		<< "ink ends at " << right << ", the font's text at " << kPenX + width;

	window->Lock();
	window->Quit();
}

INSTANTIATE_TEST_SUITE_P(Fonts, ViewText,
	::testing::Values(DrawnCase{"Fixed", Fixed}, DrawnCase{"BigPlain", BigPlain},
		DrawnCase{"BoldAtTen", BoldAtTen}, DrawnCase{"CourierBold", CourierBold}),
	[](const auto& info) { return std::string(info.param.name); });

// A list's string items draw in the list's font, each row a line of it.
TEST(ViewText, AListsItemsAreDrawnInItsFont)
{
	BFont font(be_fixed_font);
	font.SetSize(16);
	BWindow* window = new BWindow(BRect(60, 60, 259, 159), "list text", B_TITLED_WINDOW, 0);
	BListView* list = new BListView(BRect(0, 0, 199, 99), "list");
	list->SetFont(&font);
	list->AddItem(new BStringItem(kText));
	list->AddItem(new BStringItem(kText));
	window->AddChild(list);
	window->Show();
	kit::Remote remote;
	AwaitShown(remote, "list text");
	const tvk::WindowImage image = InkedFrame(remote, "list text");
	ASSERT_FALSE(image.Empty());

	window->Lock();
	const float row = list->ItemAt(0)->Height();
	window->Unlock();
	font_height height;
	font.GetHeight(&height);
	EXPECT_EQ(row, std::ceil(height.ascent + height.descent + height.leading) + 1);
	// Each row's ink: from the item's inset to where the font ends the text.
	for (int32 item = 0; item < 2; item++) {
		int left = image.width;
		int right = -1;
		int top = image.height;
		for (int y = int(item * row); y < int((item + 1) * row); y++) {
			for (int x = 0; x < image.width; x++) {
				if ((image.At(x, y) & 0xff) < 128) {
					left = std::min(left, x);
					right = std::max(right, x);
					top = std::min(top, y);
				}
			}
		}
		SCOPED_TRACE(item);
		ASSERT_GE(right, 0) << "no text in the row";
		const float inset = 4; // where a string item starts its text
		const float width = font.StringWidth(kText);
		EXPECT_GE(left, inset - 1);
		EXPECT_LE(right, inset + width + 1);
		EXPECT_GE(right, inset + width - font.StringWidth("i") / 2 - 1);
		EXPECT_LE(top, item * row + row / 2) << "the text stands in its own row";
	}

	window->Lock();
	while (!list->IsEmpty())
		delete list->RemoveItem(int32(0));
	window->Quit();
}

// --- What a program pays

// A program whose views all draw in the sans never opens the fixed-width
// font; measuring in it the first time does.
TEST(FixedFont, IsOpenedOnlyOnceAProgramUsesIt)
{
	BWindow* window = new BWindow(BRect(60, 60, 259, 99), "plain", B_TITLED_WINDOW, 0);
	window->AddChild(new TextView(BRect(0, 0, 199, 39), *be_plain_font));
	window->Show();
	kit::Remote remote;
	AwaitShown(remote, "plain");
	ASSERT_FALSE(InkedFrame(remote, "plain").Empty());
	EXPECT_TRUE(HoldsOpen("NimbusSans")) << "the test's sans is not the one expected";
	EXPECT_FALSE(HoldsOpen(kFixedFile));
	BFont font(be_fixed_font);
	EXPECT_FALSE(HoldsOpen(kFixedFile)) << "copying a font is not using it";
	EXPECT_GT(font.StringWidth("x"), 0);
	EXPECT_TRUE(HoldsOpen(kFixedFile));
	window->Lock();
	window->Quit();
}

} // namespace
