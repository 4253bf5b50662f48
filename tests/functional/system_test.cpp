// SPDX-License-Identifier: MIT
// The system side of the launcher, as its user meets it: the boot-volume
// sandbox, the CheckBFS stand-in and its report, make-volume, the resources
// an executable carries (kit-listres), and the logo file.

#include "support/Users.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Runs the system programs as child processes and judges them from outside, by exit status, by
// captured standard output and error, and by the files they leave behind. Tests build their input
// in a throw-away folder, start the program through RunProgram and compare its Result with literal
// expected text, so wording changed in a program must be changed here too. Snapshots taken before
// and after a run show whether the host or the user's files were touched. The larger suites are
// tables of cases fed to one parameterised test body. Cases that need root, another user, a
// namespace or an optional tool skip themselves where it is not there.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Both macros have to come from the build as string literals. The constants below are built from
// these two in order of definition, so kSource and kBinary must stay first.
const fs::path kSource = TVK_SOURCE_DIR;
const fs::path kBinary = TVK_BINARY_DIR;
const fs::path kBootVolume = kSource / "system" / "boot-volume";
const fs::path kMakeVolume = kSource / "system" / "make-volume";
// The compiled programs have to be built before the tests run. One that cannot be started shows up
// in a Result as status -1 with "cannot start" in err.
const fs::path kCheckBFS = kBinary / "system" / "CheckBFS";
const fs::path kListres = kBinary / "kit" / "kit-listres";
const fs::path kProbe = kBinary / "system" / "resource_probe";
const fs::path kMixedProbe = kBinary / "system" / "resource_probe_mixed";
const fs::path kLogo = kSource / "data" / "logo.bmp";
const fs::path kMakeLogo = kSource / "data" / "make-logo.py";

// The status boot-volume keeps for its own failures. It differs from 126 and 127, which speak
// about the command, so a test can tell a broken sandbox from a broken command.
constexpr int kSandboxFailed = 125;
// RunProgram hands the same number to setpriv as text; the two must be changed together, or GiveTo
// would give trees to a user other than the one the check runs as.
constexpr uid_t kNobody = 65534;

// --- helpers ----------------------------------------------------------------

std::string ReadFile(const fs::path& path)
{
	// Binary mode keeps the bytes as they are. A file that is missing or cannot be opened gives an
	// empty string and no error, so a test that must tell absent from empty has to ask fs::exists
	// as well.
	std::ifstream file(path, std::ios::binary);
	std::ostringstream contents;
	contents << file.rdbuf();
	return contents.str();
}

void WriteFile(const fs::path& path, const std::string& contents)
{
	// Replaces what the file held. The stream is closed on return, so the contents are there for a
	// program started next.
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file << contents;
}

// Owns a folder with a unique name for as long as the object lives, and removes it with all it
// holds at the end of the scope, also when a failed assertion or a skip leaves the test early.
class TempDir {
public:
	TempDir()
	{
		// mkdtemp overwrites the six X's in place, so the pattern has to be a writable string, and
		// it holds the real path afterwards.
		std::string pattern = (fs::temp_directory_path() / "tvk-system-XXXXXX").string();
		if (mkdtemp(pattern.data()) == nullptr)
			throw std::runtime_error("mkdtemp failed");
		// mkdtemp makes the folder with mode 0700. The mode set below comes to 0755: other users
		// may enter and list it, but not write in it.
		fPath = pattern;
		// Some cases run their command as nobody.
		fs::permissions(fPath,
			fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
				| fs::perms::others_read | fs::perms::others_exec);
	}
	~TempDir()
	{
		// Errors are collected here and dropped, because an exception that left a destructor would
		// end the whole test program.
		std::error_code ignored;
		// Cases make unreadable folders; open them up again to remove them.
		for (auto it = fs::recursive_directory_iterator(
				 fPath, fs::directory_options::skip_permission_denied, ignored);
			 it != fs::recursive_directory_iterator(); it.increment(ignored)) {
			// is_directory and permissions both follow symbolic links, so links are left out:
			// otherwise the mode of a folder outside the tree could be changed. The mode is
			// widened before the iterator moves on, which is when it goes down into the folder.
			if (it->is_directory(ignored) && !it->is_symlink(ignored))
				fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
		}
		fs::remove_all(fPath, ignored);
	}
	// Two copies would both remove the same folder, the first of them while the other is still in
	// use.
	TempDir(const TempDir&) = delete;
	TempDir& operator=(const TempDir&) = delete;

	const fs::path& Path() const { return fPath; }

private:
	fs::path fPath;
};

struct Result {
	// Stays -1 when the program could not be started, a value no finished program gives. Otherwise
	// it is the exit code, or 128 plus the signal number.
	int status = -1;
	std::string out;
	std::string err;
};

// The order of the fields matters: some callers fill them by position, as in RunOptions{"", {},
// true}. The variables in env are laid over the inherited environment; they can replace one, but
// not take one away.
struct RunOptions {
	std::string input;
	std::map<std::string, std::string> env;
	bool asNobody = false;
};

// Runs a program to its end, with the given standard input, and collects its
// exit status and both outputs.
Result RunProgram(std::vector<std::string> argv, const RunOptions& options = {})
{
	// setpriv becomes the program that is started, and turns into nobody without extra groups
	// before it runs the command. That takes root, so callers check for it first. The "--" ends
	// setpriv's own options.
	if (options.asNobody) {
		argv.insert(
			argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
	}
	// Input and output go through files and not pipes, so a child that writes a lot cannot block
	// while nobody reads. The folder is separate from the tree a test is looking at, so snapshots
	// of that tree do not see it.
	TempDir io;
	fs::path in = io.Path() / "in", out = io.Path() / "out", err = io.Path() / "err";
	WriteFile(in, options.input);

	// Starts from this process's own environment. A map keeps one value for a name, so the
	// assignments from options.env further down replace inherited values and leave no duplicates.
	std::map<std::string, std::string> env;
	for (char** entry = environ; *entry != nullptr; ++entry) {
		std::string text = *entry;
		size_t equals = text.find('=');
		if (equals != std::string::npos)
			env[text.substr(0, equals)] = text.substr(equals + 1);
	}
	for (const auto& [key, value] : options.env)
		env[key] = value;
	std::vector<std::string> envStrings;
	for (const auto& [key, value] : env)
		envStrings.push_back(key + "=" + value);

	// The arrays point into the strings of argv and envStrings. Both vectors are complete by now
	// and must not change before the spawn, as growing one could move its strings and leave the
	// pointers dangling.
	std::vector<char*> args, envp;
	for (std::string& arg : argv)
		args.push_back(arg.data());
	args.push_back(nullptr);
	for (std::string& entry : envStrings)
		envp.push_back(entry.data());
	envp.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// The three files are opened in the child before the program is executed. With asNobody that
	// is before setpriv drops its rights, so nobody receives descriptors that are already open
	// although the output files have mode 0600.
	posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	Result result;
	pid_t pid;
	int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	// The call returns the error number itself. No child exists in this case and pid was never
	// set, so the function has to return before it waits.
	if (error != 0) {
		result.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(error);
		return result;
	}
	int status = 0;
	// A signal that reaches the test process can interrupt the wait; it is then simply started
	// again.
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	// A death by signal is mapped as a shell does it: signal 9 gives 137.
	result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	result.out = ReadFile(out);
	result.err = ReadFile(err);
	return result;
}

std::string Describe(const Result& result)
{
	return "exit " + std::to_string(result.status) + "\n--- stdout:\n" + result.out
		+ "--- stderr:\n" + result.err;
}

bool HaveProgram(const std::string& name)
{
	// The name goes into the shell text unquoted, so only plain program names may be passed.
	return RunProgram({"sh", "-c", "command -v " + name}).status == 0;
}

// Everything about a tree that a change to it would show: each node's path,
// type, mode, size, modification and change times, and symlink target.
std::string Snapshot(const fs::path& root)
{
	// The change time is what makes the comparison strict: a program can set a modification time
	// back, but not a change time, so even a change that was undone shows. Access times are left
	// out, since merely reading the tree may move them.
	std::ostringstream out;
	std::function<void(const fs::path&)> visit = [&](const fs::path& path) {
		struct stat st;
		// lstat describes a link itself and does not follow it, so dangling links and link loops
		// are recorded like other nodes and cannot send the walk round in circles.
		if (lstat(path.c_str(), &st) != 0) {
			out << path.string() << " absent\n";
			return;
		}
		out << path.string() << " mode " << std::oct << st.st_mode << std::dec << " size "
			<< st.st_size << " mtime " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec
			<< " ctime " << st.st_ctim.tv_sec << "." << st.st_ctim.tv_nsec;
		if (S_ISLNK(st.st_mode))
			out << " -> " << fs::read_symlink(path).string();
		out << "\n";
		if (!S_ISDIR(st.st_mode))
			return;
		std::vector<fs::path> children;
		// With an error code, a folder that cannot be opened becomes a line of the snapshot and
		// does not throw.
		std::error_code error;
		for (const auto& entry : fs::directory_iterator(path, error))
			children.push_back(entry.path());
		if (error)
			out << path.string() << " unreadable\n";
		// The order in which a folder lists its entries is unspecified. Without sorting, two
		// snapshots of an unchanged tree might differ.
		std::sort(children.begin(), children.end());
		for (const fs::path& child : children)
			visit(child);
	};
	visit(root);
	return out.str();
}

// What the host would show if the sandbox leaked: its /boot, the names at
// its root, and its mount points.
std::string HostSnapshot()
{
	// A host without /boot gives the line "/boot absent", so a /boot created by mistake shows as
	// well.
	std::string snapshot = Snapshot("/boot");
	std::set<std::string> names;
	for (const auto& entry : fs::directory_iterator("/"))
		names.insert(entry.path().string());
	for (const std::string& name : names)
		snapshot += "root entry " + name + "\n";
	// The mount table is that of the test process itself, so a mount appears here only if it got
	// out of the sandbox. The set brings the points into a fixed order and folds several mounts on
	// one point into one.
	std::istringstream mounts(ReadFile("/proc/self/mountinfo"));
	std::set<std::string> points;
	for (std::string line; std::getline(mounts, line);) {
		std::istringstream fields(line);
		// The mount point is the fifth field: "29 1 8:2 / /boot rw" gives "/boot". The kernel
		// writes blanks inside a path as octal escapes, so splitting at white space does not cut a
		// path.
		std::string id, parent, device, root, point;
		fields >> id >> parent >> device >> root >> point;
		points.insert(point);
	}
	for (const std::string& point : points)
		snapshot += "mount " + point + "\n";
	return snapshot;
}

std::vector<std::string> Lines(const std::string& text)
{
	// A newline at the very end adds no empty last line, so back() is the last line printed. Empty
	// text gives an empty vector.
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

bool HasLine(const std::string& text, const std::string& line)
{
	// Compares whole lines, so text that only occurs within a longer line does not count.
	std::vector<std::string> lines = Lines(text);
	return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void MakeExecutable(const fs::path& path, const std::string& script)
{
	// A file made by WriteFile has no run bits; the mode is set to 0755 afterwards so that nobody
	// can run it too.
	WriteFile(path, script);
	fs::permissions(path,
		fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
			| fs::perms::others_read | fs::perms::others_exec);
}

// A volume as make-volume lays it out, with a marker file in beos/bin.
// Open to everyone, so that cases running as nobody can write reports.
fs::path MakeTestVolume(const fs::path& at)
{
	// The folder is called "volume" whatever `at` is, and `at` is created if need be. A second
	// call with the same `at` reuses the folder. The modes are set explicitly because those of a
	// new folder depend on the umask.
	fs::path volume = at / "volume";
	fs::create_directories(volume / "beos" / "bin");
	fs::create_directories(volume / "home");
	fs::permissions(volume, fs::perms::all);
	fs::permissions(volume / "home", fs::perms::all);
	WriteFile(volume / "beos" / "bin" / "marker", "on the volume\n");
	return volume;
}

// --- boot-volume ------------------------------------------------------------

struct SandboxCase {
	// Becomes the last part of the test's name, so it has to be unique and hold nothing but
	// letters, digits and underscores.
	const char* name;
	const char* method; // empty: let boot-volume choose
	bool ownRoot; // assemble a root of its own even though /boot may exist
	bool asNobody; // unprivileged, through a user namespace
};

// GoogleTest finds this overload by the type's namespace and prints the case by name in its
// messages; without it, it would fall back to the raw bytes of the struct.
void PrintTo(const SandboxCase& c, std::ostream* out)
{
	*out << c.name;
}

const SandboxCase kSandboxCases[] = {
	{"Chosen", "", false, false},
	{"Unshare", "unshare", false, false},
	{"UnshareOwnRoot", "unshare", true, false},
	{"Bwrap", "bwrap", false, false},
	{"BwrapOwnRoot", "bwrap", true, false},
	{"UnshareAsNobody", "unshare", false, true},
	{"UnshareOwnRootAsNobody", "unshare", true, true},
	{"BwrapOwnRootAsNobody", "bwrap", true, true},
};

// Each test of this fixture runs once for each row of the table. SetUp builds the volume and
// records the host, the test goes through Sandboxed, and TearDown records the host again: a test
// need not check for leaks itself.
class BootVolume : public testing::TestWithParam<SandboxCase> {
protected:
	void SetUp() override
	{
		const SandboxCase& sandbox = GetParam();
		// A skip in SetUp leaves before fHostBefore is filled. TearDown still runs after a skip
		// and takes the empty string to mean that there is nothing to compare.
		if (std::string(sandbox.method) == "bwrap" && !HaveProgram("bwrap"))
			GTEST_SKIP() << "bubblewrap is not installed";
		if (sandbox.asNobody && (geteuid() != 0 || !HaveProgram("setpriv")))
			GTEST_SKIP() << "running as nobody needs root and setpriv";
		fVolume = MakeTestVolume(fDir.Path());
		fHostBefore = HostSnapshot();
		if (sandbox.asNobody) {
			// Running "true" can only give 125 if the sandbox itself failed. For nobody that is
			// put down to the kernel's settings and skipped; for the other rows it is left to fail
			// the tests.
			Result probe = Sandboxed({"true"});
			if (probe.status == kSandboxFailed)
				GTEST_SKIP() << "this kernel gives unprivileged users no namespaces:\n"
							 << probe.err;
		}
	}

	void TearDown() override
	{
		// Runs after each test body, also one that failed. A sandbox that leaves a mount, a new
		// name at the root or a changed /boot fails the test that caused it.
		if (!fHostBefore.empty()) {
			EXPECT_EQ(HostSnapshot(), fHostBefore) << "the sandbox changed the host";
		}
	}

	Result Sandboxed(const std::vector<std::string>& command, const std::string& input = "",
		const std::map<std::string, std::string>& env = {})
	{
		const SandboxCase& sandbox = GetParam();
		// The command follows the volume word for word, without a shell in between, so a test
		// controls each argument exactly.
		std::vector<std::string> argv = {kBootVolume.string(), fVolume.string()};
		argv.insert(argv.end(), command.begin(), command.end());
		RunOptions options;
		options.input = input;
		options.asNobody = sandbox.asNobody;
		options.env = env;
		// For an empty method the variable is not set here at all, which leaves the choice to
		// boot-volume. It is set after env was copied, so the row's method wins over one a test
		// passes.
		if (*sandbox.method != '\0')
			options.env["TVK_BOOT_VOLUME_METHOD"] = sandbox.method;
		if (sandbox.ownRoot)
			options.env["TVK_BOOT_VOLUME_OWN_ROOT"] = "1";
		return RunProgram(argv, options);
	}

	TempDir fDir;
	fs::path fVolume;
	std::string fHostBefore;
};

TEST_P(BootVolume, CommandStartsInBootHomeAndSeesTheVolumeAtBoot)
{
	// The listing of /boot has to be exactly the volume's two folders: anything of the host's own
	// /boot showing through would add a line.
	Result result = Sandboxed({"sh", "-c", "pwd; cat /boot/beos/bin/marker; ls /boot"});
	EXPECT_EQ(result.status, 0) << Describe(result);
	EXPECT_EQ(result.out, "/boot/home\non the volume\nbeos\nhome\n") << Describe(result);
}

TEST_P(BootVolume, ExitStatusAndStandardStreamsPassThrough)
{
	// Status 42 lies outside the values used for sandbox and command failures, so it can only be
	// the command's own.
	Result result =
		Sandboxed({"sh", "-c", "read line; echo \"out:$line\"; echo err >&2; exit 42"}, "typed\n");
	EXPECT_EQ(result.status, 42) << Describe(result);
	EXPECT_EQ(result.out, "out:typed\n");
	EXPECT_EQ(result.err, "err\n");
}

TEST_P(BootVolume, ReportWrittenUnderBootHomeLandsInTheVolume)
{
	// One file is named by its full path and one relative to the working folder. Both must land in
	// the volume's home, the second because commands start in /boot/home.
	Result result =
		Sandboxed({"sh", "-c", "echo checked > /boot/home/x && echo 2 > TVK_Report.txt"});
	EXPECT_EQ(result.status, 0) << Describe(result);
	EXPECT_EQ(ReadFile(fVolume / "home" / "x"), "checked\n");
	EXPECT_EQ(ReadFile(fVolume / "home" / "TVK_Report.txt"), "2\n");
}

TEST_P(BootVolume, WritesToBootGoToTheVolumeNotTheHost)
{
	// Makes a folder directly in /boot, beside beos and home, so that more than the home folder is
	// shown to be the volume.
	Result result = Sandboxed({"sh", "-c", "mkdir /boot/made && echo x > /boot/made/file"});
	EXPECT_EQ(result.status, 0) << Describe(result);
	EXPECT_EQ(ReadFile(fVolume / "made" / "file"), "x\n");
	// TearDown compares the host's /boot, root and mounts.
}

TEST_P(BootVolume, HostFilesOutsideBootStayReachable)
{
	// Lies beside the volume and not in it. It is made readable for everyone since in some rows
	// the command runs as nobody, and the mode of a new file depends on the umask.
	fs::path outside = fDir.Path() / "outside";
	WriteFile(outside, "host file\n");
	fs::permissions(
		outside, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
	Result result = Sandboxed({"cat", outside.string()});
	EXPECT_EQ(result.status, 0) << Describe(result);
	EXPECT_EQ(result.out, "host file\n");
}

// The volume is swapped for another folder the moment boot-volume makes its
// namespace, as someone who may rename in its parent would: what is bound on
// /boot is still the folder that was looked at.
TEST_P(BootVolume, AVolumeSwappedAfterItWasLookedAtIsNotWhatIsBound)
{
	// The renames below are done by a script that in some rows runs as nobody. Renaming needs
	// write permission on the parent folder, so both volumes live in one that is open to everyone.
	const fs::path shared = fDir.Path() / "shared";
	fs::create_directories(shared);
	fs::permissions(shared, fs::perms::all);
	fVolume = MakeTestVolume(shared);
	WriteFile(fVolume / "home" / "which", "looked at\n");
	// MakeTestVolume gives the name "volume" to whatever it makes, so the second one is built
	// under another parent and then moved in as "other".
	const fs::path other = MakeTestVolume(fDir.Path() / "other-parent");
	fs::rename(other, shared / "other");
	WriteFile(shared / "other" / "home" / "which", "swapped in\n");
	const fs::path bin = fDir.Path() / "bin";
	fs::create_directories(bin);
	// Puts a script in front of each of the two tools boot-volume may use. A tool that is not
	// installed gets none, so boot-volume finds the same tools as it would otherwise.
	for (const char* program : {"unshare", "bwrap"}) {
		Result found = RunProgram({"sh", "-c", std::string("command -v ") + program});
		if (found.status != 0)
			continue;
		const std::string real = found.out.substr(0, found.out.find('\n'));
		const std::string s = shared.string();
		// When an argument begins with "--inside", the script renames "volume" to "aside" and
		// "other" to "volume", then becomes the real tool with the same arguments. Calls without
		// such an argument pass straight through, so the swap happens as the namespace is made and
		// not earlier. The real tool is named by its full path, or the script would find itself
		// again.
		MakeExecutable(bin / program,
			"#!/bin/sh\ncase \" $* \" in *\" --inside\"*)\n\tmv '" + s + "/volume' '" + s
				+ "/aside' && mv '" + s + "/other' '" + s + "/volume'\nesac\nexec '" + real
				+ "' \"$@\"\n");
	}
	Result result = Sandboxed({"cat", "/boot/home/which"}, "",
		{{"PATH", bin.string() + ":" + std::string(std::getenv("PATH"))}});
	EXPECT_EQ(result.status, 0) << Describe(result);
	EXPECT_EQ(result.out, "looked at\n") << Describe(result);
	// Without the swap the expected output would appear anyway and prove nothing. The presence of
	// "aside" shows that the script did its part.
	EXPECT_TRUE(fs::exists(shared / "aside")) << "the folder was never swapped";
}

// Whatever the way in, a command that is not there is 127, one that cannot
// run 126, and a command whose name starts with a dash is still a command.
TEST_P(BootVolume, CommandsThatCannotRunAreToldApartFromTheSandboxsOwnFailures)
{
	MakeExecutable(fVolume / "beos" / "bin" / "-tool", "#!/bin/sh\necho \"tool ran: $*\"\n");
	struct Case {
		std::vector<std::string> command;
		int status;
		std::string out;
	};
	// The marker is there but has no run bit, hence 126. The exit status 1 belongs to the command
	// and has to come through unchanged. The last row gives a bare name that is found through
	// PATH, where the dash could be mistaken for an option of boot-volume or of a tool it calls.
	const Case cases[] = {
		{{"/boot/beos/bin/absent"}, 127, ""},
		{{"/boot/beos/bin/marker"}, 126, ""},
		{{"sh", "-c", "exit 1"}, 1, ""},
		{{"/boot/beos/bin/-tool", "-x"}, 0, "tool ran: -x\n"},
		{{"-tool", "--help"}, 0, "tool ran: --help\n"},
	};
	// The outside finds its tools on the same PATH: the host has no /boot/beos/bin.
	const std::map<std::string, std::string> env = {
		{"PATH", "/boot/beos/bin:" + std::string(std::getenv("PATH"))}};
	for (const Case& c : cases) {
		Result result = Sandboxed(c.command, "", env);
		EXPECT_EQ(result.status, c.status) << c.command[0] << "\n" << Describe(result);
		EXPECT_EQ(result.out, c.out) << c.command[0];
	}
}

// Where the sandbox itself cannot be set up (here: /boot/home is closed to
// the user), the status is 125, whichever way was taken.
TEST_P(BootVolume, ASandboxThatCannotBeSetUpExits125)
{
	if (!GetParam().asNobody)
		GTEST_SKIP() << "root enters any directory: only an unprivileged user is kept out";
	// The volume belongs to root here, so nobody is kept out by mode 0000. The mode is put back
	// right after the run, before any check.
	fs::permissions(fVolume / "home", fs::perms::none);
	Result result = Sandboxed({"sh", "-c", "echo ran"});
	fs::permissions(fVolume / "home", fs::perms::all);
	EXPECT_EQ(result.status, kSandboxFailed) << Describe(result);
	// The command would have printed "ran"; empty output shows that it was not started in spite of
	// the failure.
	EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Ways, BootVolume, testing::ValuesIn(kSandboxCases),
	[](const testing::TestParamInfo<SandboxCase>& info) { return std::string(info.param.name); });

TEST(BootVolumeSetup, RefusesAMissingVolumeOrCommand)
{
	TempDir dir;
	fs::path noHome = dir.Path() / "no-home";
	fs::create_directories(noHome);
	// In order: no arguments, a volume that does not exist, a folder without home, and a good
	// volume without a command.
	const std::vector<std::string> cases[] = {
		{kBootVolume.string()},
		{kBootVolume.string(), (dir.Path() / "absent").string(), "true"},
		{kBootVolume.string(), noHome.string(), "true"},
		{kBootVolume.string(), MakeTestVolume(dir.Path()).string()},
	};
	for (const auto& argv : cases) {
		Result result = RunProgram(argv);
		EXPECT_EQ(result.status, kSandboxFailed) << argv.size() << " arguments\n"
												 << Describe(result);
		EXPECT_NE(result.err.find("boot-volume"), std::string::npos) << Describe(result);
	}
}

// The entry the script uses inside its namespace, run by hand: it must not
// bind over /boot (or pivot the root) of the caller's own namespace. Run in a
// throw-away namespace, so that a regression costs the host nothing.
TEST(BootVolumeSetup, ItsInsideEntryIsRefusedOutsideANewNamespace)
{
	if (geteuid() != 0 || !HaveProgram("unshare"))
		GTEST_SKIP() << "needs root and unshare, for a namespace to try it in";
	TempDir dir;
	fs::path volume = MakeTestVolume(dir.Path());
	// Root may still be refused a namespace, for instance in a container, so making one is tried
	// first. Otherwise a failing unshare would be taken for a failure of the script.
	if (RunProgram({"unshare", "--mount", "--propagation", "private", "--fork", "true"}).status
		!= 0)
		GTEST_SKIP() << "cannot make a mount namespace here";
	// The two entries take different arguments: only --inside is followed by the volume. The rest
	// of the line is the command.
	for (const char* entry : {"--inside", "--inside-bwrap"}) {
		// As the script passes them: the namespace it was called in (one the
		// caller is not in), then the volume.
		std::vector<std::string> argv = {"unshare", "--mount", "--propagation", "private", "--fork",
			kBootVolume.string(), entry, "mnt:[1]"};
		if (std::string(entry) == "--inside")
			argv.push_back(volume.string());
		for (const char* word : {"sh", "-c", "findmnt /boot; touch ran"})
			argv.push_back(word);
		// If the script went on, findmnt could print a mount on /boot and touch would leave "ran"
		// in the working folder. The checks below look for both, besides the status and the
		// message.
		Result result = RunProgram(argv);
		EXPECT_EQ(result.status, kSandboxFailed) << entry << "\n" << Describe(result);
		EXPECT_NE(result.err.find("inside the mount namespace it makes"), std::string::npos)
			<< Describe(result);
		EXPECT_EQ(result.out, "");
		EXPECT_FALSE(fs::exists(volume / "home" / "ran"));
	}
}

// Volume names are names: one that looks like an option, one that ends in a
// newline (beside one without it).
TEST(BootVolumeSetup, AwkwardVolumeNamesNameTheirOwnVolume)
{
	TempDir dir;
	// Each home holds a file that tells which volume it is. Shell command substitution drops
	// newlines at the end, so a script that lost the one in "vol\n" would end up in "vol" and
	// print "plain".
	for (const std::string name : {"-v", "vol\n", "vol"}) {
		fs::create_directories(dir.Path() / name / "home");
		WriteFile(dir.Path() / name / "home" / "which", name == "vol" ? "plain" : name);
	}
	// The volume has to be given as a relative name, since a full path begins with a slash and the
	// dash would not come first. That is why the shell changes folder before it runs the script.
	const std::string cd =
		"cd '" + dir.Path().string() + "' && exec '" + kBootVolume.string() + "' ";
	Result dash = RunProgram({"sh", "-c", cd + "-v cat which"});
	EXPECT_EQ(dash.status, 0) << Describe(dash);
	EXPECT_EQ(dash.out, "-v");
	Result newline =
		RunProgram({kBootVolume.string(), (dir.Path() / "vol\n").string(), "cat", "which"});
	EXPECT_EQ(newline.status, 0) << Describe(newline);
	EXPECT_EQ(newline.out, "vol\n");
}

TEST(BootVolumeSetup, TellsHowToProceedWhenNoNamespaceCanBeMade)
{
	TempDir dir;
	fs::path bin = dir.Path() / "bin";
	fs::create_directories(bin);
	// Stand in front of the real tools on PATH and fail as they do where namespaces are forbidden,
	// so the case does not depend on the kernel it runs on.
	for (const char* tool : {"unshare", "bwrap"})
		MakeExecutable(bin / tool, "#!/bin/sh\necho \"$0: Operation not permitted\" >&2\nexit 1\n");
	RunOptions options;
	options.env["PATH"] = bin.string() + ":" + std::getenv("PATH");
	Result result = RunProgram(
		{kBootVolume.string(), MakeTestVolume(dir.Path()).string(), "touch", "ran"}, options);
	EXPECT_EQ(result.status, kSandboxFailed) << Describe(result);
	EXPECT_EQ(result.out, "");
	// The message must carry the tool's own words, and name both the kernel setting and the
	// package that could help.
	EXPECT_NE(result.err.find("Operation not permitted"), std::string::npos) << result.err;
	EXPECT_NE(result.err.find("unprivileged_userns_clone"), std::string::npos) << result.err;
	EXPECT_NE(result.err.find("bubblewrap"), std::string::npos) << result.err;
	EXPECT_FALSE(fs::exists(dir.Path() / "volume" / "home" / "ran"));
}

// --- CheckBFS ---------------------------------------------------------------

// The tools and folders every volume has, which CheckBFS looks after.
const char* kLayoutTools[] = {"beos/bin/CheckBFS", "beos/bin/bootman"};
// Have to agree with kLayoutTools and the folders Tree makes: two tools, and beos, beos/bin and
// home. The volume's root is not among them, so callers of CountsLine count it themselves.
constexpr int kLayoutFiles = 2, kLayoutDirs = 3;

// A volume: its layout (empty tools that may run, home), and what a case
// puts in it.
struct Tree {
	// Has to be declared before root, whose initial value is made from it. The volume is a folder
	// inside the temporary one, so snapshots of dir also cover what happens beside the volume.
	TempDir dir;
	fs::path root = dir.Path() / "vol";

	Tree()
	{
		fs::create_directories(root / "beos" / "bin");
		fs::create_directories(root / "home");
		// CheckBFS reports and mends modes, so the modes are set explicitly; with those the umask
		// happens to give, a fresh volume might not count as clean.
		for (const fs::path& folder : {root, root / "beos", root / "beos" / "bin", root / "home"})
			fs::permissions(folder, fs::perms(0755));
		for (const char* tool : kLayoutTools) {
			WriteFile(root / tool, "");
			fs::permissions(root / tool, fs::perms(0755));
		}
	}

	fs::path File(const std::string& name, const std::string& contents = "")
	{
		// Makes missing parent folders too, so a case can name a deep path in one call. Names are
		// raw bytes and need not be valid UTF-8.
		fs::path path = root / name;
		fs::create_directories(path.parent_path());
		WriteFile(path, contents);
		return path;
	}
	void Dir(const std::string& name) { fs::create_directories(root / name); }
	void Link(const std::string& name, const std::string& target)
	{
		// The target is stored as it is given and need not exist. A relative one counts from the
		// folder the link is in, not from the volume's root.
		fs::create_directories((root / name).parent_path());
		fs::create_symlink(target, root / name);
	}
	std::string Shown(const std::string& name) const { return (root / name).string(); }

	// Gives every node of this user's to `user`, as a volume of that user's.
	void GiveTo(uid_t user)
	{
		// Nodes of another owner are passed over, so a file that a case has already given to a
		// stranger stays the stranger's. lchown changes a link itself and not what it points to.
		auto give = [&](const fs::path& path) {
			struct stat st;
			if (lstat(path.c_str(), &st) == 0 && st.st_uid == geteuid())
				lchown(path.c_str(), user, user);
		};
		for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it)
			give(it->path());
		give(root);
	}
};

// Compared letter for letter with the second line of the report.
const std::string kChecksLine =
	"looking at every node: names (UTF-8, at most 255 bytes), paths (at most "
	"1023 bytes), symbolic links, directories, files, attributes, owners and modes; and at "
	"the volume's own folders (beos, beos/bin, home) and tools (CheckBFS, bootman)";
const std::string kMendsLine =
	"mending only the volume's own folders and tools: your files are left as they are";

// The counts of a volume holding, beside its layout, these nodes.
std::string CountsLine(
	int files, int dirs, int links, int others, int attributes, const std::string& size)
{
	// Callers pass only what they added. For 2 files, 3 directories, 2 links and 1 other the line
	// reads "checked 13 nodes: 4 files, 6 directories, 2 symlinks, 1 others".
	files += kLayoutFiles;
	dirs += kLayoutDirs;
	return "checked " + std::to_string(files + dirs + links + others)
		+ " nodes: " + std::to_string(files) + " files, " + std::to_string(dirs) + " directories, "
		+ std::to_string(links) + " symlinks, " + std::to_string(others) + " others; "
		+ std::to_string(attributes) + " attributes; " + size + " in files";
}

// The lines of the report's section `title` ("corrected:", "left as they
// are:"), without their indentation.
std::vector<std::string> Section(const std::string& report, const std::string& title)
{
	// A section is its title as a whole line and the lines after it that begin with two blanks; it
	// ends at the first that does not. A missing section gives an empty list, so comparing with an
	// empty list also covers a report without that title.
	std::vector<std::string> lines = Lines(report), section;
	auto at = std::find(lines.begin(), lines.end(), title);
	if (at == lines.end())
		return section;
	for (++at; at != lines.end() && at->rfind("  ", 0) == 0; ++at)
		section.push_back(at->substr(2));
	return section;
}

std::string Verdict(const std::string& root, size_t corrected, size_t left)
{
	// The expected last line. Counts 0 and 0 give "clean", 1 and 0 give "1 problem found, all
	// corrected", 1 and 1 give "2 problems found: 1 corrected, 1 left".
	const size_t found = corrected + left;
	if (found == 0)
		return root + ": clean";
	std::string text =
		root + ": " + std::to_string(found) + " problem" + (found == 1 ? "" : "s") + " found";
	if (left == 0)
		return text + ", all corrected";
	return text + ": " + std::to_string(corrected) + " corrected, " + std::to_string(left)
		+ " left";
}

Result CheckTree(const Tree& tree, bool asNobody = false)
{
	RunOptions options;
	options.asNobody = asNobody;
	return RunProgram({kCheckBFS.string(), tree.root.string()}, options);
}

TEST(CheckBFS, CleanTreeIsCountedAndReportedClean)
{
	Tree tree;
	tree.File("f1", "hello");
	tree.File("a/f2", std::string(2000, 'x'));
	tree.Dir("a/b");
	tree.Link("a/link", "../f1");
	tree.Link("a/dirlink", "b");
	// A pipe counts among the "others". Opening one for reading normally waits for a writer, so a
	// check that opened it like a file would hang here.
	ASSERT_EQ(mkfifo((tree.root / "a" / "pipe").c_str(), 0644), 0);
	// Not every file system takes user attributes, so only those that were really set are expected
	// in the count.
	int attributes = setxattr((tree.root / "f1").c_str(), "user.note", "hi", 2, 0) == 0 ? 1 : 0;
	attributes += setxattr((tree.root / "a").c_str(), "user.kind", "d", 1, 0) == 0 ? 1 : 0;
	// Taken once the tree is complete, since each step of the setup changes times in it.
	std::string before = Snapshot(tree.dir.Path());

	Result result = CheckTree(tree);

	EXPECT_EQ(result.status, 0) << Describe(result);
	EXPECT_EQ(result.err, "");
	std::vector<std::string> lines = Lines(result.out);
	// Stops here on a short report; the fixed indices below would otherwise reach past the end.
	ASSERT_GE(lines.size(), 5u) << result.out;
	EXPECT_EQ(lines[0], "CheckBFS: checking " + tree.root.string());
	EXPECT_EQ(lines[1], kChecksLine);
	EXPECT_EQ(lines[2], kMendsLine);
	EXPECT_EQ(lines[3], "the host's file system holding " + tree.root.string() + ":");
	// The three directories are the root, a and a/b. The files hold 5 and 2000 bytes, 2005 in all,
	// and the layout's tools are empty; 2005 / 1024 is 1.96, shown as 2.0 KB.
	EXPECT_EQ(lines[lines.size() - 2], CountsLine(2, 3, 2, 1, attributes, "2.0 KB (2005 bytes)"));
	EXPECT_EQ(lines.back(), tree.root.string() + ": clean");
	EXPECT_EQ(Snapshot(tree.dir.Path()), before) << "CheckBFS changed the tree";
}

TEST(CheckBFS, EmptyVolumeIsClean)
{
	Tree tree;
	Result result = CheckTree(tree);
	EXPECT_EQ(result.status, 0) << Describe(result);
	// The one directory beside the layout is the volume's root itself.
	EXPECT_TRUE(HasLine(result.out, CountsLine(0, 1, 0, 0, 0, "0 bytes"))) << result.out;
}

struct ProblemCase {
	const char* name;
	std::function<void(Tree&)> make;
	std::vector<std::string> problems; // lines after the root's path
	bool asNobody = false; // root would open anything
};

void PrintTo(const ProblemCase& c, std::ostream* out)
{
	*out << c.name;
}

// The byte cases are different ways to break UTF-8: ff never occurs in it, c0 af is a slash in an
// overlong form, e2 82 is a three-byte character without its last byte, and ed a0 80 encodes half
// of a surrogate pair. A good name below a bad directory name gets no line of its own.
const ProblemCase kProblemCases[] = {
	{"DanglingSymlink", [](Tree& t) { t.Link("home/broken", "missing"); },
		{"/home/broken: dangling symbolic link -> missing"}},
	{"SymlinkThroughAFile",
		[](Tree& t) {
			// Following this link fails because f is no folder, and not because something is
			// missing. The report has to call both kinds dangling.
			t.File("f");
			t.Link("bad", "f/under");
		},
		{"/bad: dangling symbolic link -> f/under"}},
	{"SymlinkLoop", [](Tree& t) { t.Link("loop", "loop"); }, {"/loop: symbolic link loop -> loop"}},
	{"InvalidByte", [](Tree& t) { t.File("bad\xff.txt"); },
		{"/bad\\xff.txt: name is not valid UTF-8"}},
	{"OverlongSlash", [](Tree& t) { t.File("over\xc0\xaflong"); },
		{"/over\\xc0\\xaflong: name is not valid UTF-8"}},
	{"CutSequence", [](Tree& t) { t.File("cut\xe2\x82"); },
		{"/cut\\xe2\\x82: name is not valid UTF-8"}},
	{"Surrogate", [](Tree& t) { t.File("half\xed\xa0\x80"); },
		{"/half\\xed\\xa0\\x80: name is not valid UTF-8"}},
	{"InvalidDirectoryNameAndItsChild", [](Tree& t) { t.File("dir\xfe/ok"); },
		{"/dir\\xfe: name is not valid UTF-8"}},
	{"SeveralProblemsInPathOrder",
		[](Tree& t) {
			// Made in an order that differs from the sorted one, so the expected order can only
			// come from the checker.
			t.Link("z-link", "gone");
			t.File("a\xff");
			t.Link("m/link", "/nonexistent/target");
		},
		{"/a\\xff: name is not valid UTF-8",
			"/m/link: dangling symbolic link -> /nonexistent/target",
			"/z-link: dangling symbolic link -> gone"}},
	{"UnreadableDirectory",
		[](Tree& t) {
			t.File("locked/secret");
			fs::permissions(t.root / "locked", fs::perms::none);
		},
		{"/locked: cannot open directory: Permission denied"}, true},
	{"UnreadableFile", [](Tree& t) { fs::permissions(t.File("private", "x"), fs::perms::none); },
		{"/private: cannot open file: Permission denied"}, true},
};

class CheckBFSProblems : public testing::TestWithParam<ProblemCase> {};

TEST_P(CheckBFSProblems, AreReportedWithTheirPathAndExitOne)
{
	const ProblemCase& problem = GetParam();
	// Root could open anything, so under root the check runs as nobody. Any other user is already
	// shut out by the empty mode and runs the check as itself.
	bool asNobody = problem.asNobody && geteuid() == 0;
	if (asNobody && !HaveProgram("setpriv"))
		GTEST_SKIP() << "needs setpriv to check as nobody";
	Tree tree;
	// The temporary folder may lie under a path that is closed to nobody. This asks as nobody
	// whether the volume can be entered, and skips if not.
	if (asNobody
		&& RunProgram({"test", "-x", tree.root.string()}, RunOptions{"", {}, true}).status != 0)
		GTEST_SKIP() << "nobody cannot reach " << tree.root;
	// Two healthy files, one with multi-byte characters in its name. The comparison of the whole
	// section below would show either of them if it were reported.
	tree.File("home/fine.txt", "fine");
	tree.File("home/caf\xc3\xa9 \xe2\x98\x95", "valid UTF-8 is fine");
	problem.make(tree);
	// Comes after the case has made its nodes, so that those change hands as well; files left with
	// root would be reported as belonging to another user.
	if (asNobody)
		tree.GiveTo(kNobody);
	std::string before = Snapshot(tree.dir.Path());

	Result result = CheckTree(tree, asNobody);

	EXPECT_EQ(result.status, 1) << Describe(result);
	std::vector<std::string> expected;
	for (const std::string& line : problem.problems)
		expected.push_back(tree.root.string() + line);
	EXPECT_EQ(Section(result.out, "left as they are:"), expected) << result.out;
	EXPECT_EQ(Section(result.out, "corrected:"), std::vector<std::string>{}) << result.out;
	EXPECT_EQ(Lines(result.out).back(), Verdict(tree.root.string(), 0, expected.size()));
	// The bytes that are not UTF-8 must appear in their \xNN form only.
	EXPECT_EQ(result.out.find('\xff'), std::string::npos) << "raw bytes in the report";
	EXPECT_EQ(Snapshot(tree.dir.Path()), before) << "CheckBFS changed the tree";
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckBFSProblems, testing::ValuesIn(kProblemCases),
	[](const testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

// BeOS paths hold at most 1023 bytes: one at the limit passes, one past it not.
TEST(CheckBFS, PathsLongerThanTheLimitAreReported)
{
	Tree tree;
	std::string parent;
	// Adds folders of 200 bytes each, slash included, until root and parent come to at least 800
	// bytes. What is left for the last name then stays under the 255 bytes a name may have, even
	// with one byte more.
	while (tree.root.string().size() + parent.size() + 200 < 1000)
		parent += std::string(199, 'd') + "/";
	// The 1 is the slash after the root. With a root of 26 bytes the parent grows to 800, which
	// leaves 1023 - 827 = 196: the name of 196 bytes ends at 1023 and is accepted, the one of 197
	// ends at 1024 and is reported.
	size_t room = 1023 - (tree.root.string().size() + 1 + parent.size());
	std::string fits = parent + std::string(room, 'f');
	std::string tooLong = parent + std::string(room + 1, 'g');
	tree.File(fits);
	tree.File(tooLong);

	Result result = CheckTree(tree);

	EXPECT_EQ(result.status, 1) << Describe(result);
	EXPECT_EQ(Section(result.out, "left as they are:"),
		std::vector<std::string>{tree.Shown(tooLong) + ": path is 1024 bytes long (limit 1023)"})
		<< result.out;
}

// A chain of `depth` directories named "d" under `root`, made and removed one
// level at a time: its paths are far past what the system calls take.
class DeepChain {
public:
	DeepChain(const fs::path& root, int depth)
		: fRoot(root)
	{
		// Each level is made and opened relative to the descriptor of the one above, so no path
		// grows with the depth, and the old descriptor is closed at once. If a step fails the loop
		// ends early and Depth() is less than was asked for.
		int parent = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		for (int i = 0; i < depth && parent >= 0; i++, fDepth++) {
			if (mkdirat(parent, "d", 0755) != 0)
				break;
			const int next = openat(parent, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
			close(parent);
			parent = next;
		}
		if (parent >= 0)
			close(parent);
	}
	// The chain shortens from the top: its second level moves up beside the
	// first, which is then empty.
	~DeepChain()
	{
		// One round moves d/d to "moved", removes the empty d and renames "moved" to d, which
		// takes one level off with short paths only. When d has no child left the first rename
		// fails, and the last rmdir removes d itself.
		const fs::path top = fRoot / "d", below = top / "d", moved = fRoot / "moved";
		while (rename(below.c_str(), moved.c_str()) == 0 && rmdir(top.c_str()) == 0
			&& rename(moved.c_str(), top.c_str()) == 0) {
		}
		rmdir(top.c_str());
	}
	int Depth() const { return fDepth; }

private:
	fs::path fRoot;
	int fDepth = 0;
};

// However deep a tree, the check ends with its report: it does not descend
// past the path limit, so neither its stack nor its descriptors run out.
TEST(CheckBFS, ATreeThirtyThousandLevelsDeepIsReportedNotFollowedDown)
{
	Tree tree;
	// Declared after the tree and so destroyed before it: the chain is gone by the time TempDir
	// walks through the folder to remove it.
	DeepChain chain(tree.root, 30000);
	ASSERT_EQ(chain.Depth(), 30000);
	// As many descriptors as it may have: were it to follow the chain down,
	// with a high limit only its stack would stop it.
	std::vector<std::string> argv = {"sh", "-c", "ulimit -Sn \"$(ulimit -Hn)\"; exec \"$0\" \"$1\"",
		kCheckBFS.string(), tree.root.string()};

	Result result = RunProgram(argv);

	// Output is cut to 2000 characters in the messages of this test, since a checker that did
	// follow the chain could print a great deal.
	EXPECT_EQ(result.status, 1) << Describe(result).substr(0, 2000);
	std::vector<std::string> lines = Lines(result.out);
	ASSERT_GE(lines.size(), 4u) << result.out.substr(0, 2000);
	// Builds the first path past the limit. From a root of 26 bytes, steps of two lead to 1022;
	// one more gives 1024, the only path that is expected in the report.
	std::string deepest = tree.root.string();
	while (deepest.size() + 2 <= 1023)
		deepest += "/d";
	deepest += "/d";
	EXPECT_EQ(Section(result.out, "left as they are:"),
		std::vector<std::string>{
			deepest + ": path is " + std::to_string(deepest.size()) + " bytes long (limit 1023)"})
		<< result.out.substr(0, 2000);
	EXPECT_EQ(Section(result.out, "not looked into:"),
		std::vector<std::string>{
			deepest + ": not looked into: every path inside is past the limit too"});
	// The folder that was not looked into is no second problem: the verdict still counts one.
	EXPECT_EQ(lines.back(), Verdict(tree.root.string(), 0, 1));
	// 16 KB at most, so the report cannot have a line for each level.
	EXPECT_LT(result.out.size(), size_t(16) << 10);
}

TEST(CheckBFS, NamesAreEscapedSoTheReportStaysOneLineAnEntry)
{
	Tree tree;
	// The newline has to come out as \x0a, or it would break the entry in two. The backslash is
	// doubled, so that one in a name cannot be taken for the start of an escape.
	tree.Link("new\nline\\", "nowhere");
	Result result = CheckTree(tree);
	EXPECT_EQ(result.status, 1) << Describe(result);
	EXPECT_TRUE(HasLine(result.out,
		"  " + tree.root.string() + "/new\\x0aline\\\\: dangling symbolic link -> nowhere"))
		<< result.out;
}

// What a name shows as in the report: a character a terminal or a text view
// would act on (move, clear, colour, retitle, end the line, turn the text
// around) is written as its bytes, every other character as itself.
struct EscapeCase {
	const char* name;
	const char* shown;
};

// Some literals are split because a hex escape in C++ takes in all hex digits that follow:
// "\x9b2J" would be read as one escape, 9b2. The ordinary neighbours fix the ends of the escaped
// ranges: U+2027 and U+202F around U+2028 to U+202E, U+2065 and U+206A around U+2066 to U+2069.
const EscapeCase kEscapeCases[] = {
	{"esc\x1b[2J", "esc\\x1b[2J"},
	{"del\x7f", "del\\x7f"},
	{"csi\xc2\x9b"
	 "2J\xc2\x9b"
	 "31m",
		"csi\\xc2\\x9b2J\\xc2\\x9b31m"},
	{"osc\xc2\x9d"
	 "0;owned\xc2\x9c",
		"osc\\xc2\\x9d0;owned\\xc2\\x9c"},
	{"c1-first\xc2\x80", "c1-first\\xc2\\x80"},
	{"nel\xc2\x85", "nel\\xc2\\x85"},
	{"line\xe2\x80\xa8sep", "line\\xe2\\x80\\xa8sep"},
	{"para\xe2\x80\xa9sep", "para\\xe2\\x80\\xa9sep"},
	{"lre\xe2\x80\xaa", "lre\\xe2\\x80\\xaa"},
	{"rlo\xe2\x80\xaetxt.exe", "rlo\\xe2\\x80\\xaetxt.exe"},
	{"lri\xe2\x81\xa6", "lri\\xe2\\x81\\xa6"},
	{"pdi\xe2\x81\xa9", "pdi\\xe2\\x81\\xa9"},
	// Their neighbours are ordinary characters.
	{"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
	{"c1-last-but\xc2\x9f", "c1-last-but\\xc2\\x9f"},
	{"before\xe2\x80\xa7", "before\xe2\x80\xa7"},
	{"narrow\xe2\x80\xaf", "narrow\xe2\x80\xaf"},
	{"below\xe2\x81\xa5", "below\xe2\x81\xa5"},
	{"above\xe2\x81\xaa", "above\xe2\x81\xaa"},
	{"caf\xc3\xa9 \xe2\x98\x95", "caf\xc3\xa9 \xe2\x98\x95"},
};

TEST(CheckBFS, CharactersATerminalActsOnAreWrittenAsTheirBytes)
{
	Tree tree;
	// A dangling link is used for each name because it is sure to get a line in the report.
	for (const EscapeCase& c : kEscapeCases)
		tree.Link(c.name, "nowhere");
	Result result = CheckTree(tree);
	EXPECT_EQ(result.status, 1) << Describe(result);
	for (const EscapeCase& c : kEscapeCases) {
		EXPECT_TRUE(HasLine(result.out,
			"  " + tree.root.string() + "/" + c.shown + ": dangling symbolic link -> nowhere"))
			<< c.shown << "\n"
			<< result.out;
	}
	// Looks through the whole output, so a control that slipped through in another line would be
	// found too.
	for (const char* raw : {"\x1b", "\xc2\x9b", "\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xae"})
		EXPECT_EQ(result.out.find(raw), std::string::npos) << "a raw control in the report";
}

TEST(CheckBFS, UnreadableVolumeExitsTwo)
{
	TempDir dir;
	WriteFile(dir.Path() / "file", "");
	// Status 2 means that the check could not be made at all, whereas 1 means it was made and left
	// problems.
	for (const fs::path& volume : {dir.Path() / "absent", dir.Path() / "file"}) {
		Result result = RunProgram({kCheckBFS.string(), volume.string()});
		EXPECT_EQ(result.status, 2) << Describe(result);
		EXPECT_NE(result.err.find(volume.string()), std::string::npos) << result.err;
	}
}

// As the launcher runs it: no argument, inside the sandbox, stdout into the report.
TEST(CheckBFS, ChecksBootWhenRunOnTheBootVolume)
{
	TempDir dir;
	fs::path volume = MakeTestVolume(dir.Path());
	// MakeTestVolume opens the volume and its home to everyone. CheckBFS would correct such a home
	// and the report would not be clean, so both go back to 0755.
	fs::permissions(volume, fs::perms(0755));
	fs::permissions(volume / "home", fs::perms(0755));
	fs::copy_file(kCheckBFS, volume / "beos" / "bin" / "CheckBFS");
	fs::copy_file(kCheckBFS, volume / "beos" / "bin" / "bootman");
	// Points to a path that exists only where the volume is mounted on /boot. On the host the link
	// may well dangle, so a clean result shows that the check followed it inside the sandbox.
	fs::create_symlink("/boot/beos/bin/marker", volume / "home" / "marker-link");
	Result result = RunProgram({kBootVolume.string(), volume.string(), "sh", "-c",
		"/boot/beos/bin/CheckBFS > TVK_Report.txt"});
	EXPECT_EQ(result.status, 0) << Describe(result);
	std::string report = ReadFile(volume / "home" / "TVK_Report.txt");
	std::vector<std::string> lines = Lines(report);
	ASSERT_GE(lines.size(), 5u) << report;
	EXPECT_EQ(lines[0], "CheckBFS: checking /boot");
	// The report file itself is there, empty, while the check runs.
	size_t bytes =
		2 * fs::file_size(kCheckBFS) + ReadFile(volume / "beos" / "bin" / "marker").size();
	// The nine nodes are the two tools, the marker and the report; the root, beos, beos/bin and
	// home; and the link. The line is compared up to the semicolon only, because the number of
	// attributes depends on the host.
	const std::string counts = lines[lines.size() - 2];
	EXPECT_EQ(counts.substr(0, counts.find(';')),
		"checked 9 nodes: 4 files, 4 directories, 1 symlinks, 0 others")
		<< counts;
	EXPECT_NE(counts.find("(" + std::to_string(bytes) + " bytes) in files"), std::string::npos)
		<< counts;
	EXPECT_EQ(lines.back(), "/boot: clean");
}

// A volume damaged in one way: what CheckBFS mends of the volume's own, what
// it leaves, and the user's files untouched.
struct DamageCase {
	const char* name;
	// Gets the tree and the id of a user who is neither root nor nobody; cases that do not set
	// needsRoot are given 0 and ignore it.
	std::function<void(Tree&, uid_t stranger)> damage;
	std::vector<std::string> corrected; // paths under the volume, and what
	std::vector<std::string> left;
	// 0 for a clean volume, 3 when all that was found has been corrected, 1 as soon as something
	// is left, even if other things were corrected.
	int status;
	bool needsRoot = false; // to give a file to another user
};

void PrintTo(const DamageCase& c, std::ostream* out)
{
	*out << c.name;
}

// Expected lines begin right after the volume's path, so a finding about the root itself begins
// with the colon. The word STRANGER is replaced by the real user id before the comparison.
const DamageCase kDamageCases[] = {
	{"BrokenLink", [](Tree& t, uid_t) { t.Link("home/broken", "gone"); }, {},
		{"/home/broken: dangling symbolic link -> gone"}, 1},
	{"UnreadableFile",
		[](Tree& t, uid_t) { fs::permissions(t.File("home/sealed", "x"), fs::perms::none); }, {},
		{"/home/sealed: cannot open file: Permission denied"}, 1},
	{"NameAtTheLimitIsFine", [](Tree& t, uid_t) { t.File("home/" + std::string(255, 'n')); }, {},
		{}, 0},
	{"InvalidUtf8Name", [](Tree& t, uid_t) { t.File("home/bad\xfe\xff"); }, {},
		{"/home/bad\\xfe\\xff: name is not valid UTF-8"}, 1},
	{"AnotherUsersFile",
		[](Tree& t, uid_t stranger) {
			fs::path path = t.File("home/theirs", "not mine");
			// A failed assertion ends only this function, not the test that called it; the
			// comparison of the report then fails as well.
			ASSERT_EQ(lchown(path.c_str(), stranger, stranger), 0);
		},
		{}, {"/home/theirs: belongs to user STRANGER, not to you"}, 1, true},
	{"ToolOfAnotherUser",
		[](Tree& t, uid_t stranger) {
			ASSERT_EQ(lchown((t.root / "beos/bin/bootman").c_str(), stranger, stranger), 0);
		},
		{}, {"/beos/bin/bootman: belongs to user STRANGER, not to you"}, 1, true},
	{"WorldWritableFolderOfTheUser",
		[](Tree& t, uid_t) {
			// The same mode as in the next case, but on a folder of the user's: it is reported and
			// kept, whereas home, one of the volume's own, is corrected.
			t.Dir("home/shared");
			fs::permissions(t.root / "home" / "shared", fs::perms(0777));
		},
		{},
		{"/home/shared: can be changed by other users (mode 0777); left as it is: chmod go-w if "
		 "it should not be"},
		1},
	{"WorldWritableHome", [](Tree& t, uid_t) { fs::permissions(t.root / "home", fs::perms(0777)); },
		{"/home: could be changed by other users (mode 0777); its mode is now 0755"}, {}, 3},
	{"GroupWritableToolFolder",
		[](Tree& t, uid_t) { fs::permissions(t.root / "beos" / "bin", fs::perms(0775)); },
		{"/beos/bin: could be changed by other users (mode 0775); its mode is now 0755"}, {}, 3},
	{"ToolWithoutItsRunBit",
		[](Tree& t, uid_t) { fs::permissions(t.root / "beos/bin/bootman", fs::perms(0644)); },
		{"/beos/bin/bootman: could not be run (mode 0644); its mode is now 0755"}, {}, 3},
	{"ToolMissing", [](Tree& t, uid_t) { fs::remove(t.root / "beos/bin/CheckBFS"); }, {},
		{"/beos/bin/CheckBFS: is missing; the tools come with the installation, which puts "
		 "them back"},
		1},
	{"HomeMissing", [](Tree& t, uid_t) { fs::remove_all(t.root / "home"); },
		{"/home: was missing; made again"}, {}, 3},
	{"HomeNotWritable", [](Tree& t, uid_t) { fs::permissions(t.root / "home", fs::perms(0555)); },
		{"/home: could not be written by you (mode 0555); its mode is now 0755"}, {}, 3},
	{"HomeAFile",
		[](Tree& t, uid_t) {
			fs::remove_all(t.root / "home");
			t.File("home", "a file of the user's where home belongs");
		},
		{}, {"/home: is a file, not a folder; left as it is, as it may be yours"}, 1},
	{"NotAVolumeAtAll",
		[](Tree& t, uid_t) {
			// With beos and home both gone the folder is not taken for a volume. If only home is
			// missing, as in an earlier case, it is made again.
			fs::remove_all(t.root / "beos");
			fs::remove_all(t.root / "home");
			t.File("notes.txt", "a folder given by mistake");
		},
		{},
		{": has neither beos nor home: not a BeOS volume, so none of a volume's folders is "
		 "made in it"},
		1},
	{"MendedAndLeftTogether",
		[](Tree& t, uid_t) {
			// The corrected mode lets those run the tool who could read it: 0600 becomes 0700,
			// while 0644 in an earlier case becomes 0755. The broken link stays, so the status is
			// 1 and not 3.
			fs::permissions(t.root / "beos/bin/CheckBFS", fs::perms(0600));
			t.Link("home/broken", "gone");
		},
		{"/beos/bin/CheckBFS: could not be run (mode 0600); its mode is now 0700"},
		{"/home/broken: dangling symbolic link -> gone"}, 1},
};

// Every node that is not the volume's own, with its type, mode, owner and
// bytes: what CheckBFS must never change.
std::map<std::string, std::string> UsersNodes(const fs::path& root)
{
	std::map<std::string, std::string> nodes;
	for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
		const std::string relative = fs::relative(it->path(), root).string();
		// The home folder itself is the volume's and may be corrected, but what lies in it is the
		// user's and stays in the list. All below beos is left out.
		if (relative == "beos" || relative.rfind("beos/", 0) == 0 || relative == "home")
			continue;
		struct stat st;
		if (lstat(it->path().c_str(), &st) != 0)
			continue;
		// Starts with the mode and the owner for every kind of node; files add their contents and
		// links their target, so a changed byte shows even if the size is the same.
		std::string& node = nodes[relative];
		node = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " ";
		if (S_ISREG(st.st_mode)) {
			// Root reads what the checker may not.
			node += ReadFile(it->path());
		} else if (S_ISLNK(st.st_mode)) {
			node += fs::read_symlink(it->path()).string();
		}
	}
	return nodes;
}

class CheckBFSDamage : public testing::TestWithParam<DamageCase> {};

// As root, the check runs as nobody on a volume of nobody's, so that a file
// can be unreadable to it and another user's; otherwise as whoever runs it.
TEST_P(CheckBFSDamage, MendsTheVolumesOwnLeavesTheUsersAndSaysWhich)
{
	const DamageCase& damage = GetParam();
	const bool asNobody = geteuid() == 0;
	if (asNobody && !HaveProgram("setpriv"))
		GTEST_SKIP() << "needs setpriv to check as nobody";
	if (damage.needsRoot && !asNobody)
		GTEST_SKIP() << "giving a file to another user needs root";
	// UnusedUser may hand back a descriptor here. It is kept open until the check has run and
	// closed after it; -1 means there is nothing to close.
	int hold = -1;
	const uid_t stranger = damage.needsRoot ? tvk::UnusedUser(&hold) : 0;
	if (damage.needsRoot) {
		ASSERT_NE(stranger, 0u) << "no free user id";
	}
	Tree tree;
	if (asNobody
		&& RunProgram({"test", "-x", tree.root.string()}, RunOptions{"", {}, true}).status != 0)
		GTEST_SKIP() << "nobody cannot reach " << tree.root;
	tree.File("home/notes.txt", "the user's notes\n");
	tree.File("home/letters/to-a-friend.txt", std::string(3000, 'l'));
	// The order matters: the damage is done first, then GiveTo hands over what is not the
	// stranger's, and only then is the state recorded, since it includes the owners.
	damage.damage(tree, stranger);
	if (asNobody)
		tree.GiveTo(kNobody);
	const std::map<std::string, std::string> before = UsersNodes(tree.root);

	RunOptions options;
	options.asNobody = asNobody;
	Result result = RunProgram({kCheckBFS.string(), tree.root.string()}, options);
	if (hold >= 0)
		close(hold);

	EXPECT_EQ(result.status, damage.status) << Describe(result);
	// Turns the findings of the table into full report lines: the user id takes the place of the
	// eight letters of STRANGER, and the volume's path goes in front.
	auto expected = [&](const std::vector<std::string>& findings) {
		std::vector<std::string> lines;
		for (std::string line : findings) {
			const size_t at = line.find("STRANGER");
			if (at != std::string::npos)
				line.replace(at, 8, std::to_string(stranger));
			lines.push_back(tree.root.string() + line);
		}
		return lines;
	};
	EXPECT_EQ(Section(result.out, "corrected:"), expected(damage.corrected)) << result.out;
	EXPECT_EQ(Section(result.out, "left as they are:"), expected(damage.left)) << result.out;
	EXPECT_EQ(Lines(result.out).back(),
		Verdict(tree.root.string(), damage.corrected.size(), damage.left.size()));
	EXPECT_EQ(UsersNodes(tree.root), before) << "CheckBFS changed a file of the user's";

	// What was mended stays mended: a second check finds only what was left.
	Result again = RunProgram({kCheckBFS.string(), tree.root.string()}, options);
	EXPECT_EQ(Section(again.out, "corrected:"), std::vector<std::string>{}) << again.out;
	EXPECT_EQ(Section(again.out, "left as they are:"), expected(damage.left)) << again.out;
	// With all corrected the first time the volume is now clean and gives 0. Anything that was
	// left is found again and gives 1.
	EXPECT_EQ(again.status, damage.left.empty() ? 0 : 1) << Describe(again);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckBFSDamage, testing::ValuesIn(kDamageCases),
	[](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// The host's file system under the volume: its room and inodes, and the
// errors the kernel counted, or "unknown" where they cannot be read.
std::vector<std::string> HostLines(const std::string& report, const std::string& root)
{
	// The title holds the volume's path as it was given to CheckBFS, so root has to be written the
	// same way.
	return Section(report, "the host's file system holding " + root + ":");
}

// Runs `command` as root in a mount namespace of its own, where a test may
// mount what it likes without the host seeing it.
Result InPrivateMounts(const std::string& command, const std::vector<std::string>& args)
{
	// The word "sh" after the command becomes $0 of the shell, so the entries of args start at $1.
	// Private propagation keeps mounts made here from spreading to the host, and they vanish with
	// the last process in the namespace.
	std::vector<std::string> argv = {
		"unshare", "--mount", "--propagation", "private", "sh", "-c", command, "sh"};
	argv.insert(argv.end(), args.begin(), args.end());
	return RunProgram(argv);
}

bool CanMakePrivateMounts()
{
	// Being root is not enough, as a container may still forbid mounts, so one is really tried.
	// The cheap questions come first and the later ones are not asked if they fail.
	return geteuid() == 0 && HaveProgram("unshare")
		&& InPrivateMounts("mount -t tmpfs none /mnt", {}).status == 0;
}

TEST(CheckBFS, TellsTheHostFileSystemsRoomAndTheErrorsItsKernelCounted)
{
	Tree tree;
	Result result = CheckTree(tree);
	EXPECT_EQ(result.status, 0) << Describe(result);
	std::vector<std::string> host = HostLines(result.out, tree.root.string());
	ASSERT_GE(host.size(), 4u) << result.out;
	struct stat st;
	ASSERT_EQ(stat(tree.root.c_str(), &st), 0);
	// The device as the kernel writes it, major and minor number, for example "8:2". The same text
	// is the name of the device's link in /sys/dev/block.
	const std::string device =
		std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
	EXPECT_EQ(host[0].rfind("file system: ", 0), 0u) << host[0];
	EXPECT_NE(host[0].find("(device " + device + ")"), std::string::npos) << host[0];
	EXPECT_EQ(host[1].rfind("free space: ", 0), 0u) << host[1];
	EXPECT_EQ(host[2].rfind("free inodes: ", 0), 0u) << host[2];
	// Where the kernel keeps ext4's counters, they are what it says.
	char link[4096];
	// readlink does not end the text with a zero byte, so the length it returns is used. A file
	// system without a block device has no such link; the length is then negative and counters
	// stays empty.
	const ssize_t length = readlink(("/sys/dev/block/" + device).c_str(), link, sizeof link - 1);
	std::string counters;
	if (length > 0) {
		const std::string name = std::string(link, size_t(length));
		// The last part of the link's target is the kernel's name for the device, and ext4 uses it
		// as the name of its folder: ".../sda2" leads to /sys/fs/ext4/sda2/errors_count.
		counters = "/sys/fs/ext4/" + name.substr(name.rfind('/') + 1) + "/errors_count";
	}
	if (!counters.empty() && fs::exists(counters)) {
		std::string count = ReadFile(counters);
		// The kernel ends the number with a newline, which the report's line does not have.
		count.erase(count.find_last_not_of('\n') + 1);
		EXPECT_EQ(host[3], "errors the kernel counted on it: " + count);
	} else {
		const std::string errors = "errors the kernel counted on it: ";
		EXPECT_EQ(host[3].rfind(errors, 0), 0u) << host[3];
		// Without a counter to compare with, only the form is checked: the report must say that it
		// does not know, or that no count is kept.
		EXPECT_TRUE(
			host[3].rfind(errors + "unknown (", 0) == 0 || host[3].rfind(errors + "none, ", 0) == 0)
			<< host[3];
	}
}

// On a tmpfs of a known size, in a namespace of the test's own.
TEST(CheckBFS, TellsTheRoomAndInodesOfASmallFileSystem)
{
	if (!CanMakePrivateMounts())
		GTEST_SKIP() << "needs root and a mount namespace";
	Result result = InPrivateMounts(
		"mount -t tmpfs -o size=1m,nr_inodes=64 small /mnt && mkdir -p /mnt/beos/bin /mnt/home "
		"&& : >/mnt/beos/bin/CheckBFS && : >/mnt/beos/bin/bootman && chmod 755 /mnt/beos/bin/* "
		"/mnt && exec \"$1\" /mnt",
		{kCheckBFS.string()});
	EXPECT_EQ(result.status, 0) << Describe(result);
	std::vector<std::string> host = HostLines(result.out, "/mnt");
	ASSERT_EQ(host.size(), 4u) << result.out;
	// Only the major number is checked. It is 0 for file systems without a block device, and the
	// minor number is given out anew at each mount.
	EXPECT_EQ(host[0].rfind("file system: tmpfs (device 0:", 0), 0u) << host[0];
	EXPECT_EQ(host[1].rfind("free space: ", 0), 0u) << host[1];
	EXPECT_NE(host[1].find(" of 1.0 MB (1048576 bytes)"), std::string::npos) << host[1];
	// The root and the five nodes of the layout take six of the 64.
	EXPECT_EQ(host[2], "free inodes: 58 of 64");
	EXPECT_EQ(host[3], "errors the kernel counted on it: none, tmpfs keeps no count");
}

// Counters that cannot be read are unknown, never guessed: here ext4's
// folder of them is hidden under an empty tmpfs.
TEST(CheckBFS, SaysUnknownForCountersItCannotRead)
{
	if (!CanMakePrivateMounts())
		GTEST_SKIP() << "needs root and a mount namespace";
	Tree tree;
	Result plain = CheckTree(tree);
	const std::vector<std::string> host = HostLines(plain.out, tree.root.string());
	ASSERT_GE(host.size(), 4u) << plain.out;
	// A first, ordinary check tells whether there is a count to hide. If it already says unknown
	// or none, hiding the folder would show nothing.
	if (host[3].find(": unknown") != std::string::npos
		|| host[3].find(": none") != std::string::npos)
		GTEST_SKIP() << "the test's folder is not on ext4: " << host[0];
	Result result = InPrivateMounts("mount -t tmpfs hidden /sys/fs/ext4 && exec \"$1\" \"$2\"",
		{kCheckBFS.string(), tree.root.string()});
	EXPECT_EQ(result.status, 0) << Describe(result);
	std::vector<std::string> hidden = HostLines(result.out, tree.root.string());
	ASSERT_GE(hidden.size(), 4u) << result.out;
	// The reason has to name the file that could not be read, and the system's error after it.
	EXPECT_EQ(hidden[3].rfind("errors the kernel counted on it: unknown (cannot read "
							  "/sys/fs/ext4/",
				  0),
		0u)
		<< hidden[3];
	EXPECT_NE(hidden[3].find("errors_count: No such file or directory)"), std::string::npos)
		<< hidden[3];
}

// --- make-volume ------------------------------------------------------------

TEST(MakeVolume, CopiesTheToolsAndTheLogoAndKeepsReports)
{
	TempDir dir;
	fs::path volume = dir.Path() / "volume";
	fs::create_directories(volume / "home");
	WriteFile(volume / "home" / "TVK_Report.txt", "an old report\n");
	// The second pass runs on a volume that is already filled: it must succeed too, and the report
	// written beforehand has to survive both.
	for (int pass = 0; pass < 2; ++pass) {
		Result result = RunProgram({kMakeVolume.string(), kBinary.string(), volume.string()});
		ASSERT_EQ(result.status, 0) << Describe(result);
	}
	fs::path checkBFS = volume / "beos" / "bin" / "CheckBFS";
	// Checked apart from the contents, because reading through a link to the build folder would
	// give the same bytes.
	EXPECT_FALSE(fs::is_symlink(checkBFS));
	EXPECT_EQ(ReadFile(checkBFS), ReadFile(kCheckBFS));
	EXPECT_EQ(access(checkBFS.c_str(), X_OK), 0);
	EXPECT_EQ(ReadFile(volume / "home" / "logo.bmp"), ReadFile(kLogo));
	EXPECT_EQ(ReadFile(volume / "home" / "TVK_Report.txt"), "an old report\n");
	EXPECT_EQ(
		ReadFile(volume / "beos" / "bin" / "bootman"), ReadFile(kBinary / "system" / "bootman"));
}

TEST(MakeVolume, RefusesABuildWithoutCheckBFS)
{
	TempDir dir;
	// The empty temporary folder plays the part of the build. The message must name the program
	// that was not found there.
	Result result =
		RunProgram({kMakeVolume.string(), dir.Path().string(), (dir.Path() / "volume").string()});
	EXPECT_NE(result.status, 0);
	EXPECT_NE(result.err.find("CheckBFS"), std::string::npos) << result.err;
}

// --- resources --------------------------------------------------------------

// Copies the probe with one change, made by `patch` on its bytes.
std::string PatchedProbe(const std::function<void(std::string&)>& patch)
{
	// Works on a copy in memory; the probe on disk is never written, so the cases do not influence
	// one another.
	std::string bytes = ReadFile(kProbe);
	patch(bytes);
	return bytes;
}

void PutU32(std::string& bytes, size_t at, uint32_t value)
{
	// Lowest byte first, as the file stores it: 1000 is 0x3e8 and becomes e8 03 00 00. The string
	// must already hold the four bytes, since it is not made longer.
	for (int i = 0; i < 4; ++i)
		bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

void PutU64(std::string& bytes, size_t at, uint64_t value)
{
	for (int i = 0; i < 8; ++i)
		bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

size_t BlockOffset(const std::string& bytes)
{
	// Finds the block by its magic and version 1. The length 8 is given because the text holds
	// zero bytes, at which a plain literal would end. The result is npos if there is no block, and
	// the patches rely on one being there.
	return bytes.find(std::string("BRSC\x01\0\0\0", 8));
}

// The exact output for a program with the file type alone, newline included. Since whole outputs
// are compared with it, any further resource would fail the tests.
const std::string kFileTypeLine =
	"\"BEOS:TYPE\"  'MIMS'  1  \"application/x-vnd.Be-elfexecutable\"\n";

TEST(Listres, ShowsTheOneFileTypeResourceOfAnExecutable)
{
	for (const fs::path& program : {kProbe, kCheckBFS}) {
		Result result = RunProgram({kListres.string(), program.string()});
		EXPECT_EQ(result.status, 0) << program << "\n" << Describe(result);
		EXPECT_EQ(result.out, kFileTypeLine) << program;
	}
	// The resources ride along without spoiling the program.
	EXPECT_EQ(RunProgram({kProbe.string()}).status, 0);
}

TEST(Listres, LauncherCarriesOnlyItsFileType)
{
	fs::path launcher = kBinary / "src" / "launchcheckbfs";
	ASSERT_TRUE(fs::exists(launcher)) << launcher << " is not built";
	Result result = RunProgram({kListres.string(), launcher.string()});
	EXPECT_EQ(result.status, 0) << Describe(result);
	EXPECT_EQ(result.out, kFileTypeLine);
}

TEST(Listres, ShowsEachKindOfDataFromSeveralBlocks)
{
	// The text shows how data is made printable: quotes and the tab inside a string appear as
	// escapes, so each resource keeps to one line, and one without data is shown as (empty).
	Result result = RunProgram({kListres.string(), kMixedProbe.string()});
	EXPECT_EQ(result.status, 0) << Describe(result);
	EXPECT_EQ(result.out,
		"\"BEOS:APP_SIG\"  'MIMS'  1  \"application/x-vnd.Tolvanek-probe\"\n"
		"\"greeting\"  'CSTR'  7  \"say \\\"hi\\\"\\tnow\"\n"
		"\"count\"  'LONG'  -3  -2\n"
		"\"BEOS:APP_FLAGS\"  'APPF'  1  01000000\n"
		"\"empty\"  'RAWT'  0  (empty)\n");
}

TEST(Listres, SaysNoResourcesForAnExecutableWithoutThem)
{
	TempDir dir;
	fs::path noSections = dir.Path() / "no-sections";
	// Offset 0x28 of a 64-bit ELF header holds the position of the section header table, and 0
	// means that there is none. That is a valid file without resources, not a broken one.
	WriteFile(noSections, PatchedProbe([](std::string& b) { PutU64(b, 0x28, 0); }));
	for (const fs::path& program : {kListres, noSections}) {
		Result result = RunProgram({kListres.string(), program.string()});
		EXPECT_EQ(result.status, 0) << program << "\n" << Describe(result);
		EXPECT_EQ(result.out, "no resources\n") << program;
	}
}

struct GarbageCase {
	const char* name;
	// A function and not a string, so the probe is read when the test runs and not while the table
	// is set up at program start.
	std::function<std::string()> contents;
	const char* message;
};

void PrintTo(const GarbageCase& c, std::ostream* out)
{
	*out << c.name;
}

// The patched places are fields of the ELF header: byte 4 is the class, where 1 means 32 bits, and
// byte 5 the byte order, where 2 means big-endian. The header takes 64 bytes, so 40 cut it short,
// while 200 keep it and lose the section headers. An offset of ~0ull - 8 is so high that adding
// the table's size to it would wrap round.
const GarbageCase kGarbageCases[] = {
	{"Empty", [] { return std::string(); }, "not an ELF file"},
	{"Text", [] { return std::string("#!/bin/sh\necho this is no program\n"); }, "not an ELF file"},
	{"ElfMagicOnly",
		[] {
			// The literal is split because the E would be read as another digit of the hex escape
			// before it.
			return std::string("\x7f"
							   "ELF",
				4);
		},
		"not an ELF file"},
	{"ThirtyTwoBit", [] { return PatchedProbe([](std::string& b) { b[4] = 1; }); },
		"not a 64-bit ELF file"},
	{"BigEndian", [] { return PatchedProbe([](std::string& b) { b[5] = 2; }); },
		"not a little-endian ELF file"},
	{"CutInTheHeader", [] { return ReadFile(kProbe).substr(0, 40); },
		"the ELF header is cut short"},
	{"CutBeforeTheSectionHeaders", [] { return ReadFile(kProbe).substr(0, 200); },
		"the section header table lies outside the file"},
	{"SectionHeadersFarAway",
		[] { return PatchedProbe([](std::string& b) { PutU64(b, 0x28, ~0ull - 8); }); },
		"the section header table lies outside the file"},
	{"TinySectionHeaders",
		[] {
			// Bytes 0x3a and 0x3b are the size of one section header, lowest byte first. It
			// becomes 8, where a 64-bit file needs 64.
			return PatchedProbe([](std::string& b) {
				b[0x3a] = 8;
				b[0x3b] = 0;
			});
		},
		"section headers are smaller than an ELF64 section header"},
	{"NameTableIndexOutOfRange",
		[] {
			// Bytes 0x3e and 0x3f say which section holds the names. They become 0x7ffe, far more
			// than the probe has sections.
			return PatchedProbe([](std::string& b) {
				b[0x3e] = '\xfe';
				b[0x3f] = 0x7f;
			});
		},
		"the file has no section name table"},
	{"BlockLargerThanItsSection",
		[] {
			// The word at offset 12 of a block is its size, and the one at offset 8 its number of
			// entries. The probe has one resource, so with a count of 1000 it is the second that
			// is cut short.
			return PatchedProbe(
				[](std::string& b) { PutU32(b, BlockOffset(b) + 12, 0xffffff00u); });
		},
		"a resource block is larger than its section"},
	{"MoreEntriesThanTheBlockHolds",
		[] { return PatchedProbe([](std::string& b) { PutU32(b, BlockOffset(b) + 8, 1000); }); },
		"resource 2 is cut short"},
	{"EntryLargerThanItsBlock",
		[] {
			// The first entry starts 16 bytes into the block and has its data size 12 bytes
			// further on. The value is close to the largest 32-bit number, so adding an offset to
			// it in 32 bits would wrap round and look small.
			return PatchedProbe(
				[](std::string& b) { PutU32(b, BlockOffset(b) + 16 + 12, 0xfffffff0u); });
		},
		"resource 1 is larger than its block"},
	{"BadMagic", [] { return PatchedProbe([](std::string& b) { b[BlockOffset(b)] = 'X'; }); },
		"bad magic in a resource block at offset 0"},
	{"UnknownVersion",
		[] { return PatchedProbe([](std::string& b) { b[BlockOffset(b) + 4] = 9; }); },
		"resource block version 9 is unknown"},
};

class ListresGarbage : public testing::TestWithParam<GarbageCase> {};

TEST_P(ListresGarbage, IsRejectedWithAClearMessage)
{
	TempDir dir;
	fs::path file = dir.Path() / "garbage";
	WriteFile(file, GetParam().contents());
	Result result = RunProgram({kListres.string(), file.string()});
	EXPECT_EQ(result.status, 1) << Describe(result);
	EXPECT_EQ(result.out, "");
	// The whole of standard error is compared, so a second message would fail the test as well.
	// Together with the empty output it shows that nothing is listed before the file is rejected.
	EXPECT_EQ(result.err, "kit-listres: " + file.string() + ": " + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Files, ListresGarbage, testing::ValuesIn(kGarbageCases),
	[](const testing::TestParamInfo<GarbageCase>& info) { return std::string(info.param.name); });

TEST(Listres, RejectsAMissingFile)
{
	Result result = RunProgram({kListres.string(), "/nonexistent/program"});
	EXPECT_EQ(result.status, 1);
	EXPECT_EQ(result.err, "kit-listres: /nonexistent/program: No such file or directory\n");
}

// --- the logo ---------------------------------------------------------------

struct Bmp {
	// Set by the caller and not read from the bytes. Only Pixel uses them, so the header test can
	// leave them at 0.
	int width = 0, height = 0;
	std::string bytes;

	uint32_t U32(size_t at) const
	{
		// Numbers are stored lowest byte first, so the loop starts at the highest: 8c 00 00 00
		// gives 140. at() throws when a file is too short, which fails the test and does not read
		// past the end.
		uint32_t value = 0;
		for (int i = 3; i >= 0; --i)
			value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
		return value;
	}
	uint16_t U16(size_t at) const
	{
		return static_cast<uint16_t>(static_cast<unsigned char>(bytes.at(at))
			| static_cast<unsigned char>(bytes.at(at + 1)) << 8);
	}
	// (x, y) from the top-left corner, as the picture is seen.
	uint32_t Pixel(int x, int y) const
	{
		// Rows are padded to a multiple of four bytes. A width of 140 gives 420, which needs no
		// padding; a width of 10 would turn 30 into 32.
		size_t rowSize = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
		// The word at offset 10 says where the pixels begin. The bottom row is stored first, so
		// the top row is the last: with pixels from byte 54 and a height of 68, (0, 0) is at 54 +
		// 67 * 420 = 28194.
		size_t at =
			U32(10) + static_cast<size_t>(height - 1 - y) * rowSize + static_cast<size_t>(x) * 3;
		auto byte = [&](size_t k) {
			return static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at + k)));
		};
		// A pixel is stored as blue, green, red. They are put together as 0xRRGGBB, the way the
		// colours are written in the tests.
		return byte(2) << 16 | byte(1) << 8 | byte(0);
	}
};

TEST(Logo, IsAnUncompressedBottomUp24BitBmpOfTwiceTheViewSize)
{
	Bmp bmp{0, 0, ReadFile(kLogo)};
	// 14 bytes of file header and 40 of picture header. With fewer the fields below could not be
	// read, so the test stops here.
	ASSERT_GE(bmp.bytes.size(), 54u);
	EXPECT_EQ(bmp.bytes.substr(0, 2), "BM");
	EXPECT_EQ(bmp.U32(2), bmp.bytes.size());
	EXPECT_EQ(bmp.U32(14), 40u) << "BITMAPINFOHEADER";
	// Width and height are signed in this header; a negative height would mean that the rows run
	// from the top down, which Pixel does not expect.
	EXPECT_EQ(static_cast<int32_t>(bmp.U32(18)), 140);
	EXPECT_EQ(static_cast<int32_t>(bmp.U32(22)), 68) << "positive height: rows bottom-up";
	EXPECT_EQ(bmp.U16(28), 24);
	EXPECT_EQ(bmp.U32(30), 0u) << "uncompressed";
	// Comes to 28614 bytes. Rows of 420 bytes have no padding, and the exact size also rules out
	// anything after the pixels.
	EXPECT_EQ(bmp.bytes.size(), 54u + 140 * 3 * 68);
}

TEST(Logo, HasADistinctColourNearEachCorner)
{
	Bmp bmp{140, 68, ReadFile(kLogo)};
	struct Corner {
		int x, y;
		uint32_t colour;
	};
	// The colours the generator documents.
	const Corner corners[] = {
		{0, 0, 0xD72D2D},
		{10, 5, 0xD72D2D},
		{139, 0, 0xFAC323},
		{129, 5, 0xFAC323},
		{0, 67, 0x23A050},
		{10, 62, 0x23A050},
		{139, 67, 0x1E46BE},
		{129, 62, 0x1E46BE},
	};
	// Each corner is looked at twice, at its outermost pixel and 10 across and 5 down or up from
	// it, so it must be a patch of colour and not a single pixel. A picture stored upside down or
	// with red and blue exchanged would fail.
	for (const Corner& corner : corners) {
		EXPECT_EQ(bmp.Pixel(corner.x, corner.y), corner.colour)
			<< std::hex << "at " << std::dec << corner.x << ", " << corner.y;
	}
	EXPECT_EQ(bmp.Pixel(70, 15), 0xFFFFFFu) << "the T's crossbar";
}

TEST(Logo, IsExactlyWhatItsGeneratorMakes)
{
	if (!HaveProgram("python3"))
		GTEST_SKIP() << "python3 is not installed";
	TempDir dir;
	fs::path made = dir.Path() / "logo.bmp";
	Result result = RunProgram({"python3", kMakeLogo.string(), made.string()});
	ASSERT_EQ(result.status, 0) << Describe(result);
	// Compared within EXPECT_TRUE so that a difference prints the hint below and not the bytes of
	// two pictures.
	EXPECT_TRUE(ReadFile(made) == ReadFile(kLogo))
		<< "data/logo.bmp is stale: run data/make-logo.py";
}

} // namespace
