// SPDX-License-Identifier: MIT
#include "server/headless/SharedFocus.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

namespace kit {

namespace {

const char kFileName[] = "desktop-focus";

// The programs in the file that still run, the focused one last.
std::vector<pid_t> ReadList(int fd)
{
	std::string text;
	char buffer[512];
	lseek(fd, 0, SEEK_SET);
	for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
		text.append(buffer, size_t(got));
	std::vector<pid_t> pids;
	std::istringstream lines(text);
	for (long pid; lines >> pid;) {
		if (pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM))
			pids.push_back(pid_t(pid));
	}
	return pids;
}

void WriteList(int fd, const std::vector<pid_t>& pids)
{
	std::string text;
	for (pid_t pid : pids)
		text += std::to_string(pid) + "\n";
	if (ftruncate(fd, 0) != 0)
		return;
	const ssize_t written = pwrite(fd, text.data(), text.size(), 0);
	(void)written;
}

// Runs `change` on the list under the file's lock; the other programs hear
// of it as the file is closed.
template <typename Change>
void Update(const std::string& file, Change change)
{
	const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd < 0)
		return;
	if (flock(fd, LOCK_EX) == 0) {
		std::vector<pid_t> pids = ReadList(fd);
		change(&pids);
		WriteList(fd, pids);
	}
	close(fd);
}

} // namespace

SharedFocus::SharedFocus(std::string directory)
{
	if (!directory.empty())
		fFile = std::move(directory) + "/" + kFileName;
}

SharedFocus::~SharedFocus()
{
	Release();
	if (fWatch >= 0)
		close(fWatch);
}

// The directory may be made only after the screen opens (the automation
// adapter makes it), so it is watched from the first window on.
bool SharedFocus::Watch()
{
	if (fFile.empty())
		return false;
	if (fWatch >= 0)
		return true;
	const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if (fd < 0)
		return false;
	const std::string directory = fFile.substr(0, fFile.size() - sizeof kFileName);
	// Only a directory nobody else may change, as the automation socket's.
	struct stat info;
	if (lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()
		|| (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
		close(fd);
		return false;
	}
	if (inotify_add_watch(fd, directory.c_str(), IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_TO) < 0) {
		close(fd);
		return false;
	}
	fWatch = fd;
	return true;
}

void SharedFocus::Drain()
{
	char buffer[4096];
	while (fWatch >= 0 && read(fWatch, buffer, sizeof buffer) > 0) {
	}
}

void SharedFocus::Claim()
{
	if (!Watch())
		return;
	const pid_t self = getpid();
	Update(fFile, [self](std::vector<pid_t>* pids) {
		pids->erase(std::remove(pids->begin(), pids->end(), self), pids->end());
		pids->push_back(self);
	});
	fListed = true;
}

void SharedFocus::Release()
{
	if (!fListed)
		return;
	fListed = false;
	const pid_t self = getpid();
	Update(fFile, [self](std::vector<pid_t>* pids) {
		pids->erase(std::remove(pids->begin(), pids->end(), self), pids->end());
	});
}

bool SharedFocus::Front() const
{
	if (!fListed)
		return true;
	const int fd = open(fFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0)
		return true;
	std::vector<pid_t> pids;
	if (flock(fd, LOCK_SH) == 0)
		pids = ReadList(fd);
	close(fd);
	return pids.empty() || pids.back() == getpid();
}

} // namespace kit
