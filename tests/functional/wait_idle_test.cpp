// SPDX-License-Identifier: MIT
// `wait idle` as a test driver leans on it: a program that takes its time
// over each key and click (tests/programs/slow_handler.cpp), sent input and
// at once waited for, with busy loops on half the processors; what its
// window shows right after the wait must already count every input sent.
// ctest-label: threads

#include "support/Program.h"

#include <atomic>
#include <thread>

using namespace tvk;

namespace {

const char* kTitle = "Slow handler";

// Keeps half the processors busy while it lives, as other work on the
// machine would.
class Load {
public:
	Load()
	{
		const unsigned count = std::max(1u, std::thread::hardware_concurrency() / 2);
		for (unsigned i = 0; i < count; i++) {
			fThreads.emplace_back([this] {
				while (!fStop.load(std::memory_order_relaxed)) {
				}
			});
		}
	}
	~Load()
	{
		fStop = true;
		for (std::thread& thread : fThreads)
			thread.join();
	}

private:
	std::atomic<bool> fStop{false};
	std::vector<std::thread> fThreads;
};

struct SlowCase {
	const char* name;
	std::vector<std::string> args;
	json input; // sent to the window each round
	const char* label; // the view that counts it
	int perRound; // how much one round adds to it
};

const SlowCase kCases[] = {
	{"SlowKeyHandler", {}, {{"cmd", "type"}, {"text", "abc"}}, "keys", 3},
	{"KeysSeenBeforeTheViews", {"--early"}, {{"cmd", "type"}, {"text", "abc"}}, "keys", 3},
	{"SlowMessageFromAButton", {}, {{"cmd", "click"}, {"view", "Count"}}, "clicks", 1},
};

void PrintTo(const SlowCase& slow, std::ostream* out)
{
	*out << slow.name;
}

const json* FindNamed(const json& node, const std::string& name)
{
	if (node.value("name", json()) == name)
		return &node;
	for (const json& child : node["children"]) {
		if (const json* found = FindNamed(child, name))
			return found;
	}
	return nullptr;
}

class WaitIdle : public testing::TestWithParam<SlowCase> {
protected:
	void SetUp() override
	{
		fs::create_directories(fDir.Path() / "automation");
		std::vector<std::string> argv = {(BinaryDir() / "tests" / "slow-handler").string()};
		argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
		fProcess = std::make_unique<Process>(argv,
			std::map<std::string, std::string>{{"KIT_BACKEND", "headless"},
				{"KIT_AUTOMATION", (fDir.Path() / "automation").string()}},
			fDir.Path());
		const std::string socket = kit::Remote::WaitForSocket(
			(fDir.Path() / "automation").string(), "slow-handler", 20000);
		ASSERT_TRUE(!socket.empty() && fRemote.Connect(socket)) << fProcess->Stderr();
		Ask({{"cmd", "wait"}, {"title", kTitle}, {"state", "shown"}, {"timeout_ms", 20000}});
	}

	json Ask(const json& request)
	{
		json reply = fRemote.Request(request);
		EXPECT_TRUE(reply.value("ok", false)) << request.dump() << " -> " << reply.dump();
		return reply;
	}

	std::string Label(const std::string& name)
	{
		const json tree = Ask({{"cmd", "tree"}, {"window", kTitle}})["tree"];
		const json* found = FindNamed(tree, name);
		return found != nullptr ? found->value("label", "") : "no view " + name;
	}

	TempDir fDir;
	std::unique_ptr<Process> fProcess;
	kit::Remote fRemote;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Programs, WaitIdle, testing::ValuesIn(kCases),
	[](const testing::TestParamInfo<SlowCase>& info) { return info.param.name; });

// No polling for the labels here: the wait alone must be enough.
TEST_P(WaitIdle, ReturnsOnlyOnceTheInputSentBeforeItIsHandledAndDrawn)
{
	const SlowCase& slow = GetParam();
	const std::string label = slow.label;
	ASSERT_EQ(Label(label), label + " 0");
	Load load;
	for (int round = 1; round <= 3; round++) {
		json input = slow.input;
		input["window"] = kTitle;
		Ask(input);
		Ask({{"cmd", "wait"}, {"window", kTitle}, {"state", "idle"}, {"timeout_ms", 20000}});
		const std::string expected = label + " " + std::to_string(round * slow.perRound);
		EXPECT_EQ(Label(label), expected) << "round " << round;
	}
	Ask({{"cmd", "close"}, {"window", kTitle}});
	EXPECT_EQ(fProcess->Wait(20000), 0);
	EXPECT_EQ(fProcess->Stderr(), "");
}
