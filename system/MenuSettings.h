// SPDX-License-Identifier: MIT
// The boot menu as Boot Manager keeps it: a flattened BMessage in the
// volume's settings folder, and the backup of it the user names.
#ifndef BOOTMAN_MENU_SETTINGS_H
#define BOOTMAN_MENU_SETTINGS_H

#include <SupportDefs.h>

#include <string>
#include <vector>

class BMessage;

namespace bootman {

struct MenuEntry {
	std::string device; // the kernel's name of the partition
	std::string name; // what the menu shows for it
};

struct BootMenu {
	bool installed = false;
	std::vector<MenuEntry> entries;
	std::string defaultDevice;
	int32 timeout = 5; // seconds, 0 to kMaxTimeout
	bool waitForever = false;
};

const int32 kMaxTimeout = 30;
// A name in the menu is one line of a few words.
const size_t kMaxNameLength = 63;
// A settings file or a backup is a few hundred bytes; one far larger is none.
const size_t kMaxSettingsSize = 1024 * 1024;

void MenuToMessage(const BootMenu& menu, BMessage* message);
// False, with the reason, when the message is not a boot menu.
bool MenuFromMessage(const BMessage& message, BootMenu* menu, std::string* why);

std::string FlattenMenu(const BootMenu& menu);
bool UnflattenMenu(const std::string& bytes, BootMenu* menu, std::string* why);

enum LoadResult { kLoaded, kMissing, kUnreadable, kCorrupt };

// Reads the file at path; bytes holds what it held, whatever the result
// other than kMissing and kUnreadable.
LoadResult LoadMenu(const std::string& path, BootMenu* menu, std::string* bytes, std::string* why);

// Reads a regular file of at most kMaxSettingsSize bytes.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* why);

// Replaces path with bytes so that a crash or a full disk leaves either the
// old file or the new one whole: a temporary file beside it, written and
// synced, then renamed over it, and the folder synced. Makes the folders up
// to it when missing.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* why);

} // namespace bootman

#endif
