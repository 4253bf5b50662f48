// SPDX-License-Identifier: MIT
// What the boot-menu manager reads and writes, without its windows: the
// partitions of a laid-out device folder, sizes and escapes as the wizard
// shows them, and the menu's settings file.
#include <Message.h>

#include "MenuSettings.h"
#include "Partitions.h"

#include "support/FakeDevices.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace tvk;

namespace {

// One row gives the text of a sector count and the size it must be shown as. A null second field
// means ParseSectors has to refuse the text.
struct SizeCase {
	const char* sysfs;
	const char* shown; // nullptr: not a size
};

// A sector is 512 bytes, so 3 of them are 1536 bytes, or 1.5 KiB. The largest uint64_t count comes
// to almost 2^73 bytes, which is 8.0 ZiB and no longer fits in 64 bits. One sector more has to be
// refused instead of wrapping to 0.
const SizeCase kSizes[] = {
	{"0", "0 B"},
	{"1", "512 B"},
	{"2", "1.0 KiB"},
	{"3", "1.5 KiB"},
	{"2097152", "1.0 GiB"},
	{"41943040", "20.0 GiB"},
	{"18446744073709551615", "8.0 ZiB"},
	{"18446744073709551616", nullptr},
	{"-1", nullptr},
	{"12a", nullptr},
	{"", nullptr},
	{" 5", nullptr},
};

TEST(BootManSizes, ShownInHumanUnitsAndNeverFromWhatIsNoSectorCount)
{
	for (const SizeCase& size : kSizes) {
		uint64_t sectors = 0;
		bool parsed = bootman::ParseSectors(size.sysfs, &sectors);
		EXPECT_EQ(parsed, size.shown != nullptr) << size.sysfs;
		// EXPECT_EQ goes on after a failure, so a refused row that was parsed by mistake would get
		// here with a null text to compare against.
		if (parsed && size.shown != nullptr) {
			EXPECT_EQ(bootman::FormatSize(sectors), size.shown) << size.sysfs;
		}
	}
}

struct EscapeCase {
	// A std::string rather than a char pointer, so that a row can hold a NUL: the length 8 in
	// "nul\0byte" keeps the bytes behind it.
	std::string raw;
	std::string shown;
};

// Well-formed UTF-8 such as c3 a9 passes through, while e2 82 lacks its third byte and is escaped
// byte by byte. c2 9b is well formed but encodes the control character U+009B, so it is escaped
// too. Its literal is split because the hex escape would otherwise swallow the 2 that follows. A
// backslash is doubled so that typed text cannot pass for an escape.
const EscapeCase kEscapes[] = {
	{"Debian", "Debian"},
	{"\x1b[31mRed\x07", "\\x1b[31mRed\\x07"},
	{"tab\there\nline", "tab\\x09here\\x0aline"},
	{"back\\slash", "back\\\\slash"},
	{"caf\xc3\xa9", "caf\xc3\xa9"},
	{"\xff\xfe", "\\xff\\xfe"},
	{"\xc2\x9b"
	 "2J",
		"\\xc2\\x9b2J"},
	{"\xe2\x82", "\\xe2\\x82"},
	{std::string("nul\0byte", 8), "nul\\x00byte"},
	{"del\x7f", "del\\x7f"},
};

TEST(BootManEscapes, ControlCharactersAndBrokenUtf8AreShownEscaped)
{
	for (const EscapeCase& escape : kEscapes)
		EXPECT_EQ(bootman::EscapeText(escape.raw), escape.shown) << escape.shown;
}

TEST(BootManUdev, RecordPropertiesAndEncodedValuesAreRead)
{
	std::map<std::string, std::string> properties = bootman::ParseUdevData(
		"S:disk/by-label/My\\x20Disk\nE:ID_FS_TYPE=ext4\nE:ID_FS_LABEL_ENC=My\\x20Disk\\x1b\n"
		"E:=nothing\nE:NOVALUE\nG:systemd");
	// The S: and G: lines, the empty key and the line without an equals sign leave no entry. The
	// count comes first because operator[] below would add a missing key.
	EXPECT_EQ(properties.size(), 2u);
	EXPECT_EQ(properties["ID_FS_TYPE"], "ext4");
	EXPECT_EQ(bootman::DecodeUdevValue(properties["ID_FS_LABEL_ENC"]), "My Disk\x1b");
	// One hex digit is no complete escape, so the text stays as it was.
	EXPECT_EQ(bootman::DecodeUdevValue("end\\x4"), "end\\x4");
}

class BootManDevices : public ::testing::Test {
protected:
	// Has to be declared before fDevices, whose initialiser takes its path; members are built in
	// order of declaration.
	TempDir fDir;
	FakeDevices fDevices{fDir.Path()};

	// Reads the partitions with all three folders pointed into the temporary directory, so the
	// machine's own devices play no part.
	std::vector<bootman::Partition> Read()
	{
		bootman::DeviceFolders folders;
		folders.sysBlock = (fDir.Path() / "sys" / "class" / "block").string();
		folders.udevData = (fDir.Path() / "run" / "udev" / "data").string();
		folders.devices = (fDir.Path() / "dev").string();
		folders.imagesAllowed = true;
		return bootman::ReadPartitions(folders);
	}
};

TEST_F(BootManDevices, DisksComeBeforeTheirPartitionsInNumberOrder)
{
	// Added out of order on purpose. Sorted as text, sda10 would come before sda2; the list must
	// go by number. loop0, with its zero sectors, is not expected in it.
	fDevices.AddDisk("sdb", 8, 16, "1000");
	fDevices.AddDisk("sda", 8, 0, "4000");
	fDevices.AddPartition("sda", "sda10", 8, 10, 10, "100");
	fDevices.AddPartition("sda", "sda2", 8, 2, 2, "100");
	fDevices.AddDisk("loop0", 7, 0, "0");
	std::vector<std::string> names;
	for (const bootman::Partition& partition : Read())
		names.push_back(partition.name + (partition.isDisk ? "/disk" : "@" + partition.disk));
	EXPECT_EQ(names, (std::vector<std::string>{"sda/disk", "sda2@sda", "sda10@sda", "sdb/disk"}));
}

TEST_F(BootManDevices, WhatNeitherTheDeviceNorUdevTellsIsUnknown)
{
	fDevices.AddDisk("sda", 8, 0, "-1");
	fDevices.AddPartition("sda", "sda1", 8, 1, 1, "2048");
	fDevices.SetUdev(8, 1, {"ID_FS_TYPE=vfat", "ID_FS_LABEL_ENC=EFI\\x20System"});
	fDevices.AddPartition("sda", "sda2", 8, 2, 2, "2048");
	// The record has a partition entry but no ID_FS_TYPE, which must read as a known, empty type
	// and not as an unknown one.
	fDevices.SetUdev(8, 2, {"ID_PART_ENTRY_NUMBER=2"});
	// udev knows sda3 but did not look into it; sda4 it does not know.
	fDevices.AddPartition("sda", "sda3", 8, 3, 3, "2048");
	fDevices.SetUdev(8, 3, {"ID_PATH=pci-0000:00:1f.2-ata-1", "DEVTYPE=partition"});
	fDevices.AddPartition("sda", "sda4", 8, 4, 4, "2048");
	std::vector<bootman::Partition> found = Read();
	// An ASSERT, as the indexes below rely on it: the disk is at 0 and sda1 to sda4 are at 1 to 4.
	ASSERT_EQ(found.size(), 5u);
	EXPECT_FALSE(found[0].sizeKnown);
	EXPECT_TRUE(found[1].typeKnown);
	EXPECT_EQ(found[1].type, "vfat");
	EXPECT_EQ(found[1].label, "EFI System");
	// udev probed sda2 and found no file system on it.
	EXPECT_TRUE(found[2].typeKnown);
	EXPECT_EQ(found[2].type, "");
	for (int i : {3, 4}) {
		EXPECT_FALSE(found[i].typeKnown) << found[i].name;
		EXPECT_FALSE(found[i].labelKnown) << found[i].name;
	}
}

TEST_F(BootManDevices, ADeviceThatOpensIsReadByLibblkid)
{
	if (!MissingPrograms({"mkswap"}).empty())
		GTEST_SKIP() << "needs mkswap";
	fDevices.AddDisk("vdb", 254, 16, "2048");
	// udev's record says otherwise: what the device holds now wins.
	fDevices.SetUdev(254, 16, {"ID_FS_TYPE=ext4", "ID_FS_LABEL=Stale"});
	// 1 MiB, the same as the 2048 sectors of 512 bytes the disk was added with.
	WriteFile(fDevices.Node("vdb"), std::string(1024 * 1024, '\0'));
	ToolOutput made = RunTool({"mkswap", "-L", "Swap\x1b", fDevices.Node("vdb").string()}, {});
	ASSERT_TRUE(made.Ok()) << made.err;
	std::vector<bootman::Partition> found = Read();
	ASSERT_EQ(found.size(), 1u);
	EXPECT_EQ(found[0].type, "swap");
	// The label keeps its raw escape byte here; making it printable is left to EscapeText.
	EXPECT_EQ(found[0].label, "Swap\x1b");
}

// A menu that reads back without complaint. The refusal test starts from it and spoils one thing
// at a time.
bootman::BootMenu SampleMenu()
{
	bootman::BootMenu menu;
	menu.installed = true;
	menu.entries = {{"sda1", "Debian 12"}, {"sdb2", "BeOS"}};
	menu.defaultDevice = "sdb2";
	menu.timeout = 12;
	menu.waitForever = true;
	return menu;
}

TEST(BootManSettings, AMenuFlattensAndComesBackAsItWas)
{
	bootman::BootMenu back;
	std::string why;
	ASSERT_TRUE(bootman::UnflattenMenu(bootman::FlattenMenu(SampleMenu()), &back, &why)) << why;
	EXPECT_TRUE(back.installed);
	ASSERT_EQ(back.entries.size(), 2u);
	EXPECT_EQ(back.entries[0].device, "sda1");
	EXPECT_EQ(back.entries[0].name, "Debian 12");
	EXPECT_EQ(back.entries[1].name, "BeOS");
	EXPECT_EQ(back.defaultDevice, "sdb2");
	EXPECT_EQ(back.timeout, 12);
	EXPECT_TRUE(back.waitForever);
}

TEST(BootManSettings, WhatIsNoMenuIsRefused)
{
	std::string good = bootman::FlattenMenu(SampleMenu());
	// A well-formed message with a different what code, so that it is refused for what it is and
	// not for broken bytes.
	BMessage other('Othr');
	other.AddInt32("format", 1);
	std::string otherBytes(other.FlattenedSize(), '\0');
	other.Flatten(otherBytes.data(), otherBytes.size());
	bootman::BootMenu late = SampleMenu();
	// FlattenMenu still writes this value; it is reading it back that must fail, where the
	// sample's 12 passes.
	late.timeout = 31;
	const std::pair<const char*, std::string> cases[] = {
		{"empty", ""},
		{"truncated", good.substr(0, good.size() - 3)},
		{"noise", std::string(200, '\x5a')},
		{"another message", otherBytes},
		{"time out of range", bootman::FlattenMenu(late)},
	};
	for (const auto& [name, bytes] : cases) {
		bootman::BootMenu menu;
		std::string why;
		EXPECT_FALSE(bootman::UnflattenMenu(bytes, &menu, &why)) << name;
		EXPECT_FALSE(why.empty()) << name;
	}
}

TEST(BootManSettings, WrittenWholeOrNotAtAll)
{
	TempDir dir;
	// None of these three folders exists yet in the new temporary directory, so the first write
	// has to make them.
	fs::path path = dir.Path() / "config" / "settings" / "bootman" / "menu";
	std::string why;
	ASSERT_TRUE(bootman::WriteFileAtomically(path.string(), "first", &why)) << why;
	ASSERT_TRUE(bootman::WriteFileAtomically(path.string(), "second", &why)) << why;
	EXPECT_EQ(ReadFile(path), "second");
	// Just the menu itself may be left in the folder, with no temporary file beside it after two
	// writes.
	EXPECT_EQ(
		std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);

	// A folder where the file's folder should be: nothing is written.
	WriteFile(dir.Path() / "blocked", "mine");
	// "blocked" is a plain file, so no folder of that name can be made. The reason must name it,
	// and its content must survive.
	EXPECT_FALSE(
		bootman::WriteFileAtomically((dir.Path() / "blocked" / "menu").string(), "x", &why));
	EXPECT_NE(why.find("blocked"), std::string::npos) << why;
	EXPECT_EQ(ReadFile(dir.Path() / "blocked"), "mine");
}

} // namespace
