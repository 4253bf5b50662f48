// SPDX-License-Identifier: MIT
// bootman: the boot-menu manager. A short wizard installs or uninstalls the
// boot menu of this BeOS volume: which of the computer's partitions it shows,
// under which names, which one it boots by default and after how long. The
// menu lives in the volume's settings folder; the computer's disks and its
// own boot loader are only ever read.

#include <Alert.h>
#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <Slider.h>
#include <StringView.h>
#include <TextControl.h>
#include <View.h>
#include <Window.h>

#include "MenuSettings.h"
#include "Partitions.h"

#include <link.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

using bootman::BootMenu;
using bootman::MenuEntry;
using bootman::Partition;

// Runs a wizard in one window whose pages are built, read and thrown away in turn. The constructor
// loads the saved menu, then the devices, and merges both into fRows. Next goes to
// MessageReceived, which has _Collect copy the controls into the choice fields, _Check judge them,
// and _ShowPage build the following page from those fields; the choices live there because the
// controls die with their page. Nothing is written before the summary page, where _Write calls
// _Install or _Uninstall. Free functions turn partitions into text and hold paths to the volume.
static const char* kSignature = "application/x-vnd.Be-bootman";
static const char* kTitle = "Boot Manager";
static const char* kVolume = "/boot";
static const char* kHome = "/boot/home";
static const char* kSettingsPath = "/boot/home/config/settings/bootman/menu";
// Where a damaged menu's bytes are kept when an uninstall replaces it.
static const char* kDamagedPath = "/boot/home/config/settings/bootman/menu.damaged";
static const char* kDefaultBackup = "/boot/home/bootman.backup";

static const char* kChooseHeading = "Welcome to Boot Manager";
static const char* kChooseText = "What would you like to do?";
static const char* kInstallLabel = "Install the boot menu";
static const char* kUninstallLabel = "Uninstall the boot menu";
static const char* kPartitionsHeading = "Choose the partitions the menu shows, and name them";
static const char* kNoPartitions = "No disks or partitions were found on this computer.";
static const char* kDefaultHeading = "Choose what the menu boots, and when";
static const char* kDefaultText = "Boot by default:";
static const char* kDefaultMenu = "Default entry";
static const char* kTimeLabel = "Time before it boots the default";
static const char* kWaitLabel = "Wait indefinitely (until a choice is made)";
static const char* kBackupHeading = "Save a backup of the current menu";
static const char* kBackupText = "Before it writes, Boot Manager saves the current menu to:";
static const char* kRestoreHeading = "Uninstall the boot menu";
static const char* kRestoreLabel = "Restore the menu saved in the backup:";
static const char* kSummaryHeading = "Ready to write the boot menu";
static const char* kDoneHeading = "Finished";
static const char* kUntouched = "Nothing outside this BeOS volume was changed:";
static const char* kUntouchedWhat = "your computer's disks and its boot loader are as they were.";
static const char* kUnknown = "unknown";
static const char* kNextLabel = "Next";
static const char* kBackLabel = "Back";
static const char* kCancelLabel = "Cancel";
static const char* kCloseLabel = "Close";
static const char* kEarlierLabel = "Earlier";
static const char* kMoreLabel = "More";
static const char* kOkLabel = "OK";

// BRect edges are inclusive, so a right edge of 579 makes the window 580 pixels wide.
static const float kWidth = 579;
static const float kHeight = 389;
static const float kMargin = 12;
static const float kLineHeight = 18;
static const float kRowHeight = 26;
// Eight rows of 26 under a heading of 22 end at 230, clear of the pager, which starts at 281 on a
// page whose bottom is 303. A larger count or row height has to keep that gap.
static const int32 kRowsPerPage = 8;

enum {
	MSG_NEXT = 'Next',
	MSG_BACK = 'Back',
	MSG_CANCEL = 'Cncl',
	MSG_EARLIER = 'Erlr',
	MSG_MORE = 'More',
	MSG_WAIT = 'Wait',
	// Sent by controls that need no answer when clicked; their values are read later by _Collect.
	MSG_CHOICE = 'Chse'
};

// The order is the wizard's order: Next and Back add or take one from the current page, so a new
// page must be put where it is to appear.
enum Page { kChoosePage, kPartitionsPage, kDefaultPage, kBackupPage, kSummaryPage, kDonePage };

// A one-line entry without a label of its own: its column or the line above
// says what it is for.
static BTextControl* NewField(BRect frame, const char* name, const char* text)
{
	BTextControl* field = new BTextControl(frame, name, NULL, text, NULL);
	field->SetDivider(0);
	return field;
}

// The time before the default boots, as the slider says it.
class TimeSlider : public BSlider {
public:
	TimeSlider(BRect frame, const char* name, int32 value)
		: BSlider(frame, name, kTimeLabel, NULL, 0, bootman::kMaxTimeout)
	{
		SetLimitLabels("0 s", "30 s");
		SetHashMarks(B_HASH_MARKS_BOTTOM);
		// Seven marks over 0 to 30 put one at every 5 seconds; a change of kMaxTimeout needs a new
		// count and a new limit label.
		SetHashMarkCount(7);
		SetValue(value);
	}

	virtual const char* UpdateText() const
	{
		// The caller gets a pointer into the slider itself, so the text must outlive this call;
		// the buffer is mutable because the method is const.
		snprintf(fText, sizeof(fText), "%d s", (int)Value());
		return fText;
	}

private:
	mutable char fText[16];
};

// A line of the partition list: a partition the menu can show, or a disk
// that only holds them.
struct Row {
	Partition device;
	bool present = true; // on this computer now, not only in the saved menu
	// False for a disk that holds partitions. Such a row gets no check box and no name field, and
	// _Chosen passes over it.
	bool choosable = true;
	bool chosen = false;
	// The name as typed or suggested; it goes into the menu unchanged and is escaped only where it
	// is shown as a line of text.
	std::string name;
};

static std::string TypeText(const Partition& partition)
{
	// Unknown and none differ: unknown means nobody could look, while a known but empty type means
	// a look found no file system.
	if (!partition.typeKnown)
		return kUnknown;
	return partition.type.empty() ? "none" : bootman::EscapeText(partition.type);
}

static std::string LabelText(const Partition& partition)
{
	if (!partition.labelKnown)
		return kUnknown;
	return partition.label.empty() ? "none" : bootman::EscapeText(partition.label);
}

static std::string SizeText(const Partition& partition)
{
	return partition.sizeKnown ? bootman::FormatSize(partition.sectors) : kUnknown;
}

static std::string SuggestedName(const Partition& partition)
{
	// The file system's label is preferred, then the partition table's name, and last the kernel's
	// name.
	std::string name;
	if (partition.labelKnown && !partition.label.empty())
		name = bootman::EscapeText(partition.label);
	else if (!partition.entryName.empty())
		name = bootman::EscapeText(partition.entryName);
	else
		name = bootman::EscapeText(partition.name);
	// Cut after escaping, because escaping lengthens: 20 bytes that are not UTF-8 become 80
	// characters, of which 63 stay. A suggestion therefore passes the length test in _Check.
	return name.substr(0, bootman::kMaxNameLength);
}

// Whether the folder a file of the volume would be written in really lies on
// the volume: the nearest folder of its path that exists, links resolved.
static bool StaysOnVolume(const std::string& path)
{
	// The path must be absolute, since each turn of the loop shortens the folder at a slash. For
	// /boot/home/new/file without a folder "new", the first realpath fails and /boot/home is tried
	// next.
	std::string folder = path.substr(0, path.rfind('/'));
	while (!folder.empty()) {
		char* real = realpath(folder.c_str(), NULL);
		if (real != NULL) {
			std::string resolved = real;
			free(real);
			// The added slash keeps a sibling such as /bootx from matching /boot.
			return resolved == kVolume || resolved.rfind(std::string(kVolume) + "/", 0) == 0;
		}
		folder = folder.substr(0, folder.rfind('/'));
	}
	return false;
}

// Where the user's file name leads, held to the volume: a relative name is
// in the home folder, and nothing may lead out of /boot.
static bool VolumePath(const std::string& typed, std::string* path, std::string* why)
{
	// Works on a copy; *path is set only when every test has passed, so a refused name leaves it
	// alone.
	std::string name = typed;
	if (name.empty()) {
		*why = "Give the backup a file name.";
		return false;
	}
	// A plain "bootman.backup" becomes /boot/home/bootman.backup here, so the tests below see one
	// absolute form.
	if (name[0] != '/')
		name = std::string(kHome) + "/" + name;
	std::string prefix = std::string(kVolume) + "/";
	if (name.compare(0, prefix.size(), prefix) != 0) {
		*why = "The backup must be kept on this BeOS volume, under /boot.";
		return false;
	}
	// The prefix test above compares text only, and /boot/../etc/x would pass it. Here each part
	// between slashes is compared as a whole, so ".." is refused while a name like "a..b" is
	// allowed.
	size_t start = 0;
	while (start <= name.size()) {
		size_t end = name.find('/', start);
		if (end == std::string::npos)
			end = name.size();
		std::string part = name.substr(start, end - start);
		if (part == "..") {
			*why = "The backup's file name may not lead out of its folder with \"..\".";
			return false;
		}
		start = end + 1;
	}
	// name cannot be empty here, as it starts with /boot/, so back() is valid.
	if (name.back() == '/') {
		*why = "The backup needs a file name, not only a folder.";
		return false;
	}
	if (name == kSettingsPath) {
		*why = "The backup cannot be the boot menu itself.";
		return false;
	}
	// Last, because it asks the file system: a link inside /boot can lead elsewhere though the
	// text of the path looks right.
	if (!StaysOnVolume(name)) {
		*why = "The backup's folder leads out of this BeOS volume through a link.";
		return false;
	}
	*path = name;
	return true;
}

// In a build for the tests, TVK_BOOTMAN_DEVICES names a folder laid out as
// /sys/class/block, /run/udev/data and /dev are, and the wizard reads the
// devices there; only while it runs on the kit of that build tree, so that
// no installed copy ever reads another computer's devices than its own.
#ifdef BOOTMAN_DEVICES_FROM_ENVIRONMENT
static int FindKit(struct dl_phdr_info* info, size_t, void* data)
{
	// Called once for each loaded object. Returning 0 keeps the walk going, and the kit is known
	// by the 9 characters "/libbe.so" that end its path.
	std::string name = info->dlpi_name != NULL ? info->dlpi_name : "";
	if (name.size() >= 9 && name.compare(name.size() - 9, 9, "/libbe.so") == 0)
		*static_cast<std::string*>(data) = name;
	return 0;
}

static bool KitInBuildTree()
{
	std::string kit;
	dl_iterate_phdr(FindKit, &kit);
	// Both paths are resolved before they are compared, so links do not matter. If either cannot
	// be resolved the answer is no, and free takes the NULL.
	char* real = kit.empty() ? NULL : realpath(kit.c_str(), NULL);
	char* tree = realpath(BOOTMAN_DEVICES_FROM_ENVIRONMENT, NULL);
	bool inside =
		real != NULL && tree != NULL && std::string(real).rfind(std::string(tree) + "/", 0) == 0;
	free(real);
	free(tree);
	return inside;
}
#endif

static bootman::DeviceFolders Folders()
{
	bootman::DeviceFolders folders;
#ifdef BOOTMAN_DEVICES_FROM_ENVIRONMENT
	const char* laidOut = getenv("TVK_BOOTMAN_DEVICES");
	// All three must hold: the variable is set, its path is absolute, and the kit comes from the
	// build tree. Otherwise the system's own folders from DeviceFolders stay in use.
	if (laidOut != NULL && laidOut[0] == '/' && KitInBuildTree()) {
		folders.sysBlock = std::string(laidOut) + "/sys/class/block";
		folders.udevData = std::string(laidOut) + "/run/udev/data";
		folders.devices = std::string(laidOut) + "/dev";
		folders.imagesAllowed = true;
	}
#endif
	return folders;
}

class BootManWindow : public BWindow {
public:
	BootManWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	// Why the saved menu could not be read; empty when it could, or when
	// there is none.
	const std::string& Warning() const { return fWarning; }

private:
	void _LoadMenu();
	void _ReadDevices();
	void _ShowPage(Page page);
	void _Collect();
	bool _Check();
	void _Write();
	bool _Install(std::string* why);
	bool _Uninstall(std::string* why);

	void _BuildChoose(BView* page);
	void _BuildPartitions(BView* page);
	void _BuildDefault(BView* page);
	void _BuildBackup(BView* page);
	void _BuildSummary(BView* page);
	void _BuildDone(BView* page);

	BStringView* _AddLine(BView* page, float* y, const std::string& text, float indent = 0);
	void _AddPager(BView* page, float y, int32 first, int32 count, const char* what);
	std::vector<int32> _Chosen() const;
	void _Alert(const std::string& text);

	// What the user chose so far.
	std::vector<Row> fRows;
	bool fInstall;
	std::string fDefault;
	int32 fTimeout;
	bool fWait;
	// Holds what was typed until _Check replaces it with the full path from VolumePath.
	// fRestorePath works the same way for an uninstall.
	std::string fBackupPath;
	bool fRestore;
	std::string fRestorePath;

	// The menu as it was found, kept for the backup whatever it held.
	BootMenu fSaved;
	// Also true for a damaged menu, whose bytes can still be backed up though fSaved holds only
	// defaults.
	bool fHaveSaved;
	bool fSavedDamaged;
	// The file's exact bytes rather than a fresh flattening of fSaved, so that the backup equals
	// what was on disk. Empty when the file is missing or could not be read.
	std::string fSavedBytes;
	std::string fWarning;

	Page fPage;
	// Index in fRows of the first row shown; it moves in steps of kRowsPerPage and is kept when
	// the user leaves the page and returns.
	int32 fFirstRow;

	// The current page and the controls on it.
	BView* fPanel;
	BStringView* fHeading;
	// The pointers to page controls below point into this view, and are valid only until _ShowPage
	// deletes it.
	BView* fPageView;
	BButton* fBack;
	BButton* fNext;
	BButton* fCancel;
	BRadioButton* fInstallRadio;
	// Each pair ties a control to its index in fRows, since a page shows only some of the rows and
	// some rows have no control.
	std::vector<std::pair<int32, BCheckBox*>> fRowBoxes;
	std::vector<std::pair<int32, BTextControl*>> fRowNames;
	BMenuField* fDefaultField;
	std::vector<int32> fDefaultRows; // the row of each item of its menu
	TimeSlider* fSlider;
	BCheckBox* fWaitBox;
	BTextControl* fPathField;
	BCheckBox* fRestoreBox;
};

BootManWindow::BootManWindow()
	: BWindow(BRect(220, 120, 220 + kWidth, 120 + kHeight), kTitle, B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	  fInstall(true),
	  fTimeout(5),
	  fWait(false),
	  fBackupPath(kDefaultBackup),
	  fRestore(true),
	  fRestorePath(kDefaultBackup),
	  fHaveSaved(false),
	  fSavedDamaged(false),
	  fPage(kChoosePage),
	  fFirstRow(0),
	  fPageView(NULL)
{
	fPanel = new BView(Bounds(), "panel", B_FOLLOW_ALL_SIDES, 0);
	fPanel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(fPanel);

	fHeading = new BStringView(
		BRect(kMargin, 10, kWidth - kMargin, 10 + kLineHeight), "heading", kChooseHeading);
	fPanel->AddChild(fHeading);

	float top = kHeight - kMargin - 24;
	fCancel = new BButton(BRect(kMargin, top, kMargin + 75, top + 24), "cancel", kCancelLabel,
		new BMessage(MSG_CANCEL));
	fPanel->AddChild(fCancel);
	fNext = new BButton(BRect(kWidth - kMargin - 75, top, kWidth - kMargin, top + 24), "next",
		kNextLabel, new BMessage(MSG_NEXT));
	fPanel->AddChild(fNext);
	fBack = new BButton(BRect(kWidth - kMargin - 160, top, kWidth - kMargin - 85, top + 24), "back",
		kBackLabel, new BMessage(MSG_BACK));
	fPanel->AddChild(fBack);
	fNext->MakeDefault(true);

	// The order matters: _ReadDevices matches devices against the entries _LoadMenu found, and
	// _ShowPage uses the buttons and heading made above. _ShowPage also gives the page's control
	// pointers their first values.
	_LoadMenu();
	_ReadDevices();
	_ShowPage(kChoosePage);
}

void BootManWindow::_LoadMenu()
{
	std::string why;
	switch (bootman::LoadMenu(kSettingsPath, &fSaved, &fSavedBytes, &why)) {
		case bootman::kMissing:
			return;
		case bootman::kLoaded:
			fHaveSaved = true;
			// Within 0 to kMaxTimeout, as MenuFromMessage refuses a menu with any other time, so
			// it fits the slider.
			fTimeout = fSaved.timeout;
			fWait = fSaved.waitForever;
			fDefault = fSaved.defaultDevice;
			return;
		case bootman::kUnreadable:
			fWarning = "The boot menu saved in " + std::string(kSettingsPath) + " cannot be read ("
				+ bootman::EscapeText(why)
				+ ").\n\nThe file is left as it is. The choices below start from the defaults.";
			// A read that failed midway may have left a part of the file here, which must not pass
			// for the whole.
			fSavedBytes.clear();
			return;
		case bootman::kCorrupt:
			fWarning = "The boot menu saved in " + std::string(kSettingsPath)
				+ " is damaged: " + why
				+ ".\n\nThe file is left as it is. The choices below start from the defaults; "
				  "installing saves it to the backup before replacing it.";
			fHaveSaved = true; // its bytes go to the backup, as they are
			fSavedDamaged = true;
			fSaved = BootMenu();
			return;
	}
}

void BootManWindow::_ReadDevices()
{
	for (const Partition& partition : bootman::ReadPartitions(Folders())) {
		Row row;
		row.device = partition;
		// A disk without partitions stays choosable, as it may hold a file system itself.
		row.choosable = !(partition.isDisk && partition.hasPartitions);
		row.name = SuggestedName(partition);
		// The saved name wins over the suggested one, so a user's earlier naming survives. If the
		// menu lists a device twice, the later entry's name is kept.
		for (const MenuEntry& entry : fSaved.entries) {
			if (entry.device == partition.name && row.choosable) {
				row.chosen = true;
				row.name = entry.name;
			}
		}
		fRows.push_back(row);
	}
	// What the saved menu shows but this computer lacks now stays on offer.
	for (const MenuEntry& entry : fSaved.entries) {
		// Rows added by this loop count too, so a device saved twice gets one row. A disk that now
		// holds partitions does not count as found, and its saved entry gets a row of its own.
		bool found = false;
		for (const Row& row : fRows)
			found = found || (row.choosable && row.device.name == entry.device);
		if (found)
			continue;
		// Size, type and label stay unknown in this row; only the saved entry speaks for it. It
		// starts out chosen, so the entry is kept unless the user clears its box.
		Row row;
		row.device.name = entry.device;
		row.device.disk = entry.device;
		row.present = false;
		row.chosen = true;
		row.name = entry.name;
		fRows.push_back(row);
	}
}

// Gives indices into fRows in list order. _Install writes the entries in this order too, whatever
// order the saved menu had.
std::vector<int32> BootManWindow::_Chosen() const
{
	std::vector<int32> chosen;
	for (int32 i = 0; i < (int32)fRows.size(); i++) {
		if (fRows[i].choosable && fRows[i].chosen)
			chosen.push_back(i);
	}
	return chosen;
}

void BootManWindow::_Alert(const std::string& text)
{
	BAlert* alert =
		new BAlert(kTitle, text.c_str(), kOkLabel, NULL, NULL, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	// Go waits for the button, and the alert deletes itself when it closes, so it must not be
	// touched afterwards.
	alert->Go();
}

// Adds one line at *y and moves *y down by kLineHeight, so calls in a row stack their lines. The
// page owns the view that is returned.
BStringView* BootManWindow::_AddLine(BView* page, float* y, const std::string& text, float indent)
{
	BStringView* line = new BStringView(
		BRect(indent, *y, page->Bounds().right, *y + kLineHeight - 1), NULL, text.c_str());
	page->AddChild(line);
	*y += kLineHeight;
	return line;
}

void BootManWindow::_AddPager(BView* page, float y, int32 first, int32 count, const char* what)
{
	if (count <= kRowsPerPage)
		return;
	// With first 8 and count 20, last is 16 and the text reads "Partitions 9 to 16 of 20"; first
	// counts from 0, hence the one added.
	int32 last = first + kRowsPerPage < count ? first + kRowsPerPage : count;
	char text[96];
	snprintf(text, sizeof(text), "%s %d to %d of %d", what, (int)first + 1, (int)last, (int)count);
	page->AddChild(new BStringView(BRect(0, y + 3, 250, y + 3 + kLineHeight), "pager", text));
	float right = page->Bounds().right;
	BButton* more = new BButton(
		BRect(right - 75, y, right, y + 22), "more", kMoreLabel, new BMessage(MSG_MORE));
	BButton* earlier = new BButton(BRect(right - 160, y, right - 85, y + 22), "earlier",
		kEarlierLabel, new BMessage(MSG_EARLIER));
	page->AddChild(earlier);
	page->AddChild(more);
	// Disabling the buttons at both ends is what keeps fFirstRow within the list, as the handler
	// itself checks only the lower end.
	earlier->SetEnabled(first > 0);
	more->SetEnabled(last < count);
}

// Replaces the page with a newly built one. Whatever the old controls hold is lost, so callers run
// _Collect first.
void BootManWindow::_ShowPage(Page page)
{
	if (fPageView != NULL) {
		fPageView->RemoveSelf();
		delete fPageView;
	}
	// These pointed at controls just deleted with their page. _Collect takes NULL, or an empty
	// list, to mean that a control is not on the current page.
	fRowBoxes.clear();
	fRowNames.clear();
	fDefaultField = NULL;
	fDefaultRows.clear();
	fInstallRadio = NULL;
	fSlider = NULL;
	fWaitBox = NULL;
	fPathField = NULL;
	fRestoreBox = NULL;

	fPage = page;
	fPageView = new BView(
		BRect(kMargin, 40, kWidth - kMargin, kHeight - kMargin - 34), "page", B_FOLLOW_NONE, 0);
	fPageView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fPanel->AddChild(fPageView);

	switch (page) {
		case kChoosePage:
			_BuildChoose(fPageView);
			break;
		case kPartitionsPage:
			_BuildPartitions(fPageView);
			break;
		case kDefaultPage:
			_BuildDefault(fPageView);
			break;
		case kBackupPage:
			_BuildBackup(fPageView);
			break;
		case kSummaryPage:
			_BuildSummary(fPageView);
			break;
		case kDonePage:
			_BuildDone(fPageView);
			break;
	}

	// Once the menu is written there is nothing to go back to or cancel, so the last page leaves
	// only Next, labelled Close.
	fBack->SetEnabled(page != kChoosePage && page != kDonePage);
	fCancel->SetEnabled(page != kDonePage);
	if (page == kSummaryPage)
		fNext->SetLabel(fInstall ? "Install" : "Uninstall");
	else if (page == kDonePage)
		fNext->SetLabel(kCloseLabel);
	else
		fNext->SetLabel(kNextLabel);
}

void BootManWindow::_BuildChoose(BView* page)
{
	fHeading->SetText(kChooseHeading);
	float y = 0;
	_AddLine(page, &y, "Boot Manager puts a menu in front of this BeOS volume's start, so that");
	_AddLine(page, &y, "you can choose which of your computer's partitions to boot.");
	y += 10;
	_AddLine(page, &y, kChooseText);
	y += 4;
	fInstallRadio = new BRadioButton(
		BRect(10, y, 300, y + 19), "install", kInstallLabel, new BMessage(MSG_CHOICE));
	page->AddChild(fInstallRadio);
	// Radio buttons under one parent switch each other off, so _Collect needs to look at
	// fInstallRadio alone.
	BRadioButton* uninstall = new BRadioButton(
		BRect(10, y + 24, 300, y + 43), "uninstall", kUninstallLabel, new BMessage(MSG_CHOICE));
	page->AddChild(uninstall);
	(fInstall ? fInstallRadio : uninstall)->SetValue(B_CONTROL_ON);
	y += 56;
	std::string state;
	// A damaged menu counts as not installed here, since fSaved was reset to its defaults.
	if (fHaveSaved && fSaved.installed)
		state = "The boot menu is installed, with " + std::to_string(fSaved.entries.size())
			+ (fSaved.entries.size() == 1 ? " entry." : " entries.");
	else
		state = "The boot menu is not installed.";
	_AddLine(page, &y, state);
}

void BootManWindow::_BuildPartitions(BView* page)
{
	fHeading->SetText(kPartitionsHeading);
	float y = 0;
	// No boxes are made in this case; Next then stops in _Check, because no row is chosen.
	if (fRows.empty()) {
		_AddLine(page, &y, kNoPartitions);
		_AddLine(page, &y, "There is nothing the menu could show; go back, or cancel.");
		return;
	}
	const float columns[] = {0, 100, 180, 250, 370};
	const char* titles[] = {"Partition", "Size", "Type", "Label", "Name in the menu"};
	for (int i = 0; i < 5; i++) {
		page->AddChild(new BStringView(
			BRect(columns[i], y, columns[i] + 110, y + kLineHeight - 1), NULL, titles[i]));
	}
	y += kLineHeight + 4;
	int32 count = (int32)fRows.size();
	// The last page may be short: with fFirstRow 8 and 11 rows, last is 11 and three rows are
	// shown.
	int32 last = fFirstRow + kRowsPerPage < count ? fFirstRow + kRowsPerPage : count;
	float right = page->Bounds().right;
	for (int32 i = fFirstRow; i < last; i++) {
		const Row& row = fRows[i];
		std::string name = bootman::EscapeText(row.device.name);
		// Left out of fRowBoxes and fRowNames, so _Collect never touches this row.
		if (!row.choosable) {
			page->AddChild(new BStringView(BRect(0, y + 2, right, y + 2 + kLineHeight), NULL,
				("Disk " + name + ", " + SizeText(row.device)).c_str()));
			y += kRowHeight;
			continue;
		}
		BMessage* toggled = new BMessage(MSG_CHOICE);
		BCheckBox* box =
			new BCheckBox(BRect(0, y + 2, columns[1] - 6, y + 21), NULL, name.c_str(), toggled);
		box->SetValue(row.chosen ? B_CONTROL_ON : B_CONTROL_OFF);
		page->AddChild(box);
		fRowBoxes.push_back({i, box});
		std::string size = row.present ? SizeText(row.device) : "not found now";
		page->AddChild(new BStringView(
			BRect(columns[1], y + 2, columns[2] - 6, y + 2 + kLineHeight), NULL, size.c_str()));
		if (row.present) {
			page->AddChild(
				new BStringView(BRect(columns[2], y + 2, columns[3] - 6, y + 2 + kLineHeight), NULL,
					TypeText(row.device).c_str()));
			page->AddChild(
				new BStringView(BRect(columns[3], y + 2, columns[4] - 6, y + 2 + kLineHeight), NULL,
					LabelText(row.device).c_str()));
		}
		BTextControl* field = NewField(BRect(columns[4], y, right, y + 21),
			("name of " + row.device.name).c_str(), row.name.c_str());
		page->AddChild(field);
		fRowNames.push_back({i, field});
		y += kRowHeight;
	}
	_AddPager(page, page->Bounds().bottom - 22, fFirstRow, count, "Partitions");
}

void BootManWindow::_BuildDefault(BView* page)
{
	fHeading->SetText(kDefaultHeading);
	float y = 4;
	std::vector<int32> chosen = _Chosen();
	// The default may have been unchecked on the page before, or none may be set yet. The first
	// chosen row then takes its place, so that the menu never names a default it does not show.
	bool defaultChosen = false;
	for (int32 index : chosen)
		defaultChosen = defaultChosen || fRows[index].device.name == fDefault;
	if (!defaultChosen && !chosen.empty())
		fDefault = fRows[chosen[0]].device.name;

	BPopUpMenu* menu = new BPopUpMenu(kDefaultMenu);
	for (int32 index : chosen) {
		const Row& row = fRows[index];
		std::string label =
			bootman::EscapeText(row.name) + " (" + bootman::EscapeText(row.device.name) + ")";
		BMenuItem* item = new BMenuItem(label.c_str(), new BMessage(MSG_CHOICE));
		menu->AddItem(item);
		item->SetMarked(row.device.name == fDefault);
		// Kept in step with the menu's items: item k stands for row fDefaultRows[k], which is how
		// _Collect gets from the marked item back to a device.
		fDefaultRows.push_back(index);
	}
	fDefaultField =
		new BMenuField(BRect(10, y, page->Bounds().right, y + 21), "default", kDefaultText, menu);
	fDefaultField->SetDivider(110);
	page->AddChild(fDefaultField);
	y += 60;

	fSlider = new TimeSlider(BRect(0, y, 330, y + 50), "time", fTimeout);
	page->AddChild(fSlider);
	fWaitBox = new BCheckBox(BRect(345, y + 16, page->Bounds().right, y + 35), "wait", kWaitLabel,
		new BMessage(MSG_WAIT));
	page->AddChild(fWaitBox);
	fWaitBox->SetValue(fWait ? B_CONTROL_ON : B_CONTROL_OFF);
	// The time means nothing while the menu waits for a choice. MSG_WAIT repeats this whenever the
	// box is clicked.
	fSlider->SetEnabled(!fWait);
}

void BootManWindow::_BuildBackup(BView* page)
{
	float y = 0;
	if (fInstall) {
		fHeading->SetText(kBackupHeading);
		_AddLine(page, &y, kBackupText);
		y += 4;
		// fPathField serves both forms of this page, and fInstall decides which path it shows and
		// which one _Collect stores. The two paths are kept apart, so changing one leaves the
		// other.
		fPathField = NewField(BRect(10, y, 460, y + 21), "backup file", fBackupPath.c_str());
		page->AddChild(fPathField);
		y += 32;
		_AddLine(page, &y, "Uninstalling the menu later can put this backup back in its place.");
		return;
	}
	fHeading->SetText(kRestoreHeading);
	_AddLine(page, &y, "Uninstalling takes the boot menu out of this BeOS volume's start.");
	y += 8;
	fRestoreBox =
		new BCheckBox(BRect(0, y, 460, y + 19), "restore", kRestoreLabel, new BMessage(MSG_CHOICE));
	fRestoreBox->SetValue(fRestore ? B_CONTROL_ON : B_CONTROL_OFF);
	page->AddChild(fRestoreBox);
	y += 26;
	fPathField = NewField(BRect(20, y, 460, y + 21), "backup file", fRestorePath.c_str());
	page->AddChild(fPathField);
}

void BootManWindow::_BuildSummary(BView* page)
{
	fHeading->SetText(kSummaryHeading);
	float y = 0;
	if (!fInstall) {
		if (fRestore) {
			_AddLine(page, &y, "The boot menu is replaced by the one saved in");
			_AddLine(page, &y, bootman::EscapeText(fRestorePath), 20);
		} else {
			_AddLine(page, &y, "The boot menu is uninstalled; its entries are kept for a later");
			_AddLine(page, &y, "install.");
		}
		y += 8;
		_AddLine(page, &y, std::string("Written to: ") + kSettingsPath);
		return;
	}
	std::vector<int32> chosen = _Chosen();
	_AddLine(page, &y,
		"The boot menu shows " + std::to_string(chosen.size())
			+ (chosen.size() == 1 ? " entry:" : " entries:"));
	// Keeps the list within the page: with 9 chosen, six lines are shown and then "and 3 more".
	const size_t kShown = 6;
	for (size_t k = 0; k < chosen.size() && k < kShown; k++) {
		const Row& row = fRows[chosen[k]];
		std::string line = bootman::EscapeText(row.name) + " ("
			+ bootman::EscapeText(row.device.name) + ")"
			+ (row.device.name == fDefault ? ", the default" : "");
		_AddLine(page, &y, line, 20);
	}
	if (chosen.size() > kShown)
		_AddLine(page, &y, "and " + std::to_string(chosen.size() - kShown) + " more", 20);
	y += 6;
	if (fWait)
		_AddLine(page, &y, "It waits until a choice is made.");
	else
		_AddLine(page, &y, "It boots the default after " + std::to_string(fTimeout) + " s.");
	_AddLine(page, &y, "The current menu is saved first to " + bootman::EscapeText(fBackupPath));
	_AddLine(page, &y, std::string("Written to: ") + kSettingsPath);
}

void BootManWindow::_BuildDone(BView* page)
{
	fHeading->SetText(kDoneHeading);
	float y = 0;
	if (fInstall)
		_AddLine(page, &y, "The boot menu is installed.");
	else if (fRestore)
		_AddLine(page, &y, "The boot menu is uninstalled, and the backup restored.");
	else
		_AddLine(page, &y, "The boot menu is uninstalled.");
	y += 8;
	_AddLine(page, &y,
		std::string("Boot Manager wrote only ") + kSettingsPath
			+ (fInstall ? " and the backup." : "."));
	y += 8;
	_AddLine(page, &y, kUntouched);
	_AddLine(page, &y, kUntouchedWhat);
}

// What the current page's controls hold goes into the choices before the
// page goes.
void BootManWindow::_Collect()
{
	if (fInstallRadio != NULL)
		fInstall = fInstallRadio->Value() == B_CONTROL_ON;
	// Only rows on the visible part of the list have controls; the others keep what was collected
	// earlier.
	for (auto& [index, box] : fRowBoxes)
		fRows[index].chosen = box->Value() == B_CONTROL_ON;
	for (auto& [index, field] : fRowNames)
		fRows[index].name = field->Text() != NULL ? field->Text() : "";
	if (fDefaultField != NULL) {
		// Negative when no item is marked; fDefault then stays as it was.
		int32 marked = fDefaultField->Menu()->FindMarkedIndex();
		if (marked >= 0 && marked < (int32)fDefaultRows.size())
			fDefault = fRows[fDefaultRows[marked]].device.name;
	}
	if (fSlider != NULL)
		fTimeout = fSlider->Value();
	if (fWaitBox != NULL)
		fWait = fWaitBox->Value() == B_CONTROL_ON;
	if (fRestoreBox != NULL)
		fRestore = fRestoreBox->Value() == B_CONTROL_ON;
	if (fPathField != NULL)
		(fInstall ? fBackupPath : fRestorePath) =
			fPathField->Text() != NULL ? fPathField->Text() : "";
}

// Whether the page's choices let the wizard go on; says why not.
bool BootManWindow::_Check()
{
	std::string why, path;
	switch (fPage) {
		case kPartitionsPage:
			// The pages after this one rely on at least one chosen row, to have a default to
			// offer.
			if (_Chosen().empty()) {
				_Alert("Choose at least one partition for the boot menu to show.");
				return false;
			}
			for (int32 index : _Chosen()) {
				if (fRows[index].name.empty()) {
					_Alert("Give every partition the menu shows a name: "
						+ bootman::EscapeText(fRows[index].device.name) + " has none.");
					return false;
				}
				// Counted in bytes, as MenuFromMessage counts: a longer name would be cut there on
				// the next load, so it is refused here.
				if (fRows[index].name.size() > bootman::kMaxNameLength) {
					_Alert("The name of " + bootman::EscapeText(fRows[index].device.name)
						+ " is too long for the menu.");
					return false;
				}
			}
			return true;
		case kBackupPage:
			// An uninstall without a restore uses no path, so whatever the field holds is not
			// judged.
			if (!fInstall && !fRestore)
				return true;
			// On success the full path replaces the typed text, so the summary shows, and the
			// write uses, the same absolute name.
			if (!VolumePath(fInstall ? fBackupPath : fRestorePath, &path, &why)) {
				_Alert(why);
				return false;
			}
			(fInstall ? fBackupPath : fRestorePath) = path;
			return true;
		default:
			return true;
	}
}

bool BootManWindow::_Install(std::string* why)
{
	// The path is fixed, but a folder on it may be a link. This is asked before the backup, so
	// that a refusal leaves nothing written at all.
	if (!StaysOnVolume(kSettingsPath)) {
		*why = std::string("The folder of ") + kSettingsPath
			+ " leads out of this BeOS volume through a link; nothing was written.";
		return false;
	}
	BootMenu empty;
	// Without saved bytes the backup is an empty menu that is not installed, so a later uninstall
	// still has something valid to restore. Saved bytes go in as they are, even damaged ones.
	std::string backup = fHaveSaved ? fSavedBytes : bootman::FlattenMenu(empty);
	// The backup must be complete before the menu is touched; if it fails, the old menu stays the
	// only copy and stays whole.
	if (!bootman::WriteFileAtomically(fBackupPath, backup, why)) {
		*why = "The backup could not be saved, so the boot menu was not changed.\n\n" + *why;
		return false;
	}
	BootMenu menu;
	menu.installed = true;
	for (int32 index : _Chosen())
		menu.entries.push_back({fRows[index].device.name, fRows[index].name});
	// This names one of the entries, as _BuildDefault and _Collect take the default from the
	// chosen rows.
	menu.defaultDevice = fDefault;
	menu.timeout = fTimeout;
	menu.waitForever = fWait;
	if (!bootman::WriteFileAtomically(kSettingsPath, bootman::FlattenMenu(menu), why)) {
		*why = "The boot menu could not be written; the menu as it was is unchanged.\n\n" + *why;
		return false;
	}
	return true;
}

bool BootManWindow::_Uninstall(std::string* why)
{
	if (!StaysOnVolume(kSettingsPath)) {
		*why = std::string("The folder of ") + kSettingsPath
			+ " leads out of this BeOS volume through a link; nothing was written.";
		return false;
	}
	std::string bytes;
	if (fRestore) {
		// Parsed only to prove that the file is a boot menu; the bytes written below are the
		// backup's own, not a new flattening. Any failure returns before the settings file is
		// touched.
		BootMenu restored;
		std::string reason;
		if (!bootman::ReadWholeFile(fRestorePath, &bytes, &reason)
			|| !bootman::UnflattenMenu(bytes, &restored, &reason)) {
			*why = "The backup " + bootman::EscapeText(fRestorePath)
				+ " cannot be restored, so nothing was changed.\n\n" + bootman::EscapeText(reason);
			return false;
		}
	} else {
		// Starts from the menu as it was loaded, not from choices made in the wizard, and changes
		// only the installed flag, so the entries, names and time are there for a later install.
		BootMenu kept = fSaved;
		kept.installed = false;
		bytes = bootman::FlattenMenu(kept);
		// A damaged menu that no backup holds is kept beside the new one,
		// as it was: what it said may yet be read by hand.
		if (fSavedDamaged && !bootman::WriteFileAtomically(kDamagedPath, fSavedBytes, why)) {
			*why = std::string("The damaged menu could not be kept in ") + kDamagedPath
				+ ", so nothing was changed.\n\n" + *why;
			return false;
		}
	}
	if (!bootman::WriteFileAtomically(kSettingsPath, bytes, why)) {
		*why = "The boot menu could not be written; the menu as it was is unchanged.\n\n" + *why;
		return false;
	}
	return true;
}

void BootManWindow::_Write()
{
	std::string why;
	bool done = fInstall ? _Install(&why) : _Uninstall(&why);
	// The summary page stays up after a failure, so the user can try again or go back and change a
	// path.
	if (!done) {
		_Alert(why);
		return;
	}
	_ShowPage(kDonePage);
}

void BootManWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_CANCEL:
			// Posted rather than acted on here, so that Cancel ends the same way as the window's
			// close button, through QuitRequested.
			PostMessage(B_QUIT_REQUESTED);
			return;
		case MSG_WAIT:
			if (fSlider != NULL && fWaitBox != NULL)
				fSlider->SetEnabled(fWaitBox->Value() != B_CONTROL_ON);
			return;
		case MSG_MORE:
		case MSG_EARLIER:
		{
			// Typed names and checked boxes must be stored before _ShowPage deletes their
			// controls, or paging through the list would lose them.
			_Collect();
			int32 step = message->what == MSG_MORE ? kRowsPerPage : -kRowsPerPage;
			fFirstRow = fFirstRow + step < 0 ? 0 : fFirstRow + step;
			_ShowPage(fPage);
			return;
		}
		case MSG_BACK:
			_Collect();
			// An uninstall goes from the first page straight to the backup page, so Back must skip
			// the partition and default pages too. From the summary, one page back is right for
			// both ways.
			if (fPage == kBackupPage && !fInstall)
				_ShowPage(kChoosePage);
			else if (fPage > kChoosePage)
				_ShowPage(Page(fPage - 1));
			return;
		case MSG_NEXT:
			_Collect();
			// Tested before _Check and the step forward: this is the last page, and adding one
			// would leave the enum.
			if (fPage == kDonePage) {
				PostMessage(B_QUIT_REQUESTED);
				return;
			}
			if (!_Check())
				return;
			// The only place that leads to a write. _Write itself moves on to the last page, and
			// only when it succeeded.
			if (fPage == kSummaryPage) {
				_Write();
				return;
			}
			if (fPage == kChoosePage && !fInstall) {
				_ShowPage(kBackupPage);
				return;
			}
			// Reached only from pages before the summary, so the sum is a valid page.
			_ShowPage(Page(fPage + 1));
			return;
		case MSG_CHOICE:
			return;
	}
	BWindow::MessageReceived(message);
}

bool BootManWindow::QuitRequested()
{
	// The application has only this window, so closing it must also end app.Run in main.
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

int main()
{
	// The application object has to exist before any window is made.
	BApplication app(kSignature);
	// Not deleted here: a BWindow deletes itself when it quits.
	BootManWindow* window = new BootManWindow();
	window->Show();
	// Over the wizard, so that what it offers instead is in view.
	if (!window->Warning().empty()) {
		// The warning is set only while the window is constructed, so reading it from this thread
		// after Show needs no lock.
		BAlert* alert = new BAlert(kTitle, window->Warning().c_str(), kOkLabel, NULL, NULL,
			B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		// Waits for the button. The wizard runs in its own thread since Show, so it is drawn
		// behind the alert meanwhile.
		alert->Go();
	}
	app.Run();
	return 0;
}
