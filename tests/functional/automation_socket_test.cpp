// The automation socket of a running launcher as an attacker or a broken
// client meets it: who may open it, and what nonsense it takes without the
// program noticing.
// ctest-label: threads

#include "support/Program.h"

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace tvk;

namespace {

const char* kLauncherTitle = "Tolvanek beta 0.1";
const char* kWelcomeTitle = "Welcome to Tolvanek beta 0.1";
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
		fProcess = std::make_unique<Process>(std::vector<std::string>{
				(SourceDir() / "system" / "boot-volume").string(),
				(fDir.Path() / "volume").string(),
				(BinaryDir() / "src" / "launchcheckbfs").string()},
			std::map<std::string, std::string>{{"KIT_BACKEND", "headless"},
				{"KIT_AUTOMATION", Folder().string()}},
			fDir.Path());
		fSocket = kit::Remote::WaitForSocket(Folder().string(), "launchcheckbfs", 60000);
		fConnected = !fSocket.empty() && fRemote.Connect(fSocket);
		if (!fConnected)
			return;
		Ask({{"cmd", "wait"}, {"title", kWelcomeTitle}, {"timeout_ms", 60000}});
		Ask({{"cmd", "click"}, {"window", kWelcomeTitle}, {"view", "Continue"}});
		Ask({{"cmd", "wait"}, {"title", kLauncherTitle}, {"timeout_ms", 60000}});
		Ask({{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"},
			{"timeout_ms", 60000}});
	}

	~Served()
	{
		if (fConnected)
			fRemote.Request({{"cmd", "close"}, {"window", kLauncherTitle}});
	}

	fs::path Folder() const { return fDir.Path() / "automation" / "nested"; }
	const std::string& Socket() const { return fSocket; }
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
	size_t replies;          // lines the server answers
	bool closes;             // whether it then closes the connection
	const char* errorHas;    // in the last reply's error
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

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
	{"HugeNumbers", "{\"cmd\":\"pixel\",\"window\":1e308,\"x\":1e999,\"y\":-1e308}\n", 1, false, ""},
	{"BinaryNuls", std::string("{\"cmd\":\"win\0dows\"}\n\0\0\0\n", 23), 2, false, ""},
	{"PathNotAbsolute", "{\"cmd\":\"screenshot\",\"path\":\"x.png\"}\n", 1, false, "absolute"},
	{"ManyLinesAtOnce", [] {
		std::string lines;
		for (int i = 0; i < 2000; i++)
			lines += "{\"cmd\":\"nothing\"}\n";
		return lines;
	}(), 2000, false, "unknown command"},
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

TEST(AutomationSocket, ManyConnectionsAtOnceAreEachAnswered)
{
	Served served;
	ASSERT_TRUE(served.Connected()) << served.Proc().Stderr();
	std::string before = served.State();
	const int kClients = 64;
	std::vector<std::unique_ptr<RawClient>> clients;
	for (int i = 0; i < kClients; i++) {
		clients.push_back(std::make_unique<RawClient>(served.Socket()));
		ASSERT_TRUE(clients.back()->Connected()) << i;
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
		EXPECT_EQ(replies[0].value("ok", false), i % 3 != 1) << i << ": " << replies[0].dump();
	}
	clients.clear();
	EXPECT_EQ(served.State(), before);
	EXPECT_TRUE(served.Proc().Running());
}

} // namespace
