// SPDX-License-Identifier: MIT
// ctest-label: threads
// BTranslationUtils::GetBitmap through the translator process: real images
// made by ImageMagick decode to what ImageMagick itself reads from them; a
// translator that crashes, hangs, lies or is not there costs a NULL bitmap
// and nothing else; and the translator's sandbox kills what it must.
#include <Application.h>
#include <Bitmap.h>
#include <TranslationUtils.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <jpeglib.h>
#include <linux/landlock.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Capture.h"
#include "support/Program.h"
#include "translation/Descriptors.h"
#include "translation/Translator.h"
#include "translation/TranslatorProtocol.h"

using namespace tvk;

namespace {

fs::path FakeTranslator()
{
	return BinaryDir() / "tests" / "fake-translator";
}
fs::path SandboxProbe()
{
	return BinaryDir() / "tests" / "sandbox-probe";
}

// Sets environment variables for one test and puts them back afterwards.
class ScopedEnv {
public:
	ScopedEnv(std::map<std::string, std::string> values)
	{
		for (const auto& [name, value] : values) {
			const char* old = std::getenv(name.c_str());
			fSaved.emplace_back(name, old != nullptr, old != nullptr ? old : "");
			setenv(name.c_str(), value.c_str(), 1);
		}
	}
	~ScopedEnv()
	{
		for (const auto& [name, had, value] : fSaved) {
			if (had)
				setenv(name.c_str(), value.c_str(), 1);
			else
				unsetenv(name.c_str());
		}
	}

private:
	std::vector<std::tuple<std::string, bool, std::string>> fSaved;
};

// Whether this process has a child, running or not yet reaped. Reaps none:
// the kit reaps its translators itself.
bool HasChildren()
{
	siginfo_t info = {};
	return !(waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD);
}

// A window on the headless screen, shown: its first frame drawn, the
// application's spare translator follows.
void ShowAWindow()
{
	(new BWindow(BRect(20, 20, 119, 79), "Spare", B_TITLED_WINDOW, 0))->Show();
}

uint32 PixelAt(const BBitmap* bitmap, int x, int y)
{
	const uint8* row = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
	uint32 pixel;
	std::memcpy(&pixel, row + x * 4, 4);
	return pixel;
}

// --- a translator gone wrong ---------------------------------------------------

struct FaultCase {
	const char* name;
	std::map<std::string, std::string> env; // besides a short timeout
	bool decodes; // the one control case: a good answer from the fake
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
	*out << c.name;
}

std::map<std::string, std::string> Fake(const char* mode)
{
	return {{"KIT_TRANSLATOR", FakeTranslator().string()}, {"TVK_FAKE_TRANSLATOR", mode}};
}

const FaultCase kFaultCases[] = {
	{"GoodAnswer", Fake("good"), true},
	{"GetsOnlyTheImageAndItsSocket", Fake("only-its-descriptors"), true},
	{"AnswersThenHangs", Fake("answers-then-hangs"), true},
	{"Hangs", Fake("hangs"), false},
	{"BusyLoops", Fake("busy-loop"), false},
	{"Crashes", Fake("crashes"), false},
	{"KilledMidDecode", Fake("killed-mid-decode"), false},
	{"ExitsEarly", Fake("exits-early"), false},
	{"SendsGarbage", Fake("garbage"), false},
	{"SendsShortAnswer", Fake("short-answer"), false},
	{"SizeLargerThanItsMemfd", Fake("size-larger-than-memfd"), false},
	{"SizeBeyondTheKitsLimits", Fake("size-beyond-limits"), false},
	{"RowShorterThanItsPixels", Fake("row-shorter-than-pixels"), false},
	{"MemfdUnsealed", Fake("unsealed"), false},
	{"MemfdMayStillShrink", Fake("may-still-shrink"), false},
	{"PipeInPlaceOfMemfd", Fake("pipe-for-memfd"), false},
	{"TwoDescriptors", Fake("two-descriptors"), false},
	{"NoDescriptor", Fake("no-descriptor"), false},
	{"Missing", {{"KIT_TRANSLATOR", "/nonexistent/kit-translator"}}, false},
	{"NotExecutable", {{"KIT_TRANSLATOR", (SourceDir() / "README.md").string()}}, false},
	{"ADirectory", {{"KIT_TRANSLATOR", SourceDir().string()}}, false},
};

class TranslatorFault : public testing::TestWithParam<FaultCase> {
protected:
	void SetUp() override
	{
		fImage = fDir.Path() / "logo.bmp";
		WriteFile(fImage, MakeBmp(2, 2, {1, 2, 3, 4}));
	}

	TempDir fDir;
	fs::path fImage;
};

TEST_P(TranslatorFault, GivesNullInTimeSilentlyAndLeavesNoChild)
{
	const FaultCase& c = GetParam();
	std::map<std::string, std::string> env = c.env;
	env["KIT_TRANSLATOR_TIMEOUT_MS"] = "400";
	ScopedEnv scoped(env);
	unsetenv("KIT_DEBUG");
	// Not close-on-exec: a translator would inherit it unless the kit
	// closes what it should not have.
	int stray = open("/dev/null", O_RDONLY);

	BBitmap* bitmap = nullptr;
	auto start = std::chrono::steady_clock::now();
	std::string err;
	std::string out = Capture(stdout, [&] {
		err = Capture(stderr, [&] { bitmap = BTranslationUtils::GetBitmap(fImage.c_str()); });
	});
	double seconds =
		std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	close(stray);

	if (c.decodes) {
		ASSERT_NE(bitmap, nullptr);
		EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 1, 1));
		EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xffd72d2du);
		EXPECT_EQ(PixelAt(bitmap, 1, 1), 0xff1e46beu);
	} else {
		EXPECT_EQ(bitmap, nullptr);
	}
	delete bitmap;
	// The timeout, and some room for a loaded machine; no test waits 10 s.
	EXPECT_LT(seconds, 5.0);
	EXPECT_EQ(out, "");
	EXPECT_EQ(err, "");
	EXPECT_FALSE(HasChildren());
}

INSTANTIATE_TEST_SUITE_P(GetBitmap, TranslatorFault, testing::ValuesIn(kFaultCases),
	[](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The kit's children are its own business: a program's own system() gets
// its tool's status while images load on other threads, and the program's
// SIGCHLD disposition stays as it was.
TEST(GetBitmap, LeavesTheProgramsOwnChildrenAlone)
{
	TempDir dir;
	fs::path image = dir.Path() / "logo.bmp";
	WriteFile(image, MakeBmp(2, 2, {1, 2, 3, 4}));
	struct sigaction before = {};
	sigaction(SIGCHLD, nullptr, &before);

	std::atomic<bool> stop = false;
	std::atomic<int> decoded = 0;
	std::thread loader([&] {
		while (!stop) {
			BBitmap* bitmap = BTranslationUtils::GetBitmap(image.c_str());
			decoded += bitmap != nullptr;
			delete bitmap;
		}
	});
	for (int round = 0; round < 20; round++) {
		int status = std::system("exit 7");
		ASSERT_TRUE(WIFEXITED(status)) << round;
		EXPECT_EQ(WEXITSTATUS(status), 7) << round;
	}
	stop = true;
	loader.join();
	EXPECT_GT(decoded, 0);

	struct sigaction after = {};
	sigaction(SIGCHLD, nullptr, &after);
	EXPECT_EQ(after.sa_handler, before.sa_handler);
	EXPECT_FALSE(HasChildren());
}

// A program with a BApplication has a translator started ahead once its
// first window has drawn, which the first image uses and a fresh one
// replaces; none outlives the application.
TEST(SpareTranslator, StartsWithTheApplicationServesOneImageAndEndsWithIt)
{
	TempDir dir;
	fs::path image = dir.Path() / "logo.bmp";
	WriteFile(image, MakeBmp(2, 2, {1, 2, 3, 4}));
	ScopedEnv scoped({{"KIT_BACKEND", "headless"}, {"KIT_TRANSLATOR", FakeTranslator().string()},
		{"TVK_FAKE_TRANSLATOR", "good"}});
	{
		BApplication app("application/x-vnd.tvk-translator-test");
		ShowAWindow();
		ASSERT_TRUE(Eventually(HasChildren)) << "no translator was started ahead";
		for (int round = 0; round < 3; round++) {
			BBitmap* bitmap = BTranslationUtils::GetBitmap(image.c_str());
			ASSERT_NE(bitmap, nullptr) << round;
			EXPECT_EQ(PixelAt(bitmap, 1, 0), 0xfffac323u) << round;
			delete bitmap;
		}
		// A spare started for another translator is not used for this one.
		ScopedEnv other({{"TVK_FAKE_TRANSLATOR", "crashes"},
			{"KIT_TRANSLATOR", (BinaryDir() / "kit" / "kit-translator").string()}});
		BBitmap* bitmap = BTranslationUtils::GetBitmap(image.c_str());
		ASSERT_NE(bitmap, nullptr);
		EXPECT_EQ(PixelAt(bitmap, 1, 0) & 0xffffff, 2u);
		delete bitmap;
	}
	EXPECT_FALSE(HasChildren());
}

// A program that shows no window starts no translator before it asks for
// an image, and its image still decodes.
TEST(SpareTranslator, NoneBeforeTheFirstFrame)
{
	TempDir dir;
	fs::path image = dir.Path() / "logo.bmp";
	WriteFile(image, MakeBmp(2, 2, {1, 2, 3, 4}));
	ScopedEnv scoped(std::map<std::string, std::string>{{"KIT_BACKEND", "headless"}});
	{
		BApplication app("application/x-vnd.tvk-translator-test");
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		EXPECT_FALSE(HasChildren()) << "a translator was started before anything was shown";
		BBitmap* bitmap = BTranslationUtils::GetBitmap(image.c_str());
		ASSERT_NE(bitmap, nullptr);
		EXPECT_EQ(PixelAt(bitmap, 1, 0) & 0xffffff, 2u);
		delete bitmap;
	}
	EXPECT_FALSE(HasChildren());
}

// The spare that replaces a used one ends, and is reaped, when no image
// comes for it; the application's first spare waits.
TEST(SpareTranslator, ReplacementEndsWhenIdle)
{
	TempDir dir;
	fs::path image = dir.Path() / "logo.bmp";
	WriteFile(image, MakeBmp(2, 2, {1, 2, 3, 4}));
	ScopedEnv scoped({{"KIT_TRANSLATOR_IDLE_MS", "100"}, {"KIT_BACKEND", "headless"}});
	BApplication app("application/x-vnd.tvk-translator-test");
	ShowAWindow();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	EXPECT_TRUE(HasChildren()) << "the first spare did not wait";
	BBitmap* bitmap = BTranslationUtils::GetBitmap(image.c_str());
	ASSERT_NE(bitmap, nullptr);
	delete bitmap;
	EXPECT_TRUE(Eventually([] { return !HasChildren(); })) << "an idle spare was left";
	// And the next image still decodes, with a translator of its own.
	bitmap = BTranslationUtils::GetBitmap(image.c_str());
	EXPECT_NE(bitmap, nullptr);
	delete bitmap;
}

// --- answers at the edges of what is allowed ------------------------------------

// An answer as a translator sends it, one number at a time off by a little
// from what it describes; kit::ReceiveBitmap is to take exactly the ones
// that describe their pixels and the kit's limits allow.
struct EdgeCase {
	const char* name;
	int messageBytes; // off the reply's size
	uint32 width;
	uint32 height;
	uint64 bytesPerRow;
	int64 memfdBytes; // off bytesPerRow x height
	bool decodes;
};

void PrintTo(const EdgeCase& c, std::ostream* out)
{
	*out << c.name;
}

const EdgeCase kEdgeCases[] = {
	{"Exact", 0, 3, 2, 12, 0, true},
	{"MessageOneByteShort", -1, 3, 2, 12, 0, false},
	{"MessageOneByteLong", 1, 3, 2, 12, 0, false},
	{"MemfdOneByteShort", 0, 3, 2, 12, -1, false},
	{"MemfdLongerThanItsPixels", 0, 3, 2, 12, 4096, true},
	{"RowPaddedToTheMost", 0, 3, 2, 12 + 60, 0, true},
	{"RowPaddedOneWordTooMuch", 0, 3, 2, 12 + 64, 0, false},
	{"RowOneWordShort", 0, 3, 2, 8, 0, false},
	{"RowOneByteLong", 0, 3, 2, 13, 0, false},
	{"RowOneByteShort", 0, 3, 2, 11, 0, false},
	{"WidthZero", 0, 0, 2, 0, 16, false},
	{"HeightZero", 0, 3, 0, 12, 16, false},
	{"WidestAllowed", 0, 16384, 1, 65536, 0, true},
	{"OnePixelWiderThanAllowed", 0, 16385, 1, 65540, 0, false},
	{"OneRowMoreThanTheMemoryAllows", 0, 8192, 8193, 32768, 0, false},
};

class ReplyEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(ReplyEdge, IsTakenOnlyWhenItDescribesItsPixelsExactly)
{
	const EdgeCase& c = GetParam();
	int pair[2];
	ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
	kit::Fd ours(pair[0]);
	kit::Fd theirs(pair[1]);

	// Every byte of the pixels differs from its neighbours, so a row read
	// at the wrong stride shows.
	uint64 length = c.bytesPerRow * c.height + uint64(c.memfdBytes);
	kit::Fd memfd(memfd_create("edge-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING));
	ASSERT_EQ(ftruncate(memfd.Get(), off_t(length)), 0);
	std::vector<uint8> pixels(std::min<uint64>(length, 1 << 20));
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = uint8(i * 7 + i / 251);
	ASSERT_EQ(pwrite(memfd.Get(), pixels.data(), pixels.size(), 0), ssize_t(pixels.size()));
	ASSERT_EQ(fcntl(memfd.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE), 0);

	kit::TranslatorReply reply = {};
	reply.magic = kit::kTranslatorReplyMagic;
	reply.status = kit::kTranslatorDecoded;
	reply.width = c.width;
	reply.height = c.height;
	reply.bytesPerRow = c.bytesPerRow;
	std::string message(reinterpret_cast<const char*>(&reply), sizeof(reply));
	message.resize(size_t(int(sizeof(reply)) + c.messageBytes), '\0');
	ASSERT_TRUE(
		kit::SendWithDescriptor(theirs.Get(), message.data(), message.size(), memfd.Get(), 0));

	std::string error;
	std::unique_ptr<BBitmap> bitmap(kit::ReceiveBitmap(
		ours.Get(), std::chrono::steady_clock::now() + std::chrono::seconds(5), &error));
	if (!c.decodes) {
		EXPECT_EQ(bitmap, nullptr);
		EXPECT_NE(error, "");
		return;
	}
	ASSERT_NE(bitmap, nullptr) << error;
	ASSERT_EQ(bitmap->Bounds(), BRect(0, 0, c.width - 1, c.height - 1));
	int wrong = 0;
	for (uint32 y = 0; y < c.height; y++) {
		for (uint32 x = 0; x < c.width; x++) {
			uint32 sent;
			std::memcpy(&sent, pixels.data() + y * c.bytesPerRow + x * 4, 4);
			wrong += PixelAt(bitmap.get(), int(x), int(y)) != (sent | 0xff000000u);
		}
	}
	EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Translator, ReplyEdge, testing::ValuesIn(kEdgeCases),
	[](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// --- the sandbox ----------------------------------------------------------------

enum class Outcome {
	kRuns, // exits 0: decoding works in the sandbox
	kKilled, // by SIGSYS: the filter refuses the call
	kFails, // the call fails: no path leads anywhere
};

struct SandboxCase {
	const char* call;
	Outcome outcome;
	bool wallsOnly = false; // the walls behind the filter, without it
};

void PrintTo(const SandboxCase& c, std::ostream* out)
{
	*out << (c.wallsOnly ? "--walls-only " : "") << c.call;
}

const SandboxCase kSandboxCases[] = {
	{"none", Outcome::kRuns},
	{"open", Outcome::kKilled},
	{"open-root", Outcome::kKilled},
	{"open-for-writing", Outcome::kKilled},
	{"stat-a-path", Outcome::kKilled},
	// The flag fstat passes lets the call through the filter; the empty
	// root has nothing for the path to name.
	{"stat-a-path-as-fstat", Outcome::kFails},
	{"socket", Outcome::kKilled},
	{"execve", Outcome::kKilled},
	{"fork", Outcome::kKilled},
	{"ptrace", Outcome::kKilled},
	{"fcntl-dup", Outcome::kKilled},
	{"mmap-executable", Outcome::kKilled},
	{"mprotect-executable", Outcome::kKilled},
	{"none", Outcome::kRuns, true},
	{"open", Outcome::kFails, true},
	{"open-root", Outcome::kFails, true},
	{"open-for-writing", Outcome::kFails, true},
	{"stat-a-path", Outcome::kFails, true},
	{"stat-a-path-as-fstat", Outcome::kFails, true},
};

// The empty root itself opens but for Landlock, which kernels may lack.
bool HasLandlock()
{
	return syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

class Sandbox : public testing::TestWithParam<SandboxCase> {};

TEST_P(Sandbox, RefusesTheTranslatorAnythingDecodingDoesNotNeed)
{
	const SandboxCase& c = GetParam();
	if (c.wallsOnly && std::string(c.call) == "open-root" && !HasLandlock())
		GTEST_SKIP() << "this kernel has no Landlock";
	TempDir dir;
	std::vector<std::string> argv = {SandboxProbe().string(), c.call};
	if (c.wallsOnly)
		argv.insert(argv.begin() + 1, "--walls-only");
	Process probe(argv, {}, dir.Path());
	int status = probe.Wait(20000);
	switch (c.outcome) {
		case Outcome::kRuns:
			EXPECT_EQ(status, 0) << probe.Stderr();
			break;
		case Outcome::kKilled:
			EXPECT_EQ(status, 128 + SIGSYS) << probe.Stderr();
			break;
		case Outcome::kFails:
			EXPECT_EQ(status, 6) << probe.Stderr();
			break;
	}
	EXPECT_FALSE(fs::exists("/tmp/sandbox-probe-escaped"));
}

INSTANTIATE_TEST_SUITE_P(Translator, Sandbox, testing::ValuesIn(kSandboxCases),
	[](const testing::TestParamInfo<SandboxCase>& info) {
		std::string name = std::string(info.param.wallsOnly ? "WallsOnly_" : "") + info.param.call;
		std::replace(name.begin(), name.end(), '-', '_');
		return name;
	});

// --- a progressive JPEG at the largest size -------------------------------------

constexpr int kLargeSide = 8192; // the most pixel memory a bitmap may take
// Each quarter its own colour, the borders on block boundaries.
constexpr uint32 kQuarters[4] = {0x00c02020, 0x0020c020, 0x002020c0, 0x00e0e0e0};

uint32 QuarterAt(int x, int y, int side)
{
	return kQuarters[(y >= side / 2) * 2 + (x >= side / 2)];
}

// Encoded by libjpeg with its own progression (ten scans).
std::string ProgressiveJpeg(int side)
{
	jpeg_compress_struct encoder;
	jpeg_error_mgr errors;
	encoder.err = jpeg_std_error(&errors);
	jpeg_create_compress(&encoder);
	unsigned char* buffer = nullptr;
	unsigned long size = 0;
	jpeg_mem_dest(&encoder, &buffer, &size);
	encoder.image_width = JDIMENSION(side);
	encoder.image_height = JDIMENSION(side);
	encoder.input_components = 3;
	encoder.in_color_space = JCS_RGB;
	jpeg_set_defaults(&encoder);
	jpeg_set_quality(&encoder, 90, TRUE);
	jpeg_simple_progression(&encoder);
	jpeg_start_compress(&encoder, TRUE);
	std::vector<JSAMPLE> row(size_t(side) * 3);
	while (encoder.next_scanline < encoder.image_height) {
		for (int x = 0; x < side; x++) {
			uint32 c = QuarterAt(x, int(encoder.next_scanline), side);
			row[size_t(x) * 3] = JSAMPLE(c >> 16);
			row[size_t(x) * 3 + 1] = JSAMPLE(c >> 8);
			row[size_t(x) * 3 + 2] = JSAMPLE(c);
		}
		JSAMPROW rows[1] = {row.data()};
		jpeg_write_scanlines(&encoder, rows, 1);
	}
	jpeg_finish_compress(&encoder);
	std::string jpeg(reinterpret_cast<const char*>(buffer), size);
	jpeg_destroy_compress(&encoder);
	std::free(buffer);
	return jpeg;
}

// The file with its last scan given again and again before its end, as a
// logo that is cheap to send and dear to decode: each scan goes over the
// whole frame once more.
std::string WithLastScanRepeated(const std::string& jpeg, int times)
{
	size_t end = jpeg.rfind("\xff\xd9");
	size_t last = jpeg.rfind("\xff\xda", end);
	std::string scan = jpeg.substr(last, end - last);
	std::string out = jpeg.substr(0, end);
	for (int i = 0; i < times; i++)
		out += scan;
	return out + "\xff\xd9";
}

TEST(GetBitmap, ShowsAProgressiveJpegOfTheLargestSize)
{
	TempDir dir;
	fs::path file = dir.Path() / "logo.jpg";
	WriteFile(file, ProgressiveJpeg(kLargeSide));
	BBitmap* bitmap = BTranslationUtils::GetBitmap(file.c_str());
	ASSERT_NE(bitmap, nullptr);
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, kLargeSide - 1, kLargeSide - 1));
	for (int y : {0, kLargeSide / 2 - 8, kLargeSide / 2 + 8, kLargeSide - 1}) {
		for (int x : {0, kLargeSide / 2 - 8, kLargeSide / 2 + 8, kLargeSide - 1}) {
			uint32 got = PixelAt(bitmap, x, y);
			uint32 expected = QuarterAt(x, y, kLargeSide);
			for (int shift : {16, 8, 0}) {
				EXPECT_NEAR(int(got >> shift & 0xff), int(expected >> shift & 0xff), 8)
					<< x << "," << y;
			}
		}
	}
	delete bitmap;
}

// Thousands of scans are refused whatever the frame; a hundred, at the
// largest frame, too: each costs a pass over a frame that size.
TEST(GetBitmap, RefusesAJpegThatRepeatsAScanThousandsOfTimes)
{
	TempDir dir;
	fs::path file = dir.Path() / "logo.jpg";
	const std::string jpeg = ProgressiveJpeg(kLargeSide);
	ScopedEnv debug(std::map<std::string, std::string>{{"KIT_DEBUG", "1"}});
	for (int times : {3000, 100}) {
		SCOPED_TRACE(times);
		WriteFile(file, WithLastScanRepeated(jpeg, times));
		BBitmap* bitmap = nullptr;
		std::string err =
			Capture(stderr, [&] { bitmap = BTranslationUtils::GetBitmap(file.c_str()); });
		EXPECT_EQ(bitmap, nullptr);
		delete bitmap;
		std::string reason = "JPEG has " + std::to_string(10 + times) + " scans, more than";
		EXPECT_NE(err.find(reason), std::string::npos) << err;
	}
}

// --- real images, compared with ImageMagick's reading of them --------------------

struct MagickCase {
	const char* name;
	const char* options; // for convert, before the output
	const char* output; // its format prefix and file name
	int tolerance; // per channel
	const char* reading = ""; // how ImageMagick is to read it back
};

void PrintTo(const MagickCase& c, std::ostream* out)
{
	*out << c.name;
}

const MagickCase kMagickCases[] = {
	{"Bmp1Bit", "-type Bilevel", "BMP3:image.bmp", 0},
	{"Bmp4Bit", "-type Palette -colors 16", "BMP3:image.bmp", 0},
	{"Bmp8Bit", "-type Palette -colors 200 -compress None", "BMP3:image.bmp", 0},
	{"Bmp16Bit565", "-define bmp:subtype=RGB565", "BMP:image.bmp", 4},
	{"Bmp16Bit555", "-define bmp:subtype=RGB555", "BMP:image.bmp", 4},
	{"Bmp24Bit", "-type TrueColor", "BMP3:image.bmp", 0},
	{"Bmp32BitWithAlpha", "-alpha set", "BMP:image.bmp", 0},
	{"PngRgb", "", "PNG24:image.png", 0},
	{"PngPalette", "-colors 64", "PNG8:image.png", 0},
	{"PngRgb16BitInterlaced", "-depth 16 -interlace PNG", "PNG48:image.png", 1},
	{"PngGrey", "-colorspace Gray", "PNG:image.png", 0},
	{"JpegBaseline", "-quality 92", "JPEG:image.jpg", 8},
	{"JpegProgressive", "-quality 92 -interlace JPEG", "JPEG:image.jpg", 8},
	{"JpegGrey", "-colorspace Gray -quality 92", "JPEG:image.jpg", 8},
	{"TgaTrueColour", "", "TGA:image.tga", 0},
	{"TgaRunLength", "-compress RLE", "TGA:image.tga", 0},
	{"Gif", "", "GIF:image.gif", 0},
	{"GifInterlaced", "-interlace GIF", "GIF:image.gif", 0},
	// A frame inside a larger logical screen, at its own offset: what it
	// does not cover shows the screen's background, as ImageMagick's
	// composition of the first frame on the screen does.
	{"GifFrameInsideALargerScreen", "-page 60x41+11+7", "GIF:image.gif", 0, "-coalesce"},
	{"GifInterlacedFrameInsideALargerScreen", "-page 45x30+8+5 -interlace GIF", "GIF:image.gif", 0,
		"-coalesce"},
};

constexpr int kSourceWidth = 37;
constexpr int kSourceHeight = 23;

// Smooth ramps and hard edges, every channel different.
std::string SourcePpm()
{
	std::string out =
		"P6 " + std::to_string(kSourceWidth) + " " + std::to_string(kSourceHeight) + " 255\n";
	for (int y = 0; y < kSourceHeight; y++) {
		for (int x = 0; x < kSourceWidth; x++) {
			bool block = (x / 6 + y / 6) % 2 == 0;
			out += char((x * 7) & 255);
			out += char(block ? 250 : (y * 11) & 255);
			out += char(((x + y) * 5) & 255);
		}
	}
	return out;
}

// ImageMagick's own reading of a file as 8-bit RGB, from a binary PPM, the
// right way up: ImageMagick keeps a TGA's rows as stored and only notes
// that the first is the bottom one.
bool MagickPixels(
	const fs::path& file, const std::string& reading, int* width, int* height, std::string* rgb)
{
	fs::path out = file.parent_path() / "magick.ppm";
	std::string command = "convert '" + file.string() + "[0]' " + reading
		+ " -auto-orient -depth 8 -alpha off 'PPM:" + out.string() + "' 2>/dev/null";
	if (std::system(command.c_str()) != 0)
		return false;
	std::string ppm = ReadFile(out);
	int maxValue = 0;
	int consumed = 0;
	if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", width, height, &maxValue, &consumed) != 3
		|| maxValue != 255)
		return false;
	*rgb = ppm.substr(size_t(consumed) + 1);
	return rgb->size() == size_t(*width) * size_t(*height) * 3;
}

class MagickImage : public testing::TestWithParam<MagickCase> {};

TEST_P(MagickImage, DecodesToWhatImageMagickReads)
{
	const MagickCase& c = GetParam();
	if (std::system("command -v convert >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "ImageMagick is not installed (scripts/install-deps)";
	TempDir dir;
	WriteFile(dir.Path() / "source.ppm", SourcePpm());
	std::string output = c.output;
	fs::path file = dir.Path() / output.substr(output.find(':') + 1);
	std::string command = "cd '" + dir.Path().string() + "' && convert source.ppm " + c.options
		+ " '" + output + "' 2>/dev/null";
	ASSERT_EQ(std::system(command.c_str()), 0) << command;
	int width = 0;
	int height = 0;
	std::string rgb;
	ASSERT_TRUE(MagickPixels(file, c.reading, &width, &height, &rgb));

	BBitmap* bitmap = BTranslationUtils::GetBitmap(file.c_str());
	ASSERT_NE(bitmap, nullptr);
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, width - 1, height - 1));
	int worst = 0;
	int badPixels = 0;
	for (int y = 0; y < height && y <= bitmap->Bounds().IntegerHeight(); y++) {
		for (int x = 0; x < width && x <= bitmap->Bounds().IntegerWidth(); x++) {
			uint32 pixel = PixelAt(bitmap, x, y);
			EXPECT_EQ(pixel >> 24, 0xffu);
			const uint8* expected =
				reinterpret_cast<const uint8*>(rgb.data()) + (size_t(y) * width + x) * 3;
			int got[3] = {int(pixel >> 16 & 0xff), int(pixel >> 8 & 0xff), int(pixel & 0xff)};
			int difference = 0;
			for (int i = 0; i < 3; i++)
				difference = std::max(difference, std::abs(got[i] - int(expected[i])));
			worst = std::max(worst, difference);
			badPixels += difference > c.tolerance;
		}
	}
	EXPECT_EQ(badPixels, 0) << "worst channel difference " << worst;
	delete bitmap;
}

INSTANTIATE_TEST_SUITE_P(GetBitmap, MagickImage, testing::ValuesIn(kMagickCases),
	[](const testing::TestParamInfo<MagickCase>& info) { return std::string(info.param.name); });

} // namespace
