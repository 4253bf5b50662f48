// SPDX-License-Identifier: MIT
// An Edit menu as an ordinary BeOS program builds it: items with B_UNDO,
// B_CUT, B_PASTE and B_SELECT_ALL and no target, chosen with the real
// pointer on a real X server (Xvfb, openbox, xdotool), act on the window's
// focused text view, and the window's own command passes through the view
// to the window. What the view holds is what the program printed.
#include "support/Display.h"

#include <map>
#include <sstream>

using namespace tvk;

namespace {

const char* kClass = "edit-demo";
const char* kTitle = "Edit demo";

// The program's latest line that begins with `what` and a space, after them.
std::string Last(const std::string& out, const std::string& what)
{
	std::string last;
	std::stringstream lines(out);
	for (std::string line; std::getline(lines, line);) {
		if (line.rfind(what + " ", 0) == 0)
			last = line.substr(what.size() + 1);
	}
	return last;
}

class EditMenuOnX11 : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string missing = MissingPrograms({"Xvfb", "openbox", "xdotool"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fDisplay = std::make_unique<XDisplay>(XDisplay::kOpenbox);
		ASSERT_TRUE(fDisplay->Ok()) << fDisplay->Error();
		fProgram = std::make_unique<Process>(
			std::vector<std::string>{(BinaryDir() / "tests" / "edit-demo").string()},
			fDisplay->Env(), fDir.Path());
		auto window = fDisplay->AwaitWindow(kClass, kTitle);
		ASSERT_TRUE(window) << "no window; stderr:\n" << fProgram->Stderr();
		fWindow = *window;
		ASSERT_TRUE(fDisplay->AwaitActive(fWindow.id));
		std::stringstream in(fProgram->Stdout());
		for (std::string word; in >> word;) {
			if (word == "edit") {
				in >> fEditX >> fEditY;
			} else if (word == "item") {
				std::string name;
				int top, bottom;
				in >> name;
				std::string all;
				if (name == "Select")
					in >> all; // "Select All", kept as "Select"
				in >> top >> bottom;
				fItemY[name] = (top + bottom) / 2;
			}
		}
		ASSERT_EQ(fItemY.size(), 6u) << fProgram->Stdout();
	}

	// Opens the Edit menu with a click on its title and clicks the item: the
	// menu hangs from the bar, its items a little in from its top.
	void Choose(const std::string& item)
	{
		ASSERT_TRUE(fDisplay->Click(fWindow.ScreenX(fEditX), fWindow.ScreenY(fEditY)).Ok());
		const int x = fEditX + 10;
		const int y = 2 * fEditY + 2 + fItemY.at(item);
		// The menu is open once its item covers the window's panel there.
		ASSERT_TRUE(Eventually(
			[&] {
				std::string error;
				Rgb at = fDisplay->Shoot(&error).At(fWindow.ScreenX(x), fWindow.ScreenY(y));
				return !Near(at, Rgb{255, 255, 255}, 4);
			},
			kPatienceMs))
			<< "the Edit menu did not open";
		ASSERT_TRUE(fDisplay->Click(fWindow.ScreenX(x), fWindow.ScreenY(y)).Ok());
	}

	bool AwaitText(const std::string& text) const
	{
		return Eventually([&] { return Last(fProgram->Stdout(), "text") == text; }, kPatienceMs);
	}

	std::unique_ptr<XDisplay> fDisplay;
	TempDir fDir;
	std::unique_ptr<Process> fProgram;
	XWindow fWindow;
	int fEditX = 0, fEditY = 0;
	std::map<std::string, int> fItemY; // each item's middle, in the menu
};

} // namespace

TEST_F(EditMenuOnX11, TheEditMenusCommandsReachTheFocusedTextView)
{
	ASSERT_TRUE(fDisplay->Tool({"xdotool", "type", "--delay", "20", "hello world"}).Ok());
	ASSERT_TRUE(AwaitText("hello world")) << fProgram->Stdout();

	ASSERT_NO_FATAL_FAILURE(Choose("Select"));
	ASSERT_NO_FATAL_FAILURE(Choose("Cut"));
	ASSERT_TRUE(AwaitText("")) << "Select All then Cut left: " << Last(fProgram->Stdout(), "text");

	ASSERT_NO_FATAL_FAILURE(Choose("Paste"));
	ASSERT_NO_FATAL_FAILURE(Choose("Paste"));
	ASSERT_TRUE(AwaitText("hello worldhello world")) << Last(fProgram->Stdout(), "text");

	ASSERT_NO_FATAL_FAILURE(Choose("Undo"));
	EXPECT_TRUE(AwaitText("hello world")) << Last(fProgram->Stdout(), "text");

	// A command the view does not know goes on up to the window.
	ASSERT_NO_FATAL_FAILURE(Choose("Length"));
	EXPECT_TRUE(Eventually([&] { return Last(fProgram->Stdout(), "length") == "11"; }, kPatienceMs))
		<< fProgram->Stdout();
	EXPECT_EQ(fProgram->Stderr(), "");
}

// A text view in the fixed font measures as it draws: the selection covers
// exactly its characters' columns, and a click at a column puts the caret
// there.
TEST(FixedFontTextOnX11, TheSelectionAndAClickFallOnTheFontsColumns)
{
	const std::string missing = MissingPrograms({"Xvfb", "openbox", "xdotool"});
	if (!missing.empty())
		GTEST_SKIP() << "needs " << missing << ", which are not installed";
	XDisplay display(XDisplay::kOpenbox);
	ASSERT_TRUE(display.Ok()) << display.Error();
	TempDir dir;
	Process program(
		{(BinaryDir() / "tests" / "edit-demo").string(), "--fixed"}, display.Env(), dir.Path());
	auto found = display.AwaitWindow(kClass, kTitle);
	ASSERT_TRUE(found) << "no window; stderr:\n" << program.Stderr();
	const XWindow window = *found;
	ASSERT_TRUE(display.AwaitActive(window.id));
	float advance = 0, left = 0, top = 0, line = 0;
	std::stringstream in(program.Stdout());
	for (std::string word; in >> word;) {
		if (word == "advance")
			in >> advance;
		else if (word == "origin")
			in >> left >> top;
		else if (word == "line")
			in >> line;
	}
	ASSERT_GT(advance, 0) << program.Stdout();
	const int y = int(top + line / 2);

	// The selected columns, 2 to 5, are the only ones not white on the row.
	auto selected = [&](int* from, int* to) {
		std::string error;
		Screenshot shot = display.Shoot(&error);
		*from = *to = -1;
		for (int x = int(left); x < int(left + 10 * advance); x++) {
			if (!Near(shot.At(window.ScreenX(x), window.ScreenY(y)), Rgb{255, 255, 255}, 4)) {
				if (*from < 0)
					*from = x;
				*to = x;
			}
		}
		return std::abs(*from - (left + 2 * advance)) <= 1.5
			&& std::abs(*to + 1 - (left + 5 * advance)) <= 1.5;
	};
	int from, to;
	EXPECT_TRUE(Eventually([&] { return selected(&from, &to); }, kPatienceMs))
		<< "the selection covers x " << from << " to " << to << ", not columns 2 to 5 from " << left
		<< " at " << advance;

	// A click just right of column 7's start puts the caret there.
	ASSERT_TRUE(display.Click(window.ScreenX(int(left + 7 * advance + 2)), window.ScreenY(y)).Ok());
	ASSERT_TRUE(display.Tool({"xdotool", "type", "x"}).Ok());
	EXPECT_TRUE(
		Eventually([&] { return Last(program.Stdout(), "text") == "       x   "; }, kPatienceMs))
		<< "typed at a click on column 7: \"" << Last(program.Stdout(), "text") << "\"";
}
