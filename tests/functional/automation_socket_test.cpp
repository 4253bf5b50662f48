// SPDX-License-Identifier: MIT
// The automation socket of a running launcher as an attacker or a broken
// client meets it: who may open it, and what nonsense it takes without the
// program noticing.
// ctest-label: threads

#include "support/LauncherTitles.h"
#include "support/Program.h"
#include "support/Users.h"

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

using namespace tvk;

namespace {

const uid_t kNobody = 65534;

// The launcher on a volume of its own, through the welcome alert, serving
// automation in a folder that does not exist yet.
class Served {
public:
	Served()
	{
		fs::create_directories(fDir.Path() / "volume" / "home");
		fs::create_directories(fDir.Path() / "volume" / "beos" / "bin");
		WriteFile(fDir.Path() / "volume" / "home" / "logo.bmp",
			MakeBmp(2, 2, {0xd72d2d, 0xfac323, 0x23a050, 0x1e46be}));
		fProcess = std::make_unique<Process>(
			std::vector<std::string>{(SourceDir() / "system" / "boot-volume").string(),
				(fDir.Path() / "volume").string(),
				(BinaryDir() / "src" / "launchcheckbfs").string()},
			std::map<std::string, std::string>{
				{"KIT_BACKEND", "headless"}, {"KIT_AUTOMATION", Folder().string()}},
			fDir.Path());
		fSocket = kit::Remote::WaitForSocket(Folder().string(), "launchcheckbfs", 60000);
		fConnected = !fSocket.empty() && fRemote.Connect(fSocket);
		if (!fConnected)
			return;
		Ask({{"cmd", "wait"}, {"title", kWelcomeTitle}, {"timeout_ms", 60000}});
		Ask({{"cmd", "click"}, {"window", kWelcomeTitle}, {"view", "Continue"}});
		Settle();
	}

	// Tests compare what the program shows before and after: that is taken
	// only once the welcome alert has gone for good and the launcher, the one
	// window left, is shown, painted and idle, its tree as it stays.
	void Settle()
	{
		Ask({{"cmd", "wait"}, {"title", kWelcomeTitle}, {"state", "gone"}, {"timeout_ms", 60000}});
		Ask({{"cmd", "wait"}, {"title", kLauncherTitle}, {"timeout_ms", 60000}});
		std::string last;
		const bool settled = Eventually(
			[&] {
				Ask({{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"},
					{"timeout_ms", 60000}});
				json windows = fRemote.Request({{"cmd", "windows"}})["windows"];
				for (json& w : windows)
					w.erase("active");
				const std::string now = windows.dump()
					+ fRemote.Request({{"cmd", "tree"}, {"window", kLauncherTitle}}).dump();
				const bool same = windows.size() == 1 && now == last;
				last = now;
				return same;
			},
			60000);
		EXPECT_TRUE(settled) << "the program did not settle: " << last;
	}

	~Served()
	{
		if (fConnected)
			fRemote.Request({{"cmd", "close"}, {"window", kLauncherTitle}});
	}

	fs::path Folder() const { return fDir.Path() / "automation" / "nested"; }
	const std::string& Socket() const { return fSocket; }
	// The program's process, as its socket is named.
	pid_t Pid() const
	{
		const size_t dash = fSocket.rfind('-');
		return dash == std::string::npos ? -1 : pid_t(std::atoi(fSocket.c_str() + dash + 1));
	}
	fs::path Scratch() const { return fDir.Path(); }
	bool Connected() const { return fConnected; }
	Process& Proc() { return *fProcess; }

	json Ask(const json& request)
	{
		json reply = fRemote.Request(request);
		EXPECT_TRUE(reply.value("ok", false)) << request.dump() << " -> " << reply.dump();
		return reply;
	}

	// What the program shows and has, for comparing before and after: its
	// windows, the launcher's view tree and its pixels.
	std::string State()
	{
		fs::path shot = fDir.Path() / "shot.png";
		Ask({{"cmd", "screenshot"}, {"window", kLauncherTitle}, {"path", shot.string()}});
		json windows = Ask({{"cmd", "windows"}})["windows"];
		for (json& w : windows)
			w.erase("active");
		return windows.dump() + Ask({{"cmd", "tree"}, {"window", kLauncherTitle}}).dump()
			+ ReadFile(shot);
	}

private:
	TempDir fDir;
	std::unique_ptr<Process> fProcess;
	kit::Remote fRemote;
	std::string fSocket;
	bool fConnected = false;
};

// A raw connection: bytes out, whatever comes back until the server stops
// talking (closes, or is quiet for a while after a full line).
class RawClient {
public:
	explicit RawClient(const std::string& path)
	{
		fFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_un address{};
		address.sun_family = AF_UNIX;
		std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
		if (connect(fFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
			close(fFd);
			fFd = -1;
		}
		timeval timeout{10, 0};
		if (fFd >= 0)
			setsockopt(fFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
	}
	~RawClient()
	{
		if (fFd >= 0)
			close(fFd);
	}
	bool Connected() const { return fFd >= 0; }

	bool Send(const std::string& bytes)
	{
		for (size_t sent = 0; sent < bytes.size();) {
			ssize_t n = send(fFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
			if (n <= 0)
				return false;
			sent += size_t(n);
		}
		return true;
	}

	void FinishSending() { shutdown(fFd, SHUT_WR); }

	// The replies to `lines` requests, or fewer when the server closes.
	std::vector<json> Replies(size_t lines)
	{
		std::vector<json> replies;
		std::string pending;
		char chunk[4096];
		while (replies.size() < lines) {
			size_t newline = pending.find('\n');
			if (newline != std::string::npos) {
				replies.push_back(json::parse(pending.substr(0, newline), nullptr, false));
				pending.erase(0, newline + 1);
				continue;
			}
			ssize_t n = read(fFd, chunk, sizeof(chunk));
			if (n <= 0)
				break;
			pending.append(chunk, size_t(n));
		}
		return replies;
	}

	// Whether the server closed its end (reading gives end of file).
	bool ClosedByServer()
	{
		char byte;
		return read(fFd, &byte, 1) == 0;
	}

private:
	int fFd = -1;
};

TEST(AutomationSocket, OnlyItsOwnerMayReachIt)
{
	Served served;
	ASSERT_TRUE(served.Connected()) << served.Proc().Stderr();
	struct stat info;
	ASSERT_EQ(stat(served.Folder().c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0700u);
	ASSERT_EQ(stat(served.Folder().parent_path().c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0700u);
	ASSERT_EQ(stat(served.Socket().c_str(), &info), 0);
	EXPECT_TRUE(S_ISSOCK(info.st_mode));
	EXPECT_EQ(info.st_mode & 07777, 0600u);
	EXPECT_EQ(info.st_uid, geteuid());
}

// What a process of another user gets from the socket: the reply line, or
// "" when it cannot even connect, or "connected, no reply".
std::string AsAnotherUser(const std::string& path)
{
	int pipeFds[2];
	if (pipe(pipeFds) != 0)
		return "pipe failed";
	pid_t child = fork();
	if (child == 0) {
		close(pipeFds[0]);
		std::string result;
		if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
			result = "setuid failed";
		} else {
			RawClient client(path);
			if (client.Connected()) {
				client.Send("{\"cmd\":\"windows\"}\n");
				std::vector<json> replies = client.Replies(1);
				result = replies.empty() ? "connected, no reply" : replies[0].dump();
				if (!client.ClosedByServer())
					result += " (left open)";
			}
		}
		ssize_t ignored = write(pipeFds[1], result.data(), result.size());
		(void)ignored;
		_exit(0);
	}
	close(pipeFds[1]);
	std::string result;
	char chunk[512];
	for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof(chunk))) > 0;)
		result.append(chunk, size_t(n));
	close(pipeFds[0]);
	int status;
	waitpid(child, &status, 0);
	return result;
}

TEST(AutomationSocket, AnotherUserIsRefusedEvenWhenThePermissionsLetItIn)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root, to act as another user (nobody)";
	Served served;
	ASSERT_TRUE(served.Connected()) << served.Proc().Stderr();
	std::string before = served.State();

	// As made, the folder keeps everyone else out before the socket is reached.
	EXPECT_EQ(AsAnotherUser(served.Socket()), "");

	// With the folder and socket opened up, the program itself refuses.
	fs::permissions(served.Folder().parent_path().parent_path(), fs::perms::all);
	fs::permissions(served.Folder().parent_path(), fs::perms::all);
	fs::permissions(served.Folder(), fs::perms::all);
	chmod(served.Socket().c_str(), 0666);
	std::string reply = AsAnotherUser(served.Socket());
	json parsed = json::parse(reply.substr(0, reply.find(" (left open)")), nullptr, false);
	ASSERT_TRUE(parsed.is_object()) << reply;
	EXPECT_FALSE(parsed.value("ok", true)) << reply;
	EXPECT_NE(parsed.value("error", "").find("refused"), std::string::npos) << reply;
	EXPECT_EQ(reply.find("windows\":["), std::string::npos) << reply;
	EXPECT_EQ(reply.find("(left open)"), std::string::npos) << reply;
	EXPECT_EQ(served.State(), before);
}

struct MalformedCase {
	const char* name;
	std::string bytes;
	size_t replies; // lines the server answers
	bool closes; // whether it then closes the connection
	const char* errorHas; // in the last reply's error
	const char* errorLacks = nullptr; // what no reply may say
};

void PrintTo(const MalformedCase& c, std::ostream* out)
{
	*out << c.name;
}

std::string Garbage()
{
	std::string bytes;
	for (int i = 0; i < 3000; i++)
		bytes.push_back(char((i * 131 + 7) % 256 == '\n' ? 'x' : (i * 131 + 7) % 256));
	return bytes + "\n";
}

const MalformedCase kMalformedCases[] = {
	{"GarbageBytes", Garbage(), 1, false, "malformed JSON"},
	{"TruncatedJson", "{\"cmd\":\"windows\",\"x\":[1,2\n", 1, false, "malformed JSON"},
	{"TruncatedAtClose", "{\"cmd\":\"win", 0, true, ""},
	{"TenMegabyteLine", std::string(10u << 20, 'a') + "\n", 1, true, "longer than"},
	{"UnknownCommand", "{\"cmd\":\"format-disk\"}\n", 1, false, "unknown command"},
	{"NotAnObject", "[1,2,3]\n", 1, false, "JSON object"},
	{"CommandNotAString", "{\"cmd\":42}\n", 1, false, "cmd"},
	{"WrongTypes", "{\"cmd\":\"click\",\"window\":[1],\"view\":{}}\n", 1, false, "window"},
	{"NegativeTimeout", "{\"cmd\":\"wait\",\"title\":\"x\",\"timeout_ms\":-5}\n", 1, false,
		"timeout_ms"},
	{"HugeNumbers", "{\"cmd\":\"pixel\",\"window\":1e308,\"x\":1e999,\"y\":-1e308}\n", 1, false,
		""},
	{"BinaryNuls", std::string("{\"cmd\":\"win\0dows\"}\n\0\0\0\n", 23), 2, false, ""},
	{"PathNotAbsolute", "{\"cmd\":\"screenshot\",\"path\":\"x.png\"}\n", 1, false, "absolute"},
	{"DeeplyNestedPath",
		"{\"cmd\":\"click\",\"window\":\"Tolvanek beta 0.1\",\"path\":" + std::string(32000, '[')
			+ std::string(32000, ']') + "}\n",
		1, false, "deep"},
	{"DeeplyNestedObject",
		"{\"cmd\":\"info\",\"x\":" +
			[] {
				std::string nested;
				for (int i = 0; i < 9000; i++)
					nested += "{\"a\":";
				return nested + "1" + std::string(9000, '}');
			}()
			+ "}\n",
		1, false, "deep"},
	{"ValuesAreNotEchoed",
		"{\"cmd\":\"click\",\"window\":\"Tolvanek beta 0.1\","
		"\"path\":[0,{\"m\":\"SECRET-MARK\"}]}\n",
		1, false, "names no view", "SECRET-MARK"},
	{"ModifierValuesAreNotEchoed",
		"{\"cmd\":\"key\",\"window\":\"Tolvanek beta 0.1\","
		"\"key\":\"a\",\"modifiers\":[[\"SECRET-MARK\"]]}\n",
		1, false, "unknown modifier", "SECRET-MARK"},
	{"WheelWithoutAPoint", "{\"cmd\":\"wheel\",\"window\":\"Tolvanek beta 0.1\",\"dy\":1}\n", 1,
		false, "point"},
	{"WheelByNotANumber",
		"{\"cmd\":\"wheel\",\"window\":\"Tolvanek beta 0.1\",\"point\":[5,5],\"dy\":\"lots\"}\n", 1,
		false, "dy"},
	{"TooManyClicks",
		"{\"cmd\":\"click\",\"window\":\"Tolvanek beta 0.1\",\"point\":[5,5],\"clicks\":7}\n", 1,
		false, "clicks"},
	{"ManyLinesAtOnce",
		[] {
			std::string lines;
			for (int i = 0; i < 2000; i++)
				lines += "{\"cmd\":\"nothing\"}\n";
			return lines;
		}(),
		2000, false, "unknown command"},
};

class MalformedRequest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedRequest, GetsAClearErrorAndChangesNothing)
{
	const MalformedCase& c = GetParam();
	Served served;
	ASSERT_TRUE(served.Connected()) << served.Proc().Stderr();
	std::string before = served.State();

	RawClient client(served.Socket());
	ASSERT_TRUE(client.Connected());
	client.Send(c.bytes);
	if (c.replies == 0)
		client.FinishSending();
	std::vector<json> replies = client.Replies(c.replies);
	ASSERT_EQ(replies.size(), c.replies);
	for (const json& reply : replies) {
		ASSERT_TRUE(reply.is_object()) << reply.dump();
		EXPECT_FALSE(reply.value("ok", true)) << reply.dump();
		EXPECT_FALSE(reply.value("error", "").empty()) << reply.dump();
	}
	if (!replies.empty()) {
		EXPECT_NE(replies.back().value("error", "").find(c.errorHas), std::string::npos)
			<< replies.back().dump();
	}
	for (const json& reply : replies) {
		if (c.errorLacks != nullptr) {
			EXPECT_EQ(reply.dump().find(c.errorLacks), std::string::npos) << reply.dump();
		}
	}
	if (c.closes) {
		EXPECT_TRUE(client.ClosedByServer());
	}

	// The program is as it was, and still answers on the same connection
	// when that stayed open.
	EXPECT_EQ(served.State(), before);
	if (!c.closes) {
		client.Send("{\"cmd\":\"info\"}\n");
		std::vector<json> after = client.Replies(1);
		ASSERT_EQ(after.size(), 1u);
		EXPECT_TRUE(after[0].value("ok", false)) << after[0].dump();
	}
	EXPECT_EQ(served.Proc().Stdout(), "");
	EXPECT_TRUE(served.Proc().Running());
}

INSTANTIATE_TEST_SUITE_P(Automation, MalformedRequest, testing::ValuesIn(kMalformedCases),
	[](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// Each connection is a thread of the program: 32 at a time are served, one
// more is told so and closed, and the program goes on.
TEST(AutomationSocket, ConnectionsBeyondTheCapAreRefusedAndTheRestAnswered)
{
	Served served;
	ASSERT_TRUE(served.Connected()) << served.Proc().Stderr();
	std::string before = served.State();
	const int kServed = 31; // besides the fixture's own connection
	const int kClients = kServed + 8;
	std::vector<std::unique_ptr<RawClient>> clients;
	for (int i = 0; i < kClients; i++) {
		clients.push_back(std::make_unique<RawClient>(served.Socket()));
		ASSERT_TRUE(clients.back()->Connected()) << i;
		// Accepted in order: the first ones are taken before the next comes.
		if (i < kServed) {
			clients.back()->Send("{\"cmd\":\"info\"}\n");
			ASSERT_EQ(clients.back()->Replies(1).size(), 1u) << i;
		}
	}
	// Every client sends before any reads, some half a request, some junk.
	for (int i = 0; i < kClients; i++) {
		if (i % 3 == 0)
			clients[i]->Send("{\"cmd\":\"wind");
		else if (i % 3 == 1)
			clients[i]->Send("\x01\x02junk\n");
		else
			clients[i]->Send("{\"cmd\":\"windows\"}\n");
	}
	for (int i = 0; i < kClients; i++) {
		if (i % 3 == 0)
			clients[i]->Send("ows\"}\n");
		std::vector<json> replies = clients[i]->Replies(1);
		ASSERT_EQ(replies.size(), 1u) << i;
		if (i < kServed) {
			EXPECT_EQ(replies[0].value("ok", false), i % 3 != 1) << i << ": " << replies[0].dump();
			continue;
		}
		EXPECT_FALSE(replies[0].value("ok", true)) << i;
		EXPECT_NE(replies[0].value("error", "").find("32 connections are open"), std::string::npos)
			<< i << ": " << replies[0].dump();
		EXPECT_TRUE(clients[i]->ClosedByServer()) << i;
	}
	clients.clear();
	// Those that ended make room again.
	EXPECT_TRUE(Eventually([&] {
		RawClient again(served.Socket());
		again.Send("{\"cmd\":\"info\"}\n");
		std::vector<json> replies = again.Replies(1);
		return replies.size() == 1 && replies[0].value("ok", false);
	}));
	EXPECT_EQ(served.State(), before);
	EXPECT_TRUE(served.Proc().Running());
}

fs::path KitRemote()
{
	return BinaryDir() / "kit" / "kit-remote";
}
fs::path Launcher()
{
	return BinaryDir() / "src" / "launchcheckbfs";
}

size_t OpenDescriptors(pid_t pid)
{
	std::error_code error;
	size_t count = 0;
	for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
		 !error && it != end; it.increment(error))
		count++;
	return count;
}

// What the process's descriptors are open on ("socket:[1234]", a path ...):
// a connection's socket is one of its own, whatever number it gets.
std::set<std::string> OpenFiles(pid_t pid)
{
	std::error_code error;
	std::set<std::string> files;
	for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
		 !error && it != end; it.increment(error)) {
		std::error_code unreadable;
		fs::path target = fs::read_symlink(it->path(), unreadable);
		if (!unreadable)
			files.insert(target.string());
	}
	return files;
}

size_t NewFiles(pid_t pid, const std::set<std::string>& before)
{
	size_t count = 0;
	for (const std::string& file : OpenFiles(pid))
		count += before.count(file) == 0 ? 1 : 0;
	return count;
}

// A connection's descriptor goes back when the connection ends, not when the
// next one comes. The program's own descriptors may come and go meanwhile
// (a translator that ends), so what counts is what the connections opened.
TEST(AutomationSocket, EndedConnectionsGiveTheirDescriptorsBack)
{
	Served served;
	ASSERT_TRUE(served.Connected()) << served.Proc().Stderr();
	const std::set<std::string> before = OpenFiles(served.Pid());
	ASSERT_FALSE(before.empty());
	{
		std::vector<std::unique_ptr<RawClient>> clients;
		for (int i = 0; i < 20; i++) {
			clients.push_back(std::make_unique<RawClient>(served.Socket()));
			clients.back()->Send("{\"cmd\":\"info\"}\n");
			ASSERT_EQ(clients.back()->Replies(1).size(), 1u) << i;
		}
		EXPECT_GE(NewFiles(served.Pid(), before), 20u);
	}
	EXPECT_TRUE(Eventually([&] { return NewFiles(served.Pid(), before) == 0; }))
		<< NewFiles(served.Pid(), before) << " still open of those the connections opened";
}

// Out of descriptors, the program does not stop accepting for good: those
// who wait are served once others have ended.
TEST(AutomationSocket, AcceptingGoesOnAfterTheProgramRanOutOfDescriptors)
{
#if defined(__SANITIZE_ADDRESS__)
	// UndefinedBehaviorSanitizer checks a pointer by writing it to a pipe:
	// out of descriptors, it takes a sound object for a bad one and stops.
	GTEST_SKIP() << "the sanitizer runtime itself needs descriptors the test takes away";
#endif
	Served served;
	ASSERT_TRUE(served.Connected()) << served.Proc().Stderr();
	const pid_t pid = served.Pid();
	rlimit original;
	ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &original), 0) << strerror(errno);
	// Room for two more connections.
	const size_t open = OpenDescriptors(pid);
	rlimit tight = {rlim_t(open + 2), original.rlim_max};
	ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &tight, nullptr), 0) << strerror(errno);

	std::vector<std::unique_ptr<RawClient>> clients;
	for (int i = 0; i < 5; i++) {
		clients.push_back(std::make_unique<RawClient>(served.Socket()));
		ASSERT_TRUE(clients.back()->Connected()) << i;
		clients.back()->Send("{\"cmd\":\"info\"}\n");
	}
	for (int i = 0; i < 2; i++)
		EXPECT_EQ(clients[i]->Replies(1).size(), 1u) << i;
	// The two served go; each waiting one gets its turn.
	clients[0].reset();
	clients[1].reset();
	for (int i = 2; i < 5; i++) {
		std::vector<json> replies = clients[i]->Replies(1);
		ASSERT_EQ(replies.size(), 1u) << i;
		EXPECT_TRUE(replies[0].value("ok", false)) << replies[0].dump();
		clients[i].reset();
	}
	ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &original, nullptr), 0) << strerror(errno);
	EXPECT_TRUE(served.Proc().Running());
	EXPECT_TRUE(served.Ask({{"cmd", "info"}}).value("ok", false));
}

// Sets the process limit of `pid` from a child that is the process's own
// user, as root without CAP_SYS_RESOURCE may not for another user's.
bool SetProcessLimit(pid_t pid, uid_t user, rlim_t limit)
{
	const pid_t child = fork();
	if (child == 0) {
		rlimit now;
		if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0
			|| prlimit(pid, RLIMIT_NPROC, nullptr, &now) != 0)
			_exit(1);
		now.rlim_cur = std::min(limit, now.rlim_max);
		_exit(prlimit(pid, RLIMIT_NPROC, &now, nullptr) == 0 ? 0 : 1);
	}
	int status = 0;
	waitpid(child, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether one of the process's threads has this name.
bool ThreadNamed(pid_t pid, const std::string& name)
{
	std::error_code error;
	for (const auto& task :
		fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
		if (ReadFile(task.path() / "comm") == name + "\n")
			return true;
	}
	return false;
}

// A thread that cannot be started (the user's process limit reached) costs
// that one connection an answer, not the program its life.
TEST(AutomationSocket, AConnectionWithoutAThreadIsAnsweredAndTheProgramGoesOn)
{
#if defined(__SANITIZE_THREAD__)
	// ThreadSanitizer's runtime starts threads of its own, which a process
	// limit of one takes from it as well as from the program.
	GTEST_SKIP() << "the sanitizer runtime itself needs the threads the test takes away";
#endif
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root, to run the program as a user whose process limit binds";
	// A user of its own, so that no other process counts against the limit.
	int hold = -1;
	const uid_t user = UnusedUser(&hold);
	ASSERT_NE(user, 0u) << "no unused user id from 64123 on";
	struct Holder {
		~Holder() { close(fd); }
		int fd;
	} holder{hold};
	TempDir dir;
	const fs::path folder = dir.Path() / "automation";
	fs::create_directory(folder);
	chmod(dir.Path().c_str(), 0755);
	chmod(folder.c_str(), 0700);
	ASSERT_EQ(chown(folder.c_str(), user, user), 0);
	Process program({"/usr/bin/setpriv", "--reuid=" + std::to_string(user),
						"--regid=" + std::to_string(user), "--clear-groups", Launcher().string()},
		{{"KIT_BACKEND", "headless"}, {"KIT_AUTOMATION", folder.string()}}, dir.Path());
	const fs::path socketPath =
		folder / ("launchcheckbfs-" + std::to_string(program.Pid()) + ".sock");
	ASSERT_TRUE(Eventually([&] { return fs::exists(socketPath); }, 30000)) << program.Stderr();
	// The socket is there before the thread that accepts on it, and the
	// welcome alert's thread comes later still: the limit must meet a
	// program that is all there, or it takes one of those instead.
	ASSERT_TRUE(Eventually(
		[&] {
			RawClient client(socketPath.string());
			const std::vector<json> replies = client.Replies(1);
			return replies.size() == 1 && ThreadNamed(program.Pid(), "Welcome to Tolv");
		},
		30000))
		<< program.Stderr();

	ASSERT_TRUE(SetProcessLimit(program.Pid(), user, 1));
	for (int i = 0; i < 3; i++) {
		RawClient client(socketPath.string());
		ASSERT_TRUE(client.Connected());
		std::vector<json> replies = client.Replies(1);
		ASSERT_EQ(replies.size(), 1u) << i;
		EXPECT_NE(replies[0].value("error", "").find("cannot start a thread"), std::string::npos)
			<< replies[0].dump();
		EXPECT_TRUE(client.ClosedByServer()) << i;
	}
	ASSERT_TRUE(SetProcessLimit(program.Pid(), user, RLIM_INFINITY));
	EXPECT_TRUE(program.Running()) << program.Stderr();

	// Served again: this client is not the program's user, and is told so.
	std::vector<json> replies;
	EXPECT_TRUE(Eventually([&] {
		RawClient client(socketPath.string());
		client.Send("{\"cmd\":\"info\"}\n");
		replies = client.Replies(1);
		return replies.size() == 1
			&& replies[0].value("error", "").find("not this program's user") != std::string::npos;
	})) << (replies.empty() ? "no reply" : replies[0].dump());
}

// --- Where the socket lives, as an attacker lays it out

struct Ran {
	int status;
	std::string out;
	std::string err;
};

// A program to its end (or killed after `timeoutMs`: status -1).
Ran RunToEnd(const std::vector<std::string>& argv,
	const std::map<std::string, std::string>& env = {}, int timeoutMs = 30000)
{
	TempDir io;
	Process process(argv, env, io.Path());
	const int status = process.Wait(timeoutMs);
	return {status, process.Stdout(), process.Stderr()};
}

// Every name under `root`, links not followed: what an attack must not change.
std::string Listing(const fs::path& root)
{
	std::string listing;
	std::error_code error;
	for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
		 it.increment(error)) {
		struct stat info;
		lstat(it->path().c_str(), &info);
		listing += it->path().string() + " " + std::to_string(info.st_mode) + " "
			+ std::to_string(info.st_uid) + "\n";
	}
	return listing;
}

struct DirectoryCase {
	const char* name;
	bool asAttacker; // needs root, to give things to nobody
	// Lays out `base` and says which KIT_AUTOMATION the program is given;
	// `victim` is a folder of the program's user.
	std::function<fs::path(const fs::path& base, const fs::path& victim)> plant;
	const char* errorHas;
};

void PrintTo(const DirectoryCase& c, std::ostream* out)
{
	*out << c.name;
}

void GiveToNobody(const fs::path& path)
{
	ASSERT_EQ(lchown(path.c_str(), kNobody, kNobody), 0) << path << ": " << strerror(errno);
}

const DirectoryCase kDirectoryCases[] = {
	{"MadeFirstByAnotherUser", true,
		[](const fs::path& base, const fs::path&) {
			fs::create_directory(base / "tvk");
			GiveToNobody(base / "tvk");
			return base / "tvk";
		},
		"must be this user's own"},
	{"AnotherUsersLinkToOurFolder", true,
		[](const fs::path& base, const fs::path& victim) {
			fs::create_directory_symlink(victim, base / "tvk");
			GiveToNobody(base / "tvk");
			return base / "tvk";
		},
		"symbolic link"},
	{"AnotherUsersLinkedParent", true,
		[](const fs::path& base, const fs::path& victim) {
			fs::create_directory_symlink(victim, base / "tvk");
			GiveToNobody(base / "tvk");
			return base / "tvk" / "nested";
		},
		"symbolic link of another user"},
	{"InsideAnotherUsersFolder", true,
		[](const fs::path& base, const fs::path&) {
			fs::create_directories(base / "theirs" / "mine");
			GiveToNobody(base / "theirs");
			return base / "theirs" / "mine";
		},
		"can be changed by another user"},
	{"OurOwnLink", false,
		[](const fs::path& base, const fs::path& victim) {
			fs::create_directory_symlink(victim, base / "tvk");
			return base / "tvk";
		},
		"symbolic link"},
	{"WritableByTheGroup", false,
		[](const fs::path& base, const fs::path&) {
			fs::create_directory(base / "tvk");
			chmod((base / "tvk").c_str(), 0770);
			return base / "tvk";
		},
		"writable by no one else"},
	{"StickyAndWritableByAll", false,
		[](const fs::path& base, const fs::path&) {
			fs::create_directory(base / "tvk");
			chmod((base / "tvk").c_str(), 01777);
			return base / "tvk";
		},
		"writable by no one else"},
	{"AFile", false,
		[](const fs::path& base, const fs::path&) {
			WriteFile(base / "tvk", "");
			return base / "tvk";
		},
		"not a directory"},
};

class UntrustedDirectory : public testing::TestWithParam<DirectoryCase> {};

// Neither the program nor kit-remote uses a directory another user could
// change, and neither changes anything there or where it leads.
TEST_P(UntrustedDirectory, IsRefusedByTheProgramAndTheClient)
{
	const DirectoryCase& c = GetParam();
	if (c.asAttacker && geteuid() != 0)
		GTEST_SKIP() << "needs root, to plant files of another user (nobody)";
	TempDir base;
	const fs::path victim = base.Path() / "victim";
	fs::create_directory(victim);
	WriteFile(victim / "keep", "mine");
	const fs::path dir = c.plant(base.Path(), victim);
	const std::string before = Listing(base.Path());

	Ran program = RunToEnd(
		{Launcher().string()}, {{"KIT_BACKEND", "headless"}, {"KIT_AUTOMATION", dir.string()}});
	EXPECT_EQ(program.status, 1) << program.err;
	EXPECT_NE(program.err.find(dir.string()), std::string::npos) << program.err;
	EXPECT_NE(program.err.find(c.errorHas), std::string::npos) << program.err;

	Ran client =
		RunToEnd({KitRemote().string(), "--dir", dir.string(), "--timeout", "200", "info"});
	EXPECT_EQ(client.status, 2) << client.err;
	EXPECT_NE(client.err.find(c.errorHas), std::string::npos) << client.err;

	EXPECT_EQ(Listing(base.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Automation, UntrustedDirectory, testing::ValuesIn(kDirectoryCases),
	[](const testing::TestParamInfo<DirectoryCase>& info) { return std::string(info.param.name); });

// Another user serves a socket under the name kit-remote is given: what is
// typed does not reach it.
TEST(AutomationSocket, TheClientTalksOnlyToAProgramOfItsUser)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root, to act as another user (nobody)";
	TempDir dir;
	const fs::path shared = dir.Path() / "shared";
	fs::create_directory(shared);
	chmod(dir.Path().c_str(), 0755);
	chmod(shared.c_str(), 01777);
	const fs::path socketPath = shared / "launchcheckbfs-1.sock";

	int ready[2], heard[2];
	ASSERT_EQ(pipe(ready), 0);
	ASSERT_EQ(pipe(heard), 0);
	const pid_t attacker = fork();
	if (attacker == 0) {
		close(ready[0]);
		close(heard[0]);
		if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
			_exit(1);
		const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
		sockaddr_un address{};
		address.sun_family = AF_UNIX;
		std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socketPath.c_str());
		if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
			|| listen(listener, 4) != 0)
			_exit(1);
		chmod(socketPath.c_str(), 0666);
		if (write(ready[1], "r", 1) != 1)
			_exit(1);
		// Whatever any client sends, for a while.
		std::string got;
		for (;;) {
			pollfd waiting = {listener, POLLIN, 0};
			if (poll(&waiting, 1, 3000) <= 0)
				break;
			const int fd = accept(listener, nullptr, nullptr);
			pollfd reading = {fd, POLLIN, 0};
			char chunk[4096];
			while (poll(&reading, 1, 1000) > 0) {
				const ssize_t n = read(fd, chunk, sizeof(chunk));
				if (n <= 0)
					break;
				got.append(chunk, size_t(n));
			}
			close(fd);
		}
		ssize_t ignored = write(heard[1], got.data(), got.size());
		(void)ignored;
		_exit(0);
	}
	close(ready[1]);
	close(heard[1]);
	char byte;
	ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the attacker could not serve";

	// Found by its directory: that one anybody can write to.
	Ran found = RunToEnd({KitRemote().string(), "--dir", shared.string(), "--timeout", "500",
		"type", "Tolvanek beta 0.1", "hunter2-secret"});
	EXPECT_EQ(found.status, 2) << found.err;
	EXPECT_NE(found.err.find("writable by no one else"), std::string::npos) << found.err;
	// Named outright: the server is not this user.
	Ran named = RunToEnd({KitRemote().string(), "--socket", socketPath.string(), "--timeout", "500",
		"type", "Tolvanek beta 0.1", "hunter2-secret"});
	EXPECT_EQ(named.status, 2) << named.err;
	EXPECT_NE(named.err.find("another user"), std::string::npos) << named.err;
	EXPECT_EQ(named.out, "");

	std::string got;
	char chunk[4096];
	for (ssize_t n; (n = read(heard[0], chunk, sizeof(chunk))) > 0;)
		got.append(chunk, size_t(n));
	close(ready[0]);
	close(heard[0]);
	int status;
	waitpid(attacker, &status, 0);
	EXPECT_EQ(got.find("hunter2"), std::string::npos) << got;
}

// --- Screenshots where an attacker or a fault waits

struct ShotCase {
	const char* name;
	// Lays out the target in `dir` (the program's user's or, where
	// `asAttacker`, another user's doing); returns the target.
	std::function<fs::path(const fs::path& dir)> plant;
	bool asAttacker;
	bool written; // whether a picture then stands at the target
	const char* errorHas; // when not written
};

void PrintTo(const ShotCase& c, std::ostream* out)
{
	*out << c.name;
}

const ShotCase kShotCases[] = {
	{"Absent", [](const fs::path& dir) { return dir / "shot.png"; }, false, true, ""},
	{"OldFileOfOurs",
		[](const fs::path& dir) {
			WriteFile(dir / "shot.png", "old");
			return dir / "shot.png";
		},
		false, true, ""},
	{"LinkToAFileOfTheVictim",
		[](const fs::path& dir) {
			fs::create_symlink(dir / "victim.txt", dir / "shot.png");
			return dir / "shot.png";
		},
		true, false, "symbolic link"},
	{"LinkToNowhere",
		[](const fs::path& dir) {
			fs::create_symlink(dir / "made-through-the-link", dir / "shot.png");
			return dir / "shot.png";
		},
		true, false, "symbolic link"},
	{"PlantedFileWithASecondName",
		[](const fs::path& dir) {
			WriteFile(dir / "shot.png", "planted");
			fs::create_hard_link(dir / "shot.png", dir / "attackers-copy");
			return dir / "shot.png";
		},
		true, true, ""},
	{"Fifo",
		[](const fs::path& dir) {
			mkfifo((dir / "shot.png").c_str(), 0666);
			return dir / "shot.png";
		},
		true, false, "not a regular file"},
	{"FullDevice",
		[](const fs::path& dir) {
			// A node like /dev/full, made here so that the host's is never at stake.
			if (mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
				WriteFile(dir / "no-device", "");
			return dir / "full";
		},
		false, false, "not a regular file"},
	{"Directory",
		[](const fs::path& dir) {
			fs::create_directory(dir / "shot.png");
			WriteFile(dir / "shot.png" / "inside", "kept");
			return dir / "shot.png";
		},
		false, false, "directory"},
};

class HostileScreenshotTarget : public testing::TestWithParam<ShotCase> {};

// A screenshot writes a new file at its path, or nothing at all: never
// through a link, into a file someone else holds, into a device or pipe, and
// on failure it leaves what was there.
TEST_P(HostileScreenshotTarget, GetsAWholeNewFileOrNothing)
{
	const ShotCase& c = GetParam();
	if (c.asAttacker && geteuid() != 0)
		GTEST_SKIP() << "needs root, to plant files of another user (nobody)";
	Served served;
	ASSERT_TRUE(served.Connected()) << served.Proc().Stderr();
	TempDir dir;
	fs::path shared = dir.Path() / "shared";
	fs::create_directory(shared);
	chmod(dir.Path().c_str(), 0755);
	if (c.asAttacker)
		chmod(shared.c_str(), 01777);
	WriteFile(shared / "victim.txt", "the victim's");
	const fs::path target = c.plant(shared);
	if (fs::exists(shared / "no-device"))
		GTEST_SKIP() << "cannot make a device node here";
	if (c.asAttacker) {
		for (const auto& entry : fs::directory_iterator(shared)) {
			if (entry.path().filename() != "victim.txt")
				GiveToNobody(entry.path());
		}
	}
	const std::string attackersCopy =
		fs::exists(shared / "attackers-copy") ? ReadFile(shared / "attackers-copy") : "";
	struct stat was {};
	lstat(target.c_str(), &was);

	// A FIFO must not hold the connection: the reply comes.
	kit::Remote remote;
	ASSERT_TRUE(remote.Connect(served.Socket()));
	remote.SetTimeout(20000);
	json reply = remote.Screenshot(nullptr, target.string());

	EXPECT_EQ(ReadFile(shared / "victim.txt"), "the victim's");
	if (fs::exists(shared / "attackers-copy")) {
		EXPECT_EQ(ReadFile(shared / "attackers-copy"), attackersCopy);
	}
	EXPECT_FALSE(fs::exists(shared / "made-through-the-link"));
	struct stat now {};
	lstat(target.c_str(), &now);
	if (c.written) {
		EXPECT_TRUE(reply.value("ok", false)) << reply.dump();
		EXPECT_TRUE(S_ISREG(now.st_mode));
		EXPECT_EQ(now.st_uid, geteuid());
		EXPECT_EQ(ReadFile(target).substr(0, 8), "\x89PNG\r\n\x1a\n");
	} else {
		EXPECT_FALSE(reply.value("ok", true)) << reply.dump();
		EXPECT_NE(reply.value("error", "").find(c.errorHas), std::string::npos) << reply.dump();
		EXPECT_EQ(now.st_ino, was.st_ino) << "the target was replaced or removed";
		EXPECT_EQ(now.st_mode, was.st_mode);
	}
	// Nothing is left behind beside it.
	for (const auto& entry : fs::directory_iterator(shared))
		EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
			<< entry.path();
	EXPECT_TRUE(served.Proc().Running());
}

INSTANTIATE_TEST_SUITE_P(Automation, HostileScreenshotTarget, testing::ValuesIn(kShotCases),
	[](const testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

// A write that fails part-way (a full disk) leaves the old file as it was
// and no partial one.
TEST(AutomationSocket, AScreenshotThatCannotBeWrittenLeavesTheOldFile)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root, to mount a small file system";
	// Mounted in a namespace of this test's own, which the launcher it
	// starts shares: the host, and the tests that compare its mounts before
	// and after, never see it.
	if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
		GTEST_SKIP() << "cannot make a mount namespace: " << strerror(errno);
	TempDir dir;
	const fs::path small = dir.Path() / "small";
	fs::create_directory(small);
	if (mount("tvk-small", small.c_str(), "tmpfs", 0, "size=64k") != 0)
		GTEST_SKIP() << "cannot mount a tmpfs: " << strerror(errno);
	WriteFile(small / "shot.png", "the old picture");
	{
		// Fill what is left.
		const int fd = open((small / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
		const std::string block(4096, 'x');
		while (write(fd, block.data(), block.size()) > 0) {
		}
		close(fd);
	}
	{
		Served served;
		if (served.Connected()) {
			kit::Remote remote;
			ASSERT_TRUE(remote.Connect(served.Socket()));
			json reply = remote.Screenshot(nullptr, (small / "shot.png").string());
			EXPECT_FALSE(reply.value("ok", true)) << reply.dump();
			EXPECT_NE(reply.value("error", "").find("cannot write"), std::string::npos)
				<< reply.dump();
			EXPECT_EQ(ReadFile(small / "shot.png"), "the old picture");
			std::vector<std::string> names;
			for (const auto& entry : fs::directory_iterator(small))
				names.push_back(entry.path().filename().string());
			std::sort(names.begin(), names.end());
			EXPECT_EQ(names, (std::vector<std::string>{"filler", "shot.png"}));
			EXPECT_TRUE(served.Proc().Running());
		}
		EXPECT_TRUE(served.Connected()) << served.Proc().Stderr();
	}
	umount2(small.c_str(), MNT_DETACH);
}

// --- kit-remote against a program that does not answer

// A server in this process: accepts (or not) and then does what it is told.
class FakeServer {
public:
	enum Behaviour { kNeverAccept, kNeverAnswer, kEndlessLine };

	explicit FakeServer(Behaviour behaviour)
	{
		fPath = fDir.Path() / "fake-1.sock";
		fListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_un address{};
		address.sun_family = AF_UNIX;
		std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", fPath.c_str());
		bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
		listen(fListener, 0);
		if (behaviour == kNeverAccept) {
			// A stopped program: its backlog fills and stays full.
			for (int i = 0; i < 8; i++) {
				const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
				if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
					close(fd);
					break;
				}
				fFillers.push_back(fd);
			}
			return;
		}
		fThread = std::thread([this, behaviour] {
			const int fd = accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC);
			if (fd < 0)
				return;
			const std::string bytes(65536, 'a');
			while (behaviour == kEndlessLine && !fStop) {
				if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0)
					break;
				fSent += bytes.size();
			}
			while (!fStop)
				std::this_thread::sleep_for(std::chrono::milliseconds(10));
			close(fd);
		});
	}
	~FakeServer()
	{
		fStop = true;
		shutdown(fListener, SHUT_RDWR);
		if (fThread.joinable())
			fThread.join();
		for (int fd : fFillers)
			close(fd);
		close(fListener);
	}
	std::string Path() const { return fPath.string(); }
	size_t Sent() const { return fSent; }

private:
	TempDir fDir;
	fs::path fPath;
	int fListener = -1;
	std::vector<int> fFillers;
	std::thread fThread;
	std::atomic<bool> fStop{false};
	std::atomic<size_t> fSent{0};
};

struct SilentCase {
	const char* name;
	FakeServer::Behaviour behaviour;
	const char* command;
	const char* timeoutMs;
	const char* errorHas;
};

void PrintTo(const SilentCase& c, std::ostream* out)
{
	*out << c.name;
}

const SilentCase kSilentCases[] = {
	{"NeverAccepts", FakeServer::kNeverAccept, "info", "300", "does not answer"},
	{"NeverAnswers", FakeServer::kNeverAnswer, "info", "300", "no reply within"},
	{"NeverAnswersAWait", FakeServer::kNeverAnswer, "wait", "300", "no reply within"},
	// Time enough for the cap to be reached first, however slow the sender.
	{"SendsALineWithoutEnd", FakeServer::kEndlessLine, "info", "30000", "longer than"},
};

class SilentProgram : public testing::TestWithParam<SilentCase> {};

// --timeout bounds the whole exchange: kit-remote ends with status 2 and says
// why, whatever the other end does.
TEST_P(SilentProgram, KitRemoteGivesUpWithinItsTimeout)
{
	const SilentCase& c = GetParam();
	FakeServer server(c.behaviour);
	std::vector<std::string> argv = {
		KitRemote().string(), "--socket", server.Path(), "--timeout", c.timeoutMs, c.command};
	if (std::string(c.command) == "wait")
		argv.push_back("Anything");
	// Far longer than it needs: a hang shows as status -1.
	Ran ran = RunToEnd(argv, {}, 60000);
	EXPECT_EQ(ran.status, 2) << ran.err;
	EXPECT_NE(ran.err.find(c.errorHas), std::string::npos) << ran.err;
	EXPECT_EQ(ran.out, "");
	// It stopped reading at its cap rather than taking all it was sent.
	EXPECT_LT(server.Sent(), size_t(256) << 20);
}

INSTANTIATE_TEST_SUITE_P(Automation, SilentProgram, testing::ValuesIn(kSilentCases),
	[](const testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

// --- Through boot-volume, as a normal user

// The README's example run by a normal user: boot-volume's user namespace
// shows root's folders as nobody's, where the program's own check would
// refuse every directory (/tmp "can be changed by another user"); the
// directory is looked at outside and passed in. Another user's folder is
// still refused.
struct VolumeCase {
	const char* name;
	const char* method;
	// KIT_AUTOMATION under `base`, a folder as /tmp is, for `user`.
	std::function<fs::path(const fs::path& base, uid_t user)> place;
	bool served;
};

void PrintTo(const VolumeCase& c, std::ostream* out)
{
	*out << c.name;
}

std::vector<std::string> AsUser(uid_t user, std::vector<std::string> argv)
{
	argv.insert(argv.begin(),
		{"/usr/bin/setpriv", "--reuid=" + std::to_string(user), "--regid=" + std::to_string(user),
			"--clear-groups", "--"});
	return argv;
}

// As `mktemp -d` makes it: a private folder of the user's in the shared one.
fs::path MadeByMktemp(const fs::path& base, uid_t user)
{
	const Ran made = RunToEnd(AsUser(user, {"mktemp", "-d", "-p", base.string()}), {}, 10000);
	EXPECT_EQ(made.status, 0) << made.err;
	return made.out.substr(0, made.out.find('\n'));
}

// A folder not made yet in the user's runtime folder, as /run/user/UID is.
fs::path InRuntimeFolder(const fs::path& base, uid_t user)
{
	const fs::path runtime = base / "run" / std::to_string(user);
	fs::create_directories(runtime);
	fs::permissions(base / "run", fs::perms(0755));
	fs::permissions(runtime, fs::perms::owner_all);
	EXPECT_EQ(chown(runtime.c_str(), user, user), 0);
	return runtime / "tvk";
}

fs::path AnotherUsers(const fs::path& base, uid_t)
{
	fs::create_directories(base / "theirs");
	fs::permissions(base / "theirs", fs::perms(0755));
	EXPECT_EQ(chown((base / "theirs").c_str(), kNobody, kNobody), 0);
	return base / "theirs";
}

const VolumeCase kVolumeCases[] = {
	{"MktempThroughUnshare", "unshare", MadeByMktemp, true},
	{"MktempThroughBwrap", "bwrap", MadeByMktemp, true},
	{"RuntimeFolderThroughUnshare", "unshare", InRuntimeFolder, true},
	{"RuntimeFolderThroughBwrap", "bwrap", InRuntimeFolder, true},
	{"AnotherUsersFolderThroughUnshare", "unshare", AnotherUsers, false},
	{"AnotherUsersFolderThroughBwrap", "bwrap", AnotherUsers, false},
};

class AutomationInTheVolume : public testing::TestWithParam<VolumeCase> {};

TEST_P(AutomationInTheVolume, ServesANormalUsersDirectoryAndNoOneElses)
{
	const VolumeCase& c = GetParam();
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root, to run as a user of its own";
	if (std::string(c.method) == "bwrap" && !fs::exists("/usr/bin/bwrap"))
		GTEST_SKIP() << "bubblewrap is not installed";
	int hold = -1;
	const uid_t user = UnusedUser(&hold);
	ASSERT_NE(user, 0u) << "no unused user id";
	TempDir dir;
	fs::permissions(dir.Path(), fs::perms(0755));
	const fs::path base = dir.Path() / "tmp";
	fs::create_directories(base);
	fs::permissions(base, fs::perms(01777));
	const fs::path automation = c.place(base, user);
	ASSERT_FALSE(automation.empty());
	const std::map<std::string, std::string> env = {{"KIT_BACKEND", "headless"},
		{"KIT_AUTOMATION", automation.string()}, {"TVK_BOOT_VOLUME_METHOD", c.method}};
	fs::create_directories(dir.Path() / "io");
	Process program(AsUser(user,
						{(SourceDir() / "system" / "boot-volume").string(),
							(BinaryDir() / "volume").string(), Launcher().string()}),
		env, dir.Path() / "io");
	if (c.served) {
		// Looked for by name: the client library would not look into a
		// folder of another user's, which this one is to root.
		const bool appeared = Eventually(
			[&] {
				std::error_code error;
				for (const auto& entry : fs::directory_iterator(automation, error)) {
					if (entry.path().extension() == ".sock")
						return true;
				}
				return !program.Running();
			},
			30000);
		if (program.Stderr().find("cannot make a private mount namespace") != std::string::npos)
			GTEST_SKIP() << "this kernel gives unprivileged users no namespaces";
		ASSERT_TRUE(appeared && program.Running()) << program.Stderr();
		const Ran waited = RunToEnd(AsUser(user,
			{KitRemote().string(), "--dir", automation.string(), "wait",
				"Welcome to Tolvanek beta 0.1"}));
		EXPECT_EQ(waited.status, 0) << waited.out << waited.err;
		EXPECT_TRUE(program.Running()) << program.Stderr();
	} else {
		EXPECT_NE(program.Wait(30000), 0);
		EXPECT_NE(program.Stderr().find("the automation directory " + automation.string()),
			std::string::npos)
			<< program.Stderr();
		EXPECT_TRUE(fs::is_empty(automation)) << "a socket in another user's folder";
	}
	close(hold);
}

INSTANTIATE_TEST_SUITE_P(Automation, AutomationInTheVolume, testing::ValuesIn(kVolumeCases),
	[](const testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.name); });

} // namespace

// The launcher's views never scroll: the wheel turned over any of them
// leaves every pixel, view and window as it was.
TEST(Automation, TheWheelOverTheLauncherChangesNothing)
{
	Served served;
	ASSERT_TRUE(served.Connected()) << served.Proc().Stderr();
	const std::string before = served.State();
	for (const json& point :
		{json::array({30, 15}), json::array({150, 15}), json::array({5, 60})}) {
		served.Ask({{"cmd", "wheel"}, {"window", kLauncherTitle}, {"point", point}, {"dy", 3}});
		served.Ask({{"cmd", "wheel"}, {"window", kLauncherTitle}, {"point", point}, {"dx", -2}});
	}
	served.Ask({{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"}});
	EXPECT_EQ(served.State(), before);
	EXPECT_EQ(served.Proc().Stdout(), "");
}
