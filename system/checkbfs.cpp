// SPDX-License-Identifier: MIT
// CheckBFS: a read-only consistency check of the boot volume.
//
//   CheckBFS [VOLUME]      VOLUME defaults to /boot
//
// Walks every node of the volume without following symbolic links and without
// leaving the volume's file system, and reports what a user of the volume
// would trip over: links that lead nowhere, entries that cannot be opened,
// names that are not UTF-8, names and paths longer than the BeOS limits.
// Nothing on the volume is changed. The report goes to standard output;
// exit status 0 when the volume is clean, 1 when problems were found, 2 when
// the volume cannot be read at all.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kDefaultVolume = "/boot";
// BeOS keeps names and paths in fixed buffers that include the final NUL.
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kMaxPathBytes = 1023;

constexpr int kExitClean = 0;
constexpr int kExitProblems = 1;
constexpr int kExitUnreadable = 2;

// Renders a name so that the report stays valid UTF-8 and one line per entry:
// bytes that are not part of a valid UTF-8 sequence and control characters
// become \xHH, and the backslash doubles so that the escapes stay unambiguous.
// A character that a terminal or a text view acts on rather than shows is
// written as the \xHH of each of its bytes too, so that a name cannot move
// the cursor, clear the screen or turn the rest of a line around.
class Escaper {
public:
	static std::string Escape(std::string_view text)
	{
		std::string out;
		out.reserve(text.size());
		size_t i = 0;
		while (i < text.size()) {
			size_t length = SequenceLength(text, i);
			if (length == 0) {
				AppendHex(out, static_cast<unsigned char>(text[i]));
				++i;
				continue;
			}
			AppendSequence(out, text.substr(i, length));
			i += length;
		}
		return out;
	}

	static bool IsValidUtf8(std::string_view text)
	{
		for (size_t i = 0; i < text.size();) {
			size_t length = SequenceLength(text, i);
			if (length == 0)
				return false;
			i += length;
		}
		return true;
	}

private:
	// Length of the well-formed UTF-8 sequence at text[at], or 0: rejects
	// stray continuation bytes, overlong forms, surrogates and code points
	// above U+10FFFF.
	static size_t SequenceLength(std::string_view text, size_t at)
	{
		auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
		unsigned char lead = byte(0);
		if (lead < 0x80)
			return 1;
		size_t length;
		unsigned char low = 0x80, high = 0xBF;
		if (lead >= 0xC2 && lead <= 0xDF) {
			length = 2;
		} else if (lead >= 0xE0 && lead <= 0xEF) {
			length = 3;
			if (lead == 0xE0)
				low = 0xA0;
			if (lead == 0xED)
				high = 0x9F;
		} else if (lead >= 0xF0 && lead <= 0xF4) {
			length = 4;
			if (lead == 0xF0)
				low = 0x90;
			if (lead == 0xF4)
				high = 0x8F;
		} else {
			return 0;
		}
		if (at + length > text.size())
			return 0;
		if (byte(1) < low || byte(1) > high)
			return 0;
		for (size_t k = 2; k < length; ++k) {
			if (byte(k) < 0x80 || byte(k) > 0xBF)
				return 0;
		}
		return length;
	}

	// C0 and C1 controls and DEL; the line and paragraph separators and
	// NEL, which end a line; the bidirectional embeddings, overrides and
	// isolates, which reorder what follows them.
	static bool ActsOnTheTerminal(char32_t c)
	{
		return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029
			|| (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
	}

	// The code point of a well-formed sequence.
	static char32_t Decode(std::string_view sequence)
	{
		const unsigned char lead = static_cast<unsigned char>(sequence[0]);
		if (sequence.size() == 1)
			return lead;
		char32_t c = lead & (0x7F >> sequence.size());
		for (size_t k = 1; k < sequence.size(); ++k)
			c = (c << 6) | (static_cast<unsigned char>(sequence[k]) & 0x3F);
		return c;
	}

	static void AppendSequence(std::string& out, std::string_view sequence)
	{
		if (ActsOnTheTerminal(Decode(sequence))) {
			for (char byte : sequence)
				AppendHex(out, static_cast<unsigned char>(byte));
			return;
		}
		if (sequence != "\\") {
			out.append(sequence);
			return;
		}
		out.append("\\\\");
	}

	static void AppendHex(std::string& out, unsigned char c)
	{
		char buffer[5];
		std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
		out.append(buffer);
	}
};

struct Counts {
	uint64_t files = 0;
	uint64_t directories = 0;
	uint64_t symlinks = 0;
	uint64_t others = 0;
	uint64_t attributes = 0;
	uint64_t bytes = 0;

	uint64_t Nodes() const { return files + directories + symlinks + others; }
};

std::string HumanSize(uint64_t bytes)
{
	if (bytes < 1024)
		return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
	static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
	double value = static_cast<double>(bytes) / 1024.0;
	size_t unit = 0;
	while (value >= 1024.0 && unit + 1 < std::size(units)) {
		value /= 1024.0;
		++unit;
	}
	char buffer[64];
	std::snprintf(buffer, sizeof buffer, "%.1f %s (%" PRIu64 " bytes)", value, units[unit], bytes);
	return buffer;
}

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

class VolumeChecker {
public:
	explicit VolumeChecker(std::string root)
		: fRoot(std::move(root))
	{
	}

	int Run()
	{
		std::printf("CheckBFS: checking %s (read-only)\n", Escaper::Escape(fRoot).c_str());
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
			"symbolic links, directories, files, attributes\n",
			kMaxNameBytes, kMaxPathBytes);
		fDevice = st.st_dev;
		fCounts.directories = 1;
		CheckAttributes(root.Get(), fRoot, false);
		CheckDirectory(root.Get(), fRoot);
		PrintSummary();
		return fProblems == 0 ? kExitClean : kExitProblems;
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
		++fProblems;
		std::printf("  %s: %s\n", Escaper::Escape(path).c_str(), what.c_str());
	}

	void Note(const std::string& path, const std::string& what)
	{
		std::printf("  %s: %s\n", Escaper::Escape(path).c_str(), what.c_str());
	}

	static std::string Error(const std::string& what, int error = errno)
	{
		return what + ": " + std::strerror(error);
	}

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

	void PrintSummary()
	{
		std::printf("checked %" PRIu64 " nodes: %" PRIu64 " files, %" PRIu64
					" directories, %" PRIu64 " symlinks, %" PRIu64 " others; %" PRIu64
					" attributes; %s in files\n",
			fCounts.Nodes(), fCounts.files, fCounts.directories, fCounts.symlinks, fCounts.others,
			fCounts.attributes, HumanSize(fCounts.bytes).c_str());
		std::string root = Escaper::Escape(fRoot);
		if (fProblems == 0)
			std::printf("%s: clean\n", root.c_str());
		else
			std::printf("%s: %" PRIu64 " problem%s found\n", root.c_str(), fProblems,
				fProblems == 1 ? "" : "s");
	}

	std::string fRoot;
	dev_t fDevice = 0;
	Counts fCounts;
	uint64_t fProblems = 0;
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
