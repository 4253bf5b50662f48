// SPDX-License-Identifier: MIT
// "Another user" for the tests that run as root: a user no account names and
// no process runs as, kept for one test run alone.
#ifndef TVK_TEST_USERS_H
#define TVK_TEST_USERS_H

#include "support/Program.h"

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstring>

namespace tvk {

// Whether any process runs as this user.
inline bool AnyProcessOf(uid_t user)
{
	std::error_code error;
	for (const auto& entry : fs::directory_iterator("/proc", error)) {
		const std::string status = ReadFile(entry.path() / "status");
		const size_t at = status.find("\nUid:\t");
		if (at != std::string::npos && std::stoul(status.substr(at + 6)) == user)
			return true;
	}
	return false;
}

// A user no account names and no process runs as, held for this test run
// alone while `hold` stays open: a name in the abstract socket namespace,
// which goes with the process, keeps a test run beside this one off it.
inline uid_t UnusedUser(int* hold)
{
	for (uid_t user = 64123; user < 64123 + 1000; user++) {
		if (getpwuid(user) != nullptr || getgrgid(user) != nullptr || AnyProcessOf(user))
			continue;
		const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		const std::string name = "tolvanek-test-user-" + std::to_string(user);
		memcpy(address.sun_path + 1, name.data(), name.size());
		const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
		if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
			*hold = fd;
			return user;
		}
		if (fd >= 0)
			close(fd);
	}
	return 0;
}

} // namespace tvk

#endif
