// SPDX-License-Identifier: MIT
// ctest-label: threads
// BApplication: the loop on the caller's thread, asking the windows before
// quitting, and refusing bad signatures and a second application.
#include <AppDefs.h>
#include <Application.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/Event.h"

#include "support/Capture.h"

namespace {

const char* const kSignature = "application/x-vnd.Tvk-apptest";
const uint32 kPing = 'ping';

using tvk::Event;

// What a window leaves behind; it outlives the window.
struct WindowProbe {
	std::atomic<int> quitRequests{0};
	std::atomic<int> destructions{0};
	std::atomic<bool> allowQuit{true};
	// Like a real window closing: say goodbye to the application first.
	bool postQuitToApp = false;
	Event* waitBeforeAnswer = nullptr;
	bigtime_t delayBeforeAnswer = 0;
	// Like a window that leaves the registry as soon as it quits and tears
	// down slowly after that.
	bool unregisterInQuit = false;
	bigtime_t teardown = 0;
	std::atomic<bool> appGoneInDestructor{false};
};

// Registers with the application the way a window does.
class TestWindow : public BLooper {
public:
	explicit TestWindow(WindowProbe* probe)
		: BLooper("test window"),
		  fProbe(probe)
	{
		be_app->RegisterWindow(this);
	}

	~TestWindow() override
	{
		snooze(fProbe->teardown);
		if (be_app == nullptr)
			fProbe->appGoneInDestructor = true;
		else
			be_app->UnregisterWindow(this);
		fProbe->destructions++;
	}

	void Quit() override
	{
		if (fProbe->unregisterInQuit)
			be_app->UnregisterWindow(this);
		BLooper::Quit();
	}

	bool QuitRequested() override
	{
		fProbe->quitRequests++;
		if (fProbe->postQuitToApp)
			be_app->PostMessage(B_QUIT_REQUESTED);
		if (fProbe->waitBeforeAnswer != nullptr)
			fProbe->waitBeforeAnswer->Wait();
		snooze(fProbe->delayBeforeAnswer);
		return fProbe->allowQuit;
	}

private:
	WindowProbe* fProbe;
};

class TestApp : public BApplication {
public:
	TestApp()
		: BApplication(kSignature)
	{
	}

	void ReadyToRun() override
	{
		launchingInReadyToRun = IsLaunching();
		log.push_back(B_READY_TO_RUN);
	}

	void MessageReceived(BMessage* message) override
	{
		log.push_back(message->what);
		if (onMessage)
			onMessage(message);
	}

	bool QuitRequested() override
	{
		log.push_back(B_QUIT_REQUESTED);
		if (asking != nullptr)
			asking->Set();
		return BApplication::QuitRequested();
	}

	std::vector<uint32> log; // application thread only, read after Run
	bool launchingInReadyToRun = false;
	std::function<void(BMessage*)> onMessage;
	Event* asking = nullptr;
};

// Runs fn with standard error going to a temporary file and returns it.
template <typename Fn>
std::string CaptureStderr(Fn fn)
{
	return tvk::Capture(stderr, fn);
}

std::string InvalidSignatureMessage(const char* signature)
{
	return std::string("BApplication: invalid application signature \"") + signature
		+ "\": must be application/<subtype>\n";
}

// --- The loop ---

TEST(ApplicationRun, ReturnsOnTheCallersThreadAfterAnAcceptedQuit)
{
	TestApp app;
	EXPECT_EQ(be_app, &app);
	EXPECT_STREQ(app.Signature(), kSignature);
	EXPECT_TRUE(app.IsLaunching());
	app.PostMessage(kPing);
	app.PostMessage(B_QUIT_REQUESTED);
	app.PostMessage('late');

	EXPECT_EQ(app.Run(), find_thread(NULL));

	// ReadyToRun comes before anything posted earlier; nothing after the quit.
	EXPECT_EQ(app.log, (std::vector<uint32>{B_READY_TO_RUN, kPing, B_QUIT_REQUESTED}));
	EXPECT_TRUE(app.launchingInReadyToRun);
	EXPECT_FALSE(app.IsLaunching());
}

TEST(ApplicationRun, BeAppIsClearedWithTheObject)
{
	{
		BApplication app(kSignature);
		EXPECT_EQ(be_app, &app);
	}
	EXPECT_EQ(be_app, nullptr);
	BApplication again(kSignature); // a later one is fine once the first is gone
	EXPECT_EQ(be_app, &again);
}

TEST(ApplicationQuit, AWindowThatRefusesKeepsRunGoing)
{
	TestApp app;
	WindowProbe probe;
	probe.allowQuit = false;
	TestWindow* window = new TestWindow(&probe);
	window->Run();
	app.onMessage = [&](BMessage* message) {
		if (message->what == 'flip')
			probe.allowQuit = true;
	};
	app.PostMessage(B_QUIT_REQUESTED);
	app.PostMessage('flip');
	app.PostMessage(B_QUIT_REQUESTED);

	app.Run();

	EXPECT_EQ(
		app.log, (std::vector<uint32>{B_READY_TO_RUN, B_QUIT_REQUESTED, 'flip', B_QUIT_REQUESTED}));
	EXPECT_EQ(probe.quitRequests, 2);
	EXPECT_EQ(probe.destructions, 1);
	EXPECT_EQ(app.CountWindows(), 0);
}

TEST(ApplicationQuit, AWindowThatNeverRanIsAskedAndDeleted)
{
	TestApp app;
	WindowProbe probe;
	new TestWindow(&probe); // never shown: still locked by this thread
	EXPECT_EQ(app.CountWindows(), 1);
	app.PostMessage(B_QUIT_REQUESTED);
	app.Run();
	EXPECT_EQ(probe.quitRequests, 1);
	EXPECT_EQ(probe.destructions, 1);
}

TEST(ApplicationQuit, DestroyingTheApplicationQuitsOpenWindowsWithoutAsking)
{
	WindowProbe probe;
	{
		BApplication app(kSignature);
		TestWindow* window = new TestWindow(&probe);
		window->Run();
	}
	EXPECT_EQ(probe.quitRequests, 0);
	EXPECT_EQ(probe.destructions, 1);
}

TEST(ApplicationQuit, TheApplicationOutlivesWindowsThatUnregisterEarly)
{
	WindowProbe probe;
	probe.postQuitToApp = true;
	probe.unregisterInQuit = true;
	probe.teardown = 20000;
	{
		BApplication app(kSignature);
		TestWindow* window = new TestWindow(&probe);
		window->Run();
		window->PostMessage(B_QUIT_REQUESTED);
		app.Run();
	}
	EXPECT_EQ(probe.destructions, 1);
	EXPECT_FALSE(probe.appGoneInDestructor);
}

// The window closes itself: its QuitRequested posts B_QUIT_REQUESTED to the
// application and returns true, while the application, on its own thread,
// handles that request and goes through the windows still open. The window
// must be asked exactly once and never be touched once it is gone.
enum class CloseRace {
	kWindowCloses, // only the window's own close starts it
	kAppAsksWhileClosing, // the app starts asking while the window answers
	kBothAtOnce // the app is told to quit as the window closes
};

const char* CloseRaceName(CloseRace race)
{
	switch (race) {
		case CloseRace::kWindowCloses:
			return "WindowCloses";
		case CloseRace::kAppAsksWhileClosing:
			return "AppAsksWhileClosing";
		case CloseRace::kBothAtOnce:
			return "BothAtOnce";
	}
	return "?";
}

void PrintTo(CloseRace race, std::ostream* out)
{
	*out << CloseRaceName(race);
}

class ApplicationCloseRace : public testing::TestWithParam<CloseRace> {};

TEST_P(ApplicationCloseRace, WindowIsAskedOnceAndDeletedOnce)
{
	const int kRounds = 200;
	for (int round = 0; round < kRounds; round++) {
		WindowProbe probe;
		probe.postQuitToApp = true;
		probe.delayBeforeAnswer = (round % 4) * 100;
		Event asking;
		{
			TestApp app;
			if (GetParam() == CloseRace::kAppAsksWhileClosing) {
				app.asking = &asking;
				probe.waitBeforeAnswer = &asking;
			}
			TestWindow* window = new TestWindow(&probe);
			window->Run();
			window->PostMessage(B_QUIT_REQUESTED); // the close box
			if (GetParam() == CloseRace::kBothAtOnce)
				app.PostMessage(B_QUIT_REQUESTED);
			app.Run();
		}
		ASSERT_EQ(probe.quitRequests, 1) << "round " << round;
		ASSERT_EQ(probe.destructions, 1) << "round " << round;
	}
}

INSTANTIATE_TEST_SUITE_P(Orders, ApplicationCloseRace,
	testing::Values(
		CloseRace::kWindowCloses, CloseRace::kAppAsksWhileClosing, CloseRace::kBothAtOnce),
	[](const testing::TestParamInfo<CloseRace>& info) { return CloseRaceName(info.param); });

// --- Signatures and the one application ---

struct SignatureCase {
	const char* name;
	const char* signature;
	const char* shown; // how the message quotes it
};

// The signature with C escapes for bytes outside printable ASCII.
void PrintTo(const SignatureCase& c, std::ostream* out)
{
	*out << c.name << " ";
	if (c.signature == nullptr) {
		*out << "nullptr";
		return;
	}
	*out << '"';
	for (const char* p = c.signature; *p != '\0'; p++) {
		unsigned char byte = *p;
		if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
			*out << char(byte);
		} else {
			char escape[5];
			snprintf(escape, sizeof escape, "\\x%02x", byte);
			*out << escape;
		}
	}
	*out << '"';
}

const SignatureCase kInvalidSignatures[] = {
	{"Null", nullptr, "(null)"},
	{"Empty", "", ""},
	{"NoSlash", "application", "application"},
	{"NothingAfterTheSlash", "application/", "application/"},
	{"NotAnApplication", "text/plain", "text/plain"},
	{"NoSupertype", "x-vnd.Marnel-quorbix", "x-vnd.Marnel-quorbix"},
	{"Space", "application/x vnd", "application/x vnd"},
	{"TwoSlashes", "application/x-vnd/sub", "application/x-vnd/sub"},
	{"NotAscii", "application/x-vnd.Caf\xc3\xa9", "application/x-vnd.Caf\xc3\xa9"},
	{"Parentheses", "application/(quorbix)", "application/(quorbix)"},
};

class InvalidSignature : public testing::TestWithParam<SignatureCase> {
protected:
	void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(InvalidSignature, OneArgumentConstructorExitsWithAMessage)
{
	const SignatureCase& c = GetParam();
	EXPECT_EXIT({ BApplication app(c.signature); }, testing::ExitedWithCode(1),
		testing::HasSubstr(InvalidSignatureMessage(c.shown)));
}

TEST_P(InvalidSignature, ErrorConstructorReportsBadValue)
{
	const SignatureCase& c = GetParam();
	status_t error = B_OK;
	std::string said = CaptureStderr([&] {
		BApplication app(c.signature, &error);
		EXPECT_EQ(app.InitCheck(), B_BAD_VALUE);
		EXPECT_EQ(be_app, nullptr);
	});
	EXPECT_EQ(error, B_BAD_VALUE);
	EXPECT_EQ(said, InvalidSignatureMessage(c.shown));
}

INSTANTIATE_TEST_SUITE_P(Table, InvalidSignature, testing::ValuesIn(kInvalidSignatures),
	[](const testing::TestParamInfo<SignatureCase>& info) { return std::string(info.param.name); });

TEST(Signature, TooLongIsRefusedTheLongestIsAccepted)
{
	const std::string longest = "application/" + std::string(255 - 12, 'a');
	const std::string tooLong = longest + "a";
	status_t error = B_ERROR;
	std::string said = CaptureStderr([&] { BApplication app(tooLong.c_str(), &error); });
	EXPECT_EQ(error, B_BAD_VALUE);
	EXPECT_EQ(said, InvalidSignatureMessage(tooLong.c_str()));

	BApplication app(longest.c_str(), &error);
	EXPECT_EQ(error, B_OK);
}

TEST(Signature, ValidOnesAreAccepted)
{
	const char* const valid[] = {
		"application/x-vnd.Marnel-quorbix",
		"application/a",
		"application/!#$&.+-^_09AZaz",
		"Application/X-Vnd.Upper",
	};
	for (const char* signature : valid) {
		status_t error = B_ERROR;
		BApplication app(signature, &error);
		EXPECT_EQ(error, B_OK) << signature;
		EXPECT_EQ(be_app, &app) << signature;
		EXPECT_STREQ(app.Signature(), signature);
	}
}

TEST(SecondApplication, IsRefusedWithAMessage)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			BApplication first(kSignature);
			BApplication second("application/x-vnd.Tvk-second");
		},
		testing::ExitedWithCode(1),
		testing::HasSubstr("BApplication: an application object already exists\n"));
	EXPECT_EXIT(
		{
			BApplication first(kSignature);
			status_t error;
			BApplication second("application/x-vnd.Tvk-second", &error);
		},
		testing::ExitedWithCode(1),
		testing::HasSubstr("BApplication: an application object already exists\n"));
}

} // namespace
