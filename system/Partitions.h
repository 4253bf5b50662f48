// SPDX-License-Identifier: MIT
// The computer's disks and partitions as the boot menu offers them, read the
// way an unprivileged lsblk reads them: the kernel's block devices in sysfs,
// the file system read by libblkid where the device can be opened, else what
// udev recorded about it. What none of these tell is unknown, never guessed.
#ifndef BOOTMAN_PARTITIONS_H
#define BOOTMAN_PARTITIONS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bootman {

struct Partition {
	std::string name; // the kernel's name, "sda1"
	std::string disk; // the whole disk it is on; its own name for a disk
	bool isDisk = false;
	bool hasPartitions = false; // a disk that others are on
	uint32_t number = 0; // the partition's number on its disk
	bool sizeKnown = false;
	uint64_t sectors = 0; // 512-byte sectors, as sysfs counts them
	bool readOnly = false;
	bool typeKnown = false; // read from the device itself or from udev
	std::string type; // "" when known and none was found
	bool labelKnown = false;
	std::string label; // raw bytes, as the file system holds them
	std::string entryName; // the partition table's own name for it, if any
};

// Where the devices are read from: the system's folders, or, in a build for
// the tests, a folder laid out like them.
struct DeviceFolders {
	std::string sysBlock = "/sys/class/block";
	std::string udevData = "/run/udev/data";
	std::string devices = "/dev";
	// Device nodes of a laid-out folder are plain files (disk images).
	bool imagesAllowed = false;
};

// Every block device with a size, disks in name order each followed by its
// partitions in number order.
std::vector<Partition> ReadPartitions(const DeviceFolders& folders);

// What udev keeps about a device ("E:KEY=VALUE" lines), its properties only.
std::map<std::string, std::string> ParseUdevData(const std::string& contents);
// udev's *_ENC values keep unsafe bytes as \xNN.
std::string DecodeUdevValue(const std::string& encoded);

// A sysfs size: decimal digits only, within 64 bits.
bool ParseSectors(const std::string& text, uint64_t* sectors);
// "512 B", "1.5 KiB" ... "8.0 ZiB".
std::string FormatSize(uint64_t sectors);
// Text from a disk made safe to show: control characters, backslashes and
// bytes that are not UTF-8 as \xNN (a backslash as \\).
std::string EscapeText(const std::string& raw);

} // namespace bootman

#endif
