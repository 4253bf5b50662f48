// SPDX-License-Identifier: MIT
// The launcher against what goes wrong around it: logos that are damaged,
// hostile or not files at all, system tools that fail in every way a
// program can, a working directory that cannot take the report, a whole
// session under valgrind, long runs of rounds and messages, and sizes no
// window can have.
// ctest-label: threads

#include "support/LauncherTitles.h"
#include "support/Program.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

using namespace tvk;

namespace {

typedef std::vector<int> Rgb;
const Rgb kWhite = {255, 255, 255};

// The good logo: one colour a quadrant, so each corner of the logo's view
// shows which source pixel it came from.
const uint32_t kTopLeft = 0xd72d2d, kTopRight = 0xfac323, kBottomLeft = 0x23a050,
			   kBottomRight = 0x1e46be;
const std::vector<uint32_t> kQuadrants = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};

Rgb ToRgb(uint32_t c)
{
	return {int(c >> 16), int((c >> 8) & 0xff), int(c & 0xff)};
}

std::string GoodBmp()
{
	return MakeBmp(2, 2, kQuadrants);
}

// The same picture as a PNG, top row first.
std::string GoodPng()
{
	png_image image;
	std::memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = 2;
	image.height = 2;
	image.format = PNG_FORMAT_RGB;
	std::vector<uint8_t> pixels;
	for (uint32_t c : kQuadrants) {
		for (int v : ToRgb(c))
			pixels.push_back(uint8_t(v));
	}
	png_alloc_size_t size = 0;
	png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
	std::string out(size, '\0');
	if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
		return std::string();
	out.resize(size);
	return out;
}

void Put32(std::string& bytes, size_t at, uint32_t value)
{
	for (int i = 0; i < 4; i++)
		bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

void Put16(std::string& bytes, size_t at, uint16_t value)
{
	bytes[at] = char(value & 0xff);
	bytes[at + 1] = char(value >> 8);
}

// An 8-bit BMP of width x height with the given palette size and pixel data
// (compression 0, or 1 for RLE8), the data taken as it is.
std::string IndexedBmp(
	int width, int height, int colours, uint32_t compression, const std::string& data)
{
	std::string out(54, '\0');
	out[0] = 'B';
	out[1] = 'M';
	uint32_t offset = 54 + 4 * colours;
	Put32(out, 2, offset + uint32_t(data.size()));
	Put32(out, 10, offset);
	Put32(out, 14, 40);
	Put32(out, 18, uint32_t(width));
	Put32(out, 22, uint32_t(height));
	Put16(out, 26, 1);
	Put16(out, 28, 8);
	Put32(out, 30, compression);
	Put32(out, 34, uint32_t(data.size()));
	Put32(out, 46, uint32_t(colours));
	for (int i = 0; i < colours; i++)
		out += std::string{char(i * 40), char(i * 80), char(200), '\0'};
	return out + data;
}

std::string WithField32(std::string bytes, size_t at, uint32_t value)
{
	Put32(bytes, at, value);
	return bytes;
}

std::string WithField16(std::string bytes, size_t at, uint16_t value)
{
	Put16(bytes, at, value);
	return bytes;
}

// The good logo as a GIF of 3-bit LZW codes: a clear code before every two
// pixels keeps the code table from growing to 4 bits.
std::string GifOf(const std::vector<uint32_t>& codes)
{
	std::string out = "GIF89a";
	out += std::string("\x02\x00\x02\x00\xf1\x00\x00", 7); // 2 x 2, 4 colours
	for (uint32_t c : kQuadrants) {
		for (int v : ToRgb(c))
			out += char(v);
	}
	out += std::string("\x2c\0\0\0\0\x02\x00\x02\x00\x00\x02", 11);
	std::string data;
	uint32_t bits = 0;
	int count = 0;
	for (uint32_t code : codes) {
		bits |= code << count;
		for (count += 3; count >= 8; count -= 8, bits >>= 8)
			data += char(bits & 0xff);
	}
	if (count > 0)
		data += char(bits & 0xff);
	out += char(data.size()) + data + std::string("\0;", 2);
	return out;
}

const uint32_t kGifClear = 4, kGifEnd = 5;
std::string GoodGif()
{
	return GifOf({kGifClear, 0, 1, kGifClear, 2, 3, kGifEnd});
}
// Code 7 names a table entry not made yet: the LZW data is damaged.
std::string DamagedGif()
{
	return GifOf({kGifClear, 0, 7, 7, 7, 1, kGifEnd});
}

// A shell script standing in for a tool on the volume.
void WriteTool(const fs::path& path, const std::string& body,
	fs::perms perms = fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read)
{
	fs::create_directories(path.parent_path());
	WriteFile(path, "#!/bin/sh\n" + body + "\n");
	fs::permissions(path, perms);
}

// Reads the build's sanitizer setting: valgrind cannot run a sanitized
// program, and the sanitizers' own memory use hides the program's.
std::string SanitizerOfThisBuild()
{
	std::string cache = ReadFile(BinaryDir() / "CMakeCache.txt");
	const std::string key = "TVK_SANITIZE:STRING=";
	size_t at = cache.find(key);
	if (at == std::string::npos)
		return std::string();
	at += key.size();
	return cache.substr(at, cache.find('\n', at) - at);
}

bool HaveProgram(const std::string& name)
{
	return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// One launcher on a fresh volume of its own, driven headless through
// automation. The volume has a logo and tools only as a case puts them.
class Session {
public:
	explicit Session(const std::function<void(const fs::path& home)>& makeLogo = {},
		std::vector<std::string> prefix = {}, std::map<std::string, std::string> env = {})
	{
		fs::create_directories(Home());
		fs::create_directories(Bin());
		if (makeLogo)
			makeLogo(Home());
		fs::create_directories(Automation());
		std::vector<std::string> argv = {
			(SourceDir() / "system" / "boot-volume").string(), Volume().string()};
		argv.insert(argv.end(), prefix.begin(), prefix.end());
		argv.push_back((BinaryDir() / "src" / "launchcheckbfs").string());
		env["KIT_BACKEND"] = "headless";
		env["KIT_AUTOMATION"] = Automation().string();
		fProcess = std::make_unique<Process>(argv, env, fDir.Path());
		fSocket =
			kit::Remote::WaitForSocket(Automation().string(), "launchcheckbfs", kSocketWaitMs);
		std::string error;
		fConnected = !fSocket.empty() && fRemote.Connect(fSocket, &error);
	}

	static constexpr int kSocketWaitMs = 60000;
	static constexpr int kWaitMs = 60000;

	fs::path Volume() const { return fDir.Path() / "volume"; }
	fs::path Home() const { return Volume() / "home"; }
	fs::path Bin() const { return Volume() / "beos" / "bin"; }
	fs::path Automation() const { return fDir.Path() / "automation"; }
	fs::path Scratch() const { return fDir.Path(); }
	bool Connected() const { return fConnected; }
	Process& Proc() { return *fProcess; }
	// For requests that may fail without failing the test.
	kit::Remote& Remote() { return fRemote; }

	// The launcher's process id, as its socket is named.
	pid_t LauncherPid() const
	{
		std::string name = fs::path(fSocket).stem().string();
		return pid_t(std::atoi(name.substr(name.rfind('-') + 1).c_str()));
	}

	json Ask(const json& request)
	{
		json reply = fRemote.Request(request);
		EXPECT_TRUE(reply.value("ok", false))
			<< request.dump() << " -> " << reply.dump() << "\nstderr: " << fProcess->Stderr();
		return reply;
	}

	void WaitShown(const std::string& title)
	{
		Ask({{"cmd", "wait"}, {"title", title}, {"state", "shown"}, {"timeout_ms", kWaitMs}});
	}

	void WaitGone(const std::string& title)
	{
		Ask({{"cmd", "wait"}, {"title", title}, {"state", "gone"}, {"timeout_ms", kWaitMs}});
	}

	void WaitIdle()
	{
		Ask({{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"},
			{"timeout_ms", kWaitMs}});
	}

	void Click(const std::string& window, const std::string& label)
	{
		Ask({{"cmd", "click"}, {"window", window}, {"view", label}});
	}

	void Answer(const std::string& title, const std::string& button)
	{
		WaitShown(title);
		Click(title, button);
		WaitGone(title);
	}

	Rgb Pixel(float x, float y)
	{
		json reply = Ask({{"cmd", "pixel"}, {"window", kLauncherTitle}, {"x", x}, {"y", y}});
		return reply.value("rgb", Rgb());
	}

	json Windows() { return Ask({{"cmd", "windows"}}).value("windows", json::array()); }

	int CountShown(const std::string& title)
	{
		int count = 0;
		for (const json& w : Windows())
			count += w.value("title", "") == title && w.value("shown", false);
		return count;
	}

	// Through the welcome alert to an idle launcher window.
	void Start()
	{
		ASSERT_TRUE(fConnected) << fProcess->Stderr();
		Answer(kWelcomeTitle, "Continue");
		WaitShown(kLauncherTitle);
		WaitIdle();
	}

	// CheckBFS from the click to the launcher being idle again.
	void RunCheckBFS()
	{
		Click(kLauncherTitle, "CheckBFS");
		Answer(kCheckTitle, "Ok check it");
		WaitIdle();
	}

	void RunBootMan()
	{
		Click(kLauncherTitle, "BootMan");
		Answer(kBootManTitle, "Run it");
		WaitIdle();
	}

	int Close()
	{
		Ask({{"cmd", "close"}, {"window", kLauncherTitle}});
		WaitShown(kGoodbyeTitle);
		// The program may end before it answers the click that ends it.
		fRemote.Request({{"cmd", "click"}, {"window", kGoodbyeTitle}, {"view", "Bye, Bye"}});
		return fProcess->Wait(kWaitMs);
	}

	// Resident memory of the launcher, in KiB.
	long ResidentKiB() const { return StatusKiB("VmRSS:"); }

	// A figure of the launcher's /proc status, in KiB; -1 without it.
	long StatusKiB(const std::string& field) const
	{
		std::ifstream status("/proc/" + std::to_string(LauncherPid()) + "/status");
		for (std::string line; std::getline(status, line);) {
			if (line.rfind(field, 0) == 0)
				return std::atol(line.c_str() + field.size());
		}
		return -1;
	}

	// The launcher window's frame, as automation reports it: left, top,
	// right, bottom.
	std::vector<float> LauncherFrame()
	{
		for (const json& w : Windows()) {
			if (w.value("title", "") == kLauncherTitle)
				return w.value("frame", std::vector<float>());
		}
		return {};
	}

private:
	TempDir fDir;
	std::unique_ptr<Process> fProcess;
	kit::Remote fRemote;
	std::string fSocket;
	bool fConnected = false;
};

// --- hostile logos --------------------------------------------------------

enum class Shows { kBackground, kPicture };

struct LogoCase {
	const char* name;
	Shows shows;
	std::function<void(const fs::path& logo)> make;
	std::map<std::string, std::string> env = {}; // for the launcher
};

// The good logo, decoded by a translator that goes wrong as told.
LogoCase TranslatorCase(const char* name, const char* mode)
{
	return {name, Shows::kBackground, [](const fs::path& p) { WriteFile(p, GoodBmp()); },
		{{"KIT_TRANSLATOR", (BinaryDir() / "tests" / "fake-translator").string()},
			{"TVK_FAKE_TRANSLATOR", mode}, {"KIT_TRANSLATOR_TIMEOUT_MS", "500"}}};
}

void PrintTo(const LogoCase& c, std::ostream* out)
{
	*out << c.name;
}

std::string Truncated(size_t bytes)
{
	return GoodBmp().substr(0, bytes);
}

const LogoCase kLogoCases[] = {
	{"Missing", Shows::kBackground, [](const fs::path&) {}},
	{"Empty", Shows::kBackground, [](const fs::path& p) { WriteFile(p, ""); }},
	{"OneByte", Shows::kBackground, [](const fs::path& p) { WriteFile(p, "B"); }},
	{"TruncatedHeader", Shows::kBackground, [](const fs::path& p) { WriteFile(p, Truncated(20)); }},
	{"TruncatedPixels", Shows::kBackground, [](const fs::path& p) { WriteFile(p, Truncated(60)); }},
	{"WrongMagic", Shows::kBackground,
		[](const fs::path& p) { WriteFile(p, "XY" + GoodBmp().substr(2)); }},
	{"WidthZero", Shows::kBackground,
		[](const fs::path& p) { WriteFile(p, WithField32(GoodBmp(), 18, 0)); }},
	{"HeightZero", Shows::kBackground,
		[](const fs::path& p) { WriteFile(p, WithField32(GoodBmp(), 22, 0)); }},
	{"NegativeWidth", Shows::kBackground,
		[](const fs::path& p) { WriteFile(p, WithField32(GoodBmp(), 18, uint32_t(-2))); }},
	{"AbsurdSize", Shows::kBackground,
		[](const fs::path& p) {
			WriteFile(p, WithField32(WithField32(GoodBmp(), 18, 100000), 22, 100000));
		}},
	{"BitDepthSeven", Shows::kBackground,
		[](const fs::path& p) { WriteFile(p, WithField16(GoodBmp(), 28, 7)); }},
	// A run of 200 pixels in rows 2 wide, then a delta far past the end.
	{"RleOverrun", Shows::kBackground,
		[](const fs::path& p) {
			WriteFile(
				p, IndexedBmp(2, 2, 2, 1, std::string("\xc8\x01\x00\x02\x7f\x7f\x00\x01", 8)));
		}},
	// Two colours in the palette, pixels that index the 201st.
	{"PaletteIndexOutOfRange", Shows::kBackground,
		[](const fs::path& p) {
			WriteFile(p, IndexedBmp(2, 2, 2, 0, std::string("\xc8\xc8\0\0\xc8\xc8\0\0", 8)));
		}},
	{"Directory", Shows::kBackground, [](const fs::path& p) { fs::create_directory(p); }},
	// Opening a FIFO for reading would wait for a writer that never comes.
	{"Fifo", Shows::kBackground, [](const fs::path& p) { mkfifo(p.c_str(), 0644); }},
	{"SymlinkLoop", Shows::kBackground,
		[](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
	{"SymlinkToDevZero", Shows::kBackground,
		[](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
	// Unreadable even for root (who may read a file of mode 000): reading a
	// process's memory at address 0 fails with EIO.
	{"ReadFails", Shows::kBackground,
		[](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); }},
	{"PngNamedBmp", Shows::kPicture, [](const fs::path& p) { WriteFile(p, GoodPng()); }},
	{"TopDownRows", Shows::kPicture,
		[](const fs::path& p) {
			// Negative height: the same picture stored top row first.
			std::string bmp = MakeBmp(2, 2, {kBottomLeft, kBottomRight, kTopLeft, kTopRight});
			WriteFile(p, WithField32(bmp, 22, uint32_t(-2)));
		}},
	{"GifNamedBmp", Shows::kPicture, [](const fs::path& p) { WriteFile(p, GoodGif()); }},
	{"GifDamagedLzwData", Shows::kBackground,
		[](const fs::path& p) { WriteFile(p, DamagedGif()); }},
	TranslatorCase("TranslatorCrashes", "crashes"),
	TranslatorCase("TranslatorKilledMidDecode", "killed-mid-decode"),
	TranslatorCase("TranslatorHangs", "hangs"),
	TranslatorCase("TranslatorSizeLargerThanItsMemfd", "size-larger-than-memfd"),
	TranslatorCase("TranslatorSendsGarbage", "garbage"),
	{"TranslatorMissing", Shows::kBackground, [](const fs::path& p) { WriteFile(p, GoodBmp()); },
		{{"KIT_TRANSLATOR", "/nonexistent/kit-translator"}}},
};

class HostileLogo : public testing::TestWithParam<LogoCase> {};

TEST_P(HostileLogo, StartsAsUsualAndShowsOnlyWhatTheFileHolds)
{
	const LogoCase& c = GetParam();
	Session session([&](const fs::path& home) { c.make(home / "logo.bmp"); }, {}, c.env);
	session.Start();
	if (HasFatalFailure())
		return;

	struct Corner {
		float x, y;
		uint32_t colour;
	};
	const Corner corners[] = {{251, 0, kTopLeft}, {320, 0, kTopRight}, {251, 33, kBottomLeft},
		{320, 33, kBottomRight}, {290, 20, kBottomRight}};
	for (const Corner& corner : corners) {
		SCOPED_TRACE(testing::Message() << "(" << corner.x << ", " << corner.y << ")");
		Rgb expected = c.shows == Shows::kPicture ? ToRgb(corner.colour) : kWhite;
		EXPECT_EQ(session.Pixel(corner.x, corner.y), expected);
	}
	EXPECT_EQ(session.Proc().Stdout(), "");
	EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
	EXPECT_EQ(session.Proc().Stdout(), "");
	EXPECT_EQ(session.Proc().Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Logo, HostileLogo, testing::ValuesIn(kLogoCases),
	[](const testing::TestParamInfo<LogoCase>& info) { return std::string(info.param.name); });

// --- the tools failing ----------------------------------------------------

const size_t kBigReport = 20u << 20;

struct ToolCase {
	const char* name;
	const char* script; // empty: no tool at all
	bool executable;
	size_t reportBytes; // what the report holds afterwards
	const char* stderrHas; // what the shell says, or ""
};

void PrintTo(const ToolCase& c, std::ostream* out)
{
	*out << c.name;
}

const ToolCase kToolCases[] = {
	{"Missing", "", true, 0, "CheckBFS"},
	{"NotExecutable", "echo never", false, 0, "Permission denied"},
	{"KilledBySignal", "echo before\nkill -SEGV $$\necho after", true, 7, ""},
	{"WritesMegabytes", "head -c 20971520 /dev/zero | tr '\\0' x", true, kBigReport, ""},
	{"ExitsWithFailure", "echo problems\nexit 3", true, 9, ""},
};

class FailingTool : public testing::TestWithParam<ToolCase> {};

TEST_P(FailingTool, LauncherWaitsThenGoesOnAndTheReportHoldsWhatItWrote)
{
	const ToolCase& c = GetParam();
	Session session([&](const fs::path& home) {
		WriteFile(home / "logo.bmp", GoodBmp());
		fs::path bin = home.parent_path() / "beos" / "bin";
		if (c.script[0] != '\0') {
			WriteTool(bin / "CheckBFS", c.script,
				c.executable ? fs::perms::owner_all
							 : fs::perms::owner_read | fs::perms::owner_write);
		}
		WriteTool(bin / "bootman", "echo bootman > /boot/home/bootman.ran");
	});
	session.Start();
	if (HasFatalFailure())
		return;
	session.RunCheckBFS();

	fs::path report = session.Home() / "TVK_Report.txt";
	ASSERT_TRUE(fs::is_regular_file(report));
	EXPECT_EQ(fs::file_size(report), c.reportBytes);
	if (c.reportBytes == kBigReport) {
		std::string text = ReadFile(report);
		EXPECT_EQ(std::count(text.begin(), text.end(), 'x'), std::ptrdiff_t(kBigReport));
	}
	EXPECT_NE(session.Proc().Stderr().find(c.stderrHas), std::string::npos)
		<< session.Proc().Stderr();

	// The launcher goes on: the other tool runs, and the first once more.
	session.RunBootMan();
	EXPECT_EQ(ReadFile(session.Home() / "bootman.ran"), "bootman\n");
	session.RunCheckBFS();
	EXPECT_EQ(fs::file_size(report), c.reportBytes);
	EXPECT_EQ(session.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tool, FailingTool, testing::ValuesIn(kToolCases),
	[](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

// A tool that logs its start and end and in between waits, without using
// any CPU, for the test to write a line into its FIFO.
class HeldTool {
public:
	HeldTool(const fs::path& scratch, const fs::path& tool)
		: fFifo(scratch / "release.fifo"),
		  fLog(scratch / "tool.log")
	{
		mkfifo(fFifo.c_str(), 0600);
		WriteTool(tool,
			"echo start >> " + fLog.string() + "\nread line < " + fFifo.string() + "\necho end >> "
				+ fLog.string());
	}

	std::string Log() const { return ReadFile(fLog); }

	bool WaitStarts(size_t count)
	{
		return Eventually(
			[&] {
				std::string log = Log();
				size_t starts = 0;
				for (size_t at = 0; (at = log.find("start", at)) != std::string::npos; at++)
					starts++;
				return starts >= count;
			},
			Session::kWaitMs);
	}

	// Lets the one waiting run go on.
	void Release()
	{
		std::ofstream fifo(fFifo);
		fifo << "go\n";
	}

private:
	fs::path fFifo;
	fs::path fLog;
};

TEST(HeldTool, ClickWhileBusyRunsOnceAfterwardsNeverOverlapping)
{
	std::unique_ptr<HeldTool> tool;
	Session session([&](const fs::path& home) {
		WriteFile(home / "logo.bmp", GoodBmp());
		tool = std::make_unique<HeldTool>(
			home.parent_path().parent_path(), home.parent_path() / "beos" / "bin" / "CheckBFS");
	});
	session.Start();
	if (HasFatalFailure())
		return;
	session.Click(kLauncherTitle, "CheckBFS");
	session.Answer(kCheckTitle, "Ok check it");
	ASSERT_TRUE(tool->WaitStarts(1));

	// Clicked while the tool runs: queued, not answered yet.
	session.Click(kLauncherTitle, "CheckBFS");
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	EXPECT_EQ(session.CountShown(kCheckTitle), 0);
	EXPECT_EQ(tool->Log(), "start\n");

	tool->Release();
	session.Answer(kCheckTitle, "Ok check it");
	ASSERT_TRUE(tool->WaitStarts(2));
	tool->Release();
	session.WaitIdle();
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	EXPECT_EQ(tool->Log(), "start\nend\nstart\nend\n");
	EXPECT_EQ(session.CountShown(kCheckTitle), 0);
	std::string out = session.Proc().Stdout();
	size_t launches = 0;
	for (size_t at = 0; (at = out.find("BMessage('Lnch')", at)) != std::string::npos; at++)
		launches++;
	EXPECT_EQ(launches, 2u) << out;
	EXPECT_EQ(session.Close(), 0);
}

TEST(HeldTool, ClosingWhileItRunsSaysGoodbyeOnceAfterItEnds)
{
	std::unique_ptr<HeldTool> tool;
	Session session([&](const fs::path& home) {
		WriteFile(home / "logo.bmp", GoodBmp());
		tool = std::make_unique<HeldTool>(
			home.parent_path().parent_path(), home.parent_path() / "beos" / "bin" / "bootman");
	});
	session.Start();
	if (HasFatalFailure())
		return;
	session.Click(kLauncherTitle, "BootMan");
	session.Answer(kBootManTitle, "Run it");
	ASSERT_TRUE(tool->WaitStarts(1));

	// The user closes the window twice while it cannot answer.
	session.Ask({{"cmd", "close"}, {"window", kLauncherTitle}});
	session.Ask({{"cmd", "close"}, {"window", kLauncherTitle}});
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	EXPECT_EQ(session.CountShown(kGoodbyeTitle), 0);

	tool->Release();
	session.WaitShown(kGoodbyeTitle);
	// Every goodbye alert that is ever shown, by window id, until the end.
	std::set<int> goodbyes;
	auto look = [&] {
		for (const json& w : session.Windows()) {
			if (w.value("title", "") == kGoodbyeTitle && w.value("shown", false))
				goodbyes.insert(w.value("id", -1));
		}
	};
	for (int i = 0; i < 20; i++) {
		look();
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	session.Remote().Request({{"cmd", "click"}, {"window", kGoodbyeTitle}, {"view", "Bye, Bye"}});
	// After the click the program ends; a second goodbye would show first.
	for (int i = 0; i < 200 && session.Proc().Running(); i++) {
		json reply = session.Remote().Request({{"cmd", "windows"}});
		for (const json& w : reply.value("windows", json::array())) {
			if (w.value("title", "") == kGoodbyeTitle && w.value("shown", false))
				goodbyes.insert(w.value("id", -1));
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	EXPECT_EQ(session.Proc().Wait(Session::kWaitMs), 0);
	EXPECT_EQ(goodbyes.size(), 1u);
	EXPECT_EQ(tool->Log(), "start\nend\n");
}

// --- the working directory cannot take the report ----------------------------

struct DirectoryCase {
	const char* name;
	// Run inside the sandbox before the launcher, or empty.
	std::vector<std::string> prefix;
	std::function<void(Session&)> spoil; // after the start
	const char* stderrHas;
};

void PrintTo(const DirectoryCase& c, std::ostream* out)
{
	*out << c.name;
}

// Whatever the volume holds, as a sorted listing, to show nothing was added.
std::string Listing(const fs::path& dir)
{
	std::vector<std::string> names;
	std::error_code ignored;
	for (auto it = fs::recursive_directory_iterator(dir, ignored);
		 it != fs::recursive_directory_iterator(); it.increment(ignored))
		names.push_back(fs::relative(it->path(), dir).string());
	std::sort(names.begin(), names.end());
	std::string out;
	for (const std::string& n : names)
		out += n + "\n";
	return out;
}

const DirectoryCase kDirectoryCases[] = {
	// Root may write anywhere, so the home is made a read-only mount (and
	// entered again: the directory entered before is the one below it).
	{"ReadOnly",
		{"sh", "-c",
			"mount --bind /boot/home /boot/home && "
			"mount -o remount,bind,ro /boot/home && cd /boot/home && exec \"$0\""},
		{}, "Read-only file system"},
	{"DeletedWhileRunning", {}, [](Session& s) { fs::remove_all(s.Home()); }, "TVK_Report.txt"},
	{"ReportIsADirectory", {},
		[](Session& s) { fs::create_directory(s.Home() / "TVK_Report.txt"); }, "Is a directory"},
};

class UnwritableHome : public testing::TestWithParam<DirectoryCase> {};

TEST_P(UnwritableHome, ShellComplainsLauncherGoesOnNothingIsWritten)
{
	const DirectoryCase& c = GetParam();
	Session session(
		[&](const fs::path& home) {
			WriteFile(home / "logo.bmp", GoodBmp());
			WriteTool(home.parent_path() / "beos" / "bin" / "CheckBFS", "echo report");
			WriteTool(home.parent_path() / "beos" / "bin" / "bootman", "true");
		},
		c.prefix);
	if (!session.Connected() && !c.prefix.empty())
		GTEST_SKIP() << "cannot make a read-only mount here: " << session.Proc().Stderr();
	session.Start();
	if (HasFatalFailure())
		return;
	if (c.spoil)
		c.spoil(session);
	std::string before = Listing(session.Volume());

	session.RunCheckBFS();
	EXPECT_NE(session.Proc().Stderr().find(c.stderrHas), std::string::npos)
		<< session.Proc().Stderr();
	EXPECT_EQ(Listing(session.Volume()), before);
	session.RunBootMan();
	EXPECT_EQ(session.Pixel(251, 0), ToRgb(kTopLeft));
	EXPECT_EQ(session.Close(), 0);
	EXPECT_EQ(Listing(session.Volume()), before);
}

INSTANTIATE_TEST_SUITE_P(Home, UnwritableHome, testing::ValuesIn(kDirectoryCases),
	[](const testing::TestParamInfo<DirectoryCase>& info) { return std::string(info.param.name); });

// --- a whole session under valgrind -----------------------------------------

TEST(Valgrind, WholeSessionLeaksNothingAndTouchesNoBadMemory)
{
	if (!SanitizerOfThisBuild().empty())
		GTEST_SKIP() << "valgrind cannot run a sanitizer build";
	if (!HaveProgram("valgrind"))
		GTEST_SKIP() << "valgrind is not installed";
	TempDir logs;
	fs::path log = logs.Path() / "valgrind.log";
	std::vector<std::string> valgrind = {"valgrind", "--tool=memcheck", "--error-exitcode=99",
		"--leak-check=full", "--show-leak-kinds=definite,indirect",
		"--errors-for-leak-kinds=definite,indirect", "--track-fds=no",
		"--suppressions=" + (SourceDir() / "tests" / "sanitizers" / "valgrind.supp").string(),
		"--log-file=" + log.string()};
	Session session(
		[](const fs::path& home) {
			WriteFile(home / "logo.bmp", GoodBmp());
			WriteTool(home.parent_path() / "beos" / "bin" / "CheckBFS", "echo checked");
			WriteTool(home.parent_path() / "beos" / "bin" / "bootman", "true");
		},
		valgrind);
	session.Start();
	if (HasFatalFailure())
		return;
	session.RunCheckBFS();
	session.RunBootMan();
	session.Ask({{"cmd", "resize"}, {"window", kLauncherTitle}, {"width", 420}, {"height", 165}});
	session.WaitIdle();
	EXPECT_EQ(session.Pixel(420, 133), ToRgb(kBottomRight));
	EXPECT_EQ(session.Close(), 0) << ReadFile(log);

	std::string report = ReadFile(log);
	std::istringstream lines(report);
	for (std::string line; std::getline(lines, line);) {
		for (const char* figure : {"total heap usage", "definitely lost", "indirectly lost",
				 "possibly lost", "suppressed:", "ERROR SUMMARY"}) {
			if (line.find(figure) != std::string::npos)
				std::printf("[ figures  ] %s\n", line.c_str());
		}
	}
	EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
	EXPECT_EQ(report.find("definitely lost: "), report.find("definitely lost: 0 bytes")) << report;
	EXPECT_EQ(report.find("indirectly lost: "), report.find("indirectly lost: 0 bytes")) << report;
}

// --- no decoder in the launcher ----------------------------------------------

// The logo is decoded in a translator process: once it shows, the launcher
// (headless here, so no SDL backend either) has mapped no image decoder's
// library, nor SDL2 (libSDL2 names SDL2_image too).
TEST(Translator, LauncherShowingItsLogoMapsNoDecoder)
{
	Session session([](const fs::path& home) { WriteFile(home / "logo.bmp", GoodBmp()); });
	session.Start();
	if (HasFatalFailure())
		return;
	ASSERT_EQ(session.Pixel(251, 0), ToRgb(kTopLeft));
	std::string maps = ReadFile("/proc/" + std::to_string(session.LauncherPid()) + "/maps");
	ASSERT_FALSE(maps.empty());
	for (const char* library :
		{"libSDL2", "libjpeg", "libtiff", "libwebp", "libgif", "libLerc", "libjbig", "libdeflate"})
		EXPECT_EQ(maps.find(library), std::string::npos) << library;
	EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
}

// --- load -------------------------------------------------------------------

int EnvCount(const char* name, int fallback)
{
	const char* value = std::getenv(name);
	return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

TEST(Load, ManyCheckBFSRoundsKeepMemoryFlat)
{
	const int rounds = EnvCount("TVK_LOAD_ROUNDS", 1000);
	const int window = std::min(100, rounds / 2);
	Session session([](const fs::path& home) {
		WriteFile(home / "logo.bmp", GoodBmp());
		WriteTool(home.parent_path() / "beos" / "bin" / "CheckBFS", "echo checked");
	});
	session.Start();
	if (HasFatalFailure())
		return;
	long first = 0, last = 0;
	for (int i = 0; i < rounds && !HasFailure(); i++) {
		session.RunCheckBFS();
		if (i == window - 1)
			first = session.ResidentKiB();
	}
	last = session.ResidentKiB();
	std::string out = session.Proc().Stdout();
	size_t launches = 0;
	for (size_t at = 0; (at = out.find("BMessage('Lnch')", at)) != std::string::npos; at++)
		launches++;
	EXPECT_EQ(launches, size_t(rounds));
	EXPECT_EQ(ReadFile(session.Home() / "TVK_Report.txt"), "checked\n");
	std::printf("[ figures  ] %d CheckBFS rounds: resident %ld KiB after %d, %ld KiB after %d\n",
		rounds, first, window, last, rounds);
	// Growth that is not bounded shows over hundreds of rounds as many
	// kilobytes a round; sanitizers keep freed memory, so only plain builds tell.
	if (SanitizerOfThisBuild().empty()) {
		EXPECT_LT(last - first, 4096)
			<< "resident memory grew from " << first << " KiB to " << last << " KiB";
	}
	EXPECT_EQ(session.Close(), 0);
}

// A message code of four printable characters for each number: every one
// different, so that order shows in the log.
std::string CodeFor(int n)
{
	static const char kAlphabet[] =
		"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
	std::string code = "m";
	for (int i = 0; i < 3; i++) {
		code.push_back(kAlphabet[n % 62]);
		n /= 62;
	}
	return code;
}

TEST(Load, ForeignMessagesAreEachLoggedOnceInOrder)
{
	const int count = EnvCount("TVK_LOAD_MESSAGES", 100000);
	Session session([](const fs::path& home) { WriteFile(home / "logo.bmp", GoodBmp()); });
	session.Start();
	if (HasFatalFailure())
		return;
	json probe =
		session.Remote().Request({{"cmd", "post"}, {"window", kLauncherTitle}, {"what", "zzzz"}});
	ASSERT_TRUE(probe.value("ok", false)) << "automation refused a post: " << probe.dump();
	long first = 0;
	for (int i = 0; i < count && !HasFailure(); i++) {
		session.Ask({{"cmd", "post"}, {"window", kLauncherTitle}, {"what", CodeFor(i)}});
		if (i == count / 10)
			first = session.ResidentKiB();
	}
	session.WaitIdle();
	ASSERT_TRUE(Eventually(
		[&] {
			return session.Proc().Stdout().find("BMessage('" + CodeFor(count - 1) + "')")
				!= std::string::npos;
		},
		Session::kWaitMs));
	long last = session.ResidentKiB();

	std::istringstream out(session.Proc().Stdout());
	std::vector<std::string> codes;
	for (std::string line; std::getline(out, line);) {
		size_t at = line.find("Performing....:  BMessage('");
		if (at != std::string::npos)
			codes.push_back(line.substr(at + 27, 4));
	}
	ASSERT_EQ(codes.size(), size_t(count) + 1);
	EXPECT_EQ(codes[0], "zzzz");
	for (int i = 0; i < count; i++) {
		if (codes[i + 1] != CodeFor(i)) {
			ADD_FAILURE() << "message " << i << " logged as " << codes[i + 1];
			break;
		}
	}
	std::printf("[ figures  ] %d messages: resident %ld KiB after %d, %ld KiB after all\n", count,
		first, count / 10, last);
	if (SanitizerOfThisBuild().empty()) {
		EXPECT_LT(last - first, 4096);
	}
	EXPECT_EQ(session.Close(), 0);
}

// --- sizes no window can have --------------------------------------------

// The largest a window's content may be, as BRect::Width() says it.
const float kLargestExtent = 8191;

struct HugeSizeCase {
	const char* name;
	float width, height;
};

void PrintTo(const HugeSizeCase& c, std::ostream* out)
{
	*out << c.name;
}

const HugeSizeCase kHugeSizes[] = {
	{"BothSides", 100000, 100000},
	{"OneSideBeyondAnyPixelCount", 400, 1e30f},
};

class HugeSize : public testing::TestWithParam<HugeSizeCase> {};

TEST_P(HugeSize, AutomationResizeIsBoundedAndTheLauncherGoesOn)
{
	const HugeSizeCase& c = GetParam();
	Session session([](const fs::path& home) { WriteFile(home / "logo.bmp", GoodBmp()); });
	session.Start();
	if (HasFatalFailure())
		return;
	session.Ask(
		{{"cmd", "resize"}, {"window", kLauncherTitle}, {"width", c.width}, {"height", c.height}});
	// The window bounds the size when its thread takes the resize, and then
	// tells the display: the frame the display shows settles after that.
	std::vector<float> frame;
	const float width = std::min(c.width, kLargestExtent);
	const float height = std::min(c.height, kLargestExtent);
	EXPECT_TRUE(Eventually([&] {
		frame = session.LauncherFrame();
		return frame.size() == 4u && frame[2] - frame[0] == width && frame[3] - frame[1] == height;
	})) << session.Proc().Stderr();
	ASSERT_EQ(frame.size(), 4u) << session.Proc().Stderr();
	session.WaitIdle();
	// Drawn at that size: the logo's top-right quadrant at the new right edge.
	EXPECT_EQ(session.Pixel(frame[2] - frame[0] - 3, 3), ToRgb(kTopRight));
	EXPECT_EQ(session.Close(), 0) << session.Proc().Stderr();
}

INSTANTIATE_TEST_SUITE_P(Automation, HugeSize, testing::ValuesIn(kHugeSizes),
	[](const testing::TestParamInfo<HugeSizeCase>& info) { return info.param.name; });

// The launcher with too little memory left for the largest window's pixels.
TEST(HugeSize, WindowWithoutMemoryForItKeepsItsSizeAndSaysSoOnce)
{
	if (!SanitizerOfThisBuild().empty())
		GTEST_SKIP() << "sanitizers do not run under a limit of address space";
	Session session([](const fs::path& home) { WriteFile(home / "logo.bmp", GoodBmp()); });
	session.Start();
	if (HasFatalFailure())
		return;
	const std::vector<float> before = session.LauncherFrame();
	const long mappedKiB = session.StatusKiB("VmSize:");
	ASSERT_GT(mappedKiB, 0);
	// Room for what it does, not for 8192 × 8192 pixels (256 MiB).
	const rlimit tight = {rlim_t(mappedKiB + 160 * 1024) * 1024, RLIM_INFINITY};
	ASSERT_EQ(prlimit(session.LauncherPid(), RLIMIT_AS, &tight, nullptr), 0) << strerror(errno);
	session.Ask(
		{{"cmd", "resize"}, {"window", kLauncherTitle}, {"width", 100000}, {"height", 100000}});
	// The window says so when its thread has taken the resize; the display's
	// frame comes back to the size it kept after that.
	const std::string said = "window \"Tolvanek beta 0.1\" keeps its size";
	EXPECT_TRUE(Eventually([&] {
		return session.Proc().Stderr().find(said) != std::string::npos
			&& session.LauncherFrame() == before;
	})) << session.Proc().Stderr();
	session.WaitIdle();
	EXPECT_EQ(session.LauncherFrame(), before);
	const std::string err = session.Proc().Stderr();
	EXPECT_NE(err.find(said), std::string::npos) << err;
	EXPECT_EQ(err.find(said), err.rfind(said)) << err;
	EXPECT_EQ(session.Pixel(320, 0), ToRgb(kTopRight));
	const rlimit free = {RLIM_INFINITY, RLIM_INFINITY};
	ASSERT_EQ(prlimit(session.LauncherPid(), RLIMIT_AS, &free, nullptr), 0) << strerror(errno);
	EXPECT_EQ(session.Close(), 0) << err;
}

} // namespace
