// SPDX-License-Identifier: MIT
// Where automation sockets may live: the server serves and the client looks
// only in a directory no other user can change.
#ifndef KIT_AUTOMATION_TRUSTED_DIRECTORY_H
#define KIT_AUTOMATION_TRUSTED_DIRECTORY_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace kit {
namespace automation {

// A directory others may write could have the socket renamed away and one of
// theirs served under its name, or a symbolic link planted where it is made.
// So every level of the path must be a directory that only root or this user
// can change (others may write it only when it is sticky, as /tmp is), a link
// on the way must be root's or this user's, and the last level must be this
// user's own, writable by no one else. Missing levels are made 0700, each
// reached without following a link.
inline bool TrustedLevel(const struct stat& status, bool last)
{
	const uid_t me = geteuid();
	if (last)
		return status.st_uid == me && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
	return (status.st_uid == 0 || status.st_uid == me)
		&& ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (status.st_mode & S_ISVTX) != 0);
}

inline bool MakeTrustedDirectory(const std::string& path, std::string* error)
{
	const auto refuse = [&](const std::string& why) {
		*error = "the automation directory " + path + ": " + why;
		return false;
	};
	if (path.empty())
		return refuse("an empty name");
	int parent = open(path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (parent < 0)
		return refuse(strerror(errno));
	std::vector<std::string> levels;
	for (size_t start = 0; start <= path.size();) {
		const size_t slash = std::min(path.find('/', start), path.size());
		const std::string level = path.substr(start, slash - start);
		if (!level.empty() && level != ".")
			levels.push_back(level);
		start = slash + 1;
	}
	std::string reached = path[0] == '/' ? "" : ".";
	bool trusted = true;
	for (size_t i = 0; i < levels.size() && trusted; i++) {
		const bool last = i + 1 == levels.size();
		const std::string& level = levels[i];
		reached += "/" + level;
		struct stat status;
		if (fstatat(parent, level.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
			if (errno != ENOENT || (mkdirat(parent, level.c_str(), 0700) != 0 && errno != EEXIST)) {
				*error = "cannot create " + reached + ": " + strerror(errno);
				trusted = false;
				break;
			}
			if (fstatat(parent, level.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
				*error = "cannot create " + reached + ": " + strerror(errno);
				trusted = false;
				break;
			}
		}
		int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
		if (S_ISLNK(status.st_mode)) {
			if (last || (status.st_uid != 0 && status.st_uid != geteuid())) {
				trusted = refuse(reached + " is a symbolic link"
					+ (last ? "; name the directory itself" : " of another user"));
				break;
			}
		} else if (!S_ISDIR(status.st_mode)) {
			trusted = refuse(reached + " is not a directory");
			break;
		} else {
			flags |= O_NOFOLLOW;
		}
		const int next = openat(parent, level.c_str(), flags);
		if (next < 0 || fstat(next, &status) != 0) {
			*error = "cannot open " + reached + ": " + strerror(errno);
			if (next >= 0)
				close(next);
			trusted = false;
			break;
		}
		close(parent);
		parent = next;
		if (!TrustedLevel(status, last)) {
			trusted = refuse(last ? reached
						+ " must be this user's own and writable by no one else"
						  " (chmod go-w, or use another directory)"
								  : reached + " can be changed by another user");
		}
	}
	close(parent);
	if (levels.empty())
		return refuse("not a directory of this user's");
	return trusted;
}

} // namespace automation
} // namespace kit

#endif
