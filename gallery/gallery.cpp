// SPDX-License-Identifier: MIT
// The kit's gallery: one window with every control the kit offers, each in a
// labelled box, in the states a program puts them in, under a menu bar.
// Closing the window, or File > Quit, ends the program.
#include <AppDefs.h>
#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <Font.h>
#include <ListView.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <OutlineListView.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <ScrollView.h>
#include <Slider.h>
#include <StatusBar.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include <stdio.h>

#include <vector>

// Puts one fixed-size window on screen and runs until it closes. The GalleryWindow constructor
// does nearly all the work: it puts a menu bar at the top, a grey panel below it, and on the panel
// a labelled box per kind of control, at coordinates written out by hand. Views belong to the
// window once added, but list items do not, so the two lists are kept as members for the
// destructor to empty. A request to quit passes from the window to be_app, which ends Run in main.
static const char* kSignature = "application/x-vnd.Tolvanek-gallery";
static const char* kTitle = "Kit gallery";
// BRect edges are inclusive, so this is 720 by 380 pixels. The lowest boxes end at 350 in the
// panel, which leaves 29 rows for the menu bar before they are cut off.
static const BRect kFrame(80, 80, 799, 459);

// A slider that shows its value in seconds above its right end.
class SecondsSlider : public BSlider {
public:
	SecondsSlider(BRect frame, const char* label)
		: BSlider(frame, NULL, label, new BMessage('secs'), 0, 30)
	{
	}

	// BSlider draws the string returned here, so it must outlive the call; that is why it sits in
	// the object and not in a local array.
	virtual const char* UpdateText() const
	{
		snprintf(fText, sizeof(fText), "%d s", (int)Value());
		return fText;
	}

private:
	// Mutable because UpdateText is const. Any int32 fits: at most 11 characters, two for " s" and
	// the final zero make 14.
	mutable char fText[16];
};

class GalleryWindow : public BWindow {
public:
	GalleryWindow()
		: BWindow(kFrame, kTitle, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
	{
		BMenuBar* bar = MenuBar();
		// The bar is made with no height and takes its real one when it joins the window, so its
		// frame is read only after this call.
		AddChild(bar);
		BRect panelFrame = Bounds();
		panelFrame.top = bar->Frame().bottom + 1;
		BView* panel = new BView(panelFrame, NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		panel->SetViewColor(216, 216, 216);
		AddChild(panel);

		BBox* buttons = Box(panel, BRect(10, 10, 230, 70), "Buttons");
		BButton* ok = new BButton(BRect(10, 25, 100, 50), NULL, "Default", new BMessage('dflt'));
		BButton* off = new BButton(BRect(115, 25, 205, 50), NULL, "Disabled", NULL);
		off->SetEnabled(false);
		buttons->AddChild(ok);
		buttons->AddChild(off);
		// The button must already be in the window, as the window records which button Enter
		// presses.
		ok->MakeDefault(true);

		BBox* checks = Box(panel, BRect(10, 80, 230, 160), "Check boxes");
		const char* checkLabels[] = {"Wrap lines", "Show hidden files", "Locked"};
		for (int32 i = 0; i < 3; i++) {
			BCheckBox* box = new BCheckBox(BRect(10, 22 + 18 * i, 210, 37 + 18 * i), NULL,
				checkLabels[i], new BMessage('chck'));
			checks->AddChild(box);
			// Gives on, off, and on but disabled, in the order of the labels.
			box->SetValue(i != 1 ? B_CONTROL_ON : B_CONTROL_OFF);
			box->SetEnabled(i != 2);
		}

		BBox* radios = Box(panel, BRect(10, 170, 230, 240), "Radio buttons");
		const char* radioLabels[] = {"Small", "Medium", "Large"};
		for (int32 i = 0; i < 3; i++) {
			BRadioButton* radio = new BRadioButton(BRect(10 + 70 * i, 30, 75 + 70 * i, 45), NULL,
				radioLabels[i], new BMessage('size'));
			// Radio buttons exclude one another through their parent, so all three go into the
			// same box, and each is added before its value is set.
			radios->AddChild(radio);
			if (i == 1)
				radio->SetValue(B_CONTROL_ON);
		}

		BBox* slider = Box(panel, BRect(240, 10, 470, 110), "Slider");
		SecondsSlider* seconds = new SecondsSlider(BRect(10, 22, 220, 90), "Time to boot");
		seconds->SetHashMarks(B_HASH_MARKS_BOTTOM);
		// Seven marks over 0 to 30 fall every 5 seconds, the same step as the arrow keys take, so
		// the keys move from mark to mark. The starting value of 5 is on the second mark.
		seconds->SetHashMarkCount(7);
		seconds->SetLimitLabels("0 s", "30 s");
		seconds->SetKeyIncrementValue(5);
		seconds->SetValue(5);
		slider->AddChild(seconds);

		BBox* status = Box(panel, BRect(240, 120, 470, 180), "Status bar");
		BStatusBar* progress = new BStatusBar(BRect(10, 22, 220, 55), NULL, "Checking:", "files");
		// Update adds to the current value: a new bar stands at 0 of a default maximum of 100, so
		// this fills it to 42, matching the trailing text.
		progress->Update(42, "/boot/home", "42 of 100");
		status->AddChild(progress);

		BBox* text = Box(panel, BRect(480, 10, 710, 60), "Text control");
		BTextControl* name = new BTextControl(
			BRect(10, 24, 220, 42), NULL, "Name:", "BeOS R5", new BMessage('name'));
		name->SetDivider(45);
		text->AddChild(name);

		BBox* menu = Box(panel, BRect(480, 70, 710, 120), "Menu field");
		BPopUpMenu* systems = new BPopUpMenu("systems");
		const char* systemNames[] = {"BeOS", "Debian", "Windows"};
		for (int32 i = 0; i < 3; i++) {
			BMenuItem* item = new BMenuItem(systemNames[i], new BMessage('boot'));
			systems->AddItem(item);
			// The pop-up menu takes its label from the marked item, so the field first shows
			// "Debian".
			if (i == 1)
				item->SetMarked(true);
		}
		BMenuField* boot = new BMenuField(BRect(10, 24, 220, 44), NULL, "Boot:", systems);
		// The same divider as the text control above, so the two fields start at the same x.
		boot->SetDivider(45);
		menu->AddChild(boot);

		BBox* list = Box(panel, BRect(480, 130, 710, 240), "List");
		// Ends at 205, where the outline list below ends at 219: the 14 pixels are for the
		// vertical scroll bar that BScrollView puts beside its target.
		fPartitions = new BListView(BRect(10, 24, 205, 100), "partitions");
		char label[32];
		for (int32 i = 1; i <= 12; i++) {
			snprintf(label, sizeof(label), "Partition %d", (int)i);
			// BStringItem copies its text, so one buffer serves all twelve items.
			fPartitions->AddItem(new BStringItem(label));
		}
		// Indices count from 0, so this selects "Partition 2".
		fPartitions->Select(1);
		list->AddChild(new BScrollView(
			NULL, fPartitions, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true, B_FANCY_BORDER));

		// The outline before the text view in the order Tab goes, as the text
		// view keeps Tab for itself.
		BBox* outline = Box(panel, BRect(480, 250, 710, 350), "Outline list");
		fDisks = new BOutlineListView(BRect(10, 24, 219, 90), "disks");
		BStringItem* first = new BStringItem("hda");
		fDisks->AddItem(first);
		fDisks->AddUnder(new BStringItem("hda1 BeOS", 1), first);
		fDisks->AddUnder(new BStringItem("hda2 Debian", 1), first);
		// Level 0 and not expanded: the item added under it stays hidden, so the outline shows
		// four of its five items.
		BStringItem* second = new BStringItem("hdb", 0, false);
		fDisks->AddItem(second);
		fDisks->AddUnder(new BStringItem("hdb1 Windows", 1), second);
		// Counts shown rows, so row 2 is one of the two partitions under hda.
		fDisks->Select(2);
		outline->AddChild(new BScrollView(
			NULL, fDisks, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, false, B_FANCY_BORDER));

		// A file as a text editor shows it: in the fixed-width font, with
		// more lines than fit.
		BBox* editor = Box(panel, BRect(10, 250, 470, 350), "Text view");
		// The text rectangle is in the view's own coordinates. The view spans 0 to 425 by 0 to 66,
		// so 3, 3, 422, 63 leaves a margin of 3 on each side.
		BTextView* config = new BTextView(BRect(10, 24, 435, 90), "settings", BRect(3, 3, 422, 63),
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
		config->SetFont(be_fixed_font);
		config->SetText("# /boot/home/config/settings/boot\n"
						"timeout  5\n"
						"default  Debian\n"
						"BeOS     /dev/disk/ide/ata/0/master/0_0\n"
						"Debian   /dev/hda2\n"
						"Windows  /dev/hdb1\n");
		editor->AddChild(new BScrollView(
			NULL, config, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true, B_FANCY_BORDER));
		// Edit's commands work on the text.
		bar->SubmenuAt(1)->SetTargetForItems(config);
	}

	// A list leaves its items to the program: they go with the window.
	virtual ~GalleryWindow()
	{
		// The pointers are collected first because MakeEmpty drops them without deleting the
		// items. Deleting comes last, so neither list ever holds a freed item. The views still
		// exist here, as BWindow's destructor runs after this body.
		std::vector<BListItem*> items;
		for (int32 i = 0; i < fPartitions->CountItems(); i++)
			items.push_back(fPartitions->ItemAt(i));
		// The full list includes items under collapsed ones; CountItems would miss "hdb1 Windows"
		// and leak it.
		for (int32 i = 0; i < fDisks->FullListCountItems(); i++)
			items.push_back(fDisks->FullListItemAt(i));
		fPartitions->MakeEmpty();
		fDisks->MakeEmpty();
		for (BListItem* item : items)
			delete item;
	}

	// Closing a window does not by itself end a BApplication, so the request is passed on;
	// returning true lets the window close too.
	virtual bool QuitRequested()
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	BListView* fPartitions;
	BOutlineListView* fDisks;

	// File, Edit and View, as a BeOS program has them: shortcuts, a
	// submenu, separators and a menu of choices, one marked.
	static BMenuBar* MenuBar()
	{
		BMenuBar* bar = new BMenuBar(BRect(0, 0, kFrame.Width(), 0), NULL);
		BMenu* file = new BMenu("File");
		file->AddItem(new BMenuItem("New", new BMessage('new '), 'N'));
		file->AddItem(new BMenuItem("Open…", new BMessage('open'), 'O'));
		BMenu* recent = new BMenu("Open Recent");
		recent->AddItem(new BMenuItem("boot", new BMessage('rcnt')));
		recent->AddItem(new BMenuItem("fstab", new BMessage('rcnt')));
		file->AddItem(recent);
		file->AddItem(new BMenuItem("Save", new BMessage('save'), 'S'));
		file->AddSeparatorItem();
		// Menu items go to their window unless given another target, so this reaches QuitRequested
		// just as the close button does.
		file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
		bar->AddItem(file);

		// Edit must stay the second menu: the constructor finds it with SubmenuAt(1) to aim its
		// items at the text view.
		BMenu* edit = new BMenu("Edit");
		edit->AddItem(new BMenuItem("Cut", new BMessage(B_CUT), 'X'));
		edit->AddItem(new BMenuItem("Copy", new BMessage(B_COPY), 'C'));
		edit->AddItem(new BMenuItem("Paste", new BMessage(B_PASTE), 'V'));
		edit->AddSeparatorItem();
		edit->AddItem(new BMenuItem("Select All", new BMessage(B_SELECT_ALL), 'A'));
		bar->AddItem(edit);

		BMenu* view = new BMenu("View");
		// In radio mode, choosing one item unmarks the others.
		view->SetRadioMode(true);
		const char* viewNames[] = {"Icons", "Mini Icons", "List"};
		for (int32 i = 0; i < 3; i++) {
			BMenuItem* item = new BMenuItem(viewNames[i], new BMessage('view'));
			view->AddItem(item);
			if (i == 2)
				item->SetMarked(true);
		}
		bar->AddItem(view);
		return bar;
	}

	// The returned box is already attached to its parent, so controls added to it join the window
	// at once. Frames inside it count from the box's own corner.
	static BBox* Box(BView* parent, BRect frame, const char* label)
	{
		BBox* box = new BBox(frame);
		box->SetLabel(label);
		parent->AddChild(box);
		return box;
	}
};

int main()
{
	// The application object must exist before any window is created. The window is on the heap
	// because it deletes itself when it quits.
	BApplication app(kSignature);
	(new GalleryWindow())->Show();
	app.Run();
	return 0;
}
