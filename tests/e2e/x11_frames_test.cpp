// SPDX-License-Identifier: MIT
// What the X server shows of each of the launcher's windows is, pixel for
// pixel, the frame the launcher drew: the kit's own rasteriser draws every
// backend's pixels, so whatever the X11 backend does on the way (shared
// memory or PutImage bands over the socket, whole frames or one button's
// rectangle, at whatever scale) must leave the window's content exactly the
// frame the program's automation screenshot holds. A window of flat colours
// shifted by a row still shows the right colour at nearly every sampled
// point; compared whole, it differs.
//
// No window manager: the X windows are where the program put them, and
// their content is the window itself.

#include "support/Display.h"
#include "support/WindowImage.h"

#include <xcb/xcb.h>

using namespace tvk;

namespace {

const char* kWelcomeTitle = "Welcome to Tolvanek beta 0.1";
const char* kLauncherTitle = "Tolvanek beta 0.1";
const char* kCheckTitle = "Check BFS";
const char* kGoodbyeTitle = "Tks for trying";

struct FramesCase {
	const char* name;
	bool sharedMemory; // else frames go over the socket, in bands of rows
	const char* scale; // KIT_SCALE
};

// Without MIT-SHM the server has no BIG-REQUESTS either (as over `ssh -X`),
// so that a request holds at most 256 kB: the launcher's window goes in two
// bands at scale 2, and a larger one in more at every scale.
const FramesCase kCases[] = {
	{"SharedMemory", true, "1"},
	{"SharedMemoryAtScale1_5", true, "1.5"},
	{"SharedMemoryAtScale2", true, "2"},
	{"Socket", false, "1"},
	{"SocketAtScale1_5", false, "1.5"},
	{"SocketAtScale2", false, "2"},
};

void PrintTo(const FramesCase& c, std::ostream* out)
{
	*out << c.name;
}

// One bare X server with MIT-SHM and one without, for every test of the
// program.
std::unique_ptr<XDisplay> gDisplays[2];

const XDisplay& DisplayFor(bool sharedMemory)
{
	std::unique_ptr<XDisplay>& display = gDisplays[sharedMemory ? 1 : 0];
	if (display == nullptr) {
		std::vector<std::string> options;
		if (!sharedMemory)
			options = {"-extension", "MIT-SHM", "-extension", "BIG-REQUESTS"};
		display = std::make_unique<XDisplay>(XDisplay::kBare, options);
	}
	return *display;
}

class XFrames : public testing::TestWithParam<FramesCase> {
public:
	static void TearDownTestSuite()
	{
		for (std::unique_ptr<XDisplay>& display : gDisplays)
			display.reset();
	}

protected:
	void SetUp() override
	{
		const std::string missing = MissingPrograms({"Xvfb"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fDisplay = &DisplayFor(GetParam().sharedMemory);
		ASSERT_TRUE(fDisplay->Ok()) << fDisplay->Error();
		fConnection = xcb_connect(fDisplay->Name().c_str(), nullptr);
		ASSERT_EQ(xcb_connection_has_error(fConnection), 0);
		fs::copy(BinaryDir() / "volume", fDir.Path() / "volume", fs::copy_options::recursive);
		fs::create_directories(fDir.Path() / "automation");
		fs::create_directories(fDir.Path() / "shots");
		std::map<std::string, std::string> env = fDisplay->Env();
		env["KIT_AUTOMATION"] = (fDir.Path() / "automation").string();
		env["KIT_SCALE"] = GetParam().scale;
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
		ASSERT_EQ(Ask(fRemote.Info())["backend"], "x11");

		// The same program at the same scale on the headless screen.
		fs::copy(
			BinaryDir() / "volume", fDir.Path() / "headless-volume", fs::copy_options::recursive);
		fs::create_directories(fDir.Path() / "headless");
		fHeadless = std::make_unique<Process>(
			std::vector<std::string>{(SourceDir() / "system" / "boot-volume").string(),
				(fDir.Path() / "headless-volume").string(),
				(BinaryDir() / "src" / "launchcheckbfs").string()},
			std::map<std::string, std::string>{{"KIT_BACKEND", "headless"},
				{"KIT_AUTOMATION", (fDir.Path() / "headless").string()},
				{"KIT_SCALE", GetParam().scale}},
			fDir.Path() / "headless");
		const std::string headless = kit::Remote::WaitForSocket(
			(fDir.Path() / "headless").string(), "launchcheckbfs", kPatienceMs);
		ASSERT_FALSE(headless.empty()) << "no automation socket of the headless launcher";
		ASSERT_TRUE(fHeadlessRemote.Connect(headless, &error)) << error;
	}

	// A user's step, taken on both screens alike.
	template <typename Step>
	void Both(Step step)
	{
		step(fRemote);
		step(fHeadlessRemote);
	}

	void TearDown() override
	{
		fLauncher.reset();
		fHeadless.reset();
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
			if (!viewable)
				continue;
			xcb_get_property_reply_t* name = xcb_get_property_reply(fConnection,
				xcb_get_property(fConnection, 0, children[i], XCB_ATOM_WM_NAME,
					XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
				nullptr);
			if (name != nullptr
				&& std::string(static_cast<const char*>(xcb_get_property_value(name)),
					   size_t(xcb_get_property_value_length(name)))
					== title)
				found = children[i];
			free(name);
		}
		free(tree);
		return found;
	}

	// The window's latest frame, as the program's automation writes it.
	WindowImage Frame(const std::string& title) { return FrameOf(fRemote, title); }

	WindowImage FrameOf(kit::Remote& remote, const std::string& title)
	{
		const fs::path path =
			fDir.Path() / "shots" / ("frame-" + std::to_string(fShots++) + ".png");
		const json reply = remote.Screenshot(title, path.string());
		if (!reply.value("ok", false))
			return WindowImage();
		std::string error;
		WindowImage frame = ReadPngImage(path.string(), &error);
		fs::remove(path);
		return frame;
	}

	// Until the X window titled so holds the window's latest frame; the
	// difference seen last when it never does.
	void ShowsItsFrame(const std::string& title, const std::string& step)
	{
		std::string difference = "no viewable X window";
		WindowImage frame, shown;
		const bool same = WaitUntil(
			[&] {
				const xcb_window_t window = XWindowTitled(title);
				if (window == 0)
					return false;
				frame = Frame(title);
				std::string error;
				shown = CaptureXWindow(fConnection, window, &error);
				difference = !error.empty() ? error
					: frame.Empty()			? "no frame"
											: Difference(frame, shown);
				return difference.empty();
			},
			kPatienceMs, 50);
		if (!same)
			Save(title, step, frame, shown);
		ASSERT_TRUE(same) << "\"" << title << "\" " << step
						  << ": the X server does not show its frame: " << difference << Seen();
		// The same pixels as the program draws with no display at all.
		const WindowImage headless = FrameOf(fHeadlessRemote, title);
		const std::string unlike = Difference(headless, frame);
		if (!unlike.empty())
			Save(title, step + " headless", headless, frame);
		ASSERT_EQ(unlike, "") << "\"" << title << "\" " << step
							  << ": the X11 frame is not the headless one";
	}

	// Both pictures, for a person to look at, when TVK_SAVE_SCREENSHOTS
	// names a folder.
	void Save(const std::string& title, const std::string& step, const WindowImage& frame,
		const WindowImage& shown)
	{
		const char* folder = getenv("TVK_SAVE_SCREENSHOTS");
		if (folder == nullptr || folder[0] == '\0')
			return;
		fs::create_directories(folder);
		const std::string stem =
			std::string(folder) + "/x11-frames-" + GetParam().name + "-" + std::to_string(fShots++);
		for (const auto& [image, suffix] :
			{std::pair{&frame, "-frame.png"}, std::pair{&shown, "-shown.png"}}) {
			kit::Frame out(image->width, image->height, 0xff000000u);
			for (size_t i = 0; i < image->pixels.size(); i++)
				out.pixels[i] = 0xff000000u | image->pixels[i];
			std::string error;
			kit::automation::WritePng(stem + suffix, out, &error);
		}
		ADD_FAILURE() << title << " " << step << " saved as " << stem << "-*.png";
	}

	const XDisplay* fDisplay = nullptr;
	xcb_connection_t* fConnection = nullptr;
	TempDir fDir;
	std::unique_ptr<Process> fLauncher;
	std::unique_ptr<Process> fHeadless;
	kit::Remote fRemote;
	kit::Remote fHeadlessRemote;
	int fShots = 0;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Ways, XFrames, testing::ValuesIn(kCases),
	[](const testing::TestParamInfo<FramesCase>& info) { return info.param.name; });

// Every window of a session, each as it first shows, a button pressed and
// let go (its rectangle alone goes to the server, in bands narrower than the
// window), and the launcher's window made larger (many bands of whole rows).
TEST_P(XFrames, EveryWindowShowsExactlyTheFrameTheProgramDrew)
{
	Both([&](kit::Remote& r) { Ask(r.Wait(kWelcomeTitle, "shown", kPatienceMs)); });
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kWelcomeTitle, "as it comes up"));
	Both([&](kit::Remote& r) { Ask(r.Click(kWelcomeTitle, "Continue")); });
	Both([&](kit::Remote& r) { Ask(r.Wait(kWelcomeTitle, "gone", kPatienceMs)); });
	Both([&](kit::Remote& r) { Ask(r.Wait(kLauncherTitle, "shown", kPatienceMs)); });
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kLauncherTitle, "as it comes up"));

	// CheckBFS held down, then let go away from it: no click.
	Both([&](kit::Remote& r) { Ask(r.Mouse(kLauncherTitle, "down", 35, 15)); });
	Both([&](kit::Remote& r) { Ask(r.WaitIdle(kLauncherTitle, kPatienceMs)); });
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kLauncherTitle, "with CheckBFS held down"));
	Both([&](kit::Remote& r) { Ask(r.Mouse(kLauncherTitle, "moved", 160, 31)); });
	Both([&](kit::Remote& r) { Ask(r.Mouse(kLauncherTitle, "up", 160, 31)); });
	Both([&](kit::Remote& r) { Ask(r.WaitIdle(kLauncherTitle, kPatienceMs)); });
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kLauncherTitle, "with CheckBFS let go"));

	Both([&](kit::Remote& r) { Ask(r.Click(kLauncherTitle, "CheckBFS")); });
	Both([&](kit::Remote& r) { Ask(r.Wait(kCheckTitle, "shown", kPatienceMs)); });
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kCheckTitle, "as it comes up"));
	Both([&](kit::Remote& r) { Ask(r.Key(kCheckTitle, "Enter")); });
	Both([&](kit::Remote& r) { Ask(r.Wait(kCheckTitle, "gone", kPatienceMs)); });
	Both([&](kit::Remote& r) { Ask(r.WaitIdle(kLauncherTitle, kPatienceMs)); });
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kLauncherTitle, "after the check"));

	// 401 × 201 units stay on the screen at scale 2, are 322 kB at 1, and
	// at 1.5 an odd number of half pixels each way, rounded up.
	Both([&](kit::Remote& r) { Ask(r.Resize(kLauncherTitle, 400, 200)); });
	Both([&](kit::Remote& r) { Ask(r.WaitIdle(kLauncherTitle, kPatienceMs)); });
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kLauncherTitle, "made larger"));

	Both([&](kit::Remote& r) { Ask(r.Close(kLauncherTitle)); });
	Both([&](kit::Remote& r) { Ask(r.Wait(kGoodbyeTitle, "shown", kPatienceMs)); });
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kGoodbyeTitle, "as it comes up"));
	Both([&](kit::Remote& r) { Ask(r.Click(kGoodbyeTitle, "Bye, Bye")); });
	EXPECT_EQ(fLauncher->Wait(kPatienceMs), 0) << Seen();
	EXPECT_EQ(fLauncher->Stderr(), "");
	EXPECT_EQ(fHeadless->Wait(kPatienceMs), 0) << fHeadless->Stderr();
}
