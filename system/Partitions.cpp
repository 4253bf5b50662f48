// SPDX-License-Identifier: MIT
#include "Partitions.h"

#include <blkid/blkid.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bootman {

namespace {

// sysfs attributes and udev records are short; anything longer is not one.
const size_t kMaxSmallFile = 64 * 1024;

bool ReadSmallFile(const std::string& path, std::string* contents)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
	if (fd < 0)
		return false;
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(fd);
		return false;
	}
	contents->clear();
	char buffer[4096];
	ssize_t got;
	while ((got = read(fd, buffer, sizeof(buffer))) > 0) {
		contents->append(buffer, (size_t)got);
		if (contents->size() > kMaxSmallFile) {
			close(fd);
			return false;
		}
	}
	close(fd);
	return got == 0;
}

std::string Trimmed(const std::string& text)
{
	size_t end = text.find_last_not_of(" \t\r\n");
	return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

bool ReadAttribute(const std::string& folder, const char* name, std::string* value)
{
	if (!ReadSmallFile(folder + "/" + name, value))
		return false;
	*value = Trimmed(*value);
	return true;
}

bool ParseDeviceNumber(const std::string& text, unsigned* major, unsigned* minor)
{
	char rest;
	return sscanf(text.c_str(), "%u:%u%c", major, minor, &rest) == 2;
}

// The file system on the device, read by libblkid from a descriptor this
// program opened read-only. False when the device cannot be opened, which
// for an unprivileged user is the rule for real disks.
bool ProbeDevice(const std::string& path, dev_t expected, bool imagesAllowed, Partition* partition)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
	if (fd < 0)
		return false;
	struct stat st;
	bool usable = fstat(fd, &st) == 0
		&& ((S_ISBLK(st.st_mode) && st.st_rdev == expected)
			|| (imagesAllowed && S_ISREG(st.st_mode)));
	blkid_probe probe = usable ? blkid_new_probe() : NULL;
	if (probe == NULL || blkid_probe_set_device(probe, fd, 0, 0) != 0) {
		if (probe != NULL)
			blkid_free_probe(probe);
		close(fd);
		return false;
	}
	blkid_probe_enable_superblocks(probe, 1);
	blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABELRAW);
	int result = blkid_do_safeprobe(probe);
	// 1: nothing found, which is an answer; negative: the probe failed
	// (ambivalent signatures among them), which is not.
	bool known = result >= 0;
	if (result == 0) {
		const char* value = NULL;
		size_t length = 0;
		if (blkid_probe_lookup_value(probe, "TYPE", &value, &length) == 0 && value != NULL)
			partition->type = value;
		if (blkid_probe_lookup_value(probe, "LABEL_RAW", &value, &length) == 0 && value != NULL) {
			partition->label.assign(value, length);
			// The raw label is padded with NULs by some file systems.
			partition->label = partition->label.substr(0, partition->label.find('\0'));
		}
	}
	partition->typeKnown = known;
	partition->labelKnown = known;
	blkid_free_probe(probe);
	close(fd);
	return known;
}

void ReadUdev(
	const std::string& folder, unsigned major, unsigned minor, bool probed, Partition* partition)
{
	std::string contents;
	if (!ReadSmallFile(
			folder + "/b" + std::to_string(major) + ":" + std::to_string(minor), &contents))
		return;
	std::map<std::string, std::string> properties = ParseUdevData(contents);
	auto value = [&](const char* key, std::string* out) {
		auto found = properties.find(key);
		if (found == properties.end())
			return false;
		*out = found->second;
		return true;
	};
	std::string text;
	if (value("ID_PART_ENTRY_NAME", &text))
		partition->entryName = DecodeUdevValue(text);
	if (probed)
		return;
	// udev probed the device when it appeared; what it found is what the
	// device held then. A record without ID_FS_TYPE says nothing was found
	// only when udev did probe it, which ID_FS_* or ID_PART_* tell.
	bool probedByUdev = false;
	for (const auto& [key, unused] : properties) {
		if (key.rfind("ID_FS_", 0) == 0 || key.rfind("ID_PART_ENTRY_", 0) == 0
			|| key.rfind("ID_PART_TABLE_", 0) == 0)
			probedByUdev = true;
	}
	if (!probedByUdev)
		return;
	partition->typeKnown = true;
	if (value("ID_FS_TYPE", &text))
		partition->type = text;
	partition->labelKnown = true;
	if (value("ID_FS_LABEL_ENC", &text))
		partition->label = DecodeUdevValue(text);
	else if (value("ID_FS_LABEL", &text))
		partition->label = text;
}

// The disk a partition is on: in sysfs a partition's folder sits in its
// disk's.
std::string DiskOf(const std::string& entry)
{
	std::unique_ptr<char, decltype(&std::free)> real(realpath(entry.c_str(), NULL), &std::free);
	if (real == NULL)
		return std::string();
	std::string path = real.get();
	size_t slash = path.rfind('/');
	if (slash == std::string::npos || slash == 0)
		return std::string();
	std::string parent = path.substr(0, slash);
	return parent.substr(parent.rfind('/') + 1);
}

} // namespace

std::map<std::string, std::string> ParseUdevData(const std::string& contents)
{
	std::map<std::string, std::string> properties;
	size_t start = 0;
	while (start < contents.size()) {
		size_t end = contents.find('\n', start);
		if (end == std::string::npos)
			end = contents.size();
		std::string line = contents.substr(start, end - start);
		start = end + 1;
		if (line.rfind("E:", 0) != 0)
			continue;
		size_t equals = line.find('=');
		if (equals == std::string::npos || equals == 2)
			continue;
		properties[line.substr(2, equals - 2)] = line.substr(equals + 1);
	}
	return properties;
}

std::string DecodeUdevValue(const std::string& encoded)
{
	std::string decoded;
	for (size_t i = 0; i < encoded.size(); i++) {
		if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x'
			&& isxdigit((unsigned char)encoded[i + 2]) && isxdigit((unsigned char)encoded[i + 3])) {
			decoded.push_back((char)strtoul(encoded.substr(i + 2, 2).c_str(), NULL, 16));
			i += 3;
			continue;
		}
		decoded.push_back(encoded[i]);
	}
	return decoded;
}

bool ParseSectors(const std::string& text, uint64_t* sectors)
{
	if (text.empty() || text.size() > 20)
		return false;
	uint64_t value = 0;
	for (char c : text) {
		if (c < '0' || c > '9')
			return false;
		uint64_t digit = (uint64_t)(c - '0');
		if (value > (UINT64_MAX - digit) / 10)
			return false;
		value = value * 10 + digit;
	}
	*sectors = value;
	return true;
}

std::string FormatSize(uint64_t sectors)
{
	static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB"};
	const int kLastUnit = (int)(sizeof(kUnits) / sizeof(kUnits[0])) - 1;
	// Sectors times 512 can pass 64 bits; a long double holds it exactly
	// enough for one decimal.
	long double size = (long double)sectors * 512.0L;
	int unit = 0;
	while (size >= 1024.0L && unit < kLastUnit) {
		size /= 1024.0L;
		unit++;
	}
	char text[48];
	if (unit == 0)
		snprintf(text, sizeof(text), "%llu B", (unsigned long long)(sectors * 512));
	else
		snprintf(text, sizeof(text), "%.1Lf %s", size, kUnits[unit]);
	return text;
}

// The length of the UTF-8 sequence at text[i], or 0 when it is none.
static size_t Utf8Length(const std::string& text, size_t i)
{
	unsigned char lead = (unsigned char)text[i];
	size_t length;
	uint32_t least;
	if (lead >= 0xc2 && lead <= 0xdf) {
		length = 2;
		least = 0x80;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		length = 3;
		least = 0x800;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		length = 4;
		least = 0x10000;
	} else
		return 0;
	if (i + length > text.size())
		return 0;
	uint32_t code = lead & (0x3f >> (length - 1));
	for (size_t k = 1; k < length; k++) {
		unsigned char next = (unsigned char)text[i + k];
		if ((next & 0xc0) != 0x80)
			return 0;
		code = (code << 6) | (next & 0x3f);
	}
	if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
		return 0;
	// C1 controls are as unsafe on a screen as C0 ones.
	if (code >= 0x80 && code < 0xa0)
		return 0;
	return length;
}

std::string EscapeText(const std::string& raw)
{
	std::string safe;
	for (size_t i = 0; i < raw.size();) {
		unsigned char c = (unsigned char)raw[i];
		if (c == '\\') {
			safe += "\\\\";
			i++;
			continue;
		}
		if (c >= 0x20 && c < 0x7f) {
			safe.push_back((char)c);
			i++;
			continue;
		}
		size_t length = c >= 0x80 ? Utf8Length(raw, i) : 0;
		if (length > 0) {
			safe.append(raw, i, length);
			i += length;
			continue;
		}
		// A C1 control's bytes are escaped one by one, as any other.
		char escaped[8];
		snprintf(escaped, sizeof(escaped), "\\x%02x", c);
		safe += escaped;
		i++;
	}
	return safe;
}

std::vector<Partition> ReadPartitions(const DeviceFolders& folders)
{
	std::vector<Partition> found;
	DIR* directory = opendir(folders.sysBlock.c_str());
	if (directory == NULL)
		return found;
	std::vector<std::string> names;
	while (struct dirent* entry = readdir(directory)) {
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	closedir(directory);

	for (const std::string& name : names) {
		std::string folder = folders.sysBlock + "/" + name;
		Partition partition;
		partition.name = name;
		std::string text;
		unsigned major = 0, minor = 0;
		if (!ReadAttribute(folder, "dev", &text) || !ParseDeviceNumber(text, &major, &minor))
			continue;
		if (ReadAttribute(folder, "size", &text))
			partition.sizeKnown = ParseSectors(text, &partition.sectors);
		// An empty device (a loop device with nothing behind it, a drive
		// without a disc) offers nothing to boot.
		if (partition.sizeKnown && partition.sectors == 0)
			continue;
		if (ReadAttribute(folder, "ro", &text))
			partition.readOnly = text == "1";
		if (ReadAttribute(folder, "partition", &text)) {
			uint64_t number = 0;
			if (ParseSectors(text, &number) && number <= UINT32_MAX)
				partition.number = (uint32_t)number;
			partition.disk = DiskOf(folder);
		}
		partition.isDisk = partition.disk.empty();
		if (partition.isDisk)
			partition.disk = name;
		bool probed = ProbeDevice(
			folders.devices + "/" + name, makedev(major, minor), folders.imagesAllowed, &partition);
		ReadUdev(folders.udevData, major, minor, probed, &partition);
		found.push_back(partition);
	}

	for (Partition& disk : found) {
		if (!disk.isDisk)
			continue;
		for (const Partition& other : found) {
			if (!other.isDisk && other.disk == disk.name)
				disk.hasPartitions = true;
		}
	}
	std::sort(found.begin(), found.end(), [](const Partition& a, const Partition& b) {
		if (a.disk != b.disk)
			return a.disk < b.disk;
		if (a.isDisk != b.isDisk)
			return a.isDisk;
		if (a.number != b.number)
			return a.number < b.number;
		return a.name < b.name;
	});
	return found;
}

} // namespace bootman
