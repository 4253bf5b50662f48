// SPDX-License-Identifier: MIT
// kit-remote: drives a running kit program through its automation socket.
// Prints the program's reply; exits 0 when it says ok, 1 when it does not,
// 2 when the command line is wrong or the program cannot be reached.
#include "automation/client/Remote.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Turns a command line into one JSON request, sends it to a running program and prints the reply.
// Parse splits the options from the command words, BuildRequest makes the request from those
// words, and main finds the socket, connects and exchanges the messages. The request is built
// before any connection is made, so a wrong command line is reported without touching the program.
// Such mistakes end in Usage, which leaves the process at once.
const int kDefaultTimeoutMs = 10000;

// Printed on stdout for --help and on stderr after a mistake. A new command needs a line here and
// a branch in BuildRequest.
const char* const kUsage =
	"usage: kit-remote [--socket PATH | --dir DIR [--program NAME] [--pid N]]\n"
	"                  [--timeout MS] [--compact] COMMAND [ARGS]\n"
	"       kit-remote --help | --version\n"
	"  --dir defaults to $KIT_AUTOMATION; it waits up to --timeout for the socket,\n"
	"  and as long again for the program to accept and to answer.\n"
	"  W is a window id (digits) or a title.\n"
	"commands:\n"
	"  info                          backend, scale, screen size\n"
	"  windows                       every window and its state\n"
	"  tree W                        the window's views\n"
	"  click W LABEL                 click the view showing LABEL\n"
	"  click-point W X Y             click at a point of the window\n"
	"  click-path W I[,J...]         click the view at these child indices\n"
	"  mouse W down|up|moved X Y     one mouse event\n"
	"  wheel W X Y DY [DX]           the wheel turned DY notches down (DX right)\n"
	"  key W KEY [MODIFIER...]       a key: a character, Tab, Enter, Escape, Left ...\n"
	"  type W TEXT                   a key for each character\n"
	"  resize W WIDTH HEIGHT         as the user would\n"
	"  move W LEFT TOP               as the user would\n"
	"  close W                       as the close box does\n"
	"  post W WHAT                   a message: a four-character code or a number\n"
	"  wait TITLE [shown|gone]       until a window so titled is shown and painted, or gone\n"
	"  wait-idle W                   until the window has handled the input sent to it\n"
	"  screenshot W|screen FILE      save a PNG\n"
	"  pixel W X Y                   a pixel of the window's latest frame\n"
	"  raw JSON                      any request\n";

struct Options {
	// When set, it is connected to directly, and dir, program and pid go unused.
	std::string socket;
	std::string dir;
	std::string program;
	int pid = 0;
	int timeoutMs = kDefaultTimeoutMs;
	bool compact = false;
	std::vector<std::string> words; // the command and its arguments
};

// Never returns, so callers need no fallback value and BuildRequest can end with it.
[[noreturn]] void Usage(const std::string& problem)
{
	fprintf(stderr, "kit-remote: %s\n%s", problem.c_str(), kUsage);
	exit(2);
}

int Integer(const std::string& text, const char* what)
{
	char* end = nullptr;
	// A value too large for long comes back as LONG_MAX and fails the limit below, which also
	// keeps the result within an int. Text after the digits, as in "12x", leaves *end nonzero.
	const long value = strtol(text.c_str(), &end, 10);
	if (text.empty() || *end != '\0' || value < 0 || value > 1000000000)
		Usage(std::string(what) + " must be a whole number, not \"" + text + "\"");
	return int(value);
}

float Number(const std::string& text, const char* what)
{
	char* end = nullptr;
	const float value = strtof(text.c_str(), &end);
	if (text.empty() || *end != '\0')
		Usage(std::string(what) + " must be a number, not \"" + text + "\"");
	return value;
}

// "12" becomes the number 12, a window id; "Log 2" stays a string, a title. A title made only of
// digits is therefore taken as an id.
json Window(const std::string& text)
{
	if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
		return Integer(text, "a window id");
	return text;
}

Options Parse(int argc, char** argv)
{
	Options options;
	// Set before the flags are read, so --dir overrides it.
	if (const char* dir = getenv("KIT_AUTOMATION"))
		options.dir = dir;
	int i = 1;
	// Moves i onto the value; the loop's own i++ then steps past it. The value is taken even if it
	// starts with --.
	auto value = [&](const char* flag) -> std::string {
		if (i + 1 >= argc)
			Usage(std::string(flag) + " needs a value");
		return argv[++i];
	};
	// Stops at the first word without --, the command, so later words may start with -- and reach
	// it as plain arguments.
	for (; i < argc && strncmp(argv[i], "--", 2) == 0; i++) {
		const std::string flag = argv[i];
		if (flag == "--socket")
			options.socket = value("--socket");
		else if (flag == "--dir")
			options.dir = value("--dir");
		else if (flag == "--program")
			options.program = value("--program");
		else if (flag == "--pid")
			options.pid = Integer(value("--pid"), "--pid");
		else if (flag == "--timeout")
			options.timeoutMs = Integer(value("--timeout"), "--timeout");
		else if (flag == "--compact")
			options.compact = true;
		else if (flag == "--help") {
			fputs(kUsage, stdout);
			exit(0);
		} else if (flag == "--version") {
			printf("kit-remote %s\n", TVK_VERSION);
			exit(0);
		} else
			Usage("unknown option " + flag);
	}
	options.words.assign(argv + i, argv + argc);
	if (options.words.empty())
		Usage("no command");
	if (options.socket.empty() && options.dir.empty())
		Usage("say which program: --socket PATH or --dir DIR (or set KIT_AUTOMATION)");
	return options;
}

// The program that gets this path may have another working directory, so a relative one is
// completed here: out.png from /tmp becomes /tmp/out.png.
std::string Absolute(const std::string& path)
{
	if (!path.empty() && path[0] == '/')
		return path;
	char cwd[4096];
	if (getcwd(cwd, sizeof(cwd)) == nullptr)
		Usage("cannot find the working directory for " + path);
	return std::string(cwd) + "/" + path;
}

// The limits count the command itself: click W LABEL is 3 words.
void Expect(const std::vector<std::string>& words, size_t least, size_t most)
{
	if (words.size() < least || words.size() > most)
		Usage("wrong number of arguments for " + words[0]);
}

json ClickPath(const std::string& indices)
{
	json path = json::array();
	size_t start = 0;
	// The <= lets an empty last piece, as in "1,", through to Integer, which rejects it. For
	// "1,0,2" start goes 0, 2, 4, 6 and the loop ends past the length of 5.
	while (start <= indices.size()) {
		const size_t comma = std::min(indices.find(',', start), indices.size());
		path.push_back(Integer(indices.substr(start, comma - start), "a child index"));
		start = comma + 1;
	}
	return path;
}

// Each branch checks the word count before it uses the arguments, since indexing w does not check
// its range.
json BuildRequest(const Options& options)
{
	const std::vector<std::string>& w = options.words;
	const std::string& command = w[0];
	if (command == "info" || command == "windows") {
		Expect(w, 1, 1);
		return {{"cmd", command}};
	}
	if (command == "tree" || command == "close" || command == "wait-idle") {
		Expect(w, 2, 2);
		if (command == "wait-idle")
			return {{"cmd", "wait"}, {"window", Window(w[1])}, {"state", "idle"},
				{"timeout_ms", options.timeoutMs}};
		return {{"cmd", command}, {"window", Window(w[1])}};
	}
	if (command == "click") {
		Expect(w, 3, 3);
		return {{"cmd", "click"}, {"window", Window(w[1])}, {"view", w[2]}};
	}
	if (command == "click-point") {
		Expect(w, 4, 4);
		// Two numbers in braces make a JSON array; only lists of string-keyed pairs become
		// objects.
		return {{"cmd", "click"}, {"window", Window(w[1])},
			{"point", {Number(w[2], "X"), Number(w[3], "Y")}}};
	}
	if (command == "click-path") {
		Expect(w, 3, 3);
		return {{"cmd", "click"}, {"window", Window(w[1])}, {"path", ClickPath(w[2])}};
	}
	if (command == "mouse") {
		Expect(w, 5, 5);
		return {{"cmd", "mouse"}, {"window", Window(w[1])}, {"action", w[2]},
			{"point", {Number(w[3], "X"), Number(w[4], "Y")}}};
	}
	if (command == "wheel") {
		Expect(w, 5, 6);
		json request = {{"cmd", "wheel"}, {"window", Window(w[1])},
			{"point", {Number(w[2], "X"), Number(w[3], "Y")}}, {"dy", Number(w[4], "DY")}};
		if (w.size() > 5)
			request["dx"] = Number(w[5], "DX");
		return request;
	}
	if (command == "key") {
		// Up to five modifiers; with none the array is sent empty.
		Expect(w, 3, 8);
		return {{"cmd", "key"}, {"window", Window(w[1])}, {"key", w[2]},
			{"modifiers", std::vector<std::string>(w.begin() + 3, w.end())}};
	}
	if (command == "type") {
		Expect(w, 3, 3);
		return {{"cmd", "type"}, {"window", Window(w[1])}, {"text", w[2]}};
	}
	if (command == "resize") {
		Expect(w, 4, 4);
		return {{"cmd", "resize"}, {"window", Window(w[1])}, {"width", Number(w[2], "WIDTH")},
			{"height", Number(w[3], "HEIGHT")}};
	}
	if (command == "move") {
		Expect(w, 4, 4);
		return {{"cmd", "move"}, {"window", Window(w[1])}, {"left", Number(w[2], "LEFT")},
			{"top", Number(w[3], "TOP")}};
	}
	if (command == "wait") {
		Expect(w, 2, 3);
		// The title does not go through Window here, so one made of digits stays a title.
		return {{"cmd", "wait"}, {"title", w[1]}, {"state", w.size() > 2 ? w[2] : "shown"},
			{"timeout_ms", options.timeoutMs}};
	}
	if (command == "screenshot") {
		Expect(w, 3, 3);
		// null stands for the whole screen, so a window titled "screen" must be named by its id.
		return {{"cmd", "screenshot"}, {"window", w[1] == "screen" ? json(nullptr) : Window(w[1])},
			{"path", Absolute(w[2])}};
	}
	if (command == "pixel") {
		Expect(w, 4, 4);
		return {{"cmd", "pixel"}, {"window", Window(w[1])}, {"x", Number(w[2], "X")},
			{"y", Number(w[3], "Y")}};
	}
	if (command == "post") {
		Expect(w, 3, 3);
		// Digits win over a four-character code: 1234 is sent as a number, ABCD as text. Ten
		// digits fit stoull, so it cannot throw.
		const bool number = !w[2].empty() && w[2].size() <= 10
			&& w[2].find_first_not_of("0123456789") == std::string::npos;
		return {{"cmd", "post"}, {"window", Window(w[1])},
			{"what", number ? json(std::stoull(w[2])) : json(w[2])}};
	}
	if (command == "raw") {
		Expect(w, 2, 2);
		// With exceptions turned off, bad text gives a discarded value instead of a throw. Any
		// valid JSON passes, not only an object.
		json request = json::parse(w[1], nullptr, false);
		if (request.is_discarded())
			Usage("raw needs a JSON request, not: " + w[1]);
		return request;
	}
	Usage("unknown command " + command);
}

} // namespace

int main(int argc, char** argv)
{
	const Options options = Parse(argc, argv);
	const json request = BuildRequest(options);

	std::string path = options.socket;
	std::string error;
	if (path.empty()) {
		path = kit::Remote::WaitForSocket(
			options.dir, options.program, options.timeoutMs, options.pid, &error);
		if (path.empty()) {
			fprintf(stderr, "kit-remote: %s\n", error.c_str());
			return 2;
		}
	}
	kit::Remote remote;
	remote.SetTimeout(std::max(options.timeoutMs, 1));
	if (!remote.Connect(path, &error)) {
		fprintf(stderr, "kit-remote: %s\n", error.c_str());
		return 2;
	}
	// A wait is answered when it ends, and may take its own time for that.
	int64_t replyMs = std::max(options.timeoutMs, 1);
	if (request.is_object() && request.contains("timeout_ms")
		&& request["timeout_ms"].is_number_unsigned())
		replyMs += std::min<int64_t>(request["timeout_ms"].get<int64_t>(), 1000000000);
	const json reply = remote.Request(request, int(std::min<int64_t>(replyMs, 2000000000)));
	// A lost connection exits 2, like a failed connect; 1 is kept for a reply that is not ok.
	if (!remote.IsConnected()) {
		fprintf(stderr, "kit-remote: %s\n", reply.value("error", std::string("no reply")).c_str());
		return 2;
	}
	// -1 puts the reply on one line; 2 indents it.
	std::cout << reply.dump(options.compact ? -1 : 2) << std::endl;
	// A reply without ok counts as a failure.
	return reply.value("ok", false) ? 0 : 1;
}
