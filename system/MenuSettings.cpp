// SPDX-License-Identifier: MIT
#include "MenuSettings.h"

#include <Message.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace bootman {

namespace {

// Turns a BootMenu into flat message bytes and back, and moves such bytes to and from disk.
// Writing goes from MenuToMessage through FlattenMenu to WriteFileAtomically; reading goes from
// ReadWholeFile through UnflattenMenu to MenuFromMessage, with LoadMenu joining the steps and
// sorting their failures into its results. Except for a missing file, a failed load or save leaves
// its reason in why for the caller to show.
const uint32 kMenuWhat = 'BtMn';
const uint32 kEntryWhat = 'BtEn';
const int32 kFormat = 1;

std::string Reason(const char* doing, const std::string& path, int error)
{
	return std::string(doing) + " " + path + ": " + strerror(error);
}

bool MakeFolders(const std::string& folder, std::string* why)
{
	if (folder.empty())
		return true;
	struct stat st;
	if (stat(folder.c_str(), &st) == 0) {
		if (S_ISDIR(st.st_mode))
			return true;
		*why = folder + " is not a folder";
		return false;
	}
	// Parents come first, since mkdir makes one level only: with none of /a/b/c there, the calls
	// go down to /a, whose slash at 0 stops them, then make /a, /a/b and /a/b/c.
	size_t slash = folder.rfind('/');
	if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash), why))
		return false;
	if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
		*why = Reason("cannot make the folder", folder, errno);
		return false;
	}
	return true;
}

bool WriteAll(int fd, const std::string& bytes)
{
	// One write may take only a part: if 4 of 10 bytes go out, the next turn starts at offset 4
	// with 6 left.
	size_t done = 0;
	while (done < bytes.size()) {
		ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
		if (wrote < 0 && errno == EINTR)
			continue;
		if (wrote <= 0) {
			// A write of nothing sets no errno, so one is set here; the caller builds its message
			// from errno.
			if (wrote == 0)
				errno = ENOSPC;
			return false;
		}
		done += (size_t)wrote;
	}
	return true;
}

} // namespace

void MenuToMessage(const BootMenu& menu, BMessage* message)
{
	message->MakeEmpty();
	message->what = kMenuWhat;
	message->AddInt32("format", kFormat);
	message->AddBool("installed", menu.installed);
	for (const MenuEntry& entry : menu.entries) {
		BMessage item(kEntryWhat);
		item.AddString("device", entry.device.c_str());
		item.AddString("name", entry.name.c_str());
		message->AddMessage("entry", &item);
	}
	message->AddString("default", menu.defaultDevice.c_str());
	message->AddInt32("timeout", menu.timeout);
	message->AddBool("wait forever", menu.waitForever);
}

bool MenuFromMessage(const BMessage& message, BootMenu* menu, std::string* why)
{
	int32 format = 0;
	if (message.what != kMenuWhat || message.FindInt32("format", &format) != B_OK) {
		*why = "it is not a boot menu Boot Manager wrote";
		return false;
	}
	if (format != kFormat) {
		*why = "it was written by another version of Boot Manager";
		return false;
	}
	// Filled aside and copied out only at the end, so a message refused halfway leaves *menu as
	// the caller had it.
	BootMenu read;
	const char* text = NULL;
	if (message.FindBool("installed", &read.installed) != B_OK
		|| message.FindInt32("timeout", &read.timeout) != B_OK
		|| message.FindBool("wait forever", &read.waitForever) != B_OK
		|| message.FindString("default", &text) != B_OK) {
		*why = "a part of the menu is missing";
		return false;
	}
	read.defaultDevice = text;
	if (read.timeout < 0 || read.timeout > kMaxTimeout) {
		*why = "its time before booting is out of range";
		return false;
	}
	BMessage item;
	// Entries are read by index up to the first that is not found, which keeps the order they were
	// added in. A menu without entries is accepted.
	for (int32 i = 0; message.FindMessage("entry", i, &item) == B_OK; i++) {
		const char* device = NULL;
		const char* name = NULL;
		if (item.FindString("device", &device) != B_OK || item.FindString("name", &name) != B_OK
			|| device[0] == '\0') {
			*why = "one of its entries is damaged";
			return false;
		}
		read.entries.push_back({device, std::string(name).substr(0, kMaxNameLength)});
	}
	*menu = read;
	return true;
}

std::string FlattenMenu(const BootMenu& menu)
{
	BMessage message;
	MenuToMessage(menu, &message);
	std::string bytes((size_t)message.FlattenedSize(), '\0');
	message.Flatten(bytes.data(), (ssize_t)bytes.size());
	return bytes;
}

bool UnflattenMenu(const std::string& bytes, BootMenu* menu, std::string* why)
{
	BMessage message;
	if (message.Unflatten(bytes.data(), (ssize_t)bytes.size()) != B_OK) {
		*why = "it is not a flattened message";
		return false;
	}
	return MenuFromMessage(message, menu, why);
}

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* why)
{
	// O_NONBLOCK keeps the open from waiting on a FIFO without a writer. The fstat below then
	// looks at the opened file, not at whatever the path names by that time.
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0) {
		*why = Reason("cannot open", path, errno);
		return false;
	}
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(fd);
		*why = path + " is not a plain file";
		return false;
	}
	bytes->clear();
	char buffer[8192];
	for (;;) {
		ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0) {
			*why = Reason("cannot read", path, errno);
			close(fd);
			return false;
		}
		if (got == 0)
			break;
		bytes->append(buffer, (size_t)got);
		// Checked after each read, so the limit is passed by one buffer at most; exactly 1048576
		// bytes are still accepted. On refusal, bytes keeps what was read so far.
		if (bytes->size() > kMaxSettingsSize) {
			close(fd);
			*why = path + " is far too large for a boot menu";
			return false;
		}
	}
	close(fd);
	return true;
}

LoadResult LoadMenu(const std::string& path, BootMenu* menu, std::string* bytes, std::string* why)
{
	struct stat st;
	// lstat does not follow links, so a dangling link is not taken for a missing menu: it goes on
	// to the open and ends as kUnreadable.
	if (lstat(path.c_str(), &st) != 0 && errno == ENOENT)
		return kMissing;
	if (!ReadWholeFile(path, bytes, why))
		return kUnreadable;
	if (!UnflattenMenu(*bytes, menu, why))
		return kCorrupt;
	return kLoaded;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* why)
{
	size_t slash = path.rfind('/');
	std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
	if (folder.empty())
		folder = "/";
	if (!MakeFolders(folder, why))
		return false;
	std::string pattern = path + ".new-XXXXXX";
	std::vector<char> name(pattern.begin(), pattern.end());
	name.push_back('\0');
	int fd = mkostemp(name.data(), O_CLOEXEC);
	if (fd < 0) {
		*why = Reason("cannot write in", folder, errno);
		return false;
	}
	std::string temporary = name.data();
	// mkostemp gives the file to its owner alone, hence the fchmod. The fsync must come before the
	// rename, or a crash could leave the new name on unwritten data. The reason is built before
	// close and unlink, which may change errno.
	if (fchmod(fd, 0644) != 0 || !WriteAll(fd, bytes) || fsync(fd) != 0) {
		*why = Reason("cannot write", path, errno);
		close(fd);
		unlink(temporary.c_str());
		return false;
	}
	if (close(fd) != 0) {
		*why = Reason("cannot write", path, errno);
		unlink(temporary.c_str());
		return false;
	}
	if (rename(temporary.c_str(), path.c_str()) != 0) {
		*why = Reason("cannot replace", path, errno);
		unlink(temporary.c_str());
		return false;
	}
	int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (folderFd >= 0) {
		// The new file is in place by now, so a folder that cannot be synced does not count as a
		// failed write.
		fsync(folderFd);
		close(folderFd);
	}
	return true;
}

} // namespace bootman
