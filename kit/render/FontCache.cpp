// SPDX-License-Identifier: MIT
#include "render/FontCache.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace kit {
namespace fontcache {

namespace {

const char kHeader[] = "tolvanek font cache 1";

// Larger than any honest entry; a bigger file is not read.
constexpr off_t kMaxEntry = 1 << 20;

// What fontconfig reads from the environment: where its configuration is,
// the folders its configuration names through the home and XDG variables,
// and the language it prefers fonts for.
const char* const kVariables[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT",
	"FC_LANG", "LC_ALL", "LC_CTYPE", "LANG", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
	"XDG_CACHE_HOME"};

bool OneLine(const std::string& text)
{
	return text.find('\n') == std::string::npos && text.find('\r') == std::string::npos;
}

// A file's identity and times as one word list, or "-" when there is none.
// The change time is in it because no one can set it back.
std::string Stamp(const std::string& path)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
		return "-";
	char text[160];
	snprintf(text, sizeof text, "%lld.%09ld %lld.%09ld %lld %llu", (long long)st.st_mtim.tv_sec,
		st.st_mtim.tv_nsec, (long long)st.st_ctim.tv_sec, st.st_ctim.tv_nsec, (long long)st.st_size,
		(unsigned long long)st.st_ino);
	return text;
}

// Only what this user alone could have written is believed.
bool OwnedAndPrivate(const struct stat& st)
{
	return st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder on the way to the cache: whoever may change it could put a link
// or a folder of their own where the cache is looked for. Others may write
// it only where it is sticky, as /tmp is.
bool TrustedOnTheWay(const struct stat& st)
{
	return (st.st_uid == 0 || st.st_uid == geteuid())
		&& ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0);
}

void AddLevels(const std::string& path, std::deque<std::string>* levels)
{
	std::deque<std::string> found;
	for (size_t start = 0; start <= path.size();) {
		const size_t slash = std::min(path.find('/', start), path.size());
		if (slash > start)
			found.push_back(path.substr(start, slash - start));
		start = slash + 1;
	}
	levels->insert(levels->begin(), found.begin(), found.end());
}

// Opens the cache folder one level at a time from the root, so that no
// link is followed that was not looked at: a link on the way counts only
// when root or this user made it, and then each level it leads through is
// looked at in turn. With `make`, a missing cache folder and the folder
// holding it are made private, as the XDG layout asks.
int OpenFolder(const std::string& folder, bool make)
{
	if (folder.empty() || folder[0] != '/')
		return -1;
	std::deque<std::string> levels;
	AddLevels(folder, &levels);
	// Where making is allowed: only the last two levels of the path as given.
	const size_t makeFrom = levels.size() >= 2 ? levels.size() - 2 : 0;
	size_t given = 0; // levels of the path as given that were reached
	bool followed = false;
	int dir = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	int links = 0;
	while (dir >= 0 && !levels.empty()) {
		const std::string name = levels.front();
		levels.pop_front();
		if (!followed)
			given++;
		if (name == ".")
			continue;
		struct stat st;
		if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
			if (errno != ENOENT || !make || followed || given <= makeFrom
				|| (mkdirat(dir, name.c_str(), 0700) != 0 && errno != EEXIST)
				|| fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
				close(dir);
				return -1;
			}
		}
		if (S_ISLNK(st.st_mode)) {
			char target[4096];
			const ssize_t length = readlinkat(dir, name.c_str(), target, sizeof target);
			if ((st.st_uid != 0 && st.st_uid != geteuid()) || ++links > 40 || length <= 0
				|| size_t(length) >= sizeof target) {
				close(dir);
				return -1;
			}
			const std::string to(target, size_t(length));
			AddLevels(to, &levels);
			followed = true;
			if (to[0] == '/') {
				close(dir);
				dir = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
			}
			continue;
		}
		const int next = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
		close(dir);
		dir = next;
		if (dir < 0 || fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode)
			|| !(levels.empty() ? OwnedAndPrivate(st) : TrustedOnTheWay(st))) {
			if (dir >= 0)
				close(dir);
			return -1;
		}
	}
	return dir;
}

bool StartsWith(const std::string& text, const char* prefix, std::string* rest)
{
	const size_t length = strlen(prefix);
	if (text.compare(0, length, prefix) != 0)
		return false;
	*rest = text.substr(length);
	return true;
}

// "INDEX PATH" or "-".
bool ParseFace(const std::string& text, CachedFace* face)
{
	if (text == "-") {
		*face = CachedFace();
		return true;
	}
	const size_t space = text.find(' ');
	if (space == 0 || space == std::string::npos || space + 1 >= text.size()
		|| text[space + 1] != '/' || !OneLine(text))
		return false;
	char* end = nullptr;
	const std::string number = text.substr(0, space);
	errno = 0;
	const long index = strtol(number.c_str(), &end, 10);
	if (errno != 0 || *end != '\0' || index < 0 || index > 0xffff)
		return false;
	face->index = int(index);
	face->path = text.substr(space + 1);
	return true;
}

std::string FormatFace(const CachedFace& face)
{
	if (face.path.empty())
		return "-";
	return std::to_string(face.index) + " " + face.path;
}

std::string Absolute(const char* variable)
{
	const char* value = getenv(variable);
	return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

} // namespace

std::string SetupKey()
{
	// fontconfig's own release is not asked here, which would load it: its
	// library file is among the files the entry depends on.
	std::string key = "user " + std::to_string(geteuid()) + "\n";
	for (const char* name : kVariables) {
		const char* value = getenv(name);
		key += "env ";
		key += name;
		if (value != nullptr) {
			key += '=';
			key += value;
		}
		key += '\n';
	}
	// A configuration may choose by program name.
	char program[4096];
	const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
	key += "program ";
	if (length > 0)
		key.append(program, size_t(length));
	else
		key += '-';
	key += '\n';
	return key;
}

std::string Folder()
{
	std::string base = Absolute("XDG_CACHE_HOME");
	if (base.empty()) {
		const std::string home = Absolute("HOME");
		if (home.empty())
			return std::string();
		base = home + "/.cache";
	}
	return base + "/tolvanek";
}

std::string FileName(const std::string& key)
{
	// FNV-1a: the name only spreads setups apart; the entry holds the key
	// in full and is compared with it.
	uint64_t hash = 0xcbf29ce484222325ull;
	for (unsigned char c : key) {
		hash ^= c;
		hash *= 0x100000001b3ull;
	}
	char name[40];
	snprintf(name, sizeof name, "fonts-%016" PRIx64, hash);
	return name;
}

std::string Format(
	const std::string& key, const std::vector<std::string>& files, const CachedFonts& fonts)
{
	if (!OneLine(fonts.regular.path) || !OneLine(fonts.bold.path))
		return std::string();
	std::string text = std::string(kHeader) + "\n";
	for (size_t start = 0; start < key.size();) {
		size_t end = key.find('\n', start);
		if (end == std::string::npos)
			end = key.size();
		text += "key " + key.substr(start, end - start) + "\n";
		start = end + 1;
	}
	std::set<std::string> seen;
	for (const std::string& path : files) {
		if (path.empty() || path[0] != '/')
			continue;
		if (!OneLine(path))
			return std::string();
		if (!seen.insert(path).second)
			continue;
		text += "file " + Stamp(path) + " " + path + "\n";
	}
	text += "regular " + FormatFace(fonts.regular) + "\n";
	text += "bold " + FormatFace(fonts.bold) + "\n";
	text += "end\n";
	return text;
}

bool Parse(const std::string& text, const std::string& key, CachedFonts* fonts)
{
	std::string expectedKey;
	for (size_t start = 0; start < key.size();) {
		size_t end = key.find('\n', start);
		if (end == std::string::npos)
			end = key.size();
		expectedKey += key.substr(start, end - start) + "\n";
		start = end + 1;
	}
	std::string seenKey;
	CachedFonts found;
	bool header = false, regular = false, bold = false, ended = false;
	for (size_t start = 0; start < text.size();) {
		const size_t end = text.find('\n', start);
		// A last line without its newline is a cut-off write.
		if (end == std::string::npos || ended)
			return false;
		const std::string line = text.substr(start, end - start);
		start = end + 1;
		std::string rest;
		if (!header) {
			if (line != kHeader)
				return false;
			header = true;
		} else if (StartsWith(line, "key ", &rest)) {
			if (regular || bold)
				return false;
			seenKey += rest + "\n";
		} else if (StartsWith(line, "file ", &rest)) {
			// "-" or four words, then the path, which may hold spaces.
			size_t at = 0;
			const int words = rest.compare(0, 2, "- ") == 0 ? 1 : 4;
			for (int i = 0; i < words && at != std::string::npos; i++) {
				at = rest.find(' ', at);
				if (at != std::string::npos)
					at++;
			}
			if (at == std::string::npos || at >= rest.size() || rest[at] != '/')
				return false;
			const std::string path = rest.substr(at);
			if (Stamp(path) != rest.substr(0, at - 1))
				return false;
		} else if (StartsWith(line, "regular ", &rest)) {
			if (regular || !ParseFace(rest, &found.regular))
				return false;
			regular = true;
		} else if (StartsWith(line, "bold ", &rest)) {
			if (bold || !ParseFace(rest, &found.bold))
				return false;
			bold = true;
		} else if (line == "end") {
			ended = true;
		} else {
			return false;
		}
	}
	if (!ended || !regular || !bold || seenKey != expectedKey)
		return false;
	if (found.regular.path.empty() && found.bold.path.empty())
		return false;
	*fonts = found;
	return true;
}

bool Load(CachedFonts* fonts)
{
	const std::string folder = Folder();
	if (folder.empty())
		return false;
	const int dir = OpenFolder(folder, false);
	if (dir < 0)
		return false;
	const std::string key = SetupKey();
	const int fd =
		openat(dir, FileName(key).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	close(dir);
	if (fd < 0)
		return false;
	struct stat st;
	std::string text;
	if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && OwnedAndPrivate(st)
		&& st.st_size <= kMaxEntry) {
		text.resize(size_t(st.st_size));
		size_t got = 0;
		while (got < text.size()) {
			const ssize_t n = read(fd, &text[got], text.size() - got);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0)
				break;
			got += size_t(n);
		}
		text.resize(got);
	}
	close(fd);
	return !text.empty() && Parse(text, key, fonts);
}

void Store(const std::vector<std::string>& files, const CachedFonts& fonts)
{
	const std::string folder = Folder();
	if (folder.empty())
		return;
	const int dir = OpenFolder(folder, true);
	if (dir < 0)
		return;
	const std::string key = SetupKey();
	const std::string text = Format(key, files, fonts);
	const std::string name = FileName(key);
	if (text.empty()) {
		close(dir);
		return;
	}
	// Written whole under a name of its own, then renamed over the entry, so
	// a reader sees the old entry or the new one, never a part.
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	char temporary[96];
	snprintf(temporary, sizeof temporary, ".%s.%d.%ld.tmp", name.c_str(), int(getpid()),
		long(now.tv_nsec));
	const int fd =
		openat(dir, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd < 0) {
		close(dir);
		return;
	}
	size_t written = 0;
	while (written < text.size()) {
		const ssize_t n = write(fd, text.data() + written, text.size() - written);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		written += size_t(n);
	}
	const bool whole = close(fd) == 0 && written == text.size();
	if (!whole || renameat(dir, temporary, dir, name.c_str()) != 0)
		unlinkat(dir, temporary, 0);
	close(dir);
}

} // namespace fontcache
} // namespace kit
