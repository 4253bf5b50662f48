// SPDX-License-Identifier: MIT
// Units and pixels on a real X server, at whole and fractional scales
// (KIT_SCALE): a window's unit frame is where its X window is and how large,
// by the one rounding rule (a unit edge at x lands on pixel x × scale,
// rounded half up); a pixel position the X server reports is the unit it
// lies in; and what the window manager is told of a window's size
// (WM_NORMAL_HINTS) is its size in pixels, fixed for an alert, free for the
// launcher's window.
//
// The expected pixels are worked out here from the rule, not by the kit's
// own functions. No window manager: the X server alone places the windows.

#include "support/Display.h"
#include "support/WindowImage.h"

#include <xcb/xcb.h>

#include <cmath>

using namespace tvk;

namespace {

const char* kWelcomeTitle = "Welcome to Tolvanek beta 0.1";
const char* kLauncherTitle = "Tolvanek beta 0.1";
const char* kCheckTitle = "Check BFS";

// A unit edge's pixel: half up.
int Pixel(double units, double scale)
{
	return int(std::floor(units * scale + 0.5));
}

// The unit a pixel lies in.
int Unit(int pixel, double scale)
{
	return int(std::floor(pixel / scale));
}

struct Geometry {
	int x = 0, y = 0, width = 0, height = 0;
	bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g)
{
	return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

// WM_NORMAL_HINTS' words that matter here, in the protocol's order.
enum HintWord { kFlags, kX, kY, kWidth, kHeight, kMinWidth, kMinHeight, kMaxWidth, kMaxHeight };
const uint32_t kMinimumSizeFlag = 1 << 4, kMaximumSizeFlag = 1 << 5;

std::unique_ptr<XDisplay> gDisplay;

class XGeometry : public testing::TestWithParam<const char*> {
public:
	static void TearDownTestSuite() { gDisplay.reset(); }

protected:
	void SetUp() override
	{
		const std::string missing = MissingPrograms({"Xvfb"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		if (gDisplay == nullptr)
			gDisplay = std::make_unique<XDisplay>(XDisplay::kBare);
		ASSERT_TRUE(gDisplay->Ok()) << gDisplay->Error();
		fScale = std::stod(GetParam());
		fConnection = xcb_connect(gDisplay->Name().c_str(), nullptr);
		ASSERT_EQ(xcb_connection_has_error(fConnection), 0);
		fs::copy(BinaryDir() / "volume", fDir.Path() / "volume", fs::copy_options::recursive);
		fs::create_directories(fDir.Path() / "automation");
		std::map<std::string, std::string> env = gDisplay->Env();
		env["KIT_AUTOMATION"] = (fDir.Path() / "automation").string();
		env["KIT_SCALE"] = GetParam();
		fLauncher = std::make_unique<Process>(
			std::vector<std::string>{(SourceDir() / "system" / "boot-volume").string(),
				(fDir.Path() / "volume").string(),
				(BinaryDir() / "src" / "launchcheckbfs").string()},
			env, fDir.Path());
		const std::string socket = kit::Remote::WaitForSocket(
			(fDir.Path() / "automation").string(), "launchcheckbfs", kPatienceMs);
		ASSERT_FALSE(socket.empty()) << "no automation socket" << Seen();
		std::string error;
		ASSERT_TRUE(fRemote.Connect(socket, &error)) << error;
	}

	void TearDown() override
	{
		fLauncher.reset();
		if (fConnection != nullptr)
			xcb_disconnect(fConnection);
	}

	json Ask(const json& reply)
	{
		EXPECT_TRUE(reply.value("ok", false)) << reply.dump() << Seen();
		return reply;
	}

	std::string Seen() const
	{
		return "\nlauncher stderr:\n" + (fLauncher != nullptr ? fLauncher->Stderr() : "");
	}

	// The viewable top-level X window of that title, or 0.
	xcb_window_t XWindowTitled(const std::string& title)
	{
		const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
		xcb_query_tree_reply_t* tree =
			xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, root), nullptr);
		if (tree == nullptr)
			return 0;
		xcb_window_t found = 0;
		const xcb_window_t* children = xcb_query_tree_children(tree);
		for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && found == 0; i--) {
			xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
				fConnection, xcb_get_window_attributes(fConnection, children[i]), nullptr);
			const bool viewable =
				attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
			free(attributes);
			if (viewable && Text(children[i], XCB_ATOM_WM_NAME) == title)
				found = children[i];
		}
		free(tree);
		return found;
	}

	std::string Text(xcb_window_t window, xcb_atom_t property)
	{
		xcb_get_property_reply_t* reply = xcb_get_property_reply(fConnection,
			xcb_get_property(fConnection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
			nullptr);
		std::string text;
		if (reply != nullptr)
			text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
				size_t(xcb_get_property_value_length(reply)));
		free(reply);
		return text;
	}

	std::vector<uint32_t> Words(xcb_window_t window, xcb_atom_t property)
	{
		xcb_get_property_reply_t* reply = xcb_get_property_reply(fConnection,
			xcb_get_property(fConnection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
			nullptr);
		std::vector<uint32_t> words;
		if (reply != nullptr && reply->format == 32) {
			const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
			words.assign(data, data + xcb_get_property_value_length(reply) / 4);
		}
		free(reply);
		return words;
	}

	// Where the X server has the window, on the screen (no window manager:
	// its parent is the root).
	Geometry XGeometryOf(xcb_window_t window)
	{
		Geometry g;
		xcb_get_geometry_reply_t* reply =
			xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, window), nullptr);
		if (reply != nullptr)
			g = {reply->x, reply->y, reply->width, reply->height};
		free(reply);
		return g;
	}

	// The window's content frame in units, [left, top, right, bottom].
	std::vector<float> UnitFrame(const std::string& title)
	{
		const json reply = Ask(fRemote.Windows());
		for (const json& window : reply["windows"]) {
			if (window["title"] == title && window["shown"] == true)
				return window["frame"].get<std::vector<float>>();
		}
		return {};
	}

	// The pixels the unit frame covers.
	Geometry Expected(const std::vector<float>& frame)
	{
		if (frame.size() != 4)
			return Geometry();
		return {Pixel(frame[0], fScale), Pixel(frame[1], fScale),
			Pixel(frame[2] - frame[0] + 1, fScale), Pixel(frame[3] - frame[1] + 1, fScale)};
	}

	// The window of that title, shown, once it is on the X server where
	// and as large as its unit frame says.
	void AwaitPlaced(const std::string& title, xcb_window_t* window, Geometry* where)
	{
		Ask(fRemote.Wait(title, "shown", kPatienceMs));
		Geometry expected, seen;
		const bool placed = WaitUntil([&] {
			*window = XWindowTitled(title);
			expected = Expected(UnitFrame(title));
			seen = *window != 0 ? XGeometryOf(*window) : Geometry();
			return *window != 0 && seen == expected;
		});
		ASSERT_TRUE(placed) << "\"" << title << "\" is " << seen << " on the X server; its frame "
							<< json(UnitFrame(title)).dump() << " at scale " << fScale << " covers "
							<< expected << Seen();
		*where = seen;
	}

	// The size hints say where the window is and how large, and whether
	// the user may change its size.
	void ExpectHints(xcb_window_t window, const Geometry& g, bool fixed, const std::string& title)
	{
		const std::vector<uint32_t> hints = Words(window, XCB_ATOM_WM_NORMAL_HINTS);
		ASSERT_GE(hints.size(), 9u) << title << " has no size hints";
		EXPECT_EQ(hints[kFlags] & (kMinimumSizeFlag | kMaximumSizeFlag),
			kMinimumSizeFlag | kMaximumSizeFlag)
			<< title;
		EXPECT_EQ(
			(Geometry{int(hints[kX]), int(hints[kY]), int(hints[kWidth]), int(hints[kHeight])}), g)
			<< title;
		const Geometry least{0, 0, int(hints[kMinWidth]), int(hints[kMinHeight])};
		const Geometry most{0, 0, int(hints[kMaxWidth]), int(hints[kMaxHeight])};
		if (fixed) {
			EXPECT_EQ(least, (Geometry{0, 0, g.width, g.height})) << title << ": least size";
			EXPECT_EQ(most, (Geometry{0, 0, g.width, g.height})) << title << ": largest size";
		} else {
			EXPECT_EQ(least, (Geometry{0, 0, 1, 1})) << title << ": least size";
			EXPECT_GE(most.width, 16384) << title;
			EXPECT_GE(most.height, 16384) << title;
		}
	}

	// The window's latest frame, as the program's automation writes it.
	WindowImage Frame(const std::string& title)
	{
		const fs::path path = fDir.Path() / ("frame-" + std::to_string(fShots++) + ".png");
		if (!fRemote.Screenshot(title, path.string()).value("ok", false))
			return WindowImage();
		std::string error;
		WindowImage frame = ReadPngImage(path.string(), &error);
		fs::remove(path);
		return frame;
	}

	// The pointer of the X server, as a person moves it.
	void Pointer(const std::vector<std::string>& argv)
	{
		std::vector<std::string> command = {"xdotool"};
		command.insert(command.end(), argv.begin(), argv.end());
		const ToolOutput done = gDisplay->Tool(command);
		ASSERT_TRUE(done.Ok()) << done.err;
	}

	int fShots = 0;
	double fScale = 1;
	xcb_connection_t* fConnection = nullptr;
	TempDir fDir;
	std::unique_ptr<Process> fLauncher;
	kit::Remote fRemote;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Scales, XGeometry, testing::Values("1", "1.5", "2"),
	[](const testing::TestParamInfo<const char*>& info) {
		std::string name = std::string("Scale") + info.param;
		std::replace(name.begin(), name.end(), '.', '_');
		return name;
	});

TEST_P(XGeometry, WindowsCoverThePixelsOfTheirUnitsAndTellTheirSize)
{
	// The screen in whole units: the last one is whole on it.
	const json info = Ask(fRemote.Info());
	EXPECT_EQ(info["scale"].get<double>(), fScale);
	EXPECT_EQ(info["screen"], json::array({0, 0, Unit(1024, fScale) - 1, Unit(768, fScale) - 1}));

	xcb_window_t welcome = 0;
	Geometry g;
	ASSERT_NO_FATAL_FAILURE(AwaitPlaced(kWelcomeTitle, &welcome, &g));
	ExpectHints(welcome, g, true, kWelcomeTitle);
	Ask(fRemote.Click(kWelcomeTitle, "Continue"));

	xcb_window_t launcher = 0;
	ASSERT_NO_FATAL_FAILURE(AwaitPlaced(kLauncherTitle, &launcher, &g));
	// Where the program puts it, in units.
	EXPECT_EQ(g.x, Pixel(50, fScale));
	EXPECT_EQ(g.y, Pixel(120, fScale));
	ExpectHints(launcher, g, false, kLauncherTitle);

	// Moved by the program to a unit position of half a pixel at 1.5.
	Ask(fRemote.Move(kLauncherTitle, 33, 47));
	Geometry moved;
	EXPECT_TRUE(WaitUntil([&] {
		moved = XGeometryOf(launcher);
		return moved.x == Pixel(33, fScale) && moved.y == Pixel(47, fScale);
	})) << "moved to (33, 47) units, the window is at "
		<< moved << " at scale " << fScale;
	// Moved on the X server to pixels inside a unit: the window is in
	// the unit the pixel lies in.
	const uint32_t to[] = {101, 151};
	xcb_configure_window(fConnection, launcher, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
	xcb_flush(fConnection);
	std::vector<float> frame;
	EXPECT_TRUE(WaitUntil([&] {
		frame = UnitFrame(kLauncherTitle);
		return frame.size() == 4 && frame[0] == Unit(101, fScale) && frame[1] == Unit(151, fScale);
	})) << "moved to pixel (101, 151), the window's frame is "
		<< json(frame).dump() << " at scale " << fScale;
	// Made larger on the X server by pixels that are not whole units: the
	// window is as many units as the pixels wholly hold.
	const uint32_t size[] = {601, 301};
	xcb_configure_window(
		fConnection, launcher, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
	xcb_flush(fConnection);
	EXPECT_TRUE(WaitUntil([&] {
		frame = UnitFrame(kLauncherTitle);
		return frame.size() == 4 && frame[2] - frame[0] + 1 == Unit(601, fScale)
			&& frame[3] - frame[1] + 1 == Unit(301, fScale);
	})) << "made 601 × 301 pixels, the window's frame is "
		<< json(frame).dump() << " at scale " << fScale;

	Ask(fRemote.Click(kLauncherTitle, "CheckBFS"));
	xcb_window_t check = 0;
	ASSERT_NO_FATAL_FAILURE(AwaitPlaced(kCheckTitle, &check, &g));
	ExpectHints(check, g, true, kCheckTitle);
	EXPECT_EQ(Words(check, XCB_ATOM_WM_TRANSIENT_FOR), std::vector<uint32_t>{launcher});
	Ask(fRemote.Key(kCheckTitle, "Enter"));
	Ask(fRemote.Wait(kCheckTitle, "gone", kPatienceMs));
	Ask(fRemote.WaitIdle(kLauncherTitle, kPatienceMs));
	Ask(fRemote.Close(kLauncherTitle));
	Ask(fRemote.Wait("Tks for trying", "shown", kPatienceMs));
	Ask(fRemote.Click("Tks for trying", "Bye, Bye"));
	EXPECT_EQ(fLauncher->Wait(kPatienceMs), 0) << Seen();
	EXPECT_EQ(fLauncher->Stderr(), "");
}

namespace {

// The first view, depth first, that `label` names: its frame in the
// window, [left, top, right, bottom].
std::vector<float> ViewFrame(const json& node, const std::string& label)
{
	if (node.value("label", "") == label)
		return node["window_frame"].get<std::vector<float>>();
	for (const json& child : node.value("children", json::array())) {
		std::vector<float> found = ViewFrame(child, label);
		if (!found.empty())
			return found;
	}
	return {};
}

} // namespace

// A press of the X server's pointer lands in the unit its pixel lies in: on
// the first and last rows of a button's units it presses the button, on the
// rows just outside them it does not. At 1.5 a unit is one pixel or two, and
// at 2 two, so the nearest unit would be off by one on some edge.
TEST_P(XGeometry, APressOnAButtonsEdgeRowPressesItAndOneBesideDoesNot)
{
	if (!MissingPrograms({"xdotool"}).empty())
		GTEST_SKIP() << "needs xdotool, which is not installed";
	Ask(fRemote.Wait(kWelcomeTitle, "shown", kPatienceMs));
	Ask(fRemote.Click(kWelcomeTitle, "Continue"));
	xcb_window_t launcher = 0;
	Geometry window;
	ASSERT_NO_FATAL_FAILURE(AwaitPlaced(kLauncherTitle, &launcher, &window));
	Ask(fRemote.WaitIdle(kLauncherTitle, kPatienceMs));
	const json tree = Ask(fRemote.Tree(kLauncherTitle))["tree"];
	const WindowImage up = Frame(kLauncherTitle);
	ASSERT_FALSE(up.Empty());

	// The buttons' column ends where the boxes begin, on the window's edge:
	// the edges between the two buttons are those with pixels on both sides.
	struct Probe {
		const char* button;
		bool bottom; // its bottom edge, else its top one
		int beyond; // 0: the edge's own pixel; 1: the one beside it, outside
	};
	const Probe probes[] = {
		{"CheckBFS", true, 0},
		{"CheckBFS", true, 1},
		{"BootMan", false, 0},
		{"BootMan", false, 1},
	};
	// Away from every button, where a press ends without a click.
	const std::string awayX = std::to_string(window.x + Pixel(160, fScale));
	const std::string awayY = std::to_string(window.y + Pixel(31, fScale));
	for (const Probe& p : probes) {
		const std::vector<float> frame = ViewFrame(tree, p.button);
		ASSERT_EQ(frame.size(), 4u) << "no " << p.button << " button";
		const int top = Pixel(frame[1], fScale), bottom = Pixel(frame[3] + 1, fScale) - 1;
		const int middleX = (Pixel(frame[0], fScale) + Pixel(frame[2] + 1, fScale) - 1) / 2;
		const int middleY = (top + bottom) / 2;
		const int y = p.bottom ? bottom + p.beyond : top - p.beyond;
		SCOPED_TRACE(std::string(p.button) + " covers rows " + std::to_string(top) + " to "
			+ std::to_string(bottom) + "; pressed in row " + std::to_string(y));
		const std::string atX = std::to_string(window.x + middleX);
		if (p.beyond == 0) {
			ASSERT_NO_FATAL_FAILURE(
				Pointer({"mousemove", atX, std::to_string(window.y + y), "mousedown", "1"}));
		} else {
			// Pressed and let go beside the button, then pressed in its
			// middle: once that press shows, the one beside was handled.
			ASSERT_NO_FATAL_FAILURE(
				Pointer({"mousemove", atX, std::to_string(window.y + y), "click", "1", "mousemove",
					atX, std::to_string(window.y + middleY), "mousedown", "1"}));
		}
		EXPECT_TRUE(WaitUntil([&] { return !(Frame(kLauncherTitle) == up); }))
			<< "the button never showed pressed" << Seen();
		ASSERT_NO_FATAL_FAILURE(Pointer({"mousemove", awayX, awayY, "mouseup", "1"}));
		ASSERT_TRUE(WaitUntil([&] { return Frame(kLauncherTitle) == up; }))
			<< "the button never came up again" << Seen();
		const json windows = Ask(fRemote.Windows());
		for (const json& w : windows["windows"])
			ASSERT_EQ(w["title"], kLauncherTitle) << "a press beside the button clicked it";
	}
	Ask(fRemote.Close(kLauncherTitle));
	Ask(fRemote.Wait("Tks for trying", "shown", kPatienceMs));
	Ask(fRemote.Click("Tks for trying", "Bye, Bye"));
	EXPECT_EQ(fLauncher->Wait(kPatienceMs), 0) << Seen();
}

// A window manager that frames windows tells a window it resizes only where
// the window is in the frame: the window asks the X server where that is on
// the screen, and its frame (what the program, automation and a screen
// reader see) follows. Here the test frames the launcher itself and makes
// it larger in the frame, as such a manager would; no synthetic configure
// says where it is.
TEST_P(XGeometry, AWindowResizedInAFrameLearnsWhereItIsOnTheScreen)
{
	xcb_window_t welcome = 0;
	Geometry g;
	ASSERT_NO_FATAL_FAILURE(AwaitPlaced(kWelcomeTitle, &welcome, &g));
	Ask(fRemote.Click(kWelcomeTitle, "Continue"));
	xcb_window_t launcher = 0;
	ASSERT_NO_FATAL_FAILURE(AwaitPlaced(kLauncherTitle, &launcher, &g));

	const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data;
	const xcb_window_t frame = xcb_generate_id(fConnection);
	xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, frame, screen->root, 300, 200,
		uint16_t(g.width + 400), uint16_t(g.height + 300), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
		screen->root_visual, 0, nullptr);
	xcb_map_window(fConnection, frame);
	xcb_reparent_window(fConnection, launcher, frame, 5, 25);
	const uint32_t size[] = {uint32_t(g.width + 40), uint32_t(g.height + 30)};
	xcb_configure_window(
		fConnection, launcher, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
	xcb_flush(fConnection);
	std::vector<float> unitFrame;
	EXPECT_TRUE(WaitUntil([&] {
		unitFrame = UnitFrame(kLauncherTitle);
		return unitFrame.size() == 4 && unitFrame[0] == Unit(305, fScale)
			&& unitFrame[1] == Unit(225, fScale)
			&& unitFrame[2] - unitFrame[0] + 1 == Unit(g.width + 40, fScale);
	})) << "made larger at pixel (305, 225) of the screen, the window's frame is "
		<< json(unitFrame).dump() << " at scale " << fScale << Seen();
	EXPECT_EQ(fLauncher->Stderr(), "");
}
