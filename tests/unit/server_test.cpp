// SPDX-License-Identifier: MIT
// ctest-label: threads
// The display server as its clients and automation see it: the headless
// virtual screen, the automation protocol over a real socket, the server's
// threads sleeping when idle, and the SDL backend on an Xvfb screen.
#include "interface/ServerConnection.h"
#include "interface/WindowPolicy.h"
#include "server/DisplayServer.h"

#include "Remote.h"
#include "look/Look.h"

#include <gtest/gtest.h>
#include <png.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <X11/Xlib.h>

// Runs the display server inside the test process and checks it from both sides. Windows and
// frames go in through DisplayServer calls; answers come back as replies on the automation socket,
// as screenshots read into an Image, and as events in a RecordingClient. The server is configured
// through environment variables and is one per process, so a test sets the variables, starts it,
// and shuts it down before another starts. Events arrive on threads other than the test's, so
// tests wait for them, and a client must outlive its window. The SDL tests use a private Xvfb,
// with xwd and xdotool as independent witnesses.
extern char** environ;

// libX11 frees its display lock while it holds it when SDL closes the
// display; nothing of ours is involved.
extern "C" const char* __tsan_default_suppressions()
{
	// The runtime reads one suppression a line, as a kind and a pattern. This one silences mutex
	// misuse reports with libX11.so in their stack and leaves data races there reported.
	return "mutex:libX11.so\n";
}

namespace {

using json = nlohmann::json;
using kit::DisplayServer;
using kit::InputEvent;
using kit::ViewNode;
using kit::WindowSpec;

// Deadlines for things that should happen at once; generous because the
// sanitizer builds are slow. Nothing here measures speed.
const int kDeadlineMs = 10000;
// Serves two cases: a condition that already holds, which needs hardly any of it, and a wait that
// is expected to run out, which spends all of it.
const int kShortWaitMs = 100;

// Copies of the window_type enumerators as int32, so that the helpers take these and the plain
// number of kDocumentWindow through the same parameter.
const int32 kTitledWindow = B_TITLED_WINDOW;
const int32 kModalWindow = B_MODAL_WINDOW;

// A window as the interface kit describes one of this type and flags.
WindowSpec Spec(const char* title, BRect frame, int32 type, uint32 flags)
{
	WindowSpec spec;
	spec.title = title;
	spec.frame = frame;
	// The policy comes from the same type and flags that are stored beside it, so the two cannot
	// disagree. The cast turns the plain number back into the enum that PolicyFor takes.
	spec.policy = kit::PolicyFor(window_type(type), flags);
	spec.type = type;
	spec.flags = flags;
	return spec;
}
const int32 kDocumentWindow = 11;
const uint32 kNotResizable = 0x2;
const uint32 kNotClosable = 0x20;

// In none of the three are the red and blue channels equal, so a frame or a screenshot with those
// two swapped fails the comparisons.
const rgb_color kRed = {220, 30, 30, 255};
const rgb_color kGreen = {30, 200, 60, 255};
const rgb_color kBlue = {20, 40, 230, 255};

uint32 Pack(rgb_color c)
{
	// Alpha is forced to 255 whatever the colour says. kBlue (20, 40, 230) becomes 0xff1428e6.
	return 0xff000000u | (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue;
}

// A colour without alpha, in the form both screen readers deliver. The channels are ints so that a
// failed comparison prints numbers and not characters.
struct Rgb {
	int r, g, b;
	bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
	bool operator!=(const Rgb& o) const { return !(*this == o); }
};

Rgb ToRgb(rgb_color c)
{
	return {c.red, c.green, c.blue};
}

// gtest finds this operator through the argument's type and uses it to print both colours when an
// expectation fails.
std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
	return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Pixels row by row from the top, three bytes each, with no padding between rows. An image that
// could not be read has size 0 by 0 and no bytes.
struct Image {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgb;
	Rgb At(int x, int y) const
	{
		// The index is not checked, so x and y must lie inside the image. In an image 50 wide,
		// (49, 29) is pixel 29 * 50 + 49 = 1499 and starts at byte 4497.
		const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
		return {rgb[i], rgb[i + 1], rgb[i + 2]};
	}
};

// A file that cannot be read or decoded is recorded as a test failure and gives an empty image;
// the test itself runs on.
Image ReadPng(const std::string& path)
{
	png_image png;
	memset(&png, 0, sizeof(png));
	// libpng's simplified interface refuses an image structure whose version is not set, so this
	// has to come before the first call.
	png.version = PNG_IMAGE_VERSION;
	Image image;
	if (!png_image_begin_read_from_file(&png, path.c_str())) {
		ADD_FAILURE() << "cannot read " << path << ": " << png.message;
		return image;
	}
	// Asks libpng to convert whatever the file holds to 8-bit RGB. It has to be set before
	// PNG_IMAGE_SIZE below, which works out the buffer size from the format.
	png.format = PNG_FORMAT_RGB;
	image.width = int(png.width);
	image.height = int(png.height);
	image.rgb.resize(PNG_IMAGE_SIZE(png));
	// A row stride of 0 means rows packed tightly, the layout Image::At computes with.
	if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
		ADD_FAILURE() << "cannot decode " << path << ": " << png.message;
		image = Image();
	}
	png_image_free(&png);
	return image;
}

std::string ProgramName()
{
	char path[4096];
	// readlink does not end the path with a null, so one byte is kept back for it. On failure the
	// length is -1 and the terminator goes to index 0, which makes the name empty.
	const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	path[length > 0 ? length : 0] = '\0';
	const char* slash = strrchr(path, '/');
	return slash != nullptr ? slash + 1 : path;
}

class TempDir {
public:
	TempDir()
	{
		// mkdtemp replaces the X characters in place, so the pattern must be a writable array and
		// not a string literal.
		char pattern[] = "/tmp/kit-server-test-XXXXXX";
		fPath = mkdtemp(pattern);
	}
	~TempDir()
	{
		// FTW_DEPTH visits the contents before their directory, since remove fails on a directory
		// that is not empty. FTW_PHYS does not follow symbolic links, so a link is removed and its
		// target left alone.
		nftw(
			fPath.c_str(),
			[](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
			FTW_DEPTH | FTW_PHYS);
	}
	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
};

// A window's client that records what the server sends it.
class RecordingClient : public kit::WindowClient {
public:
	// Called from the server's side while the test thread may be reading or waiting, hence the
	// lock. The event is copied, and waiters are woken to count again.
	void ServerEvent(const InputEvent& event) override
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fEvents.push_back(event);
		fChanged.notify_all();
	}

	// Returns a copy, so a test can walk the events without the lock while more of them arrive.
	std::vector<InputEvent> Events() const
	{
		std::lock_guard<std::mutex> lock(fMutex);
		return fEvents;
	}

	// Forgets what showing the window caused, so that later counts and positions start at the step
	// under test. It does not hold back events still on their way, so it belongs after ShowPainted
	// has seen the activation.
	void Clear()
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fEvents.clear();
	}

	// Waits for `count` events that `match`; returns them (fewer on timeout).
	std::vector<InputEvent> WaitFor(
		const std::function<bool(const InputEvent&)>& match, size_t count = 1)
	{
		std::vector<InputEvent> found;
		std::unique_lock<std::mutex> lock(fMutex);
		// The condition looks through all recorded events afresh on each wakeup, so events that
		// came before the call count too, and none are used up: waiting twice for one kind finds
		// the same events again. `found` is emptied first because a second pass would otherwise
		// add the earlier matches once more.
		fChanged.wait_for(lock, std::chrono::milliseconds(kDeadlineMs), [&] {
			found.clear();
			for (const InputEvent& event : fEvents) {
				if (match(event))
					found.push_back(event);
			}
			// More than `count` events may come back. A test that needs an exact number compares
			// the size afterwards.
			return found.size() >= count;
		});
		return found;
	}

	std::vector<InputEvent> WaitForKind(InputEvent::Kind kind, size_t count = 1)
	{
		return WaitFor([kind](const InputEvent& e) { return e.kind == kind; }, count);
	}

private:
	mutable std::mutex fMutex;
	std::condition_variable fChanged;
	std::vector<InputEvent> fEvents;
};

std::vector<uint32> SolidPixels(int width, int height, rgb_color colour)
{
	return std::vector<uint32>(size_t(width) * size_t(height), Pack(colour));
}

void PresentSolid(DisplayServer* server, int32 id, BRect frame, rgb_color colour)
{
	// The edges of a BRect are inclusive, so Width() is one less than the number of columns. A
	// frame from 30 to 79 has width 49 and covers 50 columns, or 100 pixels at scale 2.
	const int width = int(std::lround((frame.Width() + 1) * server->Scale()));
	const int height = int(std::lround((frame.Height() + 1) * server->Scale()));
	const std::vector<uint32> pixels = SolidPixels(width, height, colour);
	server->Present(id, pixels.data(), width, height, width);
}

ViewNode View(const char* className, const char* name, const char* text, BRect windowFrame)
{
	ViewNode node;
	node.className = className;
	// A null name and an empty one are kept apart: without a name hasName is false, and the tree
	// reply then shows null.
	node.hasName = name != nullptr;
	node.name = name != nullptr ? name : "";
	node.label = text;
	// Both frames get the window's coordinates. That is right for the root at (0, 0) and its
	// direct children; a deeper view needs its frame set again relative to its parent, as
	// SampleTree does for its label.
	node.frame = windowFrame;
	node.windowFrame = windowFrame;
	return node;
}

// The launcher-like view tree used by the click and tree tests.
ViewNode SampleTree()
{
	ViewNode root = View("BView", "top", "", BRect(0, 0, 199, 149));
	ViewNode button = View("BButton", "checkbfs", "CheckBFS", BRect(10, 10, 99, 34));
	button.role = kit::ViewRole::kPushButton;
	button.Set(kit::kViewDefault, true);
	button.Set(kit::kViewFocused, true);
	ViewNode box = View("BBox", nullptr, "", BRect(10, 50, 189, 139));
	ViewNode label = View("BStringView", nullptr, "Checks the boot volume", BRect(20, 60, 179, 79));
	label.role = kit::ViewRole::kLabel;
	// A view offers text to read when this is set. The button leaves it unset, and the tree test
	// expects null as its text.
	label.hasText = true;
	label.text = label.label;
	// The frame inside the box, whose corner is at (10, 50): 20 - 10 = 10 and 60 - 50 = 10 for the
	// left top, 179 - 10 = 169 and 79 - 50 = 29 for the right bottom.
	label.frame = BRect(10, 10, 169, 29);
	label.highColor = make_color(0, 0, 0, 255);
	// push_back copies the node, so the tree is built from the leaves up. A label added to the box
	// after the box went into the root would be missing from the result.
	box.children.push_back(label);
	root.children.push_back(button);
	root.children.push_back(box);
	return root;
}

// The threads of this process whose name is `name`, by id.
std::vector<std::string> ThreadsNamed(const std::string& name)
{
	std::vector<std::string> ids;
	DIR* tasks = opendir("/proc/self/task");
	if (tasks == nullptr)
		return ids;
	while (dirent* entry = readdir(tasks)) {
		// Passes over "." and ".."; the remaining entries are thread ids.
		if (entry->d_name[0] == '.')
			continue;
		// The kernel keeps at most 15 characters of a thread name, so a longer `name` would match
		// nothing. A thread that ends between the listing and this read yields no line and is left
		// out.
		std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
		std::string line;
		if (std::getline(comm, line) && line == name)
			ids.push_back(entry->d_name);
	}
	closedir(tasks);
	return ids;
}

// Voluntary and involuntary context switches of one thread so far.
long ContextSwitches(const std::string& tid)
{
	std::ifstream status("/proc/self/task/" + tid + "/status");
	long total = 0;
	for (std::string line; std::getline(status, line);) {
		// Matches both voluntary_ctxt_switches and nonvoluntary_ctxt_switches. Counts of 12 and 3
		// add up to 15; stol skips the tab after the colon.
		if (line.find("ctxt_switches:") != std::string::npos)
			total += std::stol(line.substr(line.find(':') + 1));
	}
	return total;
}

// How often each named thread woke while the program sat idle for a second.
std::map<std::string, long> WakeupsWhileIdle(const std::vector<std::string>& names)
{
	// Keyed by name and thread id, as in "kit-automation/1234", so that several threads with one
	// name are counted apart.
	std::map<std::string, long> before;
	for (const std::string& name : names) {
		for (const std::string& tid : ThreadsNamed(name))
			before[name + "/" + tid] = ContextSwitches(tid);
	}
	std::this_thread::sleep_for(std::chrono::seconds(1));
	std::map<std::string, long> wakeups;
	for (const auto& [thread, count] : before) {
		const std::string tid = thread.substr(thread.find('/') + 1);
		// A thread that ended during the second reads as 0 now, so its difference is negative and
		// fails a comparison with 0 just as a wakeup does. A thread started in that second is not
		// counted.
		wakeups[thread] = ContextSwitches(tid) - count;
	}
	return wakeups;
}

// A raw connection, for what the client library would never send.
class RawConnection {
public:
	explicit RawConnection(const std::string& path)
	{
		sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		// Copies one byte less than the field holds. The structure was zeroed, so the path stays
		// terminated.
		strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
		fFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (connect(fFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
			ADD_FAILURE() << "cannot connect to " << path << ": " << strerror(errno);
	}
	~RawConnection() { close(fFd); }

	// MSG_NOSIGNAL turns a write to a connection the server has closed into an error; without it
	// SIGPIPE would end the whole test program. A partly sent request also counts as failure.
	bool Send(const std::string& bytes)
	{
		return send(fFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
	}

	// One reply line, or "" at the end of the connection.
	std::string ReadLine()
	{
		// A read may bring part of a line or several lines. What follows the newline stays in
		// fPending for the next call, and a last line without a newline is dropped when the
		// connection ends. There is no deadline, so the call blocks until the server answers or
		// closes.
		for (;;) {
			const size_t newline = fPending.find('\n');
			if (newline != std::string::npos) {
				std::string line = fPending.substr(0, newline);
				fPending.erase(0, newline + 1);
				return line;
			}
			char chunk[4096];
			const ssize_t n = read(fFd, chunk, sizeof(chunk));
			if (n <= 0)
				return std::string();
			fPending.append(chunk, size_t(n));
		}
	}

	json Ask(const std::string& line)
	{
		Send(line + "\n");
		// With exceptions turned off, text that is not JSON, such as the "" of a closed
		// connection, gives a discarded value. Callers notice because it is not an object.
		return json::parse(ReadLine(), nullptr, false);
	}

private:
	int fFd = -1;
	std::string fPending;
};

// Null removes the variable, which differs from setting it to an empty string. The environment
// belongs to the whole process, so whatever a test leaves set is seen by the tests after it and by
// the programs they run.
void SetEnv(const char* name, const char* value)
{
	if (value == nullptr)
		unsetenv(name);
	else
		setenv(name, value, 1);
}

// Runs a program to its end; its exit status, or -1.
int RunProgram(const std::vector<std::string>& argv)
{
	std::vector<char*> args;
	// The pointers borrow the strings of argv, which stay alive until the child has been waited
	// for. The cast is there because the spawn interface takes char*; the strings are not written
	// to.
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(nullptr);
	pid_t pid;
	// The child gets the current environment, so xdotool finds the private X server through the
	// DISPLAY the fixture has set.
	if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
		return -1;
	int status = 0;
	// A program killed by a signal has no exit status and gives -1, the same as one that could not
	// be started.
	if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

// The program's path through PATH, or "".
std::string Installed(const std::string& program)
{
	const char* path = getenv("PATH");
	std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
	for (size_t start = 0; start <= dirs.size();) {
		// min turns "not found" into the end of the string, so the last directory needs no case of
		// its own. With "/usr/bin:/bin" the colon is at 8, the second round starts at 9 and takes
		// up to 13, and start becomes 14, which ends the loop.
		const size_t colon = std::min(dirs.find(':', start), dirs.size());
		const std::string candidate = dirs.substr(start, colon - start) + "/" + program;
		if (access(candidate.c_str(), X_OK) == 0)
			return candidate;
		start = colon + 1;
	}
	return std::string();
}

// --- The headless server with automation, driven over its socket

class HeadlessServer : public ::testing::Test {
protected:
	// The variables come first because the server is configured through them as it starts. If an
	// ASSERT here fails, gtest skips the test body but still runs TearDown.
	void SetUp() override
	{
		SetEnv("KIT_BACKEND", "headless");
		SetEnv("KIT_SCALE", ScaleSetting());
		fSocketDir = fTemp.Path() + "/automation"; // the server creates it
		SetEnv("KIT_AUTOMATION", fSocketDir.c_str());
		std::string error;
		fServer = kit::StartServer(&error);
		ASSERT_NE(fServer, nullptr) << error;
		// The socket is looked for by program name and process id, the two parts of its file name,
		// and may appear a little after StartServer returns.
		fSocket = kit::Remote::WaitForSocket(fSocketDir, ProgramName(), kDeadlineMs, getpid());
		ASSERT_FALSE(fSocket.empty()) << "no socket in " << fSocketDir;
		ASSERT_TRUE(fRemote.Connect(fSocket, &error)) << error;
	}

	void TearDown() override
	{
		// The test's connection closes first, then the server stops. gtest destroys the fixture,
		// and with it the clients and the temporary directory, after this returns. A test may have
		// shut the server down already, so a second Shutdown has to do no harm.
		fRemote.Disconnect();
		DisplayServer::Shutdown();
		SetEnv("KIT_AUTOMATION", nullptr);
		SetEnv("KIT_SCALE", nullptr);
	}

	// A fixture at another scale overrides this. SetUp calls it and the constructor does not, so
	// the override is in effect. Null leaves KIT_SCALE unset, which gives one pixel for each unit.
	virtual const char* ScaleSetting() const { return nullptr; }

	// Clients live as long as the fixture, past Shutdown.
	RecordingClient& NewClient()
	{
		// Each client is allocated on its own, so its address holds while the list grows. The
		// server keeps using that address, and tests keep references to it.
		fClients.push_back(std::make_unique<RecordingClient>());
		return *fClients.back();
	}

	// The window is neither shown nor painted yet; tests of those states start from here.
	int32 AddWindow(RecordingClient& client, const char* title, BRect frame,
		int32 type = kTitledWindow, uint32 flags = 0)
	{
		return fServer->AddWindow(Spec(title, frame, type, flags), &client);
	}

	int32 ShowPainted(RecordingClient& client, const char* title, BRect frame, rgb_color colour,
		int32 type = kTitledWindow, uint32 flags = 0)
	{
		// The wait below also accepts an activation recorded earlier, so the client must be one
		// that has not been activated before. The tests here pass a new client each time.
		const int32 id = AddWindow(client, title, frame, type, flags);
		fServer->ShowWindow(id);
		PresentSolid(fServer, id, frame, colour);
		// The window shown last gets the focus; once it has heard so, no
		// event of showing it is still on its way.
		EXPECT_FALSE(client.WaitForKind(InputEvent::kActivated).empty());
		return id;
	}

	Image Screenshot(const json& window)
	{
		// A null window means the whole screen; otherwise it is a title or an id. The running
		// number gives every shot its own file, so a failed one cannot be mistaken for an older
		// picture.
		const std::string path = fTemp.Path() + "/shot" + std::to_string(fShots++) + ".png";
		const json reply = fRemote.Screenshot(window, path);
		EXPECT_EQ(reply["ok"], true) << reply.dump();
		return ReadPng(path);
	}

	// Asks the server afresh over the socket, so it shows the state at the moment of the call. The
	// first window with exactly this title is returned; without one the failure prints the whole
	// reply.
	json WindowNamed(const std::string& title)
	{
		const json reply = fRemote.Windows();
		for (const json& window : reply["windows"]) {
			if (window["title"] == title)
				return window;
		}
		ADD_FAILURE() << "no window " << title << " in " << reply.dump();
		return json();
	}

	// Declared first and so destroyed last, when nothing in the fixture uses the directory any
	// more.
	TempDir fTemp;
	std::string fSocketDir;
	std::string fSocket;
	// Borrowed: DisplayServer::Shutdown ends the server, and the pointer must not be used after
	// that.
	DisplayServer* fServer = nullptr;
	kit::Remote fRemote;
	std::deque<std::unique_ptr<RecordingClient>> fClients;
	int fShots = 0;
};

TEST_F(HeadlessServer, ScreenShowsContentAtItsFrameOnTheDesktop)
{
	const BRect frame(100, 80, 199, 159);
	ShowPainted(NewClient(), "Red", frame, kRed);
	const int32 hidden = AddWindow(NewClient(), "Hidden", BRect(500, 400, 599, 499));
	// Has pixels but is never shown, so its place must still show the desktop below.
	PresentSolid(fServer, hidden, BRect(500, 400, 599, 499), kGreen);

	const Image screen = Screenshot(nullptr);
	ASSERT_EQ(screen.width, 1024);
	ASSERT_EQ(screen.height, 768);
	const Rgb desktop = ToRgb(kit::look::DesktopColor());
	// Both corners are tested because the edges are inclusive: 199 and 159 are the last column and
	// row of the content.
	EXPECT_EQ(screen.At(100, 80), ToRgb(kRed));
	EXPECT_EQ(screen.At(199, 159), ToRgb(kRed));
	EXPECT_EQ(screen.At(10, 10), desktop);
	EXPECT_EQ(screen.At(550, 450), desktop) << "a hidden window is not on the screen";

	// A negative inset makes the rectangle larger, here by the border on all sides. One pixel
	// beyond its right and bottom edges must be desktop again.
	const BRect decoration =
		frame.InsetByCopy(-kit::look::kWindowBorder, -kit::look::kWindowBorder);
	EXPECT_EQ(screen.At(int(decoration.right) + 1, 120), desktop);
	EXPECT_EQ(screen.At(150, int(decoration.bottom) + 1), desktop);
	EXPECT_NE(screen.At(99, 120), desktop) << "the border left of the content";
	// Starts at the content's top, goes up past the border and then half a tab further, to the
	// middle of the tab.
	const int tabY = int(frame.top - kit::look::kWindowBorder - kit::look::kTabHeight / 2);
	EXPECT_NE(screen.At(int(frame.left) + 2, tabY), desktop) << "the title tab above the window";
}

TEST_F(HeadlessServer, LastShownOrActivatedWindowIsOnTopAndModalsAboveAll)
{
	// The windows share the square from 200 to 299, so the pixel at (250, 250) shows which of them
	// is on top.
	RecordingClient& lowerClient = NewClient();
	const int32 lower = ShowPainted(lowerClient, "Lower", BRect(100, 100, 299, 299), kRed);
	const int32 upper = ShowPainted(NewClient(), "Upper", BRect(200, 200, 399, 399), kBlue);
	EXPECT_EQ(Screenshot(nullptr).At(250, 250), ToRgb(kBlue));

	fServer->ActivateWindow(lower);
	EXPECT_EQ(Screenshot(nullptr).At(250, 250), ToRgb(kRed));
	// The wait covers the whole history of this client, so the order of all three changes is
	// checked and not just the last state.
	const auto activations = lowerClient.WaitForKind(InputEvent::kActivated, 3);
	ASSERT_EQ(activations.size(), 3u) << "shown, lost to Upper, activated again";
	EXPECT_TRUE(activations[0].active);
	EXPECT_FALSE(activations[1].active);
	EXPECT_TRUE(activations[2].active);
	EXPECT_EQ(WindowNamed("Lower")["active"], true);
	EXPECT_EQ(WindowNamed("Upper")["active"], false);

	ShowPainted(NewClient(), "Alert", BRect(240, 240, 260, 260), kGreen, kModalWindow);
	// Raises Upper above Lower but not above the modal window. (250, 250) lies in all three
	// windows, (350, 350) in Upper alone.
	fServer->ActivateWindow(upper);
	EXPECT_EQ(Screenshot(nullptr).At(250, 250), ToRgb(kGreen)) << "the modal window stays above";
	EXPECT_EQ(Screenshot(nullptr).At(350, 350), ToRgb(kBlue));
}

TEST_F(HeadlessServer, WindowScreenshotIsItsLatestFrame)
{
	const BRect frame(30, 40, 79, 69);
	const int32 id = ShowPainted(NewClient(), "Shot", frame, kRed);
	PresentSolid(fServer, id, frame, kBlue);
	// Taking one window instead of the screen gives its content without border or tab: columns 30
	// to 79 and rows 40 to 69 make 50 by 30 pixels, and the second frame has replaced the first.
	const Image image = Screenshot("Shot");
	EXPECT_EQ(image.width, 50);
	EXPECT_EQ(image.height, 30);
	EXPECT_EQ(image.At(0, 0), ToRgb(kBlue));
	EXPECT_EQ(image.At(49, 29), ToRgb(kBlue));
}

TEST_F(HeadlessServer, WindowsListsEachWindowsState)
{
	RecordingClient& client = NewClient();
	const int32 main =
		ShowPainted(client, "Main", BRect(10, 20, 309, 219), kRed, kDocumentWindow, kNotResizable);
	AddWindow(NewClient(), "Later", BRect(0, 0, 9, 9));
	fServer->SetBusy(main, true);

	const json shown = WindowNamed("Main");
	EXPECT_EQ(shown["id"], main);
	EXPECT_EQ(shown["frame"], json::array({10, 20, 309, 219}));
	EXPECT_EQ(shown["type"], kDocumentWindow);
	EXPECT_EQ(shown["flags"], kNotResizable);
	EXPECT_EQ(shown["shown"], true);
	EXPECT_EQ(shown["painted"], true);
	EXPECT_EQ(shown["busy"], true);
	EXPECT_EQ(shown["active"], true);
	const json hidden = WindowNamed("Later");
	EXPECT_EQ(hidden["shown"], false);
	EXPECT_EQ(hidden["painted"], false);
	EXPECT_EQ(hidden["active"], false);

	fServer->SetTitle(main, "Renamed");
	fServer->MoveWindow(main, BPoint(50, 60));
	// A move keeps the size. The width is 309 - 10 = 299 and the height 219 - 20 = 199, so from
	// (50, 60) the far corner is (349, 259).
	EXPECT_EQ(WindowNamed("Renamed")["frame"], json::array({50, 60, 349, 259}));
}

TEST_F(HeadlessServer, TreeShowsThePublishedViews)
{
	const int32 id = ShowPainted(NewClient(), "Views", BRect(0, 0, 199, 149), kRed);
	// A window without a published tree is an error, not an empty tree. The id is used here and
	// the title below; requests take either.
	const json before = fRemote.Tree(id);
	EXPECT_EQ(before["ok"], false);
	EXPECT_NE(before["error"].get<std::string>().find("no view tree"), std::string::npos);

	fServer->PublishTree(id, SampleTree());
	const json reply = fRemote.Tree("Views");
	ASSERT_EQ(reply["ok"], true) << reply.dump();
	const json& root = reply["tree"];
	EXPECT_EQ(root["class"], "BView");
	EXPECT_EQ(root["name"], "top");
	ASSERT_EQ(root["children"].size(), 2u);
	const json& button = root["children"][0];
	EXPECT_EQ(button["class"], "BButton");
	EXPECT_EQ(button["role"], "push_button");
	EXPECT_EQ(button["label"], "CheckBFS");
	EXPECT_TRUE(button["text"].is_null()) << "a button offers no text to read";
	EXPECT_EQ(button["window_frame"], json::array({10, 10, 99, 34}));
	EXPECT_EQ(button["default"], true);
	EXPECT_EQ(button["focused"], true);
	EXPECT_EQ(button["enabled"], true);
	// The order in the reply is fixed by the server: SampleTree sets default before focused, yet
	// focused comes first here.
	EXPECT_EQ(button["states"], json::array({"enabled", "focused", "default"}));
	const json& label = root["children"][1]["children"][0];
	EXPECT_TRUE(label["name"].is_null());
	EXPECT_EQ(label["role"], "label");
	EXPECT_EQ(label["text"], "Checks the boot volume");
	EXPECT_TRUE(label["value"].is_null() && label["caret"].is_null());
	EXPECT_EQ(label["frame"], json::array({10, 10, 169, 29}));
	EXPECT_EQ(label["window_frame"], json::array({20, 60, 179, 79}));
	EXPECT_EQ(label["high_color"], json::array({0, 0, 0, 255}));
}

TEST_F(HeadlessServer, ClickPressesAndReleasesAtTheTarget)
{
	RecordingClient& client = NewClient();
	const int32 id = ShowPainted(client, "Launcher", BRect(50, 50, 249, 199), kRed);
	fServer->PublishTree(id, SampleTree());
	struct Case {
		const char* what;
		json target; // the request's view, path or point field
		BPoint where;
	};
	// A view is clicked in the middle of its window frame, rounded down: the button gives (10 +
	// 99) / 2 = 54 and (10 + 34) / 2 = 22, the label at path 1, 0 gives 99 and 69, the root 99 and
	// 74. The coordinates are the window's own, so its place at (50, 50) does not enter.
	const Case cases[] = {
		{"by label", {{"view", "CheckBFS"}}, BPoint(54, 22)},
		{"by path", {{"path", {1, 0}}}, BPoint(99, 69)},
		{"the root by an empty path", {{"path", json::array()}}, BPoint(99, 74)},
		{"at a point", {{"point", {5, 6}}}, BPoint(5, 6)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Without this the wait would be satisfied by the clicks of the case before.
		client.Clear();
		json request = {{"cmd", "click"}, {"window", "Launcher"}};
		request.update(c.target);
		const json reply = fRemote.Request(request);
		ASSERT_EQ(reply["ok"], true) << reply.dump();
		const auto mouse = client.WaitFor(
			[](const InputEvent& e) {
				return e.kind == InputEvent::kMouseDown || e.kind == InputEvent::kMouseUp;
			},
			2);
		ASSERT_EQ(mouse.size(), 2u);
		EXPECT_EQ(mouse[0].kind, InputEvent::kMouseDown);
		EXPECT_EQ(mouse[0].buttons, uint32(B_PRIMARY_MOUSE_BUTTON));
		EXPECT_EQ(mouse[0].clicks, 1);
		EXPECT_EQ(mouse[1].kind, InputEvent::kMouseUp);
		EXPECT_EQ(mouse[1].buttons, 0u) << "no button is held after the release";
		for (const InputEvent& e : mouse) {
			EXPECT_EQ(e.where.x, c.where.x);
			EXPECT_EQ(e.where.y, c.where.y);
		}
	}
}

TEST_F(HeadlessServer, MouseActionsCarryTheHeldButton)
{
	RecordingClient& client = NewClient();
	ShowPainted(client, "Drag", BRect(0, 0, 99, 99), kRed);
	client.Clear();
	for (const char* action : {"down", "moved", "up", "moved"})
		ASSERT_EQ(fRemote.Mouse("Drag", action, 10, 20)["ok"], true) << action;
	// Relies on the order of the kinds in the enum: button down, button up and moved must all lie
	// at or below kMouseMoved, and a kind inserted among them would be caught too.
	const auto events =
		client.WaitFor([](const InputEvent& e) { return e.kind <= InputEvent::kMouseMoved; }, 4);
	ASSERT_EQ(events.size(), 4u);
	EXPECT_EQ(events[1].kind, InputEvent::kMouseMoved);
	EXPECT_EQ(events[1].buttons, uint32(B_PRIMARY_MOUSE_BUTTON)) << "dragging";
	EXPECT_EQ(events[3].buttons, 0u) << "moving after the release";
}

TEST_F(HeadlessServer, KeysArriveAsKeyDownThenKeyUp)
{
	RecordingClient& client = NewClient();
	ShowPainted(client, "Keys", BRect(0, 0, 99, 99), kRed);
	struct Case {
		const char* key;
		std::vector<std::string> modifiers;
		std::string bytes;
		uint32 modifierBits;
	};
	// Shift picks the character of the shifted key, so "a" becomes "A" and "1" becomes "!".
	// Control and command leave "q" as it is and show in the modifier bits alone. The last row is
	// one character of two UTF-8 bytes, which must stay together in one event.
	const Case cases[] = {
		{"Tab", {}, "\t", 0},
		{"Enter", {}, "\n", 0},
		{"Space", {}, " ", 0},
		{"Escape", {}, "\x1b", 0},
		{"Left", {}, "\x1c", 0},
		{"Backspace", {}, "\x08", 0},
		{"a", {}, "a", 0},
		{"a", {"shift"}, "A", B_SHIFT_KEY},
		{"1", {"shift"}, "!", B_SHIFT_KEY},
		{"q", {"control", "command"}, "q", B_CONTROL_KEY | B_COMMAND_KEY},
		{"\xc3\xa9", {}, "\xc3\xa9", 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.key);
		client.Clear();
		const json reply = fRemote.Key("Keys", c.key, c.modifiers);
		ASSERT_EQ(reply["ok"], true) << reply.dump();
		const auto keys = client.WaitFor(
			[](const InputEvent& e) {
				return e.kind == InputEvent::kKeyDown || e.kind == InputEvent::kKeyUp;
			},
			2);
		ASSERT_EQ(keys.size(), 2u);
		EXPECT_EQ(keys[0].kind, InputEvent::kKeyDown);
		EXPECT_EQ(keys[1].kind, InputEvent::kKeyUp);
		for (const InputEvent& e : keys) {
			// The release carries the same bytes and modifiers as the press.
			EXPECT_EQ(e.bytes, c.bytes);
			EXPECT_EQ(e.modifiers, c.modifierBits);
		}
	}
}

TEST_F(HeadlessServer, TypeSendsAKeyForEachCharacter)
{
	RecordingClient& client = NewClient();
	ShowPainted(client, "Typing", BRect(0, 0, 99, 99), kRed);
	client.Clear();
	// Six bytes but five characters, since the accented letter takes two, hence five key presses.
	// The capital H brings the shift modifier with it although no modifier was asked for.
	ASSERT_EQ(fRemote.Type("Typing", "Hi\xc3\xa9!\n")["ok"], true);
	const auto downs = client.WaitForKind(InputEvent::kKeyDown, 5);
	ASSERT_EQ(downs.size(), 5u);
	const std::string expected[] = {"H", "i", "\xc3\xa9", "!", "\n"};
	for (size_t i = 0; i < 5; i++)
		EXPECT_EQ(downs[i].bytes, expected[i]);
	EXPECT_EQ(downs[0].modifiers, uint32(B_SHIFT_KEY));
	EXPECT_EQ(downs[1].modifiers, 0u);
	EXPECT_EQ(client.WaitForKind(InputEvent::kKeyUp, 5).size(), 5u);
}

TEST_F(HeadlessServer, CloseIsTheCloseBox)
{
	RecordingClient& client = NewClient();
	ShowPainted(client, "Closable", BRect(0, 0, 99, 99), kRed);
	RecordingClient& alertClient = NewClient();
	ShowPainted(
		alertClient, "No close box", BRect(200, 0, 299, 99), kRed, kTitledWindow, kNotClosable);

	ASSERT_EQ(fRemote.Close("Closable")["ok"], true);
	EXPECT_EQ(client.WaitForKind(InputEvent::kCloseRequested).size(), 1u);

	const json refused = fRemote.Close("No close box");
	EXPECT_EQ(refused["ok"], false);
	// The refusal has already been answered, so the list is looked through without waiting.
	// Activation events may be in it.
	for (const InputEvent& event : alertClient.Events())
		EXPECT_NE(event.kind, InputEvent::kCloseRequested);
}

// While a modal window is shown, the windows below it hear of no mouse, key
// or close, and hear it again once it is hidden; what the user does to the
// window itself (a move) still reaches it.
TEST_F(HeadlessServer, ModalWindowBlocksInputBelowItUntilHidden)
{
	RecordingClient& client = NewClient();
	ShowPainted(client, "Behind", BRect(0, 0, 99, 99), kRed);
	RecordingClient& alertClient = NewClient();
	const int32 alert =
		ShowPainted(alertClient, "Alert", BRect(200, 0, 299, 99), kBlue, kModalWindow);

	// Blocked input is still answered with ok. That it was dropped shows in the events of the
	// client, not in the reply.
	ASSERT_EQ(fRemote.ClickPoint("Behind", 10, 10)["ok"], true);
	ASSERT_EQ(fRemote.Key("Behind", "space")["ok"], true);
	ASSERT_EQ(fRemote.Close("Behind")["ok"], true);
	ASSERT_EQ(fRemote.Move("Behind", 20, 30)["ok"], true);
	// Sent last, after the earlier requests have been answered. Waiting for its mouse-up and for
	// the move gives anything wrongly let through time to arrive before the list is checked.
	ASSERT_EQ(fRemote.ClickPoint("Alert", 10, 10)["ok"], true);
	EXPECT_EQ(alertClient.WaitForKind(InputEvent::kMouseUp).size(), 1u);
	EXPECT_EQ(client.WaitForKind(InputEvent::kMoved).size(), 1u);
	for (const InputEvent& event : client.Events()) {
		// Activation is allowed because showing the alert took the focus from this window.
		EXPECT_TRUE(event.kind == InputEvent::kActivated || event.kind == InputEvent::kMoved)
			<< "event of kind " << event.kind << " reached the window behind the alert";
	}

	fServer->HideWindow(alert);
	ASSERT_EQ(fRemote.ClickPoint("Behind", 10, 10)["ok"], true);
	// The loop above found no mouse event, so this one must come from the click after the alert
	// was hidden.
	EXPECT_EQ(client.WaitForKind(InputEvent::kMouseUp).size(), 1u);
}

TEST_F(HeadlessServer, PostHandsTheWindowAPlainMessage)
{
	RecordingClient& client = NewClient();
	ShowPainted(client, "Mailbox", BRect(0, 0, 99, 99), kRed);
	ASSERT_EQ(
		fRemote.Request({{"cmd", "post"}, {"window", "Mailbox"}, {"what", "Lnch"}})["ok"], true);
	ASSERT_EQ(fRemote.Request({{"cmd", "post"}, {"window", "Mailbox"}, {"what", 42}})["ok"], true);
	const auto messages = client.WaitForKind(InputEvent::kMessage, 2);
	ASSERT_EQ(messages.size(), 2u);
	// Four characters are packed with the first in the highest byte: "Lnch" becomes 0x4c6e6368. A
	// number is passed on unchanged.
	EXPECT_EQ(messages[0].what, uint32('L') << 24 | uint32('n') << 16 | uint32('c') << 8 | 'h');
	EXPECT_EQ(messages[1].what, 42u);
}

TEST_F(HeadlessServer, ResizeAndMoveAreReportedAsTheUsersChanges)
{
	RecordingClient& client = NewClient();
	ShowPainted(client, "Sizes", BRect(10, 20, 109, 69), kRed);
	ASSERT_EQ(fRemote.Resize("Sizes", 300, 200)["ok"], true);
	const auto resized = client.WaitForKind(InputEvent::kResized);
	ASSERT_EQ(resized.size(), 1u);
	EXPECT_EQ(resized[0].width, 300);
	EXPECT_EQ(resized[0].height, 200);
	// The size given is the distance between the edges: 10 + 300 = 310 and 20 + 200 = 220. One
	// more column and row than that are covered, since edges are inclusive.
	EXPECT_EQ(WindowNamed("Sizes")["frame"], json::array({10, 20, 310, 220}));

	ASSERT_EQ(fRemote.Move("Sizes", 40, 50)["ok"], true);
	const auto moved = client.WaitForKind(InputEvent::kMoved);
	ASSERT_EQ(moved.size(), 1u);
	EXPECT_EQ(moved[0].position, BPoint(40, 50));
	EXPECT_EQ(WindowNamed("Sizes")["frame"], json::array({40, 50, 340, 250}));

	const Image screen = Screenshot(nullptr);
	// The client has not presented a frame for the new size. The old one, 100 by 50 pixels, sits
	// at (40, 50), and the rest of the window up to (340, 250) is white.
	EXPECT_EQ(screen.At(41, 51), ToRgb(kRed)) << "the old frame at the new place";
	EXPECT_EQ(screen.At(339, 249), Rgb({255, 255, 255})) << "not yet drawn at the new size";

	ShowPainted(
		NewClient(), "Fixed", BRect(400, 400, 499, 499), kRed, kTitledWindow, kNotResizable);
	EXPECT_EQ(fRemote.Resize("Fixed", 300, 200)["ok"], false);
}

// The program's own resizes, one side at a time: neither may be taken for
// "nothing changed".
TEST_F(HeadlessServer, ProgramsResizeOfOneSideReachesTheFrame)
{
	RecordingClient& client = NewClient();
	const int32 id = ShowPainted(client, "Sides", BRect(10, 20, 109, 69), kRed);
	// Each step starts from the size the step before left, beginning at 99 by 49, and changes one
	// side. A width of 199 puts the right edge at 10 + 199 = 209.
	const struct {
		const char* name;
		float width, height;
		json frame;
	} steps[] = {
		{"wider only", 199, 49, json::array({10, 20, 209, 69})},
		{"taller only", 199, 99, json::array({10, 20, 209, 119})},
		{"narrower only", 149, 99, json::array({10, 20, 159, 119})},
		{"shorter only", 149, 29, json::array({10, 20, 159, 49})},
	};
	for (const auto& step : steps) {
		fServer->ResizeWindow(id, step.width, step.height);
		EXPECT_EQ(WindowNamed("Sides")["frame"], step.frame) << step.name;
	}
}

TEST_F(HeadlessServer, WaitShownNeedsAPaintedWindowAndOthersKeepBeingServed)
{
	json waited;
	// A wait occupies its connection until it is answered, so it gets a connection and a thread of
	// its own. It may begin before the window exists. The result is read after join, so it needs
	// no lock.
	std::thread waiter([&] {
		kit::Remote other;
		if (other.Connect(fSocket))
			waited = other.Wait("Later", "shown", kDeadlineMs);
	});
	RecordingClient& client = NewClient();
	const BRect frame(0, 0, 49, 49);
	const int32 id = AddWindow(client, "Later", frame);
	fServer->ShowWindow(id);
	// This is answered while the other connection still waits, and the window is shown but has no
	// frame, so that wait cannot have ended in success yet.
	EXPECT_EQ(WindowNamed("Later")["painted"], false) << "served while another connection waits";
	PresentSolid(fServer, id, frame, kRed);
	waiter.join();
	EXPECT_EQ(waited["ok"], true) << waited.dump();
	EXPECT_EQ(waited["window"]["id"], id);

	const json timeout = fRemote.Wait("Nobody", "shown", kShortWaitMs);
	EXPECT_EQ(timeout["ok"], false);
	EXPECT_NE(timeout["error"].get<std::string>().find("timeout"), std::string::npos);
	EXPECT_EQ(fRemote.Wait("Later", "gone", kShortWaitMs)["ok"], false);

	// The removal runs on another thread because the wait on the next line blocks this one.
	std::thread remover([&] { fServer->RemoveWindow(id); });
	EXPECT_EQ(fRemote.Wait("Later", "gone", kDeadlineMs)["ok"], true);
	remover.join();
}

TEST_F(HeadlessServer, FramePresentedBeforeShowingCountsAsPainted)
{
	const BRect frame(0, 0, 49, 49);
	const int32 id = AddWindow(NewClient(), "Ready", frame);
	PresentSolid(fServer, id, frame, kRed);
	// Being painted needs both a frame and a shown window, in either order.
	EXPECT_EQ(WindowNamed("Ready")["painted"], false) << "not shown yet";
	fServer->ShowWindow(id);
	EXPECT_EQ(fRemote.Wait("Ready", "shown", kShortWaitMs)["ok"], true);
	fServer->HideWindow(id);
	EXPECT_EQ(fRemote.Wait("Ready", "gone", kShortWaitMs)["ok"], true) << "hidden is gone";
}

// The highest serial of the input the client has been sent.
uint64 LatestSerial(const RecordingClient& client)
{
	// 0 stands for no input at all. Handing the result to HandledInput acknowledges everything the
	// client has received so far.
	uint64 latest = 0;
	for (const InputEvent& event : client.Events())
		latest = std::max(latest, event.serial);
	return latest;
}

TEST_F(HeadlessServer, WaitIdleWaitsForTheInputSentBeforeItToBeHandled)
{
	RecordingClient& client = NewClient();
	const int32 id = ShowPainted(client, "Worker", BRect(0, 0, 99, 99), kRed);
	ASSERT_GT(LatestSerial(client), 0u) << "its activation is input too";
	EXPECT_EQ(fRemote.WaitIdle(id, kShortWaitMs)["ok"], false) << "the activation is not handled";
	// Idle takes two things: the serials sent to the window are handled, and it is not busy. The
	// steps below break one at a time.
	fServer->HandledInput(id, LatestSerial(client));
	EXPECT_EQ(fRemote.WaitIdle(id, kShortWaitMs)["ok"], true);

	fServer->SetBusy(id, true);
	EXPECT_EQ(fRemote.WaitIdle(id, kShortWaitMs)["ok"], false);
	fServer->SetBusy(id, false);
	EXPECT_EQ(fRemote.WaitIdle(id, kShortWaitMs)["ok"], true);

	client.Clear();
	ASSERT_EQ(fRemote.ClickPoint(id, 5, 5)["ok"], true);
	// Read without waiting, because both events have been delivered by the time the click is
	// answered.
	const std::vector<InputEvent> click = client.Events();
	ASSERT_EQ(click.size(), 2u);
	ASSERT_LT(click[0].serial, click[1].serial);
	EXPECT_EQ(fRemote.WaitIdle(id, kShortWaitMs)["ok"], false)
		<< "the click has not been handled yet";
	// Back waiting between the two messages of the click says nothing.
	fServer->SetBusy(id, true);
	fServer->HandledInput(id, click[0].serial);
	fServer->SetBusy(id, false);
	EXPECT_EQ(fRemote.WaitIdle(id, kShortWaitMs)["ok"], false) << "the mouse-up is not handled";
	// The wait blocks this thread, so the handling happens on another. Busy is set before the last
	// serial is acknowledged and cleared after it, as a window at work would do, so the wait can
	// end at the final call at the earliest.
	std::thread worker([&] {
		fServer->SetBusy(id, true);
		fServer->HandledInput(id, click[1].serial);
		fServer->SetBusy(id, false);
	});
	EXPECT_EQ(fRemote.WaitIdle(id, kDeadlineMs)["ok"], true);
	worker.join();
}

// What a modal window keeps from the window below it is dropped, never
// waited for; nor is a window that went away.
TEST_F(HeadlessServer, WaitIdleDoesNotWaitForInputThatNeverReachesTheWindow)
{
	RecordingClient& client = NewClient();
	const int32 id = ShowPainted(client, "Below", BRect(0, 0, 99, 99), kRed);
	RecordingClient& alertClient = NewClient();
	const int32 alert =
		ShowPainted(alertClient, "Alert", BRect(200, 0, 299, 99), kBlue, kModalWindow);
	// Clears what showing both windows sent here, so that the window is idle before the input that
	// should be dropped. A later failure then has to come from that input.
	fServer->HandledInput(id, LatestSerial(client));
	ASSERT_EQ(fRemote.WaitIdle(id, kShortWaitMs)["ok"], true);
	const size_t before = client.Events().size();

	ASSERT_EQ(fRemote.ClickPoint(id, 5, 5)["ok"], true);
	ASSERT_EQ(fRemote.Key(id, "a")["ok"], true);
	EXPECT_EQ(client.Events().size(), before) << "the alert keeps the input";
	EXPECT_EQ(fRemote.WaitIdle(id, kShortWaitMs)["ok"], true);

	// This click does reach the alert and is never handled, so the wait below can end early in one
	// way alone: through the window's removal.
	ASSERT_EQ(fRemote.ClickPoint(alert, 5, 5)["ok"], true);
	std::thread remover([&] { fServer->RemoveWindow(alert); });
	const json gone = fRemote.WaitIdle(alert, kDeadlineMs);
	remover.join();
	EXPECT_EQ(gone["ok"], false);
	// The default covers a reply without an error text. An error that names a timeout would mean
	// the wait ran to its deadline.
	EXPECT_EQ(gone.value("error", "").find("timeout"), std::string::npos)
		<< "a window that went away is not waited for: " << gone.dump();
}

TEST_F(HeadlessServer, PixelReadsTheLatestFrame)
{
	const int32 id = ShowPainted(NewClient(), "Colours", BRect(0, 0, 9, 9), kRed);
	std::vector<uint32> pixels = SolidPixels(10, 10, kRed);
	// Row 3 and column 7 in rows of 10 pixels: index 37. The odd pixel lies off the diagonal, so
	// swapping x and y would be noticed.
	pixels[3 * 10 + 7] = Pack(kBlue);
	fServer->Present(id, pixels.data(), 10, 10, 10);
	EXPECT_EQ(fRemote.Pixel("Colours", 7, 3)["rgb"], json::array({20, 40, 230}));
	EXPECT_EQ(fRemote.Pixel("Colours", 0, 0)["rgb"], json::array({220, 30, 30}));
	// Columns run from 0 to 9, so 10 is the first one outside.
	EXPECT_EQ(fRemote.Pixel("Colours", 10, 0)["ok"], false);
}

TEST_F(HeadlessServer, BadRequestsGetErrorsAndTheConnectionStaysUsable)
{
	RecordingClient& client = NewClient();
	const int32 id = ShowPainted(client, "Main", BRect(0, 0, 99, 99), kRed);
	fServer->PublishTree(id, SampleTree());
	// The list must start empty, since the check at the end takes any event at all as a bad
	// request that got through.
	client.Clear();
	const char* const requests[] = {
		"not json",
		"{\"cmd\":",
		"[1, 2]",
		"{}",
		"{\"cmd\": 42}",
		"{\"cmd\": \"fly\"}",
		"{\"cmd\": \"click\"}",
		"{\"cmd\": \"click\", \"window\": true, \"view\": \"CheckBFS\"}",
		"{\"cmd\": \"click\", \"window\": 999, \"view\": \"CheckBFS\"}",
		"{\"cmd\": \"click\", \"window\": \"Nowhere\", \"view\": \"CheckBFS\"}",
		"{\"cmd\": \"click\", \"window\": \"Main\", \"view\": \"No such label\"}",
		"{\"cmd\": \"click\", \"window\": \"Main\", \"path\": [7]}",
		"{\"cmd\": \"click\", \"window\": \"Main\", \"point\": [1]}",
		"{\"cmd\": \"click\", \"window\": \"Main\"}",
		"{\"cmd\": \"mouse\", \"window\": \"Main\", \"action\": \"jump\", \"point\": [1, 1]}",
		"{\"cmd\": \"key\", \"window\": \"Main\", \"key\": \"NoSuchKey\"}",
		"{\"cmd\": \"key\", \"window\": \"Main\", \"key\": \"a\", \"modifiers\": [\"hyper\"]}",
		"{\"cmd\": \"type\", \"window\": \"Main\", \"text\": 5}",
		"{\"cmd\": \"resize\", \"window\": \"Main\", \"width\": \"wide\", \"height\": 5}",
		"{\"cmd\": \"resize\", \"window\": \"Main\", \"width\": -5, \"height\": 5}",
		"{\"cmd\": \"wait\", \"title\": \"Main\", \"state\": \"asleep\"}",
		"{\"cmd\": \"wait\", \"title\": \"Main\", \"timeout_ms\": -1}",
		"{\"cmd\": \"screenshot\", \"window\": null, \"path\": \"relative.png\"}",
		"{\"cmd\": \"screenshot\", \"window\": null, \"path\": \"/nonexistent/dir/x.png\"}",
		"{\"cmd\": \"pixel\", \"window\": \"Main\", \"x\": 5000, \"y\": 0}",
		"{\"cmd\": \"post\", \"window\": \"Main\", \"what\": \"toolong\"}",
		"{\"cmd\": \"post\", \"window\": \"Main\", \"what\": -1}",
		"{\"cmd\": \"post\", \"window\": \"Main\"}",
	};
	RawConnection connection(fSocket);
	for (const char* request : requests) {
		SCOPED_TRACE(request);
		const json reply = connection.Ask(request);
		ASSERT_TRUE(reply.is_object()) << "no reply";
		EXPECT_EQ(reply["ok"], false);
		EXPECT_TRUE(reply["error"].is_string() && !reply["error"].get<std::string>().empty());
		// A good request on the same connection shows that it is still open. It also shows that
		// the bad one got exactly one reply, since a second would be read here in place of this
		// answer.
		EXPECT_EQ(connection.Ask("{\"cmd\": \"info\"}")["ok"], true);
	}
	EXPECT_TRUE(client.Events().empty()) << "no request above reached the window";
	EXPECT_EQ(WindowNamed("Main")["frame"], json::array({0, 0, 99, 99}));
}

TEST_F(HeadlessServer, OverlongRequestIsRefusedAndItsConnectionClosed)
{
	RawConnection connection(fSocket);
	// No newline is sent, so the server has to refuse by length and cannot wait for the end of the
	// line.
	connection.Send(std::string(70 * 1024, 'x'));
	const json reply = json::parse(connection.ReadLine(), nullptr, false);
	EXPECT_EQ(reply["ok"], false);
	EXPECT_NE(reply.value("error", "").find("longer"), std::string::npos) << reply.dump();
	EXPECT_EQ(connection.ReadLine(), "") << "closed";
	EXPECT_EQ(fRemote.Info()["ok"], true) << "other connections go on";
}

TEST_F(HeadlessServer, SocketIsTheOwnersOnlyAndGoesAwayAtShutdown)
{
	EXPECT_EQ(fSocket, fSocketDir + "/" + ProgramName() + "-" + std::to_string(getpid()) + ".sock");
	struct stat status;
	ASSERT_EQ(stat(fSocket.c_str(), &status), 0);
	EXPECT_TRUE(S_ISSOCK(status.st_mode));
	// The mask leaves the permission bits. Owner only: read and write on the socket, and below,
	// also search on the directory.
	EXPECT_EQ(status.st_mode & 0777, 0600u);
	ASSERT_EQ(stat(fSocketDir.c_str(), &status), 0);
	EXPECT_EQ(status.st_mode & 0777, 0700u);

	const json info = fRemote.Info();
	EXPECT_EQ(info["pid"], getpid());
	EXPECT_EQ(info["backend"], "headless");
	EXPECT_EQ(info["screen"], json::array({0, 0, 1023, 767}));

	// Shuts down inside the test so that the result can be looked at. TearDown calls it once more
	// with no server left.
	DisplayServer::Shutdown();
	EXPECT_NE(stat(fSocket.c_str(), &status), 0) << "removed at shutdown";
	EXPECT_EQ(DisplayServer::Get(), nullptr);
}

TEST_F(HeadlessServer, RemovedWindowsClientIsNeverCalledAgain)
{
	// Allocated by hand, outside the fixture's list, because it has to be deleted while the server
	// is still running.
	auto* client = new RecordingClient;
	const int32 id =
		fServer->AddWindow(Spec("Going", BRect(0, 0, 99, 99), kTitledWindow, 0), client);
	fServer->ShowWindow(id);
	std::atomic<bool> stop{false};
	std::thread injector([&] {
		kit::Remote remote;
		if (!remote.Connect(fSocket))
			return;
		// Moves the mouse as fast as replies come, and ends by itself once the window is gone and
		// the request fails.
		while (!stop && remote.Mouse(id, "moved", 1, 1)["ok"] == true) {
		}
	});
	// Makes sure events are flowing, so that the removal falls among deliveries. RemoveWindow may
	// return only when no call into the client is under way or can follow, or the delete below
	// would pull it away from under one.
	ASSERT_FALSE(client->WaitForKind(InputEvent::kMouseMoved, 3).empty());
	fServer->RemoveWindow(id);
	delete client; // ASan reports any later call
	stop = true;
	injector.join();
	EXPECT_EQ(fRemote.Mouse(id, "moved", 1, 1)["ok"], false);
}

TEST_F(HeadlessServer, IdleServerThreadsDoNotWakeUp)
{
	ShowPainted(NewClient(), "Idle", BRect(0, 0, 99, 99), kRed);
	kit::Remote second;
	ASSERT_TRUE(second.Connect(fSocket));
	ASSERT_EQ(second.Move("Idle", 5, 5)["ok"], true); // a round trip through the server thread
	// Lets the threads finish their last work and go to sleep, so that the tail of that work is
	// not counted as a wakeup.
	std::this_thread::sleep_for(std::chrono::milliseconds(200));

	const auto wakeups = WakeupsWhileIdle({"display-server", "kit-automation"});
	EXPECT_EQ(ThreadsNamed("display-server").size(), 1u);
	EXPECT_GE(ThreadsNamed("kit-automation").size(), 3u) << "accepting, and two connections";
	for (const auto& [thread, count] : wakeups)
		EXPECT_EQ(count, 0) << thread << " woke up while the program was idle";
}

class ScaledHeadlessServer : public HeadlessServer {
protected:
	// Set through the same SetUp, so the whole fixture runs at two pixels for each unit.
	const char* ScaleSetting() const override { return "2"; }
};

TEST_F(ScaledHeadlessServer, UnitsArePixelsTimesTheScale)
{
	const json info = fRemote.Info();
	EXPECT_EQ(info["scale"], 2);
	EXPECT_EQ(info["screen_pixels"], json::array({2048, 1536}));

	// Left half red, right half green: pixel columns 0-49 and 50-99.
	const BRect frame(10, 10, 59, 39);
	RecordingClient& client = NewClient();
	const int32 id = AddWindow(client, "Scaled", frame);
	fServer->ShowWindow(id);
	// The frame is 50 by 30 units, so a full frame is 100 by 60 pixels.
	std::vector<uint32> pixels = SolidPixels(100, 60, kRed);
	for (int y = 0; y < 60; y++) {
		for (int x = 50; x < 100; x++)
			pixels[size_t(y) * 100 + size_t(x)] = Pack(kGreen);
	}
	fServer->Present(id, pixels.data(), 100, 60, 100);

	const Image screen = Screenshot(nullptr);
	EXPECT_EQ(screen.width, 2048);
	// Unit 10 is pixel 20, and the 100 by 60 pixels from there end at (119, 79).
	EXPECT_EQ(screen.At(20, 20), ToRgb(kRed));
	EXPECT_EQ(screen.At(119, 79), ToRgb(kGreen));
	EXPECT_NE(screen.At(19, 20), ToRgb(kRed)) << "the content starts at pixel 20";
	EXPECT_EQ(screen.At(1000, 1000), ToRgb(kit::look::DesktopColor()));
	// Requests speak in units: 24 is pixel column 48, still red, and 25 is column 50, the first
	// green one.
	EXPECT_EQ(fRemote.Pixel(id, 24, 0)["rgb"], json::array({220, 30, 30}));
	EXPECT_EQ(fRemote.Pixel(id, 25, 0)["rgb"], json::array({30, 200, 60}));
}

// --- Starting

TEST(DisplayServerStart, RefusesWhatItCannotServeWithAReadableError)
{
	TempDir temp;
	// An ordinary file where the automation directory is expected. The temporary stream on the
	// next line closes, and so writes it, at the end of its statement.
	const std::string notADirectory = temp.Path() + "/file";
	std::ofstream(notADirectory) << "x";
	struct Case {
		const char* backend;
		const char* display;
		const char* scale;
		const char* automation;
		const char* error; // a part of the message
	};
	// Null leaves a variable unset. The last row names no backend and sets DISPLAY, which must
	// choose X11 and give its error, while the first row sets neither and must say what to set.
	const Case cases[] = {
		{nullptr, nullptr, nullptr, nullptr,
			"no display: set DISPLAY or WAYLAND_DISPLAY, or KIT_BACKEND=headless for the virtual "
			"screen"},
		{"vulkan", nullptr, nullptr, nullptr,
			"KIT_BACKEND must be one of wayland (the kit's own Wayland windows), x11 (real "
			"windows"},
		{"headless", nullptr, "zero", nullptr, "KIT_SCALE"},
		{"headless", nullptr, "-2", nullptr, "KIT_SCALE"},
		{"headless", nullptr, nullptr, notADirectory.c_str(), "not a directory"},
		{"sdl", ":4242", nullptr, nullptr, "cannot open the display"},
		{"x11", ":4242", nullptr, nullptr, "cannot open the X display \":4242\""},
		{nullptr, ":4242", nullptr, nullptr, "cannot open the X display \":4242\""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.error);
		// Every variable is set or removed for each row, so nothing of the row before carries
		// over.
		SetEnv("KIT_BACKEND", c.backend);
		SetEnv("DISPLAY", c.display);
		SetEnv("WAYLAND_DISPLAY", nullptr);
		SetEnv("KIT_SCALE", c.scale);
		SetEnv("KIT_AUTOMATION", c.automation);
		std::string error;
		EXPECT_EQ(kit::StartServer(&error), nullptr);
		EXPECT_NE(error.find(c.error), std::string::npos) << error;
		// A start that failed must leave no server behind, or the next row would not start from
		// nothing.
		EXPECT_EQ(DisplayServer::Get(), nullptr);
	}
	SetEnv("KIT_SCALE", nullptr);
	SetEnv("KIT_AUTOMATION", nullptr);
	SetEnv("DISPLAY", nullptr);
}

// --- The SDL backend on a virtual X screen

// An X server of its own; it picks a free display and says which when ready.
class Xvfb {
public:
	~Xvfb()
	{
		// Without a child there is nothing to end. The check also matters for kill, where 0 would
		// signal the test's own process group and -1 every process it may signal.
		if (fPid <= 0)
			return;
		kill(fPid, SIGTERM);
		// Collects the child, so that it is gone and leaves no zombie when the next test starts
		// its own server.
		waitpid(fPid, nullptr, 0);
	}

	bool Start(const std::string& program, std::string* error)
	{
		int ready[2];
		// Xvfb writes the display number into this pipe. The flag closes both ends when a program
		// is executed, while the copy dup2 makes at descriptor 3, the one named in the arguments,
		// stays open.
		if (pipe2(ready, O_CLOEXEC) != 0) {
			*error = "pipe failed";
			return false;
		}
		// -noreset: the server would reset when its last client goes, and a
		// client that connects meanwhile (SDL coming up again) is refused.
		const char* argv[] = {program.c_str(), "-displayfd", "3", "-screen", "0", "1024x768x24",
			"-nolisten", "tcp", "-noreset", nullptr};
		fPid = fork();
		if (fPid == 0) {
			// Goes with this test even when the test dies unawares.
			prctl(PR_SET_PDEATHSIG, SIGTERM);
			const int null = open("/dev/null", O_RDWR);
			dup2(null, 1);
			dup2(null, 2);
			dup2(ready[1], 3);
			execv(argv[0], const_cast<char**>(argv));
			// Reached when the program could not be executed. _exit leaves out the parent's exit
			// handlers and buffered output, which the child has copies of.
			_exit(127);
		}
		// With the writing end closed here, a child that dies makes the read return 0 instead of
		// waiting for the full deadline.
		close(ready[1]);
		if (fPid < 0) {
			close(ready[0]);
			// Puts back the "no child" value, so that the destructor does nothing.
			fPid = 0;
			*error = "cannot start Xvfb";
			return false;
		}
		std::string number;
		pollfd waiting = {ready[0], POLLIN, 0};
		char c;
		// Reads up to the newline, one character at a time, with the deadline counted anew for
		// each. "99" and a newline give the display ":99".
		while (poll(&waiting, 1, kDeadlineMs) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
			number += c;
		close(ready[0]);
		// fPid stays set here, so a server that started but said nothing is still ended by the
		// destructor.
		if (number.empty()) {
			*error = "Xvfb did not say which display it serves";
			return false;
		}
		fDisplay = ":" + number;
		return true;
	}

	const std::string& Display() const { return fDisplay; }

private:
	pid_t fPid = 0;
	std::string fDisplay;
};

uint32_t BigEndian(const std::string& data, size_t offset)
{
	const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
	// The cast to unsigned char keeps bytes from 128 up from being sign-extended. The bytes 0, 0,
	// 4, 0 give 1024. Four bytes must exist from the offset on.
	return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The X screen as `xwd` dumps it (a ZPixmap with colour masks).
Image ReadXwd(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	const std::string data(
		(std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	Image image;
	// The fixed part of the header is 25 words of 4 bytes. The last word read below is number 19,
	// so this check covers all of them.
	if (data.size() < 100) {
		ADD_FAILURE() << "no xwd dump in " << path;
		return image;
	}
	const uint32_t headerSize = BigEndian(data, 0);
	const uint32_t byteOrder = BigEndian(data, 7 * 4);
	const uint32_t bitsPerPixel = BigEndian(data, 11 * 4);
	const uint32_t bytesPerLine = BigEndian(data, 12 * 4);
	const uint32_t masks[3] = {
		BigEndian(data, 14 * 4), BigEndian(data, 15 * 4), BigEndian(data, 16 * 4)};
	const uint32_t colours = BigEndian(data, 19 * 4);
	image.width = int(BigEndian(data, 4 * 4));
	image.height = int(BigEndian(data, 5 * 4));
	// Pixels follow the header, whose stated size includes the window's name, and the colour table
	// of 12 bytes an entry.
	const size_t start = headerSize + size_t(colours) * 12;
	const size_t bytesPerPixel = bitsPerPixel / 8;
	if ((bitsPerPixel != 24 && bitsPerPixel != 32)
		|| data.size() < start + size_t(bytesPerLine) * size_t(image.height)) {
		ADD_FAILURE() << "unexpected xwd dump: " << bitsPerPixel << " bits a pixel";
		return Image();
	}
	image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
	for (int y = 0; y < image.height; y++) {
		for (int x = 0; x < image.width; x++) {
			const auto* p = reinterpret_cast<const unsigned char*>(
				data.data() + start + size_t(y) * bytesPerLine + size_t(x) * bytesPerPixel);
			uint32_t pixel = 0;
			for (size_t i = 0; i < bytesPerPixel; i++) {
				// Takes the most significant byte first in either order. Stored low byte first,
				// kBlue is e6 28 14 00 in hexadecimal; reading from the last byte back gives
				// 0x001428e6.
				const size_t byte = byteOrder == 0 ? bytesPerPixel - 1 - i : i; // 0: LSB first
				pixel = (pixel << 8) | p[byte];
			}
			for (int i = 0; i < 3; i++) {
				// The number of zero bits below the mask is the channel's position: 0xff0000 gives
				// 16, and 0x1428e6 then yields 0x14, which is 20. The mask must not be 0, for
				// which the builtin is undefined, and 8-bit channels are assumed.
				const int shift = __builtin_ctz(masks[i]);
				image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3 + size_t(i)] =
					uint8_t((pixel & masks[i]) >> shift);
			}
		}
	}
	return image;
}

// The SDL backend on an X server of the test's own, with the environment a
// program on X11 has and none of the host's.
class SdlBackend : public testing::Test {
protected:
	void SetUp() override
	{
		// Looked for before anything is started or set. The skip leaves SetUp at once and the test
		// body does not run, but TearDown does, with no server to shut down.
		for (const char* tool : {"Xvfb", "xwd", "xdotool"}) {
			if (Installed(tool).empty())
				GTEST_SKIP() << tool << " is not installed";
		}
		std::string error;
		ASSERT_TRUE(fX.Start(Installed("Xvfb"), &error)) << error;
		// Set once Xvfb has said which display it serves and accepts clients, and before any
		// server starts.
		SetEnv("DISPLAY", fX.Display().c_str());
		SetEnv("WAYLAND_DISPLAY", nullptr);
		SetEnv("KIT_BACKEND", "sdl");
		SetEnv("KIT_SCALE", "1");
		SetEnv("KIT_AUTOMATION", nullptr);
		SetEnv("SDL_VIDEODRIVER", "x11");
		// SDL opens the session and system buses for its screen saver and
		// input methods. The host's buses are none of this test's business,
		// and with no session bus libdbus would fork a bus daemon for the
		// display and leave it running: both addresses name a socket that is
		// not there.
		const std::string noBus = "unix:path=" + fTemp.Path() + "/no-bus";
		SetEnv("DBUS_SESSION_BUS_ADDRESS", noBus.c_str());
		SetEnv("DBUS_SYSTEM_BUS_ADDRESS", noBus.c_str());
	}

	// Whatever failed, SDL lets go of the X server before it goes.
	void TearDown() override
	{
		// Comes before the fixture's members are destroyed, and the Xvfb process ends in its
		// member's destructor.
		DisplayServer::Shutdown();
		SetEnv("DISPLAY", nullptr);
		SetEnv("KIT_SCALE", nullptr);
		SetEnv("SDL_VIDEODRIVER", nullptr);
		SetEnv("DBUS_SESSION_BUS_ADDRESS", nullptr);
		SetEnv("DBUS_SYSTEM_BUS_ADDRESS", nullptr);
	}

	// Shows a window filled with blue; whether it was mapped and painted.
	static bool ShowBlue(DisplayServer* server, RecordingClient* client, BRect frame, int32* id)
	{
		*id = server->AddWindow(Spec("Blue", frame, kTitledWindow, 0), client);
		// The frame is handed over before the window is shown, and kExposed is awaited as the sign
		// that it has come up. The id is stored before the wait, so the caller has it even when
		// the result is false.
		PresentSolid(server, *id, frame, kBlue);
		server->ShowWindow(*id);
		return !client->WaitForKind(InputEvent::kExposed).empty();
	}

	Xvfb fX;
	TempDir fTemp;
};

TEST_F(SdlBackend, ShowsFramesOnTheXScreenAndTakesItsInput)
{
	std::string error;
	// Twice: SDL has to come up again after a shutdown.
	for (int round = 0; round < 2; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		DisplayServer* server = kit::StartServer(&error);
		ASSERT_NE(server, nullptr) << error;
		// Lives for one round. The window is removed and the server shut down before the round
		// ends, so no call can reach it afterwards.
		RecordingClient client;
		const BRect frame(50, 60, 249, 209);
		int32 id = 0;
		ASSERT_TRUE(ShowBlue(server, &client, frame, &id)) << "mapped and painted";

		const std::string dump = fTemp.Path() + "/screen.xwd";
		ASSERT_EQ(
			RunProgram({"xwd", "-root", "-silent", "-display", fX.Display(), "-out", dump}), 0);
		const Image screen = ReadXwd(dump);
		ASSERT_EQ(screen.width, 1024);
		// The middle and two opposite corners of the content must be blue, and (250, 210), one
		// pixel past the corner, must not be. At scale 1 the frame's numbers are screen pixels.
		EXPECT_EQ(screen.At(150, 135), ToRgb(kBlue));
		EXPECT_EQ(screen.At(50, 60), ToRgb(kBlue));
		EXPECT_EQ(screen.At(249, 209), ToRgb(kBlue));
		EXPECT_NE(screen.At(250, 210), ToRgb(kBlue));

		ASSERT_EQ(RunProgram({"xdotool", "mousemove", "60", "75", "click", "1"}), 0);
		const auto clicks = client.WaitFor(
			[](const InputEvent& e) {
				return e.kind == InputEvent::kMouseDown || e.kind == InputEvent::kMouseUp;
			},
			2);
		ASSERT_EQ(clicks.size(), 2u);
		EXPECT_EQ(clicks[0].kind, InputEvent::kMouseDown);
		// The pointer goes to (60, 75) on the screen, and the content starts at (50, 60), which
		// leaves (10, 15) in the window.
		EXPECT_EQ(clicks[0].where, BPoint(10, 15));
		EXPECT_EQ(clicks[0].buttons, uint32(B_PRIMARY_MOUSE_BUTTON));
		EXPECT_EQ(clicks[1].kind, InputEvent::kMouseUp);
		EXPECT_EQ(clicks[1].buttons, 0u);

		// Pressing shift itself must not arrive as a kKeyDown: three are expected, with "A" as the
		// second.
		ASSERT_EQ(RunProgram({"xdotool", "key", "Tab", "shift+a", "Return"}), 0);
		const auto keys = client.WaitForKind(InputEvent::kKeyDown, 3);
		ASSERT_EQ(keys.size(), 3u);
		EXPECT_EQ(keys[0].bytes, "\t");
		EXPECT_EQ(keys[1].bytes, "A");
		// Tests the shift bit alone, so other modifiers the X server may report do not matter.
		EXPECT_EQ(keys[1].modifiers & B_SHIFT_KEY, uint32(B_SHIFT_KEY));
		EXPECT_EQ(keys[2].bytes, "\n");

		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		EXPECT_EQ(ThreadsNamed("display-server").size(), 1u);
		for (const auto& [thread, count] : WakeupsWhileIdle({"display-server"}))
			EXPECT_EQ(count, 0) << thread << " woke up while the program was idle";

		// The server keeps running without any window, and its thread must sleep then as well.
		server->RemoveWindow(id);
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		for (const auto& [thread, count] : WakeupsWhileIdle({"display-server"}))
			EXPECT_EQ(count, 0) << thread << " woke up while there was no window";
		// Ends the server inside the loop, so the second round has to bring SDL up from nothing.
		DisplayServer::Shutdown();
	}
}

// Xlib's own calls, looked up in the libX11 that SDL brought in: this test
// links no X library, just as the kit does not.
struct LoadedXlib {
	// `complete` already has its initial true when this body runs, so one missing function is
	// enough to turn it false for good. It has to be checked before any of the pointers is called.
	explicit LoadedXlib(void* library)
		: library(library)
	{
		Find(openDisplay, "XOpenDisplay");
		Find(closeDisplay, "XCloseDisplay");
		Find(sync, "XSync");
		Find(defaultRoot, "XDefaultRootWindow");
		Find(createSimpleWindow, "XCreateSimpleWindow");
		Find(destroyWindow, "XDestroyWindow");
		Find(sendEvent, "XSendEvent");
		Find(getWindowAttributes, "XGetWindowAttributes");
		Find(getGeometry, "XGetGeometry");
		Find(queryTree, "XQueryTree");
		Find(translateCoordinates, "XTranslateCoordinates");
	}

	template <typename Function>
	void Find(Function*& function, const char* name)
	{
		// The function type is deduced from the member, whose type comes from the Xlib header, so
		// pointer and declaration cannot differ. decltype needs the declaration alone and creates
		// no link to the library.
		function = reinterpret_cast<Function*>(dlsym(library, name));
		complete &= function != nullptr;
	}

	void* library;
	bool complete = true;
	decltype(XOpenDisplay)* openDisplay;
	decltype(XCloseDisplay)* closeDisplay;
	decltype(XSync)* sync;
	decltype(XDefaultRootWindow)* defaultRoot;
	decltype(XCreateSimpleWindow)* createSimpleWindow;
	decltype(XDestroyWindow)* destroyWindow;
	decltype(XSendEvent)* sendEvent;
	decltype(XGetWindowAttributes)* getWindowAttributes;
	decltype(XGetGeometry)* getGeometry;
	decltype(XQueryTree)* queryTree;
	decltype(XTranslateCoordinates)* translateCoordinates;
};

// SDL asks about windows a window manager may destroy at any moment (the
// frame it put a window in), and wakes its event thread through windows the
// kit may have destroyed. Xlib would end the process for the error each such
// question earns; the program must go on as if nothing had happened.
TEST_F(SdlBackend, QuestionsAboutAWindowThatIsGoneEndNothing)
{
	std::string error;
	DisplayServer* server = kit::StartServer(&error);
	ASSERT_NE(server, nullptr) << error;
	// RTLD_NOLOAD gives a handle only when the library is already loaded, so this is the copy SDL
	// uses, with the same process-wide error handler. The handle still counts as a reference,
	// which Closer gives back on every way out, a failed ASSERT included.
	void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
	ASSERT_NE(library, nullptr) << "SDL on X11 brings libX11 in";
	struct Closer {
		~Closer() { dlclose(library); }
		void* library;
	} closer{library};
	LoadedXlib x(library);
	ASSERT_TRUE(x.complete);

	// A connection of the test's own: Xlib's error handler is the process's,
	// whichever connection the error comes on.
	::Display* display = x.openDisplay(fX.Display().c_str());
	ASSERT_NE(display, nullptr);
	const ::Window gone =
		x.createSimpleWindow(display, x.defaultRoot(display), 0, 0, 10, 10, 0, 0, 0);
	x.destroyWindow(display, gone);
	// Waits until the X server has handled the destruction, so that the id is certainly dead
	// before the questions.
	x.sync(display, False);

	// Each entry makes one Xlib call on the dead window. The results are not looked at, since
	// coming back from the call at all is what is tested.
	const std::pair<const char*, std::function<void()>> questions[] = {
		{"a wakeup sent to it",
			[&] {
				XEvent wakeup = {};
				wakeup.xclient.type = ClientMessage;
				wakeup.xclient.window = gone;
				wakeup.xclient.format = 32;
				x.sendEvent(display, gone, False, NoEventMask, &wakeup);
			}},
		{"its attributes",
			[&] {
				XWindowAttributes attributes;
				x.getWindowAttributes(display, gone, &attributes);
			}},
		{"its geometry",
			[&] {
				::Window root;
				int left, top;
				unsigned width, height, border, depth;
				x.getGeometry(display, gone, &root, &left, &top, &width, &height, &border, &depth);
			}},
		{"its parent",
			[&] {
				::Window root, parent, *children = nullptr;
				unsigned count;
				x.queryTree(display, gone, &root, &parent, &children, &count);
			}},
		{"where a point of it is",
			[&] {
				::Window child;
				int left, top;
				x.translateCoordinates(
					display, gone, x.defaultRoot(display), 0, 0, &left, &top, &child);
			}},
	};
	for (const auto& [question, ask] : questions) {
		SCOPED_TRACE(question);
		ask();
		// Sending an event is merely queued, and its error would turn up at some later call. The
		// round trip brings it in now, under this question's trace.
		x.sync(display, False);
	}
	x.closeDisplay(display);

	// Still here, and still showing windows.
	RecordingClient client;
	int32 id = 0;
	// Shows that the server's own thread and its connection have survived too, not just the
	// test's.
	EXPECT_TRUE(ShowBlue(server, &client, BRect(50, 60, 249, 209), &id)) << "mapped and painted";
	// The client is a local variable, so its window has to go before it does.
	server->RemoveWindow(id);
}

} // namespace
