// SPDX-License-Identifier: MIT
// What a real compositor (weston, drawing with pixman on an Xvfb) shows of
// each of the launcher's windows holds, pixel for pixel, the frame the
// launcher drew: the whole frame, found on the output, after every change,
// including those that send the compositor a part of the window only (a
// button pressed, the focus moved). A part damaged a row off leaves a row of
// the window before on the output; compared whole, it shows.

#include "support/Weston.h"
#include "support/WindowImage.h"

using namespace tvk;

namespace {

const char* kWelcomeTitle = "Welcome to Tolvanek beta 0.1";
const char* kLauncherTitle = "Tolvanek beta 0.1";
const char* kCheckTitle = "Check BFS";
const char* kGoodbyeTitle = "Tks for trying";

// Each pixel is packed as red, green and blue from the high byte down, with the top byte 0, row
// after row: Rgb{255, 203, 0} becomes 0xFFCB00. Holds compares these numbers for equality, so the
// layout has to match that of the frames ReadPngImage gives.
WindowImage FromScreenshot(const Screenshot& shot)
{
	WindowImage image{shot.Width(), shot.Height(), {}};
	image.pixels.resize(size_t(shot.Width()) * size_t(shot.Height()));
	for (int y = 0; y < shot.Height(); y++) {
		for (int x = 0; x < shot.Width(); x++) {
			const Rgb c = shot.At(x, y);
			image.pixels[size_t(y) * size_t(shot.Width()) + size_t(x)] =
				uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
		}
	}
	return image;
}

// Whether `part` lies somewhere in `whole`, every pixel of it.
bool Holds(const WindowImage& whole, const WindowImage& part)
{
	// Without the check for an empty part, no row would be compared and the part would count as
	// found at the first place tried.
	if (part.Empty() || part.width > whole.width || part.height > whole.height)
		return false;
	// The last row and column where the part still fits are tried too: a part 100 high in an
	// output 768 high is tried down to top 668.
	for (int top = 0; top + part.height <= whole.height; top++) {
		for (int left = 0; left + part.width <= whole.width; left++) {
			bool same = true;
			// One differing row ends the comparison at this place.
			for (int y = 0; y < part.height && same; y++) {
				same = std::equal(part.pixels.begin() + ptrdiff_t(y) * part.width,
					part.pixels.begin() + ptrdiff_t(y + 1) * part.width,
					whole.pixels.begin() + ptrdiff_t(top + y) * whole.width + left);
			}
			if (same)
				return true;
		}
	}
	return false;
}

class WaylandFrames : public testing::TestWithParam<const char*> {
protected:
	void SetUp() override
	{
		const std::string missing = MissingPrograms({"weston", "Xvfb", "xdotool"});
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << ", which are not installed";
		fWeston = std::make_unique<Weston>();
		ASSERT_TRUE(fWeston->Ok()) << fWeston->Error();
		// The compositor's pointer into the output's corner, off every window.
		const ToolOutput moved =
			fWeston->Output().Tool({"xdotool", "mousemove_relative", "--", "-4000", "-4000"});
		ASSERT_TRUE(moved.Ok()) << moved.err;
		fs::copy(BinaryDir() / "volume", fDir.Path() / "volume", fs::copy_options::recursive);
		fs::create_directories(fDir.Path() / "automation");
		std::map<std::string, std::string> env = fWeston->ClientEnv();
		// The launcher's socket is awaited in this same directory below, so the two paths must
		// agree.
		env["KIT_AUTOMATION"] = (fDir.Path() / "automation").string();
		env["KIT_SCALE"] = GetParam();
		fLauncher = std::make_unique<Process>(
			std::vector<std::string>{(SourceDir() / "system" / "boot-volume").string(),
				(fDir.Path() / "volume").string(),
				(BinaryDir() / "src" / "launchcheckbfs").string()},
			env, fDir.Path());
		const std::string socket = kit::Remote::WaitForSocket(
			(fDir.Path() / "automation").string(), "launchcheckbfs", kPatienceMs);
		ASSERT_FALSE(socket.empty()) << "no automation socket\n" << fWeston->Log();
		std::string error;
		ASSERT_TRUE(fRemote.Connect(socket, &error)) << error;
		// On another backend the frames would say nothing about Wayland, so the test stops here.
		ASSERT_EQ(Ask(fRemote.Info())["backend"], "wayland");
	}

	// A reply without "ok" counts as failed. The failure is not fatal, and the reply is handed
	// back so that a caller can read a field of it.
	json Ask(const json& reply)
	{
		EXPECT_TRUE(reply.value("ok", false)) << reply.dump() << Seen();
		return reply;
	}

	// Needs both processes made: it dereferences the launcher and weston.
	std::string Seen() const
	{
		return "\nlauncher stderr:\n" + fLauncher->Stderr() + "\nweston:\n" + fWeston->Log();
	}

	// A refused screenshot gives an empty image instead of a test failure. Holds turns that down,
	// so ShowsItsFrame simply tries again.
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

	// Until the output holds the window's latest frame.
	void ShowsItsFrame(const std::string& title, const std::string& step)
	{
		// Kept outside the lambda so that the message below can give the size of the last frame
		// tried.
		WindowImage frame, output;
		const bool shown = WaitUntil(
			[&] {
				// Frame and output are both taken anew on each try, since the window may draw
				// again while the compositor catches up.
				frame = Frame(title);
				std::string error;
				output = FromScreenshot(fWeston->Output().Shoot(&error));
				return Holds(output, frame);
			},
			kPatienceMs, 100);
		ASSERT_TRUE(shown) << "\"" << title << "\" " << step << ": its " << frame.width << "x"
						   << frame.height << " frame is nowhere whole on the output" << Seen();
	}

	// Members are destroyed from the last to the first: the launcher goes before the compositor it
	// is a client of, and the directory both use files from goes last.
	TempDir fDir;
	std::unique_ptr<Weston> fWeston;
	std::unique_ptr<Process> fLauncher;
	kit::Remote fRemote;
	int fShots = 0;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Scales, WaylandFrames, testing::Values("1", "1.5", "2"),
	[](const testing::TestParamInfo<const char*>& info) {
		std::string name = std::string("Scale") + info.param;
		// GoogleTest allows no dot in a test name: "1.5" becomes Scale1_5.
		std::replace(name.begin(), name.end(), '.', '_');
		return name;
	});

TEST_P(WaylandFrames, TheOutputShowsEveryFrameWhole)
{
	Ask(fRemote.Wait(kWelcomeTitle, "shown", kPatienceMs));
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kWelcomeTitle, "as it comes up"));
	Ask(fRemote.Click(kWelcomeTitle, "Continue"));
	Ask(fRemote.Wait(kWelcomeTitle, "gone", kPatienceMs));
	Ask(fRemote.Wait(kLauncherTitle, "shown", kPatienceMs));
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kLauncherTitle, "as it comes up"));

	Ask(fRemote.Mouse(kLauncherTitle, "down", 35, 15));
	Ask(fRemote.WaitIdle(kLauncherTitle, kPatienceMs));
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kLauncherTitle, "with CheckBFS held down"));
	// The button is let go at another point than it was pressed; the check's alert is awaited only
	// after the click further down.
	Ask(fRemote.Mouse(kLauncherTitle, "moved", 160, 31));
	Ask(fRemote.Mouse(kLauncherTitle, "up", 160, 31));
	Ask(fRemote.WaitIdle(kLauncherTitle, kPatienceMs));
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kLauncherTitle, "with CheckBFS let go"));
	// Compared after each Tab, as a later repaint could cover a stale row.
	for (int step = 1; step <= 3; step++) {
		Ask(fRemote.Key(kLauncherTitle, "Tab"));
		Ask(fRemote.WaitIdle(kLauncherTitle, kPatienceMs));
		ASSERT_NO_FATAL_FAILURE(
			ShowsItsFrame(kLauncherTitle, "after " + std::to_string(step) + " Tab"));
	}

	Ask(fRemote.Click(kLauncherTitle, "CheckBFS"));
	Ask(fRemote.Wait(kCheckTitle, "shown", kPatienceMs));
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kCheckTitle, "as it comes up"));
	Ask(fRemote.Key(kCheckTitle, "Enter"));
	Ask(fRemote.Wait(kCheckTitle, "gone", kPatienceMs));
	Ask(fRemote.WaitIdle(kLauncherTitle, kPatienceMs));
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kLauncherTitle, "after the check"));

	Ask(fRemote.Close(kLauncherTitle));
	Ask(fRemote.Wait(kGoodbyeTitle, "shown", kPatienceMs));
	ASSERT_NO_FATAL_FAILURE(ShowsItsFrame(kGoodbyeTitle, "as it comes up"));
	// This answer ends the program, so its exit is awaited instead of the window's "gone".
	Ask(fRemote.Key(kGoodbyeTitle, "Enter"));
	EXPECT_EQ(fLauncher->Wait(kPatienceMs), 0) << Seen();
	// Read after the exit, when the output is complete. WAYLAND_DEBUG must stay unset here, as its
	// log would land on this stream.
	EXPECT_EQ(fLauncher->Stderr(), "");
}
