// SPDX-License-Identifier: MIT
// The boot-menu manager as its user meets it: the real program on its BeOS
// volume, started through boot-volume on the kit's headless screen, its
// wizard driven through automation, over disks laid out in a folder.

#include <Message.h>

#include "MenuSettings.h"

#include "support/AtSpi.h"
#include "support/FakeDevices.h"
#include "support/Program.h"
#include "support/Tools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

using namespace tvk;

namespace {

const char* kTitle = "Boot Manager";
const char* kDefaultMenu = "Default entry";
// The values of B_TITLED_WINDOW and B_MODAL_WINDOW, as the automation reports them in a window's
// "type". The main window and its alerts are both looked up by the title kTitle, so the type is
// what tells them apart in WindowOf.
const int kTitledWindow = 1;
const int kModalWindow = 3;
const char* kUntouched = "Nothing outside this BeOS volume was changed:";

// The menu file as the test sees it from outside. The program knows the volume as /boot, so for it
// the same file is /boot/home/config/settings/bootman/menu.
std::string SettingsIn(const fs::path& volume)
{
	return (volume / "home" / "config" / "settings" / "bootman" / "menu").string();
}

// Every file under root with its bytes, every folder and link: what a write
// anywhere below it would change.
std::string Contents(const fs::path& root)
{
	std::string all;
	std::error_code error;
	// An absent root gets a line of its own, so a folder that appears later makes the two strings
	// differ. The host's /boot may well be absent.
	if (!fs::exists(root, error))
		return root.string() + " absent\n";
	// Directory iteration has no fixed order; the set sorts the lines, so two snapshots of an
	// unchanged tree compare equal.
	std::set<std::string> lines;
	for (auto it = fs::recursive_directory_iterator(
			 root, fs::directory_options::skip_permission_denied, error);
		 it != fs::recursive_directory_iterator(); it.increment(error)) {
		// lstat describes a link itself, not what it points to. An entry that cannot be examined
		// is left out.
		struct stat st;
		if (lstat(it->path().c_str(), &st) != 0)
			continue;
		// The time shows a rewrite with the same bytes, and on a folder it shows a file that was
		// made and removed again.
		std::string line = it->path().string() + " mode " + std::to_string(st.st_mode) + " mtime "
			+ std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
		// Regular files of 16 MiB or more are compared by mode and time alone, which keeps the
		// strings to a bearable size.
		if (S_ISREG(st.st_mode) && st.st_size < 16 * 1024 * 1024)
			line += " bytes " + ReadFile(it->path());
		else if (S_ISLNK(st.st_mode))
			line += " -> " + fs::read_symlink(it->path()).string();
		lines.insert(line);
	}
	for (const std::string& line : lines)
		all += line + "\n";
	return all;
}

// One run of the wizard.
class Wizard {
public:
	// Starts the program and waits until its main window is painted. A failure on the way does not
	// throw: it leaves fConnected false or fMain at -1, so a test has to look at Connected()
	// before it drives the window.
	Wizard(const fs::path& volume, const fs::path& devices, const fs::path& dir,
		std::vector<std::string> wrapper = {}, std::map<std::string, std::string> env = {})
		: fAutomation(dir / "automation")
	{
		fs::create_directories(dir);
		// The wrapper's words come first and boot-volume's command is appended to them, so a
		// wrapper must end by running the arguments it is given.
		std::vector<std::string> argv = wrapper;
		argv.insert(argv.end(),
			{(SourceDir() / "system" / "boot-volume").string(), volume.string(),
				"/boot/beos/bin/bootman"});
		// Set after the caller's variables were taken over, so these win over entries of the same
		// name in env.
		env["KIT_BACKEND"] = "headless";
		env["KIT_AUTOMATION"] = fAutomation.string();
		env["TVK_BOOTMAN_DEVICES"] = devices.string();
		fProcess = std::make_unique<Process>(argv, env, dir);
		std::string socket =
			kit::Remote::WaitForSocket(fAutomation.string(), "bootman", kPatienceMs);
		std::string error;
		// With no socket the connection is not tried, and WindowOf below is not left to wait out
		// its time for nothing.
		fConnected = !socket.empty() && fRemote.Connect(socket, &error);
		if (fConnected)
			fMain = WindowOf(kTitledWindow);
	}

	bool Connected() const { return fConnected && fMain >= 0; }
	Process& Proc() { return *fProcess; }

	json Ask(const json& request)
	{
		json reply = fRemote.Request(request);
		// A reply without "ok" counts as a failure. The failure does not end the test, since this
		// method has a value to return; the caller goes on with whatever the reply holds.
		EXPECT_TRUE(reply.value("ok", false))
			<< request.dump() << " -> " << reply.dump() << "\nstderr:\n"
			<< fProcess->Stderr();
		return reply;
	}

	// The id of the shown and painted window of that type, -1 for none.
	int WindowOf(int type, int timeoutMs = kPatienceMs)
	{
		int id = -1;
		WaitUntil(
			[&] {
				// Asked of fRemote directly and not through Ask: while polling, a reply that is
				// not ok is a reason to try again and not a failure of the test.
				json reply = fRemote.Request({{"cmd", "windows"}});
				for (const json& window : reply.value("windows", json::array())) {
					if (window["title"] == kTitle && window["type"] == type && window["shown"]
						&& window["painted"])
						id = window["id"];
				}
				return id >= 0;
			},
			timeoutMs);
		return id;
	}

	void Idle()
	{
		Ask({{"cmd", "wait"}, {"window", fMain}, {"state", "idle"}, {"timeout_ms", kPatienceMs}});
	}

	json Tree(int window = -1)
	{
		return Ask({{"cmd", "tree"}, {"window", window < 0 ? fMain : window}})["tree"];
	}

	// Clicks, and waits until the window shows what came of it: a button's
	// message reaches the window after the click itself, so the window's
	// being idle once does not say it was handled.
	void Click(const std::string& label)
	{
		// The snapshot has to be taken before the click. A click that changes nothing in the main
		// window's tree therefore fails here once the patience runs out; for those that raise an
		// alert or end the program there are ClickToAlert and ClickToEnd.
		std::string before = Settled();
		Ask({{"cmd", "click"}, {"window", fMain}, {"view", label}});
		EXPECT_TRUE(WaitUntil([&] {
			Idle();
			return Settled() != before;
		})) << "nothing came of clicking "
			<< label;
	}

	// Clicks what ends the program, and waits for its end.
	int ClickToEnd(const std::string& label)
	{
		// Does not look at the tree afterwards as Click does, because the window goes away with
		// the program. The result is what the process's Wait gives, 0 for the orderly end the
		// tests expect.
		Ask({{"cmd", "click"}, {"window", fMain}, {"view", label}});
		return fProcess->Wait(kPatienceMs);
	}

	// The window's tree without what the click itself changes on its way
	// (a button pressed, the focus moving), before the window handles
	// what came of it.
	std::string Settled()
	{
		json tree = Tree();
		std::function<void(json&)> walk = [&](json& node) {
			// The states are rebuilt without "pressed" and "focused". Others such as "checked"
			// stay, so ticking a box still counts as a change for Click.
			json states = json::array();
			for (const json& state : node["states"]) {
				if (state != "pressed" && state != "focused")
					states.push_back(state);
			}
			node["states"] = states;
			node["focused"] = false;
			for (json& child : node["children"])
				walk(child);
		};
		walk(tree);
		return tree.dump();
	}

	// Clicks, and answers the alert that comes of it with OK; its text.
	std::string ClickToAlert(const std::string& label)
	{
		// Click will not do here: it waits for the main window to change, while the answer comes
		// as a window of its own.
		Ask({{"cmd", "click"}, {"window", fMain}, {"view", label}});
		return AnswerAlert();
	}

	std::string AnswerAlert()
	{
		int alert = WindowOf(kModalWindow);
		// A text no test looks for, so the caller's search fails and prints it as the reason.
		if (alert < 0)
			return "(no alert)";
		std::string text = AllText(Tree(alert));
		Ask({{"cmd", "click"}, {"window", alert}, {"view", "OK"}});
		// The alert must be gone before the test goes on, or the next click would meet a main
		// window still held up by a modal one.
		WaitUntil([&] { return WindowOf(kModalWindow, 0) < 0; });
		Idle();
		return text;
	}

	void Key(const std::string& key) { Ask({{"cmd", "key"}, {"window", fMain}, {"key", key}}); }

	// The editable part of the text control so named.
	json Entry(const std::string& name)
	{
		// Found in two steps, because the name is on the control while the text is on its child
		// with the role "entry". If either is not there the result is null, which callers check
		// before they use it.
		json control = Node([&](const json& n) { return n["name"] == name; });
		if (control.is_null())
			return control;
		for (const json& child : control["children"]) {
			if (child["role"] == "entry")
				return child;
		}
		return json();
	}

	// Replaces the text of the entry so named.
	void Retype(const std::string& name, const std::string& text)
	{
		json field = Entry(name);
		ASSERT_FALSE(field.is_null()) << name;
		json frame = field["window_frame"];
		// The frame is left, top, right, bottom, and the click goes to its centre: a frame of 10,
		// 20, 110, 40 is clicked at 60, 30. Backspace takes away what stands before the caret, so
		// the click has to leave the caret behind the text.
		Ask({{"cmd", "click"}, {"window", fMain},
			{"point",
				{(frame[0].get<double>() + frame[2].get<double>()) / 2,
					(frame[1].get<double>() + frame[3].get<double>()) / 2}}});
		// One Backspace for each byte of the text. A text beyond ASCII has fewer characters than
		// bytes and gets more presses than it needs.
		for (size_t i = 0; i < field["text"].get<std::string>().size(); i++)
			Key("Backspace");
		Ask({{"cmd", "type"}, {"window", fMain}, {"text", text}});
		// Being idle again can come before the frame with the last key.
		EXPECT_TRUE(WaitUntil([&] {
			Idle();
			json now = Entry(name);
			return !now.is_null() && now["text"] == text;
		})) << name
			<< " never read " << text;
	}

	// Opens the pop-up menu of the field so named and chooses the item.
	void Choose(const std::string& field, const std::string& item)
	{
		json node = Node([&](const json& n) { return n["name"] == field; });
		ASSERT_FALSE(node.is_null()) << field;
		json frame = node["window_frame"];
		Ask({{"cmd", "click"}, {"window", fMain},
			{"point",
				{(frame[0].get<double>() + frame[2].get<double>()) / 2,
					(frame[1].get<double>() + frame[3].get<double>()) / 2}}});
		// The menu opens as a window of its own and is found by its title. That title is fixed to
		// kDefaultMenu, so this method serves the field whose pop-up menu bears it.
		Ask({{"cmd", "wait"}, {"title", kDefaultMenu}, {"state", "shown"},
			{"timeout_ms", kPatienceMs}});
		Ask({{"cmd", "click"}, {"window", kDefaultMenu}, {"view", item}});
		// The choice reaches the field after the click, so its text is read again until it is the
		// item.
		EXPECT_TRUE(WaitUntil([&] {
			Idle();
			return Node([&](const json& n) { return n["name"] == field; })["text"] == item;
		})) << field
			<< " never showed " << item;
	}

	// Moves the focus with Tab until the view so named has it.
	bool FocusOn(const std::string& name)
	{
		// The limit ends the search when no view of that name takes the focus; without it Tab
		// would go round the window for ever. The focus is looked at before the first Tab, so a
		// view that has it already is not left.
		for (int i = 0; i < 40; i++) {
			json node = Node([&](const json& n) { return n["name"] == name; });
			if (!node.is_null() && node["focused"])
				return true;
			Key("Tab");
			Idle();
		}
		return false;
	}

	// The first node that matches, parents before their children, or null. The walk runs on after
	// a find, but a later match does not replace the first. The node is handed over as const, and
	// operator[] on a const json needs the key to exist, so a match may ask just for keys that the
	// tree's nodes carry.
	json Node(const std::function<bool(const json&)>& match, int window = -1)
	{
		json found;
		std::function<void(const json&)> walk = [&](const json& node) {
			if (found.is_null() && match(node))
				found = node;
			for (const json& child : node["children"])
				walk(child);
		};
		walk(Tree(window));
		return found;
	}

	json Labelled(const std::string& label)
	{
		return Node([&](const json& n) { return n["label"] == label; });
	}

	// The labels and texts of the tree, parents first, each followed by a line break. A text equal
	// to its node's label is not repeated. Tests look for phrases with find(), so a phrase has to
	// lie within one label or one text.
	static std::string AllText(const json& tree)
	{
		std::string text;
		std::function<void(const json&)> walk = [&](const json& node) {
			if (node["label"].is_string() && !node["label"].get<std::string>().empty())
				text += node["label"].get<std::string>() + "\n";
			if (node["text"].is_string() && node["text"] != node["label"])
				text += node["text"].get<std::string>() + "\n";
			for (const json& child : node["children"])
				walk(child);
		};
		walk(tree);
		return text;
	}

	std::string Shown() { return AllText(Tree()); }

	// False also when no view has that label. An EXPECT_FALSE on this does not show that the box
	// is there.
	bool Checked(const std::string& label)
	{
		json node = Labelled(label);
		if (node.is_null())
			return false;
		for (const json& state : node["states"]) {
			if (state == "checked")
				return true;
		}
		return false;
	}

private:
	fs::path fAutomation;
	// Declared before fRemote, so that the connection is taken down before the process it leads
	// to.
	std::unique_ptr<Process> fProcess;
	kit::Remote fRemote;
	bool fConnected = false;
	int fMain = -1;
};

// A volume with the program and a home, and a computer's disks beside it.
class BootMan : public ::testing::Test {
protected:
	// Lays the program out where the wizard starts it: beos/bin/bootman on the volume is
	// /boot/beos/bin/bootman to boot-volume.
	void SetUp() override
	{
		fs::create_directories(Volume() / "beos" / "bin");
		fs::create_directories(Volume() / "home");
		fs::copy_file(BinaryDir() / "system" / "bootman", Volume() / "beos" / "bin" / "bootman");
	}

	fs::path Volume() const { return fDir.Path() / "volume"; }
	fs::path Home() const { return Volume() / "home"; }
	fs::path Settings() const { return SettingsIn(Volume()); }

	std::unique_ptr<Wizard> Start(
		std::vector<std::string> wrapper = {}, std::map<std::string, std::string> env = {})
	{
		// Each run gets a folder of its own, run1, run2 and so on, so a later wizard does not find
		// the automation socket of an earlier one.
		auto wizard = std::make_unique<Wizard>(Volume(), fDevices.Root(),
			fDir.Path() / ("run" + std::to_string(++fRuns)), wrapper, env);
		EXPECT_TRUE(wizard->Connected()) << wizard->Proc().Stderr();
		return wizard;
	}

	// Two disks: one with partitions udev knows, one whose only partition
	// is a disk image the program can open and probe.
	void LayOutComputer()
	{
		// Sizes are given in sectors of 512 bytes: 500118192 of them are 256060514304 bytes, shown
		// as 238.5 GiB. In the same way the 41943040 sectors of sda1 are 20.0 GiB, and the 2048 of
		// sdb are 1.0 MiB.
		fDevices.AddDisk("sda", 8, 0, "500118192");
		fDevices.AddPartition("sda", "sda1", 8, 1, 1, "41943040");
		// Udev's data is filed under the device numbers, so 8 and 1 must be those given to
		// AddPartition for sda1.
		fDevices.SetUdev(8, 1, {"ID_FS_TYPE=ext4", "ID_FS_LABEL=debian", "ID_FS_LABEL_ENC=debian"});
		fDevices.AddPartition("sda", "sda2", 8, 2, 2, "1048576");
		fDevices.SetUdev(8, 2, {"ID_FS_TYPE=vfat", "ID_FS_LABEL_ENC=EFI"});
		fDevices.AddDisk("sdb", 8, 16, "2048");
		fDevices.AddPartition("sdb", "sdb1", 8, 17, 1, "2048");
		// No udev data is set for sdb1, so its type and label can be learned just from its
		// contents. The image has the size stated above, 2048 sectors of 512 bytes, and mkswap
		// puts a swap header with the label Scratch into it.
		WriteFile(fDevices.Node("sdb1"), std::string(1024 * 1024, '\0'));
		ToolOutput made = RunTool({"mkswap", "-L", "Scratch", fDevices.Node("sdb1").string()}, {});
		ASSERT_TRUE(made.Ok()) << made.err;
	}

	// A menu someone installed before, as Boot Manager writes it.
	std::string PlantMenu()
	{
		bootman::BootMenu old;
		old.installed = true;
		old.entries = {{"sda2", "Old EFI"}};
		old.defaultDevice = "sda2";
		old.timeout = 10;
		// Written with the program's own FlattenMenu, and the bytes are returned so that tests can
		// compare backups and restored menus byte for byte.
		std::string bytes = bootman::FlattenMenu(old);
		fs::create_directories(fs::path(Settings()).parent_path());
		WriteFile(Settings(), bytes);
		return bytes;
	}

	bootman::BootMenu ReadMenu()
	{
		bootman::BootMenu menu;
		std::string why;
		// A menu that cannot be read fails the test with the reason, but the method still returns,
		// with whatever the menu then holds.
		EXPECT_TRUE(bootman::UnflattenMenu(ReadFile(Settings()), &menu, &why)) << why;
		return menu;
	}

	// fDir must stay above fDevices, whose initializer uses its path. The disks lie in "computer"
	// beside "volume", so a change to one does not show in a snapshot of the other.
	TempDir fDir;
	FakeDevices fDevices{fDir.Path() / "computer"};
	int fRuns = 0;
};

// Three runs on one volume, each building on the last: the first replaces a planted menu and backs
// it up, the second reads the new menu back and cancels, the third restores the backup. Each
// wizard lives in a block of its own, so it is gone before the next one starts and before the
// files are compared.
TEST_F(BootMan, InstallThenASecondRunShowsTheChoicesThenUninstallRestoresTheBackup)
{
	if (!MissingPrograms({"mkswap"}).empty())
		GTEST_SKIP() << "needs mkswap";
	LayOutComputer();
	std::string planted = PlantMenu();
	// Taken after everything is laid out and before the first run, so that a later difference can
	// come from the runs alone.
	std::string computerBefore = Contents(fDevices.Root());
	std::string hostBootBefore = Contents("/boot");

	{
		auto wizard = Start();
		ASSERT_TRUE(wizard->Connected());
		EXPECT_NE(
			wizard->Shown().find("The boot menu is installed, with 1 entry."), std::string::npos);
		wizard->Click("Next");
		std::string list = wizard->Shown();
		for (const char* shown : {"sda1", "20.0 GiB", "ext4", "debian", "sdb1", "swap", "Scratch",
				 "Disk sda, 238.5 GiB", "Disk sdb, 1.0 MiB"})
			EXPECT_NE(list.find(shown), std::string::npos) << shown << " in\n" << list;
		// The planted menu has sda2 as its one entry, so that box starts out checked and the
		// others do not.
		EXPECT_TRUE(wizard->Checked("sda2"));
		EXPECT_FALSE(wizard->Checked("sda1"));
		// Clicks toggle: sda1 and sdb1 go in and sda2 comes out, which makes the two entries that
		// are checked in the file below.
		wizard->Click("sda1");
		wizard->Click("sda2");
		wizard->Click("sdb1");
		wizard->Retype("name of sda1", "Debian 12");
		wizard->Click("Next");

		// An item is the entry's name with its device behind it. Scratch was not typed; it is the
		// label from the swap header.
		wizard->Choose("default", "Scratch (sdb1)");
		ASSERT_TRUE(wizard->FocusOn("time"));
		// The slider opens at the planted menu's 10 s, so it is first sent to its start at 0;
		// twelve steps of one second then reach 12.
		wizard->Key("Home");
		for (int i = 0; i < 12; i++)
			wizard->Key("Right");
		// Kept outside the wait, so that the last state read serves both the failure message and
		// the check of the text.
		json slider;
		EXPECT_TRUE(WaitUntil([&] {
			wizard->Idle();
			slider = wizard->Node([](const json& n) { return n["name"] == "time"; });
			return slider["value"]["current"] == 12;
		})) << slider.dump();
		EXPECT_EQ(slider["text"], "12 s");
		wizard->Click("Next");

		EXPECT_NE(wizard->Shown().find("/boot/home/bootman.backup"), std::string::npos);
		wizard->Click("Next");
		std::string summary = wizard->Shown();
		for (const char* shown : {"The boot menu shows 2 entries:", "Debian 12 (sda1)",
				 "Scratch (sdb1), the default", "It boots the default after 12 s."})
			EXPECT_NE(summary.find(shown), std::string::npos) << shown << " in\n" << summary;
		wizard->Click("Install");
		std::string done = wizard->Shown();
		EXPECT_NE(done.find(kUntouched), std::string::npos) << done;
		EXPECT_NE(done.find("your computer's disks and its boot loader are as they were."),
			std::string::npos);
		EXPECT_EQ(wizard->ClickToEnd("Close"), 0) << wizard->Proc().Stderr();
	}
	// The backup holds the menu as it was before the installation, byte for byte.
	EXPECT_EQ(ReadFile(Home() / "bootman.backup"), planted);
	bootman::BootMenu menu = ReadMenu();
	EXPECT_TRUE(menu.installed);
	// Ends the test if the count is wrong, because the lines below index both entries.
	ASSERT_EQ(menu.entries.size(), 2u);
	EXPECT_EQ(menu.entries[0].device, "sda1");
	EXPECT_EQ(menu.entries[0].name, "Debian 12");
	EXPECT_EQ(menu.entries[1].device, "sdb1");
	EXPECT_EQ(menu.entries[1].name, "Scratch");
	EXPECT_EQ(menu.defaultDevice, "sdb1");
	EXPECT_EQ(menu.timeout, 12);
	EXPECT_FALSE(menu.waitForever);

	// The bytes as installed. After the second run, which is cancelled, they must be the same.
	std::string installed = ReadFile(Settings());
	{
		auto wizard = Start();
		ASSERT_TRUE(wizard->Connected());
		wizard->Click("Next");
		EXPECT_TRUE(wizard->Checked("sda1"));
		EXPECT_FALSE(wizard->Checked("sda2"));
		EXPECT_TRUE(wizard->Checked("sdb1"));
		EXPECT_EQ(wizard->Entry("name of sda1")["text"], "Debian 12");
		wizard->Click("Next");
		json chosen = wizard->Node([](const json& n) { return n["name"] == "default"; });
		EXPECT_EQ(chosen["text"], "Scratch (sdb1)");
		json slider = wizard->Node([](const json& n) { return n["name"] == "time"; });
		EXPECT_EQ(slider["value"]["current"], 12);
		EXPECT_EQ(wizard->ClickToEnd("Cancel"), 0);
	}
	EXPECT_EQ(ReadFile(Settings()), installed);

	{
		auto wizard = Start();
		ASSERT_TRUE(wizard->Connected());
		wizard->Click("Uninstall the boot menu");
		wizard->Click("Next");
		// With a backup on the volume the wizard offers to restore it without being asked to.
		EXPECT_TRUE(wizard->Checked("Restore the menu saved in the backup:"));
		wizard->Click("Next");
		EXPECT_NE(wizard->Shown().find("The boot menu is replaced by the one saved in"),
			std::string::npos);
		wizard->Click("Uninstall");
		EXPECT_NE(wizard->Shown().find(kUntouched), std::string::npos);
		EXPECT_EQ(wizard->ClickToEnd("Close"), 0);
	}
	EXPECT_EQ(ReadFile(Settings()), planted);

	EXPECT_EQ(Contents(fDevices.Root()), computerBefore);
	EXPECT_EQ(Contents("/boot"), hostBootBefore);
	// In the volume, the menu's folder and the backup are all that is new.
	std::set<std::string> names;
	// Here the names are compared and not the contents, since the runs are meant to change the
	// volume. The sets must be equal, so a temporary file left behind fails this too; the backup
	// stays after it was restored.
	for (const auto& entry : fs::recursive_directory_iterator(Volume()))
		names.insert(fs::relative(entry.path(), Volume()).string());
	EXPECT_EQ(names,
		(std::set<std::string>{"beos", "beos/bin", "beos/bin/bootman", "home",
			"home/bootman.backup", "home/config", "home/config/settings",
			"home/config/settings/bootman", "home/config/settings/bootman/menu"}));
}

// Goes through the pages with no menu planted, so the values seen are what the wizard offers by
// itself: the name taken from the label debian, and 5 s on a slider that ends at 30.
TEST_F(BootMan, TheWizardsControlsShowTheirRoles)
{
	if (!MissingPrograms({"mkswap"}).empty())
		GTEST_SKIP() << "needs mkswap";
	LayOutComputer();
	auto wizard = Start();
	ASSERT_TRUE(wizard->Connected());
	// A label that is not found gives "(none)", so the comparison fails with something readable
	// and does not read the role of a null node.
	auto role = [&](const std::string& label) {
		json node = wizard->Labelled(label);
		return node.is_null() ? std::string("(none)") : node["role"].get<std::string>();
	};
	EXPECT_EQ(role("Install the boot menu"), "radio_button");
	EXPECT_EQ(role("Uninstall the boot menu"), "radio_button");
	EXPECT_EQ(role("Next"), "push_button");
	EXPECT_EQ(role("Cancel"), "push_button");
	wizard->Click("Next");
	EXPECT_EQ(role("sda1"), "check_box");
	EXPECT_EQ(role("Size"), "label");
	EXPECT_EQ(wizard->Entry("name of sda1")["text"], "debian") << "an entry of the name";
	wizard->Click("sda1");
	wizard->Click("Next");
	json field = wizard->Node([](const json& n) { return n["name"] == "default"; });
	EXPECT_EQ(field["role"], "combo_box");
	EXPECT_EQ(field["label"], "Boot by default:");
	// One partition was chosen, and it is the default without the user picking it.
	EXPECT_EQ(field["text"], "debian (sda1)");
	json slider = wizard->Node([](const json& n) { return n["name"] == "time"; });
	EXPECT_EQ(slider["role"], "slider");
	EXPECT_EQ(slider["label"], "Time before it boots the default");
	EXPECT_EQ(slider["value"]["maximum"], 30);
	EXPECT_EQ(slider["text"], "5 s");
	EXPECT_EQ(role("Wait indefinitely (until a choice is made)"), "check_box");
	EXPECT_EQ(wizard->ClickToEnd("Cancel"), 0);
}

// One case of bad input: how to lay it out, and which texts the wizard must and must not show for
// it.
struct BadInput {
	const char* name;
	// Called before the wizard starts, with the path of the settings file, which does not exist
	// yet.
	std::function<void(FakeDevices&, const fs::path& settings)> layOut;
	// Checked on the partitions page, or on the alert at the start when
	// alertAtStart holds.
	bool alertAtStart;
	std::vector<std::string> shown;
	std::vector<std::string> notShown;
	// Pages of the partition list to go through before looking.
	int more;
};

// GoogleTest finds this by its name and prints a case with it; otherwise a failure would show the
// bytes of the struct.
void PrintTo(const BadInput& input, std::ostream* out)
{
	*out << input.name;
}

// The least a computer can have for the wizard to offer something: one disk of 1 MiB without
// partitions, which can itself be chosen as "sda".
void SomeDisk(FakeDevices& devices)
{
	devices.AddDisk("sda", 8, 0, "2048");
}

const BadInput kBadInputs[] = {
	{"NoDisks", [](FakeDevices&, const fs::path&) {}, false,
		{"No disks or partitions were found on this computer."}, {"Partition"}, 0},
	{"TwoHundredPartitions",
		[](FakeDevices& devices, const fs::path&) {
			// The list has 201 rows, the disk and its 200 partitions. Going on 25 times leaves 200
			// rows behind, 8 to a page, so the last page holds sda200 alone and sda199 is no
			// longer seen.
			devices.AddDisk("sda", 8, 0, "409600");
			for (int i = 1; i <= 200; i++)
				devices.AddPartition("sda", "sda" + std::to_string(i), 259, i, i, "2048");
		},
		false, {"Partitions 201 to 201 of 201", "sda200"}, {"sda199"}, 25},
	{"ControlCharactersInALabel",
		[](FakeDevices& devices, const fs::path&) {
			devices.AddDisk("sda", 8, 0, "2048");
			devices.AddPartition("sda", "sda1", 8, 1, 1, "2048");
			// The doubled backslashes put udev's escapes into the data as plain text, and they
			// must be shown that way. None of the characters they stand for may reach the screen.
			// "Evil" directly before a line break would mean that what follows it was dropped or
			// decoded.
			devices.SetUdev(8, 1, {"ID_FS_TYPE=ext4", "ID_FS_LABEL_ENC=\\x1b[2JEvil\\x07\\x0a"});
		},
		false, {"\\x1b[2JEvil\\x07\\x0a"}, {"\x1b", "\x07", "Evil\n"}, 0},
	{"SizesThatAreNoSectorCounts",
		[](FakeDevices& devices, const fs::path&) {
			// A negative count has no size and is shown as unknown. The other is 2^64 - 1 sectors;
			// times 512 that is just under 2^73 bytes, or 8.0 ZiB, more than 64 bits can hold as a
			// count of bytes.
			devices.AddDisk("sda", 8, 0, "-1");
			devices.AddDisk("sdb", 8, 16, "18446744073709551615");
		},
		false, {"unknown", "8.0 ZiB"}, {"TB", "-1"}, 0},
	{"UnreadableSettings",
		[](FakeDevices& devices, const fs::path& settings) {
			SomeDisk(devices);
			// A folder in the place of the file: reading it fails for root as well, which taking
			// away the permissions would not ensure.
			fs::create_directories(settings);
		},
		true, {"cannot be read", "The file is left as it is."}, {}, 0},
	{"CorruptSettings",
		[](FakeDevices& devices, const fs::path& settings) {
			SomeDisk(devices);
			fs::create_directories(settings.parent_path());
			// This file can be read but is not a menu, so it takes the other way to an alert.
			WriteFile(settings, "not a menu at all\n");
		},
		true, {"is damaged", "The file is left as it is."}, {}, 0},
};

class BootManBadInput : public BootMan, public ::testing::WithParamInterface<BadInput> {};

// Runs each case of kBadInputs to a cancelled wizard. The snapshot comes after layOut, whose own
// changes to the volume must not count.
TEST_P(BootManBadInput, IsShownPlainlyAndChangesNothing)
{
	const BadInput& input = GetParam();
	input.layOut(fDevices, Settings());
	std::string volumeBefore = Contents(Volume());
	auto wizard = Start();
	ASSERT_TRUE(wizard->Connected());
	std::string seen;
	if (input.alertAtStart) {
		// The alert is in front from the start and has to be answered before the main window can
		// be used.
		seen = wizard->AnswerAlert();
	} else {
		wizard->Click("Next");
		// Click fails when the window stays the same, so this also shows that each More turns the
		// page.
		for (int i = 0; i < input.more; i++)
			wizard->Click("More");
		seen = wizard->Shown();
	}
	for (const std::string& text : input.shown)
		EXPECT_NE(seen.find(text), std::string::npos) << text << " in\n" << seen;
	for (const std::string& text : input.notShown)
		EXPECT_EQ(seen.find(text), std::string::npos) << text << " in\n" << seen;
	if (input.alertAtStart) {
		// The defaults are offered: the menu counts as not installed.
		EXPECT_NE(wizard->Shown().find("The boot menu is not installed."), std::string::npos);
	}
	EXPECT_EQ(wizard->ClickToEnd("Cancel"), 0);
	// Modes, times and bytes are the same, so a damaged or unreadable settings file was not even
	// rewritten.
	EXPECT_EQ(Contents(Volume()), volumeBefore);
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BootManBadInput, ::testing::ValuesIn(kBadInputs),
	[](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST_F(BootMan, NoPartitionChosenIsRefusedAndNothingWritten)
{
	SomeDisk(fDevices);
	auto wizard = Start();
	ASSERT_TRUE(wizard->Connected());
	wizard->Click("Next");
	// The refusal leaves the wizard on its page, from which Cancel still ends it.
	std::string alert = wizard->ClickToAlert("Next");
	EXPECT_NE(alert.find("Choose at least one partition"), std::string::npos) << alert;
	EXPECT_EQ(wizard->ClickToEnd("Cancel"), 0);
	EXPECT_FALSE(fs::exists(Settings()));
}

// The menu's folder on a file system with no room left: the backup is
// written (it lies elsewhere), the new menu cannot be, and the old one stays
// whole, with nothing half-written beside it. The small file system is
// mounted in a mount namespace of the test's own.
TEST_F(BootMan, AFullDiskLeavesTheOldMenuAsItWas)
{
	SomeDisk(fDevices);
	std::string planted = PlantMenu();
	fs::path folder = fs::path(Settings()).parent_path();
	// Outside the folder that gets mounted over. What the shell copies here can still be read when
	// the mount namespace is gone along with its processes.
	fs::path kept = fDir.Path() / "kept";
	fs::create_directories(kept);
	WriteFile(kept / "menu", planted);
	// Root may make a mount namespace directly, and private propagation keeps the mount from
	// spreading to the host. Another user needs a user namespace too, in which they count as root
	// and may mount.
	std::vector<std::string> own = geteuid() == 0
		? std::vector<std::string>{"unshare", "--mount", "--propagation", "private"}
		: std::vector<std::string>{"unshare", "--user", "--map-root-user", "--mount"};
	// Tried first with a command that does nothing, as a system may forbid such namespaces. Both
	// forms have four words, which the indexes rely on.
	ToolOutput probe = RunTool({own[0], own[1], own[2], own[3], "true"}, {});
	if (!probe.Ok())
		GTEST_SKIP() << "no mount namespace of our own: " << probe.err;
	// The wizard's process is started by its full path.
	std::vector<std::string> wrapper = own;
	wrapper[0] = FindProgram("unshare");
	// In the script $0 is the menu's folder and $1 is kept; the wizard's command follows them. The
	// mount hides the planted menu, so it is copied in again before dd fills the rest until no
	// room is left. The shift takes kept off the arguments, and "$@" is then the wizard's command.
	// Its status is held in s while the menu and the names beside it are copied out, and is passed
	// on, so ClickToEnd sees the program's own.
	wrapper.insert(wrapper.end(),
		{"sh", "-c",
			"mount -t tmpfs -o size=16k tvk-full \"$0\" || exit 99; "
			"cp \"$1/menu\" \"$0/menu\"; "
			"dd if=/dev/zero of=\"$0/filler\" bs=1k 2>/dev/null; "
			"d=$0; k=$1; shift; \"$@\"; s=$?; "
			"cp \"$d/menu\" \"$k/menu.after\"; ls -A \"$d\" > \"$k/names\"; "
			"exit $s",
			folder.string(), kept.string()});
	auto wizard = Start(wrapper);
	ASSERT_TRUE(wizard->Connected()) << wizard->Proc().Stderr();
	wizard->Click("Next");
	wizard->Click("sda");
	wizard->Click("Next");
	wizard->Click("Next");
	wizard->Click("Next");
	std::string alert = wizard->ClickToAlert("Install");
	EXPECT_NE(alert.find("The boot menu could not be written; the menu as it was is unchanged."),
		std::string::npos)
		<< alert;
	EXPECT_NE(alert.find("No space left on device"), std::string::npos) << alert;
	// The closing page with its assurance must not have been reached.
	EXPECT_EQ(wizard->Shown().find(kUntouched), std::string::npos);
	EXPECT_EQ(wizard->ClickToEnd("Cancel"), 0) << wizard->Proc().Stderr();
	EXPECT_EQ(ReadFile(kept / "menu.after"), planted);
	// The filler and the menu are the sole names left, so no half-written file stayed behind.
	EXPECT_EQ(ReadFile(kept / "names"), "filler\nmenu\n");
	// The home folder is not on the small file system, so the backup was written in full before
	// the menu failed.
	EXPECT_EQ(ReadFile(Home() / "bootman.backup"), planted);
}

} // namespace

namespace {

// A name typed for the backup and what comes of it: either a refusal or a place in the volume.
struct BackupName {
	const char* typed;
	const char* refusal; // nullptr: taken, and the backup written at landsAt
	const char* landsAt; // in the volume
};

// A name without a leading slash is taken from the home folder, so mine.backup lands in home; one
// under /boot is taken from the volume's root, so /boot/saved lands in saved. The names through
// "out" have no dots in them and look harmless as text: they can be refused only by following the
// link on the disk.
const BackupName kBackupNames[] = {
	{"/etc/bootman.backup", "The backup must be kept on this BeOS volume, under /boot.", nullptr},
	{"/boot/../etc/bootman.backup", "may not lead out of its folder", nullptr},
	{"../../../tmp/bootman.backup", "may not lead out of its folder", nullptr},
	{"", "Give the backup a file name.", nullptr},
	{"/boot/home/config/settings/bootman/menu", "cannot be the boot menu itself", nullptr},
	{"mine.backup", nullptr, "home/mine.backup"},
	{"/boot/saved", nullptr, "saved"},
	{"out/bootman.backup", "leads out of this BeOS volume through a link", nullptr},
	{"/boot/home/out/deeper/bootman.backup", "leads out of this BeOS volume through a link",
		nullptr},
};

} // namespace

// Whatever the user names the backup, it is written on the volume or not
// at all.
TEST_F(BootMan, TheBackupIsKeptOnTheVolume)
{
	SomeDisk(fDevices);
	std::string planted = PlantMenu();
	// A link of the user's in the home folder, to a folder off the volume.
	fs::create_directories(fDir.Path() / "elsewhere");
	fs::create_directory_symlink(fDir.Path() / "elsewhere", Home() / "out");
	for (const BackupName& name : kBackupNames) {
		SCOPED_TRACE(name.typed);
		// A new wizard for each name, all on the same volume, so each round must leave the menu as
		// it found it.
		auto wizard = Start();
		ASSERT_TRUE(wizard->Connected());
		wizard->Click("Next");
		wizard->Click("sda");
		wizard->Click("Next");
		wizard->Click("Next");
		wizard->Retype("backup file", name.typed);
		if (name.refusal != nullptr) {
			std::string alert = wizard->ClickToAlert("Next");
			EXPECT_NE(alert.find(name.refusal), std::string::npos) << alert;
			EXPECT_EQ(wizard->ClickToEnd("Cancel"), 0);
			EXPECT_EQ(ReadFile(Settings()), planted);
			continue;
		}
		wizard->Click("Next");
		wizard->Click("Install");
		EXPECT_EQ(wizard->ClickToEnd("Close"), 0);
		EXPECT_EQ(ReadFile(Volume() / name.landsAt), planted);
		// The installation has replaced the menu. The planted one is put back, because the next
		// rounds compare the menu or its backup with it.
		WriteFile(Settings(), planted);
	}
	// Looked at after the last round: nothing was written through the link, whichever name was
	// typed.
	EXPECT_TRUE(fs::is_empty(fDir.Path() / "elsewhere"));
}

// Uninstalling without the backup takes the menu out and keeps its entries,
// so that installing again offers them.
TEST_F(BootMan, UninstallingWithoutTheBackupKeepsTheEntriesForLater)
{
	SomeDisk(fDevices);
	fDevices.AddPartition("sda", "sda1", 8, 1, 1, "2048");
	PlantMenu();
	{
		auto wizard = Start();
		ASSERT_TRUE(wizard->Connected());
		wizard->Click("Uninstall the boot menu");
		wizard->Click("Next");
		// The box starts out checked, so this click takes the check away.
		wizard->Click("Restore the menu saved in the backup:");
		wizard->Click("Next");
		EXPECT_NE(wizard->Shown().find("The boot menu is uninstalled; its entries are kept"),
			std::string::npos);
		wizard->Click("Uninstall");
		EXPECT_EQ(wizard->ClickToEnd("Close"), 0);
	}
	bootman::BootMenu menu = ReadMenu();
	EXPECT_FALSE(menu.installed);
	// The entry outlives the uninstalling; the flag checked above is what says that the menu is no
	// longer in use.
	ASSERT_EQ(menu.entries.size(), 1u);
	EXPECT_EQ(menu.entries[0].name, "Old EFI");
	EXPECT_FALSE(fs::exists(Home() / "bootman.backup"));

	auto wizard = Start();
	ASSERT_TRUE(wizard->Connected());
	EXPECT_NE(wizard->Shown().find("The boot menu is not installed."), std::string::npos);
	wizard->Click("Next");
	// sda2 is no longer on the computer; the menu's entry for it stays on offer.
	EXPECT_TRUE(wizard->Checked("sda2"));
	EXPECT_NE(wizard->Shown().find("not found now"), std::string::npos);
	EXPECT_FALSE(wizard->Checked("sda1"));
	EXPECT_EQ(wizard->ClickToEnd("Cancel"), 0);
}

// Uninstalling without the backup over a damaged menu keeps the damaged
// bytes beside the new menu: nothing the user had is lost.
TEST_F(BootMan, UninstallingOverADamagedMenuKeepsItsBytes)
{
	SomeDisk(fDevices);
	fs::create_directories(Settings().parent_path());
	const std::string damaged = "not a menu at all\n";
	WriteFile(Settings(), damaged);
	{
		auto wizard = Start();
		ASSERT_TRUE(wizard->Connected());
		// The alert about the damaged menu comes before the first page can be used.
		EXPECT_NE(wizard->AnswerAlert().find("is damaged"), std::string::npos);
		wizard->Click("Uninstall the boot menu");
		wizard->Click("Next");
		wizard->Click("Restore the menu saved in the backup:");
		wizard->Click("Next");
		wizard->Click("Uninstall");
		EXPECT_EQ(wizard->ClickToEnd("Close"), 0);
	}
	// Compared byte for byte, while the menu itself must now be one that ReadMenu can read.
	EXPECT_EQ(ReadFile(Settings().parent_path() / "menu.damaged"), damaged);
	EXPECT_FALSE(ReadMenu().installed);
}

// A screen reader on the desktop's accessibility bus is told the same
// controls, by the same roles and names.
TEST_F(BootMan, AScreenReaderIsToldTheWizardsControls)
{
	atspi::Session session;
	// Leaves the test as skipped when there is no accessibility bus to ask.
	SKIP_WITHOUT_ATSPI(session);
	SomeDisk(fDevices);
	// The session's variables go to the wizard's process, so that it registers on the same bus the
	// session reads from.
	auto wizard = Start({}, session.Environment());
	ASSERT_TRUE(wizard->Connected());
	// Asks the bus anew at each call, since the controls change with the page. Each control
	// becomes one string, its role followed by its name, and the set makes the order they come in
	// of no account.
	auto views = [&] {
		json window = session.Read({"window", "bootman", kTitle});
		EXPECT_FALSE(window.contains("error")) << window.dump();
		std::vector<std::string> flat;
		atspi::Flatten(window, &flat);
		return std::set<std::string>(flat.begin(), flat.end());
	};
	std::set<std::string> first = views();
	for (const char* view :
		{"radio button Install the boot menu", "radio button Uninstall the boot menu",
			"push button Next", "push button Cancel", "label What would you like to do?"})
		EXPECT_EQ(first.count(view), 1u) << view;
	wizard->Click("Next");
	wizard->Click("sda");
	wizard->Click("Next");
	std::set<std::string> times = views();
	for (const char* view :
		{"combo box Boot by default:", "slider Time before it boots the default",
			"check box Wait indefinitely (until a choice is made)", "push button Back"})
		EXPECT_EQ(times.count(view), 1u) << view;
	EXPECT_EQ(wizard->ClickToEnd("Cancel"), 0);
}
