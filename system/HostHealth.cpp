// SPDX-License-Identifier: MIT
#include "HostHealth.h"

#include "Escaper.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tvk {

namespace {

// File systems whose driver keeps no count of the errors it met: nothing
// is unknown about them, there is nothing to read.
const char* const kKeepNoCounters[] = {"tmpfs", "ramfs", "devtmpfs"};
// The drivers whose counters are read: ext4's, which also serves ext2 and
// ext3, under /sys/fs/ext4/DEVICE.
const char* const kExtTypes[] = {"ext2", "ext3", "ext4"};
const char* const kExtCounters = "/sys/fs/ext4/";

struct Mount {
	std::string type;
	std::string source;
};

// The mount of device `device` as this process's mount namespace lists it.
bool FindMount(dev_t device, Mount& mount)
{
	std::ifstream info("/proc/self/mountinfo");
	// The third field of a mountinfo line is the device as major:minor, for example "8:1".
	// Comparing the whole field keeps "8:1" from matching "8:17".
	const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
	for (std::string line; std::getline(info, line);) {
		std::istringstream fields(line);
		std::string id, parent, numbers;
		fields >> id >> parent >> numbers;
		if (numbers != wanted)
			continue;
		// Past the optional fields, " - " leads to the type and the source.
		const size_t dash = line.find(" - ");
		if (dash == std::string::npos)
			continue;
		// Skipping the three characters of " - " leaves the type first: "36 35 8:1 / /data rw
		// shared:1 - ext4 /dev/sda1 rw" gives "ext4" and "/dev/sda1". Spaces in a mount point are
		// written as \040, so they cannot imitate the separator.
		std::istringstream rest(line.substr(dash + 3));
		rest >> mount.type >> mount.source;
		return true;
	}
	return false;
}

// The kernel's name of block device `device` ("vda", "sda1", "dm-0"), or "".
std::string BlockDeviceName(dev_t device)
{
	const std::string link =
		"/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
	char target[4096];
	// readlink() adds no terminating zero, so the string below is built from the returned length.
	const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
	if (length <= 0)
		return "";
	std::string path(target, static_cast<size_t>(length));
	// The last component is the name: "../../devices/x/sda/sda1" gives "sda1". Without a slash,
	// npos + 1 wraps to 0 and the whole target is kept.
	return path.substr(path.rfind('/') + 1);
}

// Sets error only when it returns false. An empty file counts as success with an empty value,
// since getline() then sets no bad bit.
bool ReadLine(const std::string& path, std::string& value, int& error)
{
	std::ifstream file(path);
	if (!file) {
		error = errno;
		return false;
	}
	std::getline(file, value);
	if (file.bad()) {
		error = EIO;
		return false;
	}
	return true;
}

// Turns decimal Unix seconds into UTC text: "86400" gives "1970-01-02 00:00:00 UTC". Text without
// a leading number, zero and negative values give "", which the caller prints as "unknown".
std::string When(const std::string& seconds)
{
	char* end = nullptr;
	const long long value = std::strtoll(seconds.c_str(), &end, 10);
	if (end == seconds.c_str() || value <= 0)
		return "";
	const time_t when = static_cast<time_t>(value);
	struct tm utc;
	char text[64];
	if (gmtime_r(&when, &utc) == nullptr
		|| std::strftime(text, sizeof text, "%F %T UTC", &utc) == 0)
		return "";
	return text;
}

// Appends one line when the count is unreadable or "0", otherwise three: the count, the first
// error and the last. An empty device is caught before any file is opened.
void DescribeExtCounters(const std::string& device, std::vector<std::string>& lines)
{
	const std::string folder = kExtCounters + device + "/";
	std::string count;
	int error = 0;
	if (device.empty() || !ReadLine(folder + "errors_count", count, error)) {
		const std::string why = device.empty()
			? "its device has no entry under /sys/dev/block"
			: "cannot read " + Escaper::Escape(folder) + "errors_count: " + std::strerror(error);
		lines.push_back("errors the kernel counted on it: unknown (" + why + ")");
		return;
	}
	lines.push_back("errors the kernel counted on it: " + Escaper::Escape(count));
	// The count stays text throughout; getline() has dropped the newline, so a plain comparison is
	// enough.
	if (count == "0")
		return;
	for (const char* which : {"first", "last"}) {
		std::string time, function;
		// A failed read leaves its string empty, which becomes "unknown" for the time and drops
		// the function, so the results need no check.
		int ignored;
		ReadLine(folder + which + "_error_time", time, ignored);
		ReadLine(folder + which + "_error_func", function, ignored);
		const std::string when = When(time);
		lines.push_back(std::string(which) + " error: " + (when.empty() ? "unknown" : when)
			+ (function.empty() ? "" : ", in " + Escaper::Escape(function)));
	}
}

} // namespace

// Below 1024 the bytes are printed alone. Above, 1536 gives "1.5 KB (1536 bytes)". The unit is
// chosen before rounding, so 1048575 reads "1024.0 KB" and 1048576 reads "1.0 MB".
std::string HumanSize(unsigned long long bytes)
{
	if (bytes < 1024)
		return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
	static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
	double value = static_cast<double>(bytes) / 1024.0;
	size_t unit = 0;
	while (value >= 1024.0 && unit + 1 < std::size(units)) {
		value /= 1024.0;
		++unit;
	}
	char buffer[64];
	std::snprintf(buffer, sizeof buffer, "%.1f %s (%llu bytes)", value, units[unit], bytes);
	return buffer;
}

// Works from an open descriptor, which it leaves open. Failures become "unknown" lines instead of
// errors, so the result is never empty: one line if fstat() fails, otherwise the file system,
// space, inodes and error counters, in that order.
std::vector<std::string> DescribeHostFileSystem(int fd)
{
	std::vector<std::string> lines;
	struct stat st;
	if (fstat(fd, &st) != 0) {
		lines.push_back(std::string("unknown: ") + std::strerror(errno));
		return lines;
	}
	Mount mount;
	const bool found = FindMount(st.st_dev, mount);
	const std::string device = BlockDeviceName(st.st_dev);
	const std::string numbers =
		std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
	std::string kind = found ? Escaper::Escape(mount.type) : "type unknown";
	if (!device.empty())
		kind += " on " + Escaper::Escape(device);
	lines.push_back("file system: " + kind + " (device " + numbers + ")");

	struct statvfs vfs;
	if (fstatvfs(fd, &vfs) != 0) {
		// Copied at once, because later calls may change errno and both lines need it.
		const std::string why = std::strerror(errno);
		lines.push_back("free space: unknown (" + why + ")");
		lines.push_back("free inodes: unknown (" + why + ")");
	} else {
		// Block counts are in units of f_frsize; f_bsize stands in where that is zero. With 4096,
		// 262144 blocks make 1.0 GB.
		const unsigned long long unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
		lines.push_back("free space: " + HumanSize(vfs.f_bavail * unit) + " of "
			+ HumanSize(vfs.f_blocks * unit));
		// Some file systems (btrfs) make inodes as they go and count none.
		if (vfs.f_files == 0)
			lines.push_back("free inodes: not counted by this file system");
		else
			lines.push_back("free inodes: " + std::to_string(vfs.f_favail) + " of "
				+ std::to_string(vfs.f_files));
	}

	// The type decides where counters are looked for, so without a mount entry the search ends
	// here.
	if (!found) {
		lines.push_back("errors the kernel counted on it: unknown (not in /proc/self/mountinfo)");
		return lines;
	}
	for (const char* type : kKeepNoCounters) {
		if (mount.type == type) {
			lines.push_back(
				"errors the kernel counted on it: none, " + mount.type + " keeps no count");
			return lines;
		}
	}
	for (const char* type : kExtTypes) {
		if (mount.type == type) {
			DescribeExtCounters(device, lines);
			return lines;
		}
	}
	// Reached by types in neither table, such as xfs: "unknown" here, unlike the "none" given for
	// types that keep no count.
	lines.push_back("errors the kernel counted on it: unknown (read for ext2, ext3 and ext4 only)");
	return lines;
}

} // namespace tvk
