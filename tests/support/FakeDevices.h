// SPDX-License-Identifier: MIT
// Disks and partitions laid out in a folder the way the kernel and udev
// show them (sys/class/block, run/udev/data, dev), for the boot-menu
// manager of a test build to read instead of the computer's own.
#ifndef TVK_TESTS_FAKE_DEVICES_H
#define TVK_TESTS_FAKE_DEVICES_H

#include "support/Program.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tvk {

class FakeDevices {
public:
	explicit FakeDevices(const fs::path& root)
		: fRoot(root)
	{
		fs::create_directories(Sys() / "class" / "block");
		fs::create_directories(Sys() / "devices" / "block");
		fs::create_directories(fRoot / "run" / "udev" / "data");
		fs::create_directories(fRoot / "dev");
	}

	const fs::path& Root() const { return fRoot; }

	// A whole disk; size is what sysfs's size file says, in 512-byte sectors.
	void AddDisk(const std::string& name, int major, int minor, const std::string& size)
	{
		fs::path folder = Sys() / "devices" / "block" / name;
		Attributes(folder, major, minor, size);
		fs::create_directory_symlink(
			"../../devices/block/" + name, Sys() / "class" / "block" / name);
	}

	void AddPartition(const std::string& disk, const std::string& name, int major, int minor,
		int number, const std::string& size)
	{
		fs::path folder = Sys() / "devices" / "block" / disk / name;
		Attributes(folder, major, minor, size);
		WriteFile(folder / "partition", std::to_string(number) + "\n");
		fs::create_directory_symlink(
			"../../devices/block/" + disk + "/" + name, Sys() / "class" / "block" / name);
	}

	// udev's record of a device: its E: lines, given as KEY=VALUE.
	void SetUdev(int major, int minor, const std::vector<std::string>& properties)
	{
		std::string record = "I:123456\n";
		for (const std::string& property : properties)
			record += "E:" + property + "\n";
		record += "G:systemd\n";
		WriteFile(UdevRecord(major, minor), record);
	}

	fs::path UdevRecord(int major, int minor) const
	{
		return fRoot / "run" / "udev" / "data"
			/ ("b" + std::to_string(major) + ":" + std::to_string(minor));
	}

	// The device node, a disk image file here.
	fs::path Node(const std::string& name) const { return fRoot / "dev" / name; }

private:
	fs::path Sys() const { return fRoot / "sys"; }

	static void Attributes(const fs::path& folder, int major, int minor, const std::string& size)
	{
		fs::create_directories(folder);
		WriteFile(folder / "dev", std::to_string(major) + ":" + std::to_string(minor) + "\n");
		WriteFile(folder / "size", size + "\n");
		WriteFile(folder / "ro", "0\n");
	}

	fs::path fRoot;
};

} // namespace tvk

#endif
