// SPDX-License-Identifier: MIT
// The launcher as a user meets it: the real program on its BeOS volume, on the
// kit's headless screen, driven through automation.

#include "support/LauncherTitles.h"
#include "support/Program.h"

#include <sys/stat.h>

using namespace tvk;

namespace {

// Compared with the alert's text byte for byte, odd spelling included. \xC2\xB4 is the UTF-8 form
// of an acute accent; the letter after it must not be a hex digit, or it would be read as part of
// the escape.
const char* kWelcomeText =
	"This is a simple Tolvanik lame app that launches BeOS system apps "
	"included in your System, it\xC2\xB4s still beta but no harm can be made to your system. "
	"For advices, any sort of doubts or what so ever contact tolvanek @ irc.example.net or "
	"e-mail me to tolvanek@example.org";
// The space at the end belongs to the expected text; trimming it would fail the comparison.
const char* kCheckText =
	"This will do a check-up and correct erros in your BeOS File System "
	"(/boot partition), You can check the report ( how many files were scaned, if errors were "
	"found or not, etc... ) in /boot/home/TVK_Report.txt i\xC2\xB4m working on a better report! ";
const char* kBootManText =
	"This installs or Uninstalls BeOS boot menu and with Bootman you can "
	"manage your boot menu by choosing the pasrtitions you whant it to show, select the default "
	"partition and time to boot from it, etc..";
const char* kGoodbyeText =
	"Tks for trying this lame app, this is my first app and i\xC2\xB4ll try "
	"to improve my skills so maybe one day i can bring you something really cool";

// The fixture logo: one colour a quadrant.
const uint32_t kTopLeft = 0xff0000, kTopRight = 0x00ff00, kBottomLeft = 0x0000ff,
			   kBottomRight = 0xffff00;

// Builds a frame in the order left, top, right, bottom, as the automation replies give it. The
// json type compares numbers by value, so the 70.0 made here equals an integer 70 in a reply.
json Rect(float l, float t, float r, float b)
{
	return json::array({l, t, r, b});
}

// A shell script standing in for a tool on the volume.
void WriteTool(const fs::path& path, const std::string& body)
{
	// The constructor has already made beos/bin, but creating the parents here lets the helper
	// work for a path in a directory that does not exist yet.
	fs::create_directories(path.parent_path());
	WriteFile(path, "#!/bin/sh\n" + body + "\n");
	// This replaces the file's mode, so owner_all is what supplies the execute bit; without it the
	// script could be read but not run as a command.
	fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// Owns one run of the launcher: a temporary directory holding the volume and the automation
// sockets, the process, and the connection to it. A test constructs it, calls Start() to get past
// the welcome alert, drives the window by title and label, and ends with Close(), whose result is
// the exit status.
class Launcher {
public:
	// The boot manager of kRealTools waits for the test; kBuiltTools has
	// the real one.
	enum Tools { kRealTools, kNoTools, kBuiltTools };

	// The volume and the automation directory have to be complete before the process starts,
	// because the program looks for its logo, its tools and its socket directory there. Failure to
	// connect is kept in fConnected instead of asserted, since a fatal gtest assertion cannot be
	// used in a constructor.
	explicit Launcher(
		Tools tools = kRealTools, std::vector<std::string> args = {}, bool withLogo = true)
	{
		fs::path volume = Volume();
		fs::create_directories(volume / "home");
		fs::create_directories(volume / "beos" / "bin");
		if (withLogo) {
			// Four pixels, one for each quadrant, are enough to show both that the logo is
			// stretched and that it is the right way up.
			WriteFile(volume / "home" / "logo.bmp",
				MakeBmp(2, 2, {kTopLeft, kTopRight, kBottomLeft, kBottomRight}));
		}
		if (tools == kBuiltTools) {
			// With kNoTools neither this branch nor the next runs, so beos/bin exists but is
			// empty.
			for (const char* tool : {"CheckBFS", "bootman"})
				fs::copy_file(BinaryDir() / "system" / tool, volume / "beos" / "bin" / tool);
		}
		if (tools == kRealTools) {
			fs::copy_file(
				BinaryDir() / "system" / "CheckBFS", volume / "beos" / "bin" / "CheckBFS");
			// The boot manager waits until the test lets it go.
			WriteTool(volume / "beos" / "bin" / "bootman",
				"touch /boot/home/bootman.started\n"
				"while [ ! -e /boot/home/bootman.release ]; do sleep 0.02; done");
		}
		fs::create_directories(Automation());
		// The program is started through the boot-volume script, which gets the volume as its
		// first argument and the launcher as its second. What the launcher sees as /boot/home is
		// Home() here, which is how tests and tools exchange files.
		std::vector<std::string> argv = {(SourceDir() / "system" / "boot-volume").string(),
			volume.string(), (BinaryDir() / "src" / "launchcheckbfs").string()};
		// Extra arguments come after the program's path, so they reach the launcher and not the
		// script in front of it.
		argv.insert(argv.end(), args.begin(), args.end());
		fProcess = std::make_unique<Process>(argv,
			std::map<std::string, std::string>{
				{"KIT_BACKEND", "headless"}, {"KIT_AUTOMATION", Automation().string()}},
			fDir.Path());
		// The socket appears some time after the process starts, so this waits up to 20000 ms. An
		// empty name means it did not appear, and then no connection is tried.
		std::string socket =
			kit::Remote::WaitForSocket(Automation().string(), "launchcheckbfs", 20000);
		std::string error;
		fConnected = !socket.empty() && fRemote.Connect(socket, &error);
	}

	fs::path Volume() const { return fDir.Path() / "volume"; }
	fs::path Home() const { return Volume() / "home"; }
	fs::path Automation() const { return fDir.Path() / "automation"; }
	bool Connected() const { return fConnected; }
	Process& Proc() { return *fProcess; }

	// Base of the requests below. A refusal is recorded with both the request and the reply, but
	// the test goes on, because a function that returns a value cannot use a fatal assertion.
	json Ask(const json& request)
	{
		json reply = fRemote.Request(request);
		EXPECT_TRUE(reply.value("ok", false)) << request.dump() << " -> " << reply.dump();
		return reply;
	}

	void WaitShown(const std::string& title)
	{
		// Waiting for shown or gone names the window by "title", while waiting for idle names it
		// by "window".
		Ask({{"cmd", "wait"}, {"title", title}, {"state", "shown"}, {"timeout_ms", 20000}});
	}

	// Needed after an answer: the click's reply alone does not say that the alert has closed.
	void WaitGone(const std::string& title)
	{
		Ask({{"cmd", "wait"}, {"title", title}, {"state", "gone"}, {"timeout_ms", 20000}});
	}

	// The window is idle once it has finished its work, including a tool it is waiting for, so
	// reports, frames and pixels are read after this.
	void WaitIdle(const std::string& title)
	{
		Ask({{"cmd", "wait"}, {"window", title}, {"state", "idle"}, {"timeout_ms", 20000}});
	}

	void Click(const std::string& window, const std::string& label)
	{
		Ask({{"cmd", "click"}, {"window", window}, {"view", label}});
	}

	// Answers the alert titled `title` with its one button.
	void Answer(const std::string& title, const std::string& button)
	{
		WaitShown(title);
		Click(title, button);
		WaitGone(title);
	}

	// Keeps the windows that are on screen; the reply can also list hidden ones, which count as
	// not shown, as does an entry without the flag.
	json ShownWindows()
	{
		json shown = json::array();
		json reply = Ask({{"cmd", "windows"}});
		for (const json& w : reply["windows"]) {
			if (w.value("shown", false))
				shown.push_back(w);
		}
		return shown;
	}

	// The reply nests views as they are nested in the window, with frames relative to the parent.
	// The tests reach views by index, so the order of the children matters.
	json Tree(const std::string& window)
	{
		return Ask({{"cmd", "tree"}, {"window", window}})["tree"];
	}

	// Coordinates are the window's own, not the screen's. The result is red, green, blue in the
	// range 0 to 255, without alpha.
	std::vector<int> Pixel(const std::string& window, float x, float y)
	{
		json reply = Ask({{"cmd", "pixel"}, {"window", window}, {"x", x}, {"y", y}});
		return reply["rgb"].get<std::vector<int>>();
	}

	// Through the welcome alert to the launcher window.
	void Start()
	{
		// A fatal assertion leaves only this method, not the calling test; the program's error
		// output is added to explain a failed start.
		ASSERT_TRUE(fConnected) << fProcess->Stderr();
		Answer(kWelcomeTitle, "Continue");
		WaitShown(kLauncherTitle);
		// Shown is not yet drawn and settled; tests read pixels and the view tree straight after
		// Start().
		WaitIdle(kLauncherTitle);
	}

	// Closes the window and says goodbye; returns the exit status.
	int Close()
	{
		// Closing is a request that brings up the goodbye alert first; the process ends after the
		// alert is answered.
		Ask({{"cmd", "close"}, {"window", kLauncherTitle}});
		WaitShown("Tks for trying");
		// Answer() does not fit here: it would go on to ask a process that is ending whether its
		// alert has gone. The end of the process is awaited instead.
		Click("Tks for trying", "Bye, Bye");
		return fProcess->Wait(20000);
	}

private:
	// Members are destroyed in reverse order, so the connection goes first, then the process, and
	// the directory they both use goes last. Keep fDir at the top.
	TempDir fDir;
	std::unique_ptr<Process> fProcess;
	kit::Remote fRemote;
	bool fConnected = false;
};

// The first view of the role, depth first: an alert's one label is its text.
const json* FindRole(const json& node, const std::string& role)
{
	// The node itself is tested before its children. The result points into the tree passed in, so
	// that tree must outlive it; callers keep it in a local variable.
	if (node.value("role", "") == role)
		return &node;
	// Reading a missing key of a const json object is undefined, so a node must carry "children",
	// if only as an empty array, which ends the recursion.
	for (const json& child : node["children"]) {
		if (const json* found = FindRole(child, role))
			return found;
	}
	return nullptr;
}

// Collects labels depth first, in child order. Comparing the whole list with one label therefore
// also proves that the alert has no second button.
std::vector<std::string> ButtonLabels(const json& node)
{
	std::vector<std::string> labels;
	if (node.value("class", "") == "BButton")
		labels.push_back(node.value("label", ""));
	for (const json& child : node["children"]) {
		auto more = ButtonLabels(child);
		labels.insert(labels.end(), more.begin(), more.end());
	}
	return labels;
}

} // namespace

TEST(LauncherStart, WelcomeAlertIsTheOnlyWindowUntilContinue)
{
	Launcher launcher;
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);

	// Taken while the welcome is still up, so a launcher window opened too early would make the
	// size 2.
	json shown = launcher.ShownWindows();
	ASSERT_EQ(shown.size(), 1u) << shown.dump();
	EXPECT_EQ(shown[0]["title"], kWelcomeTitle);

	json tree = launcher.Tree(kWelcomeTitle);
	const json* text = FindRole(tree, "label");
	ASSERT_NE(text, nullptr) << tree.dump();
	EXPECT_EQ(text->value("text", ""), kWelcomeText);
	EXPECT_EQ(ButtonLabels(tree), std::vector<std::string>{"Continue"});

	launcher.Click(kWelcomeTitle, "Continue");
	launcher.WaitShown(kLauncherTitle);
	shown = launcher.ShownWindows();
	ASSERT_EQ(shown.size(), 1u) << shown.dump();
	EXPECT_EQ(shown[0]["title"], kLauncherTitle);
	// 370 - 50 gives a width of 320 and 185 - 120 a height of 65, the size of the content view
	// checked in the layout test.
	EXPECT_EQ(shown[0]["frame"], Rect(50, 120, 370, 185));
	EXPECT_EQ(launcher.Close(), 0);
}

// The alert's one button has the keyboard focus as it comes up.
TEST(LauncherStart, SpaceAnswersTheWelcome)
{
	Launcher launcher;
	ASSERT_TRUE(launcher.Connected()) << launcher.Proc().Stderr();
	launcher.WaitShown(kWelcomeTitle);
	// The key is sent to the window without naming a view, so it reaches whichever view has the
	// focus. If that were not the button, the next wait would time out.
	launcher.Ask({{"cmd", "key"}, {"window", kWelcomeTitle}, {"key", "space"}});
	launcher.WaitGone(kWelcomeTitle);
	launcher.WaitShown(kLauncherTitle);
	EXPECT_EQ(launcher.Close(), 0);
}

TEST(LauncherWindow, ViewsAreBuiltAsLaidOut)
{
	Launcher launcher;
	launcher.Start();
	json root = launcher.Tree(kLauncherTitle);
	// The window holds a single content view, and the controls are its children.
	ASSERT_EQ(root["children"].size(), 1u);
	const json& content = root["children"][0];
	EXPECT_EQ(content["class"], "BView");
	EXPECT_EQ(content["frame"], Rect(0, 0, 320, 65));
	EXPECT_EQ(content["resizing_mode"], 0x1234);
	EXPECT_EQ(content["flags"], 0);
	// View colours have four components with alpha last, unlike the three that Pixel() returns.
	EXPECT_EQ(content["view_color"], json::array({100, 100, 150, 255}));

	struct Expected {
		const char* className;
		json frame;
		const char* text;
		uint32_t mode;
		uint32_t flags;
	};
	// Order is part of the check. Other tests rely on it too: index 2 is the logo, 3 and 4 are the
	// two boxes beside the buttons.
	const Expected children[] = {
		{"BButton", Rect(0, 0, 70, 30), "CheckBFS", 0, 0x22000000},
		{"BButton", Rect(0, 35, 70, 65), "BootMan", 0, 0x22000000},
		{"BitmapView", Rect(251, 0, 320, 33), "", 0x1234, 0xA0000000},
		{"BBox", Rect(70, 1, 250, 28), "", 0x1212, 0x2C000000},
		{"BBox", Rect(70, 36, 250, 63), "", 0x1212, 0x2C000000},
	};
	ASSERT_EQ(content["children"].size(), std::size(children));
	for (size_t i = 0; i < std::size(children); i++) {
		const json& view = content["children"][i];
		SCOPED_TRACE(view.dump());
		EXPECT_EQ(view["class"], children[i].className);
		EXPECT_EQ(view["frame"], children[i].frame);
		// A view without a label reads as the empty string, which is what the table holds for the
		// logo and the boxes.
		EXPECT_EQ(view.value("label", ""), children[i].text);
		EXPECT_EQ(view["resizing_mode"], children[i].mode);
		EXPECT_EQ(view["flags"], children[i].flags);
		EXPECT_TRUE(view["name"].is_null());
	}

	struct Label {
		json frame;
		const char* text;
	};
	// Frames are in the box's own coordinates: 5 to 175 inside a box that starts at 70 covers
	// window columns 75 to 245. The second label is inset by a further half unit on each side.
	const Label labels[] = {
		{Rect(5, 5, 175, 22), "Check Boot File System for errors"},
		{Rect(5.5, 5.5, 174.5, 21.5), "Manage your boot menu"},
	};
	for (int i = 0; i < 2; i++) {
		// Skips the two buttons and the logo, so i = 0 is the CheckBFS box and i = 1 the BootMan
		// box.
		const json& box = content["children"][3 + i];
		ASSERT_EQ(box["children"].size(), 1u);
		const json& label = box["children"][0];
		SCOPED_TRACE(label.dump());
		EXPECT_EQ(label["class"], "BStringView");
		EXPECT_EQ(label["frame"], labels[i].frame);
		EXPECT_EQ(label["text"], labels[i].text);
		EXPECT_EQ(label["resizing_mode"], 0x1212);
		EXPECT_EQ(label["flags"], 0x20000000);
		EXPECT_EQ(label["high_color"], json::array({255, 255, 255, 255}));
		EXPECT_TRUE(label["name"].is_null());
	}
	EXPECT_EQ(launcher.Close(), 0);
}

TEST(LauncherWindow, ShowsBlueGreyPanelWhiteLabelsAndStretchedLogo)
{
	Launcher launcher;
	launcher.Start();
	// Row 32 lies between the first box, which ends at 28, and the second, which starts at 36. The
	// next point is right of the boxes and below the logo.
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 200, 32), (std::vector<int>{100, 100, 150}));
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 300, 60), (std::vector<int>{100, 100, 150}));

	// The logo's four quadrants over columns 251-320 and rows 0-33.
	auto rgb = [](uint32_t c) {
		// Splits 0xRRGGBB into its parts: 0xffff00 becomes 255, 255, 0.
		return std::vector<int>{int(c >> 16), int((c >> 8) & 0xff), int(c & 0xff)};
	};
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 251, 0), rgb(kTopLeft));
	// Edges are inclusive, so the logo is 70 columns by 34 rows and a source pixel covers 35 by
	// 17. The left half is 251 to 285 and the top half 0 to 16, which makes 285 and 286 the two
	// sides of the seam.
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 285, 16), rgb(kTopLeft));
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 320, 0), rgb(kTopRight));
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 286, 16), rgb(kTopRight));
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 251, 33), rgb(kBottomLeft));
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 320, 33), rgb(kBottomRight));
	// Row 34 is the first one below the logo and must show the panel again.
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 300, 34), (std::vector<int>{100, 100, 150}));

	// White text inside each box, centred: the inked columns sit evenly around
	// the box's middle.
	for (float top : {1.0f, 36.0f}) {
		// first and last stay at -1 if no white is found; the middle is then -1 and the centring
		// check fails along with the count.
		int first = -1, last = -1, white = 0;
		for (int x = 75; x <= 245; x++) {
			// For the top box this is rows 6 to 23 and for the lower one 41 to 58, the area of the
			// labels inside the etched border.
			for (int y = int(top) + 5; y <= int(top) + 22; y++) {
				std::vector<int> p = launcher.Pixel(kLauncherTitle, x, y);
				// A threshold instead of exact 255, so that nearly white edge pixels of the glyphs
				// count; the panel's 100, 100, 150 is far below it.
				if (p[0] > 230 && p[1] > 230 && p[2] > 230) {
					white++;
					if (first < 0)
						first = x;
					last = x;
				}
			}
		}
		SCOPED_TRACE(top);
		EXPECT_GT(white, 20);
		// The box spans 70 to 250. Ink from 100 to 221, for instance, has its middle at 160.5; the
		// tolerance allows for uneven space around the glyphs.
		EXPECT_NEAR((first + last) / 2.0, 160.5, 3.0);
		// The etched border: neither line is the panel colour.
		EXPECT_NE(launcher.Pixel(kLauncherTitle, 160, top), (std::vector<int>{100, 100, 150}));
		EXPECT_NE(launcher.Pixel(kLauncherTitle, 160, top + 1), (std::vector<int>{100, 100, 150}));
		// The two border lines must differ from each other as well, or the border would be a plain
		// thick line and not an etched one.
		EXPECT_NE(
			launcher.Pixel(kLauncherTitle, 160, top), launcher.Pixel(kLauncherTitle, 160, top + 1));
	}
	EXPECT_EQ(launcher.Close(), 0);
}

TEST(LauncherWindow, WithoutLogoTheCornerShowsTheViewBackground)
{
	Launcher launcher(Launcher::kRealTools, {}, false);
	launcher.Start();
	// Two opposite corners of the logo's frame and a point inside it: the view is still there,
	// drawn white and not in the panel colour.
	for (auto [x, y] : {std::pair{251, 0}, {320, 33}, {290, 20}})
		EXPECT_EQ(launcher.Pixel(kLauncherTitle, x, y), (std::vector<int>{255, 255, 255}));
	EXPECT_EQ(launcher.Close(), 0);
}

TEST(LauncherWindow, ResizingMovesOnlyTheContentAndTheLogo)
{
	Launcher launcher;
	launcher.Start();
	launcher.Ask({{"cmd", "resize"}, {"window", kLauncherTitle}, {"width", 420}, {"height", 165}});
	// The resize request can be answered before the views have followed, so the tree is read
	// repeatedly until the content has the new size.
	ASSERT_TRUE(Eventually([&] {
		return launcher.Tree(kLauncherTitle)["children"][0]["frame"] == Rect(0, 0, 420, 165);
	}));
	launcher.WaitIdle(kLauncherTitle);
	json content = launcher.Tree(kLauncherTitle)["children"][0];
	EXPECT_EQ(content["children"][0]["frame"], Rect(0, 0, 70, 30));
	EXPECT_EQ(content["children"][1]["frame"], Rect(0, 35, 70, 65));
	// The logo keeps its left and top edges and its distance to the other two: 65 - 33 = 32 below,
	// so 165 - 32 = 133, and none on the right, so 420.
	EXPECT_EQ(content["children"][2]["frame"], Rect(251, 0, 420, 133));
	EXPECT_EQ(content["children"][3]["frame"], Rect(70, 1, 250, 28));
	EXPECT_EQ(content["children"][4]["frame"], Rect(70, 36, 250, 63));
	EXPECT_EQ(content["children"][3]["children"][0]["frame"], Rect(5, 5, 175, 22));

	// The fill covers the new area, and the logo is stretched over its new size.
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 200, 160), (std::vector<int>{100, 100, 150}));
	// The logo's new bottom right pixel has the fixture's bottom right colour, so the image was
	// drawn again over the larger frame.
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 420, 133), (std::vector<int>{255, 255, 0}));
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 251, 0), (std::vector<int>{255, 0, 0}));
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, 300, 134), (std::vector<int>{100, 100, 150}));

	// Then smaller than the original size: the same distances give 300 on the right and 50 - 32 =
	// 18 at the bottom.
	launcher.Ask({{"cmd", "resize"}, {"window", kLauncherTitle}, {"width", 300}, {"height", 50}});
	ASSERT_TRUE(Eventually([&] {
		return launcher.Tree(kLauncherTitle)["children"][0]["children"][2]["frame"]
			== Rect(251, 0, 300, 18);
	}));
	EXPECT_EQ(launcher.Close(), 0);
}

// A resize that changes one side only reaches the window as surely as one
// that changes both. The launcher's content is 320 x 65; the logo keeps 32
// units below it and follows the right edge.
struct OneSideResize {
	// Becomes the last part of the test's name, so it must be unique in the table and made of
	// letters, digits or underscores.
	const char* name;
	float width, height;
	std::pair<int, int> fill; // a point of the fill in the new area
};

// gtest finds this by overload when it prints a parameter; without it a failure would show the
// struct as raw bytes.
void PrintTo(const OneSideResize& c, std::ostream* out)
{
	*out << c.name;
}

const OneSideResize kOneSideResizes[] = {
	{"WiderOnly", 420, 65, {380, 60}},
	{"NarrowerOnly", 300, 65, {290, 60}},
	{"TallerOnly", 320, 165, {200, 160}},
	{"ShorterOnly", 320, 50, {200, 45}},
};

// Adds nothing of its own; it exists so that TEST_P can hand a table row to GetParam().
class LauncherOneSideResize : public testing::TestWithParam<OneSideResize> {};

TEST_P(LauncherOneSideResize, ReachesTheContentAndTheLogo)
{
	const OneSideResize& c = GetParam();
	Launcher launcher;
	launcher.Start();
	launcher.WaitIdle(kLauncherTitle);
	launcher.Ask(
		{{"cmd", "resize"}, {"window", kLauncherTitle}, {"width", c.width}, {"height", c.height}});
	// Waiting for the exact new frame shows that the one changed side arrived; if the resize were
	// dropped, the old size would stay until the wait gives up.
	ASSERT_TRUE(Eventually([&] {
		return launcher.Tree(kLauncherTitle)["children"][0]["frame"]
			== Rect(0, 0, c.width, c.height);
	})) << launcher.Tree(kLauncherTitle)["children"][0]["frame"];
	launcher.WaitIdle(kLauncherTitle);
	json windows = launcher.Ask({{"cmd", "windows"}})["windows"];
	for (const json& w : windows) {
		if (w["title"] == kLauncherTitle) {
			// A resize leaves the top left corner at 50, 120. For WiderOnly the right edge becomes
			// 50 + 420 = 470 and the bottom stays at 185.
			EXPECT_EQ(w["frame"], Rect(50, 120, 50 + c.width, 120 + c.height));
		}
	}
	json content = launcher.Tree(kLauncherTitle)["children"][0];
	// TallerOnly gives a bottom of 165 - 32 = 133, ShorterOnly 50 - 32 = 18; the two width cases
	// keep 33.
	EXPECT_EQ(content["children"][2]["frame"], Rect(251, 0, c.width, c.height - 32));
	EXPECT_EQ(content["children"][0]["frame"], Rect(0, 0, 70, 30));
	// The stretched logo's bottom right corner sits at the new corner, and
	// the new area is filled.
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, int(c.width), int(c.height) - 32),
		(std::vector<int>{255, 255, 0}));
	EXPECT_EQ(launcher.Pixel(kLauncherTitle, c.fill.first, c.fill.second),
		(std::vector<int>{100, 100, 150}));
	EXPECT_EQ(launcher.Close(), 0);
}

// The generator puts the row's name in place of an index, giving names that end in /WiderOnly and
// the like.
INSTANTIATE_TEST_SUITE_P(Sides, LauncherOneSideResize, testing::ValuesIn(kOneSideResizes),
	[](const testing::TestParamInfo<OneSideResize>& info) { return std::string(info.param.name); });

TEST(LauncherCheckBFS, LogsExplainsAndWritesTheReport)
{
	Launcher launcher;
	launcher.Start();
	WriteFile(launcher.Home() / "TVK_Report.txt", "an old report\n");

	launcher.Click(kLauncherTitle, "CheckBFS");
	launcher.WaitShown("Check BFS");
	json tree = launcher.Tree("Check BFS");
	EXPECT_EQ(FindRole(tree, "label")->value("text", ""), kCheckText);
	EXPECT_EQ(ButtonLabels(tree), std::vector<std::string>{"Ok check it"});
	// The message is logged by the time the alert is up, before the user agrees to anything.
	EXPECT_NE(launcher.Proc().Stdout().find("Performing....:  BMessage('Lnch')"), std::string::npos)
		<< launcher.Proc().Stdout();

	launcher.Click("Check BFS", "Ok check it");
	launcher.WaitGone("Check BFS");
	// The alert closes before the check has run; the report is complete only when the window is
	// idle again.
	launcher.WaitIdle(kLauncherTitle);
	std::string report = ReadFile(launcher.Home() / "TVK_Report.txt");
	// Old text gone and new text present together show that the file was replaced, not appended
	// to.
	EXPECT_EQ(report.find("an old report"), std::string::npos);
	EXPECT_NE(report.find("CheckBFS"), std::string::npos) << report;

	// A second run replaces the report.
	WriteFile(launcher.Home() / "TVK_Report.txt", "marker\n");
	launcher.Click(kLauncherTitle, "CheckBFS");
	launcher.Answer("Check BFS", "Ok check it");
	launcher.WaitIdle(kLauncherTitle);
	report = ReadFile(launcher.Home() / "TVK_Report.txt");
	EXPECT_EQ(report.find("marker"), std::string::npos);
	EXPECT_NE(report.find("CheckBFS"), std::string::npos);
	EXPECT_EQ(launcher.Close(), 0);
}

TEST(LauncherCheckBFS, MissingToolLeavesAnEmptyReportAndTheLauncherWorking)
{
	Launcher launcher(Launcher::kNoTools);
	launcher.Start();
	launcher.Click(kLauncherTitle, "CheckBFS");
	launcher.Answer("Check BFS", "Ok check it");
	launcher.WaitIdle(kLauncherTitle);
	ASSERT_TRUE(fs::exists(launcher.Home() / "TVK_Report.txt"));
	// The report is created even though the command cannot be run, so it exists with no content;
	// the complaint goes to the launcher's error output instead.
	EXPECT_EQ(fs::file_size(launcher.Home() / "TVK_Report.txt"), 0u);
	EXPECT_NE(launcher.Proc().Stderr().find("CheckBFS"), std::string::npos)
		<< launcher.Proc().Stderr();

	// The second tool is missing as well. Getting through its alert and back to idle shows that
	// the first failure did not stop the window from handling messages.
	launcher.Click(kLauncherTitle, "BootMan");
	launcher.Answer("BootMan", "Run it");
	launcher.WaitIdle(kLauncherTitle);
	EXPECT_EQ(launcher.Close(), 0);
}

TEST(LauncherBootMan, WindowIsBusyWhileTheToolRunsAndComesBackAfter)
{
	Launcher launcher;
	launcher.Start();
	launcher.Click(kLauncherTitle, "BootMan");
	launcher.WaitShown("BootMan");
	json tree = launcher.Tree("BootMan");
	EXPECT_EQ(FindRole(tree, "label")->value("text", ""), kBootManText);
	EXPECT_EQ(ButtonLabels(tree), std::vector<std::string>{"Run it"});
	launcher.Click("BootMan", "Run it");
	launcher.WaitGone("BootMan");
	// The script makes this file as its first step, so from here on the tool is known to be
	// running, and it stays so until bootman.release exists.
	ASSERT_TRUE(Eventually([&] { return fs::exists(launcher.Home() / "bootman.started"); }));

	// Busy: a click waits in the queue and nothing new comes up.
	launcher.Click(kLauncherTitle, "CheckBFS");
	// That nothing happens cannot be waited for, so the test gives a wrongly handled click time to
	// show itself.
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	// The program still answers automation requests while its window is blocked on the tool.
	json windows = launcher.Ask({{"cmd", "windows"}})["windows"];
	for (const json& w : windows) {
		EXPECT_NE(w["title"], "Check BFS");
		if (w["title"] == kLauncherTitle) {
			EXPECT_TRUE(w["busy"].get<bool>());
		}
	}
	// 'Lnch' is the message the CheckBFS button sends; its absence from the log shows that the
	// queued click has not been handled.
	EXPECT_EQ(launcher.Proc().Stdout().find("'Lnch'"), std::string::npos);

	// Back when the tool ends: the queued click is handled then.
	WriteFile(launcher.Home() / "bootman.release", "");
	// No new click is made here. The alert being answered is the one the queued click brings up
	// once the tool has ended.
	launcher.Answer("Check BFS", "Ok check it");
	launcher.WaitIdle(kLauncherTitle);
	EXPECT_EQ(launcher.Close(), 0);
}

namespace {

// An alert, and what is done to the launcher behind it while it is up.
struct BehindAlertCase {
	const char* name;
	const char* opener; // the launcher's button that brings the alert up
	const char* alert;
	const char* answer;
	// Sent in order while the alert is up. A request is expected to be accepted as such; what must
	// be missing is its effect on the launcher.
	std::vector<json> behind; // requests for the launcher window while the alert is up
};

void PrintTo(const BehindAlertCase& c, std::ostream* out)
{
	*out << c.name;
}

// Only builds the request, so that it can sit in the table below; the test sends it later through
// Ask().
json ClickOn(const char* label)
{
	return {{"cmd", "click"}, {"window", kLauncherTitle}, {"view", label}};
}

json KeyTo(const char* key)
{
	return {{"cmd", "key"}, {"window", kLauncherTitle}, {"key", key}};
}

const BehindAlertCase kBehindAlertCases[] = {
	{"ClickBehindCheckAlert", "CheckBFS", "Check BFS", "Ok check it", {ClickOn("BootMan")}},
	{"ClickBehindBootManAlert", "BootMan", "BootMan", "Run it", {ClickOn("CheckBFS")}},
	{"KeysBehindCheckAlert", "CheckBFS", "Check BFS", "Ok check it",
		{KeyTo("Tab"), KeyTo("Tab"), KeyTo("space")}},
	{"CloseBehindCheckAlert", "CheckBFS", "Check BFS", "Ok check it",
		{{{"cmd", "close"}, {"window", kLauncherTitle}}}},
	{"CommandWBehindCheckAlert", "CheckBFS", "Check BFS", "Ok check it",
		{{{"cmd", "key"}, {"window", kLauncherTitle}, {"key", "w"}, {"modifiers", {"command"}}}}},
	{"ControlQBehindBootManAlert", "BootMan", "BootMan", "Run it",
		{{{"cmd", "key"}, {"window", kLauncherTitle}, {"key", "q"}, {"modifiers", {"ctrl"}}}}},
};

class LauncherBehindAlert : public testing::TestWithParam<BehindAlertCase> {};

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
int Count(const std::string& text, const std::string& part)
{
	int count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
		count++;
	return count;
}

} // namespace

// A modal alert keeps the launcher's input from it: what was done behind the
// alert is gone when the alert has gone, not waiting to act.
TEST_P(LauncherBehindAlert, InputLeavesNoTraceAfterTheAlertCloses)
{
	const BehindAlertCase& c = GetParam();
	Launcher launcher;
	// The release file is in place beforehand, so the boot manager script of the BootMan cases
	// ends at once instead of holding the window busy.
	WriteFile(launcher.Home() / "bootman.release", "");
	launcher.Start();
	launcher.Click(kLauncherTitle, c.opener);
	launcher.WaitShown(c.alert);
	for (const json& request : c.behind)
		launcher.Ask(request);
	// Taken after the input behind the alert and before the answer, so any line added later must
	// come from input that was held back.
	const std::string before = launcher.Proc().Stdout();

	launcher.Click(c.alert, c.answer);
	launcher.WaitGone(c.alert);
	launcher.WaitIdle(kLauncherTitle);
	json shown = launcher.ShownWindows();
	// A window on its way out or a second alert would show here, which covers the close and
	// shortcut cases.
	ASSERT_EQ(shown.size(), 1u) << shown.dump();
	EXPECT_EQ(shown[0]["title"], kLauncherTitle);
	const std::string out = launcher.Proc().Stdout();
	// Comparing with the earlier output misses a message logged while the alert was still up; the
	// count catches that, since the opener's own line must be the single one.
	EXPECT_EQ(Count(out, "Performing....:  "), 1) << out;
	EXPECT_EQ(out, before) << "the launcher acted on input it had behind the alert";
	EXPECT_EQ(launcher.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherBehindAlert, testing::ValuesIn(kBehindAlertCases),
	[](const testing::TestParamInfo<BehindAlertCase>& info) { return info.param.name; });

// The launcher and the boot manager it starts are one desktop: the boot
// manager's window takes the focus from the launcher's while it is open and
// gives it back as it closes, so one window at a time is active.
TEST(LauncherBootMan, BootManagerTakesTheFocusAndGivesItBack)
{
	// The real boot manager is needed here, because the script used elsewhere opens no window that
	// could take the focus.
	Launcher launcher(Launcher::kBuiltTools);
	launcher.Start();
	// Returns false for a window that is not listed as well as for one that is inactive.
	auto activeOf = [](kit::Remote& remote, const std::string& title) {
		const json reply = remote.Windows();
		for (const json& w : reply["windows"]) {
			if (w.value("title", "") == title)
				return w.value("active", false);
		}
		return false;
	};
	// Launcher keeps its own connection private, so the test opens a second one to the same
	// socket.
	kit::Remote launcherRemote;
	ASSERT_TRUE(launcherRemote.Connect(
		kit::Remote::WaitForSocket(launcher.Automation().string(), "launchcheckbfs", 20000)));
	EXPECT_TRUE(Eventually([&] { return activeOf(launcherRemote, kLauncherTitle); }));

	launcher.Click(kLauncherTitle, "BootMan");
	launcher.Answer("BootMan", "Run it");
	kit::Remote manager;
	// The boot manager has a socket of its own in the same automation directory, found by its
	// program name, so the two programs are asked separately.
	ASSERT_TRUE(manager.Connect(
		kit::Remote::WaitForSocket(launcher.Automation().string(), "bootman", 20000)));
	ASSERT_EQ(manager.Wait("Boot Manager", "shown", 20000).value("ok", false), true);
	// The focus passes between two processes, so both conditions are polled until they hold in the
	// same round.
	EXPECT_TRUE(Eventually([&] {
		return activeOf(manager, "Boot Manager") && !activeOf(launcherRemote, kLauncherTitle);
	})) << launcherRemote.Windows().dump()
		<< manager.Windows().dump();

	// Cancel ends the tool, which is what lets the launcher's window become idle below.
	ASSERT_EQ(manager.Click("Boot Manager", "Cancel").value("ok", false), true);
	launcher.WaitIdle(kLauncherTitle);
	EXPECT_TRUE(Eventually([&] { return activeOf(launcherRemote, kLauncherTitle); }))
		<< launcherRemote.Windows().dump();
	EXPECT_EQ(launcher.Close(), 0);
}

TEST(LauncherMessages, ForeignMessageIsLoggedAndLeftToTheWindow)
{
	Launcher launcher;
	launcher.Start();
	// A message code that no button of the launcher sends.
	launcher.Ask({{"cmd", "post"}, {"window", kLauncherTitle}, {"what", "abcd"}});
	ASSERT_TRUE(Eventually([&] {
		return launcher.Proc().Stdout().find("Performing....:  BMessage('abcd')")
			!= std::string::npos;
	})) << launcher.Proc().Stdout();
	launcher.WaitIdle(kLauncherTitle);
	EXPECT_EQ(launcher.ShownWindows().size(), 1u);
	EXPECT_EQ(launcher.Close(), 0);
	// '_QRQ' is the code of B_QUIT_REQUESTED. The log is read after Close(), when the process has
	// ended, so the output is complete and shows that the quit request was not logged.
	EXPECT_EQ(
		launcher.Proc().Stdout().find("Performing....:  BMessage('_QRQ')"), std::string::npos);
}

TEST(LauncherClose, GoodbyeOnceThenExitZeroWhateverTheArguments)
{
	// Two separate runs, without arguments and with some that look like options and a file; the
	// results must be the same.
	for (const std::vector<std::string>& args :
		{std::vector<std::string>{}, std::vector<std::string>{"--help", "-x", "logo.bmp"}}) {
		Launcher launcher(Launcher::kRealTools, args);
		launcher.Start();
		// The steps of Close() are written out here because the alert's text and button have to be
		// read before it is answered.
		launcher.Ask({{"cmd", "close"}, {"window", kLauncherTitle}});
		launcher.WaitShown("Tks for trying");
		json tree = launcher.Tree("Tks for trying");
		EXPECT_EQ(FindRole(tree, "label")->value("text", ""), kGoodbyeText);
		EXPECT_EQ(ButtonLabels(tree), std::vector<std::string>{"Bye, Bye"});
		launcher.Click("Tks for trying", "Bye, Bye");
		// Also the check for "once": a second goodbye alert would go unanswered and keep the
		// process from ending in time.
		EXPECT_EQ(launcher.Proc().Wait(20000), 0) << launcher.Proc().Stderr();
		// The error output must be empty for the whole run, so a complaint about an argument would
		// fail here.
		EXPECT_EQ(launcher.Proc().Stderr(), "");
	}
}

namespace {

struct ShortcutCase {
	const char* name;
	const char* key;
	std::vector<std::string> modifiers;
};

void PrintTo(const ShortcutCase& c, std::ostream* out)
{
	*out << c.name;
}

// Command is Alt on a PC keyboard; Ctrl does what it does.
const ShortcutCase kShortcutCases[] = {
	{"CommandW", "w", {"command"}},
	{"ControlW", "w", {"control"}},
	{"CommandQ", "q", {"command"}},
	{"ControlQ", "q", {"control"}},
};

// Shares its name with the plain test below; the instantiation's Keys/ prefix keeps the two suites
// apart.
class LauncherShortcut : public testing::TestWithParam<ShortcutCase> {};

} // namespace

// Command+W asks the window to quit, Command+Q the application: either way
// the goodbye alert comes, once, and the launcher ends after it.
TEST_P(LauncherShortcut, SaysGoodbyeOnceThenEnds)
{
	const ShortcutCase& c = GetParam();
	Launcher launcher;
	launcher.Start();
	launcher.Ask(
		{{"cmd", "key"}, {"window", kLauncherTitle}, {"key", c.key}, {"modifiers", c.modifiers}});
	launcher.WaitShown("Tks for trying");
	launcher.Click("Tks for trying", "Bye, Bye");
	EXPECT_EQ(launcher.Proc().Wait(20000), 0) << launcher.Proc().Stderr();
	// Nothing may be logged, so a shortcut must not pass through the handler that logs button
	// messages.
	EXPECT_EQ(launcher.Proc().Stdout().find("Performing"), std::string::npos)
		<< launcher.Proc().Stdout();
}

INSTANTIATE_TEST_SUITE_P(Keys, LauncherShortcut, testing::ValuesIn(kShortcutCases),
	[](const testing::TestParamInfo<ShortcutCase>& info) { return info.param.name; });

// A key with neither Command nor Ctrl, or another letter, is no shortcut.
TEST(LauncherShortcut, OtherKeysLeaveTheLauncherOpen)
{
	Launcher launcher;
	launcher.Start();
	// The letter is right and the modifier wrong: none, then option, then shift. The request after
	// the loop turns this round, with the right modifier and the wrong letter.
	for (const json& modifiers : {json::array(), json::array({"option"}), json::array({"shift"})})
		launcher.Ask(
			{{"cmd", "key"}, {"window", kLauncherTitle}, {"key", "w"}, {"modifiers", modifiers}});
	launcher.Ask(
		{{"cmd", "key"}, {"window", kLauncherTitle}, {"key", "e"}, {"modifiers", {"command"}}});
	launcher.WaitIdle(kLauncherTitle);
	// After the window is idle, a goodbye alert brought up by one of the keys would make this 2.
	EXPECT_EQ(launcher.ShownWindows().size(), 1u);
	EXPECT_EQ(launcher.Close(), 0);
}

TEST(LauncherResources, ExecutableCarriesOnlyItsFileType)
{
	TempDir dir;
	Process listres({(BinaryDir() / "kit" / "kit-listres").string(),
						(BinaryDir() / "src" / "launchcheckbfs").string()},
		{}, dir.Path());
	ASSERT_EQ(listres.Wait(), 0) << listres.Stderr();
	std::string out = listres.Stdout();
	// One newline means one line, and so one entry; the next two checks then both apply to that
	// same entry, its name and its value.
	EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
	EXPECT_NE(out.find("BEOS:TYPE"), std::string::npos) << out;
	EXPECT_NE(out.find("application/x-vnd.Be-elfexecutable"), std::string::npos) << out;
}
