// SPDX-License-Identifier: MIT
// A kit program made of menus, as an ordinary BeOS program would use them: a
// window with a menu bar and a menu field choosing a partition. Every
// message an item sends is one line on standard output ("chose <label>
// index <n>"), so that a test can see what the program received and how
// often. `--items N` fills the field's menu with N partitions instead;
// `--layout row` puts its items in a row, `--layout matrix` two by two.
// Items have shortcuts: Command+O, Q, C, Shift+V, 1 (in a submenu), and X
// on a disabled item.
// A 'rmvm' message removes the field's marked item, 'rmrc' deletes the
// File menu's Recent item with its submenu, 'rmcp' the Edit menu's Copy.
#include <Application.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Window.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

enum {
	kChosePartition = 'part',
	kChoseCommand = 'comd',
	kRemoveMarked = 'rmvm',
	kRemoveRecent = 'rmrc',
	kRemoveCopy = 'rmcp'
};

class MenuWindow : public BWindow {
public:
	MenuWindow(int32 items, const char* layout)
		: BWindow(BRect(100, 100, 399, 279), "Menus", B_TITLED_WINDOW, B_NOT_RESIZABLE)
	{
		BMenuBar* bar = new BMenuBar(Bounds(), "bar");
		BMenu* file = new BMenu("File");
		file->AddItem(new BMenuItem("Open", new BMessage(kChoseCommand), 'O'));
		BMenu* recent = new BMenu("Recent");
		recent->AddItem(new BMenuItem("First", new BMessage(kChoseCommand), '1'));
		recent->AddItem(new BMenuItem("Second", new BMessage(kChoseCommand)));
		file->AddItem(recent);
		file->AddSeparatorItem();
		file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
		bar->AddItem(file);
		BMenu* edit = new BMenu("Edit");
		BMenuItem* cut = new BMenuItem("Cut", new BMessage(kChoseCommand), 'X');
		cut->SetEnabled(false);
		edit->AddItem(cut);
		edit->AddItem(new BMenuItem("Copy", new BMessage(kChoseCommand), 'C'));
		edit->AddItem(
			new BMenuItem("Paste Special", new BMessage(kChoseCommand), 'V', B_SHIFT_KEY));
		bar->AddItem(edit);
		AddChild(bar);

		BView* panel = new BView(BRect(0, 30, 299, 179), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
		// A colour of its own, for the tests to find the window by on a screen.
		panel->SetViewColor(112, 128, 144);
		AddChild(panel);
		BPopUpMenu* partitions = NULL;
		if (strcmp(layout, "matrix") == 0) {
			// Two by two, at the frames given.
			partitions = new BPopUpMenu("partitions", true, true, B_ITEMS_IN_MATRIX);
			const char* labels[] = {"hda1 BeOS", "hda2 Linux", "hda3 Windows", "hda4 Haiku"};
			for (int32 i = 0; i < 4; i++) {
				const float left = 1 + (i % 2) * 90;
				const float top = 1 + (i / 2) * 20;
				partitions->AddItem(new BMenuItem(labels[i], new BMessage(kChosePartition)),
					BRect(left, top, left + 89, top + 19));
			}
			partitions->ItemAt(1)->SetMarked(true);
		} else if (items > 0) {
			partitions = new BPopUpMenu("partitions");
			for (int32 i = 1; i <= items; i++) {
				char label[32];
				snprintf(label, sizeof(label), "Partition %d", (int)i);
				partitions->AddItem(new BMenuItem(label, new BMessage(kChosePartition)));
			}
		} else {
			const bool row = strcmp(layout, "row") == 0;
			partitions =
				new BPopUpMenu("partitions", true, true, row ? B_ITEMS_IN_ROW : B_ITEMS_IN_COLUMN);
			partitions->AddItem(new BMenuItem("hda1 BeOS", new BMessage(kChosePartition)));
			partitions->AddItem(new BMenuItem("hda2 Linux", new BMessage(kChosePartition)));
			partitions->AddItem(new BMenuItem("hda3 Windows", new BMessage(kChosePartition)));
			partitions->ItemAt(1)->SetMarked(true);
		}
		fField = new BMenuField(BRect(20, 20, 260, 40), "boot", "Boot from:", partitions);
		panel->AddChild(fField);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kChosePartition:
			case kChoseCommand:
			{
				BMenuItem* source = NULL;
				int32 index = -1;
				message->FindPointer("source", (void**)&source);
				message->FindInt32("index", &index);
				BMenuItem* marked = fField->Menu()->FindMarked();
				printf("chose %s index %d marked %s\n", source != NULL ? source->Label() : "?",
					(int)index, marked != NULL ? marked->Label() : "none");
				fflush(stdout);
				return;
			}
			case kRemoveMarked:
			{
				BMenu* menu = fField->Menu();
				delete menu->RemoveItem(menu->FindMarkedIndex());
				printf("removed, %d left\n", (int)menu->CountItems());
				fflush(stdout);
				return;
			}
			case kRemoveRecent:
			case kRemoveCopy:
			{
				BMenuBar* bar = KeyMenuBar();
				BMenuItem* item = bar->FindItem(message->what == kRemoveRecent ? "Recent" : "Copy");
				BMenu* menu = item != NULL ? item->Menu() : NULL;
				delete item;
				printf("removed, %d left\n", menu != NULL ? (int)menu->CountItems() : -1);
				fflush(stdout);
				return;
			}
		}
		BWindow::MessageReceived(message);
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	BMenuField* fField;
};

} // namespace

int main(int argc, char** argv)
{
	int32 items = 0;
	const char* layout = "column";
	if (argc == 3 && strcmp(argv[1], "--items") == 0)
		items = atoi(argv[2]);
	if (argc == 3 && strcmp(argv[1], "--layout") == 0)
		layout = argv[2];
	BApplication app("application/x-vnd.tolvanek-menu-demo");
	(new MenuWindow(items, layout))->Show();
	app.Run();
	return 0;
}
