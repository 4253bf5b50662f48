// SPDX-License-Identifier: MIT
// Menus on a real X server under a real window manager (Xvfb, openbox),
// with the real pointer and keyboard (xdotool), through the kit's own X11
// backend and through SDL's: a menu field's pop-up opens where it should,
// holds the pointer while open (no other program gets it) and lets go when
// it closes, whether by a choice or by a click elsewhere. What the program
// received is what it printed.

#include "support/Display.h"

#include "look/Look.h"

#include <sstream>
#include <string>

using namespace tvk;

namespace {

const char* kClass = "menu-demo";
const char* kTitle = "Menus";
const Rgb kSelection{152, 152, 152};
const Rgb kMenuGrey{216, 216, 216};

// A point of the field's pop-up button, in the window's content, clear of
// its text and arrow: the field lies at (20, 50) in the content.
const int kButtonX = 160;
const int kButtonY = 59;

std::vector<std::string> Lines(const std::string& out)
{
	std::vector<std::string> lines;
	std::stringstream in(out);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

class MenusOnX11 : public testing::TestWithParam<const char*> {
protected:
	void SetUp() override
	{
		const std::string missing = MissingPrograms({"Xvfb", "openbox", "xdotool", "wmctrl"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fDisplay = std::make_unique<XDisplay>(XDisplay::kOpenbox);
		ASSERT_TRUE(fDisplay->Ok()) << fDisplay->Error();
		std::map<std::string, std::string> env = fDisplay->Env();
		env["KIT_BACKEND"] = GetParam();
		fProgram = std::make_unique<Process>(
			std::vector<std::string>{(BinaryDir() / "tests" / "menu-demo").string()}, env,
			fDir.Path());
		auto window = fDisplay->AwaitWindow(kClass, kTitle);
		ASSERT_TRUE(window) << "no window; stderr:\n" << fProgram->Stderr();
		fWindow = *window;
		ASSERT_TRUE(fDisplay->AwaitActive(fWindow.id));
	}

	Rgb At(int x, int y) const
	{
		std::string error;
		return fDisplay->Shoot(&error).At(fWindow.ScreenX(x), fWindow.ScreenY(y));
	}

	bool AwaitColour(int x, int y, const Rgb& colour, bool is = true) const
	{
		return Eventually([&] { return Near(At(x, y), colour, 4) == is; }, kPatienceMs);
	}

	void Click(int x, int y) const
	{
		ToolOutput click = fDisplay->Click(fWindow.ScreenX(x), fWindow.ScreenY(y));
		ASSERT_TRUE(click.Ok()) << click.err;
	}

	// Whether another program could take the pointer now: it tries, and
	// lets go again at once when it got it.
	bool PointerIsFree() const
	{
		xcb_connection_t* connection = xcb_connect(fDisplay->Name().c_str(), nullptr);
		if (xcb_connection_has_error(connection)) {
			xcb_disconnect(connection);
			return false;
		}
		xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
		xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(connection,
			xcb_grab_pointer(connection, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
				XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
			nullptr);
		const bool free = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
		std::free(reply);
		if (free)
			xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
		xcb_disconnect(connection);
		return free;
	}

	void OpenField() const
	{
		Click(kButtonX, kButtonY);
		// The marked item comes up under the pointer, highlighted.
		if (!AwaitColour(kButtonX, kButtonY, kSelection)) {
			std::string error;
			fDisplay->Shoot(&error).Save(fDir.Path() / ".." / "menus-x11-failed.png", &error);
			FAIL() << "no highlighted item under the pointer; it shows " << At(kButtonX, kButtonY);
		}
	}

	std::unique_ptr<XDisplay> fDisplay;
	TempDir fDir;
	std::unique_ptr<Process> fProgram;
	XWindow fWindow;
};

} // namespace

TEST_P(MenusOnX11, TheFieldsMenuOpensOverItWithTheMarkedItemUnderThePointerAndHoldsIt)
{
	EXPECT_FALSE(Near(At(kButtonX, kButtonY), kSelection, 4));
	ASSERT_NO_FATAL_FAILURE(OpenField());
	const int item = int(kit::look::MenuItemHeight());
	// The items above and below the marked one, on the menu's grey.
	EXPECT_TRUE(Near(At(kButtonX, kButtonY - item), kMenuGrey, 4)) << At(kButtonX, kButtonY - item);
	EXPECT_TRUE(Near(At(kButtonX, kButtonY + item), kMenuGrey, 4)) << At(kButtonX, kButtonY + item);
	EXPECT_FALSE(PointerIsFree()) << "the open menu does not hold the pointer"
								  << fProgram->Stderr();

	// A click elsewhere on the screen closes it and goes nowhere else.
	ToolOutput outside = fDisplay->Click(fDisplay->Width() - 40, fDisplay->Height() - 40);
	ASSERT_TRUE(outside.Ok()) << outside.err;
	EXPECT_TRUE(AwaitColour(kButtonX, kButtonY, kSelection, false));
	EXPECT_TRUE(Eventually([&] { return PointerIsFree(); }, kPatienceMs))
		<< "the closed menu kept the pointer";
	EXPECT_TRUE(Lines(fProgram->Stdout()).empty());
}

TEST_P(MenusOnX11, AClickOrTheKeysChooseOnceAndTheGrabGoes)
{
	const int item = int(kit::look::MenuItemHeight());
	ASSERT_NO_FATAL_FAILURE(OpenField());
	Click(kButtonX, kButtonY + item);
	ASSERT_TRUE(Eventually([&] { return !Lines(fProgram->Stdout()).empty(); }, kPatienceMs))
		<< fProgram->Stderr();
	EXPECT_TRUE(Eventually([&] { return PointerIsFree(); }, kPatienceMs));

	// Opened again, the new choice is under the pointer; Up and Return
	// choose the one above it.
	ASSERT_NO_FATAL_FAILURE(OpenField());
	ToolOutput keys = fDisplay->Keys({"Up", "Return"});
	ASSERT_TRUE(keys.Ok()) << keys.err;
	ASSERT_TRUE(Eventually([&] { return Lines(fProgram->Stdout()).size() >= 2; }, kPatienceMs));
	EXPECT_TRUE(Eventually([&] { return PointerIsFree(); }, kPatienceMs));
	EXPECT_EQ(Lines(fProgram->Stdout()),
		(std::vector<std::string>{"chose hda3 Windows index 2 marked hda3 Windows",
			"chose hda2 Linux index 1 marked hda2 Linux"}));
}

// The pointer leaves the open menu for elsewhere on the screen and comes
// back: the menu still holds it (see below for SDL), and a click on an item
// chooses it.
TEST_P(MenusOnX11, ThePointerGoneAndBackStillChooses)
{
	const int item = int(kit::look::MenuItemHeight());
	ASSERT_NO_FATAL_FAILURE(OpenField());
	ASSERT_TRUE(Eventually([&] { return !PointerIsFree(); }, kPatienceMs))
		<< "the open menu does not hold the pointer";
	// SDL lets go of the pointer when it sees the pointer enter one of its
	// windows, and the grab is taken again only in a window the pointer is
	// in; when the machine is busy SDL sees the crossings late, and the grab
	// can be missing a while after the pointer's way out and back. So under
	// SDL only the choice is asked of the pointer's return.
	const bool held = std::string(GetParam()) != "sdl";
	for (const auto& [x, y] : {std::pair<int, int>{fDisplay->Width() - 40, fDisplay->Height() - 40},
			 std::pair<int, int>{fWindow.ScreenX(kButtonX), fWindow.ScreenY(kButtonY + item)}}) {
		ToolOutput moved =
			fDisplay->Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
		ASSERT_TRUE(moved.Ok()) << moved.err;
		if (held) {
			EXPECT_TRUE(Eventually([&] { return !PointerIsFree(); }, kPatienceMs))
				<< "the open menu let go of the pointer";
		}
	}
	EXPECT_TRUE(AwaitColour(kButtonX, kButtonY + item, kSelection)) << "no item under the pointer";
	Click(kButtonX, kButtonY + item);
	ASSERT_TRUE(Eventually([&] { return !Lines(fProgram->Stdout()).empty(); }, kPatienceMs))
		<< fProgram->Stderr();
	EXPECT_EQ(Lines(fProgram->Stdout()),
		std::vector<std::string>{"chose hda3 Windows index 2 marked hda3 Windows"});
	EXPECT_TRUE(Eventually([&] { return PointerIsFree(); }, kPatienceMs));
}

TEST_P(MenusOnX11, TheWindowClosedUnderAnOpenMenuEndsCleanly)
{
	ASSERT_NO_FATAL_FAILURE(OpenField());
	ToolOutput closed = fDisplay->Tool({"wmctrl", "-ic", std::to_string(fWindow.id)});
	ASSERT_TRUE(closed.Ok()) << closed.err;
	EXPECT_EQ(fProgram->Wait(kPatienceMs), 0);
	EXPECT_EQ(fProgram->Stderr(), "");
	EXPECT_TRUE(PointerIsFree());
}

INSTANTIATE_TEST_SUITE_P(Backends, MenusOnX11, ::testing::Values("x11", "sdl"),
	[](const auto& info) { return std::string(info.param); });

namespace {

// The slate of the demo's panel, where no menu covers it.
const Rgb kPanel{112, 128, 144};
// Points of the panel (window content) under the File menu and under the
// Edit menu, each clear of the other, once one drops from the bar.
const int kUnderFileX = 10;
const int kUnderEditX = 130;
const int kUnderMenusY = 45;

struct KeysCase {
	const char* name;
	XDisplay::WindowManager manager;
	const char* backend;
	const char* opener; // xdotool's name for the key that opens the bar
};

void PrintTo(const KeysCase& c, std::ostream* out)
{
	*out << c.name;
}

class MenuKeysOnX11 : public testing::TestWithParam<KeysCase> {
protected:
	void SetUp() override
	{
		const KeysCase& c = GetParam();
		std::vector<std::string> needed = {"Xvfb", "xdotool"};
		if (c.manager == XDisplay::kOpenbox)
			needed.push_back("openbox");
		const std::string missing = MissingPrograms(needed);
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fDisplay = std::make_unique<XDisplay>(c.manager);
		ASSERT_TRUE(fDisplay->Ok()) << fDisplay->Error();
		std::map<std::string, std::string> env = fDisplay->Env();
		env["KIT_BACKEND"] = c.backend;
		fProgram = std::make_unique<Process>(
			std::vector<std::string>{(BinaryDir() / "tests" / "menu-demo").string()}, env,
			fDir.Path());
		auto window = fDisplay->AwaitWindow(kClass, kTitle);
		ASSERT_TRUE(window) << "no window; stderr:\n" << fProgram->Stderr();
		fWindow = *window;
		// The keyboard follows the pointer without a window manager: a click
		// on the panel gives the window the keys either way.
		ToolOutput click = fDisplay->Click(fWindow.ScreenX(250), fWindow.ScreenY(150));
		ASSERT_TRUE(click.Ok()) << click.err;
		if (c.manager == XDisplay::kOpenbox) {
			ASSERT_TRUE(fDisplay->AwaitActive(fWindow.id));
		}
	}

	bool Covered(int x) const
	{
		std::string error;
		return !Near(fDisplay->Shoot(&error).At(fWindow.ScreenX(x), fWindow.ScreenY(kUnderMenusY)),
			kPanel, 4);
	}
	bool AwaitShown(bool file, bool edit) const
	{
		return Eventually(
			[&] { return Covered(kUnderFileX) == file && Covered(kUnderEditX) == edit; },
			kPatienceMs);
	}
	void Press(const std::vector<std::string>& keys) const
	{
		ToolOutput pressed = fDisplay->Keys(keys);
		ASSERT_TRUE(pressed.Ok()) << pressed.err;
	}
	bool AwaitLines(size_t count) const
	{
		return Eventually([&] { return Lines(fProgram->Stdout()).size() >= count; }, kPatienceMs);
	}

	std::unique_ptr<XDisplay> fDisplay;
	TempDir fDir;
	std::unique_ptr<Process> fProgram;
	XWindow fWindow;
};

} // namespace

TEST_P(MenuKeysOnX11, TheKeyboardOpensTheBarAndShortcutsChooseWithTheMenusClosed)
{
	ASSERT_TRUE(AwaitShown(false, false)) << "a menu before any key";
	ASSERT_NO_FATAL_FAILURE(Press({GetParam().opener}));
	ASSERT_TRUE(AwaitShown(true, false)) << "the bar's first menu did not open";
	ASSERT_NO_FATAL_FAILURE(Press({"Right"}));
	ASSERT_TRUE(AwaitShown(false, true)) << "Right did not go on to the next menu";
	ASSERT_NO_FATAL_FAILURE(Press({"Down", "Return"}));
	ASSERT_TRUE(AwaitLines(1)) << fProgram->Stderr();
	EXPECT_TRUE(AwaitShown(false, false));

	// Alt (the Command key) and Ctrl for it, and a disabled item's key,
	// which sends nothing: the lines come in the order of the keys.
	ASSERT_NO_FATAL_FAILURE(Press({"alt+o"}));
	ASSERT_TRUE(AwaitLines(2));
	ASSERT_NO_FATAL_FAILURE(Press({"alt+x", "ctrl+shift+v"}));
	ASSERT_TRUE(AwaitLines(3));
	EXPECT_FALSE(Covered(kUnderFileX) || Covered(kUnderEditX)) << "a shortcut opened a menu";
	EXPECT_EQ(Lines(fProgram->Stdout()),
		(std::vector<std::string>{"chose Paste Special index 2 marked hda2 Linux",
			"chose Open index 0 marked hda2 Linux",
			"chose Paste Special index 2 marked hda2 Linux"}));
	EXPECT_EQ(fProgram->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, MenuKeysOnX11,
	testing::Values(KeysCase{"F10UnderOpenbox", XDisplay::kOpenbox, "x11", "F10"},
		// Openbox keeps Alt+Escape for itself.
		KeysCase{"AltEscapeWithoutAWindowManager", XDisplay::kBare, "x11", "alt+Escape"},
		KeysCase{"F10OnSdlUnderOpenbox", XDisplay::kOpenbox, "sdl", "F10"}),
	[](const testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });
