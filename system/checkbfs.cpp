// SPDX-License-Identifier: MIT
// CheckBFS: the consistency check of the boot volume.
//
//   CheckBFS [VOLUME]      VOLUME defaults to /boot
//
// Walks every node of the volume without following symbolic links and without
// leaving the volume's file system, and reports what a user of the volume
// would trip over: links that lead nowhere, entries that cannot be opened,
// names that are not UTF-8, names and paths longer than the BeOS limits,
// nodes of another user's or that other users may change. It mends the
// volume's own layout (its folders made again, their modes, the tools' run
// bits) and nothing else: a user's file is never removed, rewritten nor
// changed in its modes, only told of. It reads, and never changes, how the
// host's file system under the volume is doing.
//
// The report goes to standard output. Exit status: 0 when the volume is
// clean, 1 when problems are left, 3 when problems were found and all of
// them corrected, 2 when the volume cannot be read at all.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Escaper.h"
#include "HostHealth.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using tvk::DescribeHostFileSystem;
using tvk::Escaper;
using tvk::HumanSize;

constexpr const char* kDefaultVolume = "/boot";
// BeOS keeps names and paths in fixed buffers that include the final NUL.
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kMaxPathBytes = 1023;

constexpr int kExitClean = 0;
constexpr int kExitProblems = 1;
constexpr int kExitUnreadable = 2;
constexpr int kExitAllCorrected = 3;

struct Counts {
	uint64_t files = 0;
	uint64_t directories = 0;
	uint64_t symlinks = 0;
	uint64_t others = 0;
	uint64_t attributes = 0;
	uint64_t bytes = 0;

	uint64_t Nodes() const { return files + directories + symlinks + others; }
};

// A file descriptor that closes itself.
class Fd {
public:
	explicit Fd(int fd = -1)
		: fFd(fd)
	{
	}
	~Fd()
	{
		if (fFd >= 0)
			close(fFd);
	}
	Fd(const Fd&) = delete;
	Fd& operator=(const Fd&) = delete;

	int Get() const { return fFd; }
	bool IsValid() const { return fFd >= 0; }

private:
	int fFd;
};

// What the volume is made of besides its user's files: the folders every
// volume has, and the tools the launcher starts.
const char* const kTools[] = {"CheckBFS", "bootman"};
constexpr const char* kToolFolder = "beos/bin";
constexpr const char* kHome = "home";

// Nobody but the volume's user may change what the volume holds.
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

std::string Octal(mode_t mode)
{
	char text[16];
	std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
	return text;
}

const char* Kind(mode_t mode)
{
	if (S_ISREG(mode))
		return "file";
	if (S_ISDIR(mode))
		return "folder";
	if (S_ISLNK(mode))
		return "symbolic link";
	if (S_ISFIFO(mode))
		return "pipe";
	if (S_ISSOCK(mode))
		return "socket";
	return "device";
}

// Whether this process sees the users through a user namespace (as the
// sandbox's unprivileged way has it): owners it cannot map then show as the
// overflow user.
bool InUserNamespace()
{
	std::ifstream map("/proc/self/uid_map");
	unsigned long long inside = 0, outside = 0, count = 0;
	if (!(map >> inside >> outside >> count))
		return false;
	return !(inside == 0 && outside == 0 && count == 4294967295ULL);
}

uid_t OverflowUser()
{
	std::ifstream file("/proc/sys/kernel/overflowuid");
	unsigned long user = 65534;
	file >> user;
	return static_cast<uid_t>(user);
}

// One thing the check found, where it is and what it is.
struct Finding {
	std::string path;
	std::string what;
};

class VolumeChecker {
public:
	explicit VolumeChecker(std::string root)
		: fRoot(std::move(root)),
		  fUser(geteuid()),
		  fStranger(InUserNamespace() ? OverflowUser() : static_cast<uid_t>(-1))
	{
	}

	int Run()
	{
		std::printf("CheckBFS: checking %s\n", Escaper::Escape(fRoot).c_str());
		struct stat st;
		if (lstat(fRoot.c_str(), &st) != 0)
			return Unreadable(std::string("cannot read: ") + std::strerror(errno));
		if (!S_ISDIR(st.st_mode))
			return Unreadable("not a directory");
		Fd root(open(fRoot.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
		if (!root.IsValid())
			return Unreadable(std::string("cannot open: ") + std::strerror(errno));

		std::printf(
			"looking at every node: names (UTF-8, at most %zu bytes), paths (at most %zu bytes), "
			"symbolic links, directories, files, attributes, owners and modes; and at the "
			"volume's own folders (beos, beos/bin, home) and tools (CheckBFS, bootman)\n"
			"mending only the volume's own folders and tools: your files are left as they are\n",
			kMaxNameBytes, kMaxPathBytes);
		fDevice = st.st_dev;
		CheckLayout(root.Get(), st);
		fCounts.directories = 1;
		CheckAttributes(root.Get(), fRoot, false);
		CheckDirectory(root.Get(), fRoot);
		PrintReport(root.Get());
		if (!fLeft.empty())
			return kExitProblems;
		return fCorrected.empty() ? kExitClean : kExitAllCorrected;
	}

private:
	int Unreadable(const std::string& why)
	{
		std::fflush(stdout);
		std::fprintf(stderr, "CheckBFS: %s: %s\n", Escaper::Escape(fRoot).c_str(), why.c_str());
		return kExitUnreadable;
	}

	void Problem(const std::string& path, const std::string& what)
	{
		fLeft.push_back({path, what});
	}

	void Corrected(const std::string& path, const std::string& what)
	{
		fCorrected.push_back({path, what});
	}

	void Note(const std::string& path, const std::string& what) { fNotes.push_back({path, what}); }

	static std::string Error(const std::string& what, int error = errno)
	{
		return what + ": " + std::strerror(error);
	}

	std::string Path(const std::string& relative) const
	{
		return fRoot == "/" ? "/" + relative : fRoot + "/" + relative;
	}

	std::string NotYours(uid_t owner) const
	{
		if (owner == fStranger)
			return "belongs to a user this sandbox cannot name, not to you";
		return "belongs to user " + std::to_string(owner) + ", not to you";
	}

	// --- the volume's own folders and tools ---------------------------------

	void CheckLayout(int rootFd, const struct stat& rootStat)
	{
		MendModes(rootFd, rootStat, fRoot, 0, "");
		// A folder with neither is some other folder given by mistake: a
		// volume's folders are not made in it.
		struct stat st;
		if (fstatat(rootFd, "beos", &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT
			&& fstatat(rootFd, kHome, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
			Problem(fRoot,
				"has neither beos nor home: not a BeOS volume, so none of a volume's "
				"folders is made in it");
			return;
		}
		Fd beos(LayoutFolder(rootFd, "beos", "beos", 0, ""));
		Fd bin(beos.IsValid() ? LayoutFolder(beos.Get(), "bin", kToolFolder, 0, "") : -1);
		Fd home(LayoutFolder(rootFd, kHome, kHome, S_IRWXU, "could not be written by you"));
		if (!bin.IsValid())
			return;
		for (const char* tool : kTools)
			CheckTool(bin.Get(), tool);
	}

	// Looks at one folder of the layout, the name `name` in the folder
	// `parentFd`, makes it again when it is missing, and mends its modes.
	// The folder held by a descriptor (O_PATH), or -1 when there is none.
	int LayoutFolder(
		int parentFd, const char* name, const char* relative, mode_t needed, const char* lacking)
	{
		const std::string path = Path(relative);
		struct stat st;
		if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
			if (errno != ENOENT)
				return -1; // the walk tells why it cannot be looked at
			if (mkdirat(parentFd, name, 0755) != 0) {
				Problem(path, Error("is missing, and cannot be made again"));
				return -1;
			}
			Corrected(path, "was missing; made again");
			if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
				return -1;
		}
		if (!S_ISDIR(st.st_mode)) {
			Problem(path,
				std::string("is a ") + Kind(st.st_mode)
					+ ", not a folder; left as it is, as it may be yours");
			return -1;
		}
		const int fd = openat(parentFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
		if (fd < 0 || fstat(fd, &st) != 0) {
			Problem(path, Error("cannot be looked at"));
			if (fd >= 0)
				close(fd);
			return -1;
		}
		MendModes(fd, st, path, needed, lacking);
		return fd;
	}

	void CheckTool(int binFd, const char* name)
	{
		const std::string path = Path(std::string(kToolFolder) + "/" + name);
		struct stat st;
		if (fstatat(binFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
			if (errno == ENOENT)
				Problem(
					path, "is missing; the tools come with the installation, which puts them back");
			return;
		}
		if (S_ISLNK(st.st_mode)) {
			fLayoutNodes.insert({st.st_dev, st.st_ino});
			if (st.st_uid != fUser) {
				Problem(path, NotYours(st.st_uid));
				return;
			}
			struct stat target;
			// A link that leads nowhere is told by the walk.
			if (fstatat(binFd, name, &target, 0) != 0)
				return;
			if (!S_ISREG(target.st_mode)) {
				Problem(
					path, std::string("leads to a ") + Kind(target.st_mode) + ", not a program");
				return;
			}
			if (faccessat(binFd, name, X_OK, AT_EACCESS) != 0)
				Problem(path,
					"leads to a program that cannot be run; it is the installation's, not the "
					"volume's, to mend");
			return;
		}
		if (!S_ISREG(st.st_mode)) {
			Problem(path, std::string("is a ") + Kind(st.st_mode) + ", not a program");
			return;
		}
		Fd tool(openat(binFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
		if (!tool.IsValid() || fstat(tool.Get(), &st) != 0) {
			Problem(path, Error("cannot be looked at"));
			return;
		}
		// The run bit comes back for whoever may read the program.
		const mode_t run = S_IXUSR | ((st.st_mode & (S_IRGRP | S_IROTH)) >> 2);
		MendModes(tool.Get(), st, path, (st.st_mode & S_IXUSR) ? 0 : run, "could not be run");
	}

	// A node of the layout must be the user's; others must not be able to
	// change it, and the user must have the `needed` bits. Mends the modes
	// of the node `fd` holds (O_PATH: by its /proc link, so that what is
	// changed is what was looked at); another user's node is only told.
	void MendModes(
		int fd, const struct stat& st, const std::string& path, mode_t needed, const char* lacking)
	{
		fLayoutNodes.insert({st.st_dev, st.st_ino});
		if (st.st_uid != fUser) {
			Problem(path, NotYours(st.st_uid));
			return;
		}
		const mode_t mode = st.st_mode & 07777;
		const mode_t wanted = (mode & ~kWritableByOthers) | needed;
		if (wanted == mode)
			return;
		std::string what;
		if (mode & kWritableByOthers)
			what = "could be changed by other users";
		if ((mode & needed) != needed)
			what += (what.empty() ? "" : " and ") + std::string(lacking);
		what += " (mode " + Octal(mode) + ")";
		const std::string self = "/proc/self/fd/" + std::to_string(fd);
		if (fchmodat(AT_FDCWD, self.c_str(), wanted, 0) != 0) {
			Problem(path, Error(what + "; cannot change its mode"));
			return;
		}
		Corrected(path, what + "; its mode is now " + Octal(wanted));
	}

	// --- the walk ---------------------------------------------------------------

	// Reads the entry names of an open directory, sorted so that the report
	// comes out in the same order on every run.
	bool ReadNames(int dirFd, const std::string& path, std::vector<std::string>& names)
	{
		int copy = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
		if (copy < 0) {
			Problem(path, Error("cannot read directory"));
			return false;
		}
		DIR* dir = fdopendir(copy);
		if (dir == nullptr) {
			Problem(path, Error("cannot read directory"));
			close(copy);
			return false;
		}
		bool ok = true;
		for (;;) {
			errno = 0;
			dirent* entry = readdir(dir);
			if (entry == nullptr) {
				if (errno != 0) {
					Problem(path, Error("directory read failed"));
					ok = false;
				}
				break;
			}
			std::string_view name = entry->d_name;
			if (name == "." || name == "..")
				continue;
			names.emplace_back(name);
		}
		closedir(dir);
		std::sort(names.begin(), names.end());
		return ok;
	}

	void CheckDirectory(int dirFd, const std::string& path)
	{
		std::vector<std::string> names;
		ReadNames(dirFd, path, names);
		for (const std::string& name : names)
			CheckNode(dirFd, path, name);
	}

	void CheckName(const std::string& path, const std::string& name)
	{
		if (!Escaper::IsValidUtf8(name))
			Problem(path, "name is not valid UTF-8");
		if (name.size() > kMaxNameBytes)
			Problem(path,
				"name is " + std::to_string(name.size()) + " bytes long (limit "
					+ std::to_string(kMaxNameBytes) + ")");
		if (path.size() > kMaxPathBytes)
			Problem(path,
				"path is " + std::to_string(path.size()) + " bytes long (limit "
					+ std::to_string(kMaxPathBytes) + ")");
	}

	void CheckNode(int dirFd, const std::string& parent, const std::string& name)
	{
		std::string path = parent == "/" ? "/" + name : parent + "/" + name;
		CheckName(path, name);
		struct stat st;
		if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
			++fCounts.others;
			Problem(path, Error("cannot stat"));
			return;
		}
		CheckOwnerAndModes(st, path);
		if (S_ISLNK(st.st_mode)) {
			++fCounts.symlinks;
			CheckSymlink(dirFd, path, name);
			CheckAttributes(-1, path, true);
			return;
		}
		if (S_ISREG(st.st_mode)) {
			++fCounts.files;
			fCounts.bytes += static_cast<uint64_t>(st.st_size);
			CheckFile(dirFd, path, name);
			return;
		}
		if (S_ISDIR(st.st_mode)) {
			++fCounts.directories;
			if (st.st_dev != fDevice) {
				Note(path, "skipped: another file system is mounted here");
				return;
			}
			// Nothing below can have a path BeOS could name, and each level
			// costs a descriptor and a frame of this walk: however deep the
			// tree, the check stays within its stack.
			if (path.size() > kMaxPathBytes) {
				Note(path, "not looked into: every path inside is past the limit too");
				return;
			}
			CheckSubdirectory(dirFd, path, name);
			return;
		}
		// Devices, pipes and sockets: opening them could have effects, so
		// only their attributes are looked at.
		++fCounts.others;
		CheckAttributes(-1, path, true);
	}

	// The user's own files are told, never changed: only their owner knows
	// whether another user is meant to have them, or to write them. The
	// layout has been looked at already.
	void CheckOwnerAndModes(const struct stat& st, const std::string& path)
	{
		if (fLayoutNodes.count({st.st_dev, st.st_ino}) != 0)
			return;
		if (st.st_uid != fUser) {
			Problem(path, NotYours(st.st_uid));
			return;
		}
		// A link's own mode means nothing.
		if (!S_ISLNK(st.st_mode) && (st.st_mode & kWritableByOthers) != 0)
			Problem(path,
				"can be changed by other users (mode " + Octal(st.st_mode)
					+ "); left as it is: chmod go-w if it should not be");
	}

	void CheckFile(int dirFd, const std::string& path, const std::string& name)
	{
		Fd file(
			openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
		if (!file.IsValid()) {
			Problem(path, Error("cannot open file"));
			CheckAttributes(-1, path, true);
			return;
		}
		CheckAttributes(file.Get(), path, false);
	}

	void CheckSubdirectory(int dirFd, const std::string& path, const std::string& name)
	{
		Fd dir(openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
		if (!dir.IsValid()) {
			Problem(path, Error("cannot open directory"));
			CheckAttributes(-1, path, true);
			return;
		}
		CheckAttributes(dir.Get(), path, false);
		CheckDirectory(dir.Get(), path);
	}

	void CheckSymlink(int dirFd, const std::string& path, const std::string& name)
	{
		std::string target(4096, '\0');
		ssize_t length = readlinkat(dirFd, name.c_str(), target.data(), target.size());
		if (length < 0) {
			Problem(path, Error("cannot read symbolic link"));
			return;
		}
		target.resize(static_cast<size_t>(length));
		struct stat st;
		if (fstatat(dirFd, name.c_str(), &st, 0) == 0)
			return;
		std::string where = " -> " + Escaper::Escape(target);
		if (errno == ENOENT || errno == ENOTDIR) {
			Problem(path, "dangling symbolic link" + where);
			return;
		}
		if (errno == ELOOP) {
			Problem(path, "symbolic link loop" + where);
			return;
		}
		Problem(path, Error("cannot follow symbolic link") + where);
	}

	// Counts the node's attributes and reads each one's size, so that an
	// attribute that cannot be read shows up. With fd < 0 the node is reached
	// by path without following a final symbolic link.
	void CheckAttributes(int fd, const std::string& path, bool byPath)
	{
		std::vector<char> list;
		ssize_t size = ListAttributes(fd, path, byPath, list);
		if (size < 0) {
			if (errno != ENOTSUP && errno != ENAMETOOLONG)
				Problem(path, Error("cannot list attributes"));
			return;
		}
		for (ssize_t at = 0; at < size;) {
			std::string attribute(&list[static_cast<size_t>(at)]);
			at += static_cast<ssize_t>(attribute.size()) + 1;
			++fCounts.attributes;
			ssize_t valueSize = byPath ? lgetxattr(path.c_str(), attribute.c_str(), nullptr, 0)
									   : fgetxattr(fd, attribute.c_str(), nullptr, 0);
			if (valueSize < 0) {
				int error = errno;
				Problem(path,
					Error("cannot read attribute \"" + Escaper::Escape(attribute) + "\"", error));
			}
		}
	}

	static ssize_t ListAttributes(
		int fd, const std::string& path, bool byPath, std::vector<char>& list)
	{
		for (;;) {
			ssize_t size =
				byPath ? llistxattr(path.c_str(), nullptr, 0) : flistxattr(fd, nullptr, 0);
			if (size <= 0)
				return size;
			list.resize(static_cast<size_t>(size));
			size = byPath ? llistxattr(path.c_str(), list.data(), list.size())
						  : flistxattr(fd, list.data(), list.size());
			// The list can grow between the two calls; then ask again.
			if (size >= 0 || errno != ERANGE)
				return size;
		}
	}

	static void PrintFindings(const char* title, const std::vector<Finding>& findings)
	{
		if (findings.empty())
			return;
		std::printf("%s\n", title);
		for (const Finding& finding : findings)
			std::printf("  %s: %s\n", Escaper::Escape(finding.path).c_str(), finding.what.c_str());
	}

	void PrintReport(int rootFd)
	{
		PrintFindings("corrected:", fCorrected);
		PrintFindings("left as they are:", fLeft);
		PrintFindings("not looked into:", fNotes);
		const std::string root = Escaper::Escape(fRoot);
		std::printf("the host's file system holding %s:\n", root.c_str());
		for (const std::string& line : DescribeHostFileSystem(rootFd))
			std::printf("  %s\n", line.c_str());
		std::printf("checked %" PRIu64 " nodes: %" PRIu64 " files, %" PRIu64
					" directories, %" PRIu64 " symlinks, %" PRIu64 " others; %" PRIu64
					" attributes; %s in files\n",
			fCounts.Nodes(), fCounts.files, fCounts.directories, fCounts.symlinks, fCounts.others,
			fCounts.attributes, HumanSize(fCounts.bytes).c_str());
		const size_t found = fCorrected.size() + fLeft.size();
		const char* plural = found == 1 ? "" : "s";
		if (found == 0)
			std::printf("%s: clean\n", root.c_str());
		else if (fLeft.empty())
			std::printf("%s: %zu problem%s found, all corrected\n", root.c_str(), found, plural);
		else
			std::printf("%s: %zu problem%s found: %zu corrected, %zu left\n", root.c_str(), found,
				plural, fCorrected.size(), fLeft.size());
	}

	std::string fRoot;
	uid_t fUser;
	// The user the kernel shows for owners it cannot map here, or -1.
	uid_t fStranger;
	dev_t fDevice = 0;
	Counts fCounts;
	std::set<std::pair<dev_t, ino_t>> fLayoutNodes;
	std::vector<Finding> fCorrected;
	std::vector<Finding> fLeft;
	std::vector<Finding> fNotes;
};

} // namespace

int main(int argc, char** argv)
{
	if (argc > 2) {
		std::fprintf(stderr, "usage: CheckBFS [VOLUME]   (checks %s when no volume is given)\n",
			kDefaultVolume);
		return kExitUnreadable;
	}
	VolumeChecker checker(argc == 2 ? argv[1] : kDefaultVolume);
	int status = checker.Run();
	if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
		std::fprintf(stderr, "CheckBFS: cannot write the report: %s\n", std::strerror(errno));
		return kExitUnreadable;
	}
	return status;
}
