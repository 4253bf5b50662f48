// SPDX-License-Identifier: MIT
// The kit's gallery: one window with every control the kit offers, each in a
// labelled box, in the states a program puts them in. Closing the window
// ends the program.
#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <ListView.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <ScrollView.h>
#include <Slider.h>
#include <StatusBar.h>
#include <StringView.h>
#include <TextControl.h>
#include <Window.h>

#include <stdio.h>

static const char* kSignature = "application/x-vnd.Tolvanek-gallery";
static const char* kTitle = "Kit gallery";
static const BRect kFrame(80, 80, 799, 329);

// A slider that shows its value in seconds above its right end.
class SecondsSlider : public BSlider {
public:
	SecondsSlider(BRect frame, const char* label)
		: BSlider(frame, NULL, label, new BMessage('secs'), 0, 30)
	{
	}

	virtual const char* UpdateText() const
	{
		snprintf(fText, sizeof(fText), "%d s", (int)Value());
		return fText;
	}

private:
	mutable char fText[16];
};

class GalleryWindow : public BWindow {
public:
	GalleryWindow()
		: BWindow(kFrame, kTitle, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
	{
		BView* panel = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		panel->SetViewColor(216, 216, 216);
		AddChild(panel);

		BBox* buttons = Box(panel, BRect(10, 10, 230, 70), "Buttons");
		BButton* ok = new BButton(BRect(10, 25, 100, 50), NULL, "Default", new BMessage('dflt'));
		BButton* off = new BButton(BRect(115, 25, 205, 50), NULL, "Disabled", NULL);
		off->SetEnabled(false);
		buttons->AddChild(ok);
		buttons->AddChild(off);
		ok->MakeDefault(true);

		BBox* checks = Box(panel, BRect(10, 80, 230, 160), "Check boxes");
		const char* checkLabels[] = {"Wrap lines", "Show hidden files", "Locked"};
		for (int32 i = 0; i < 3; i++) {
			BCheckBox* box = new BCheckBox(BRect(10, 22 + 18 * i, 210, 37 + 18 * i), NULL,
				checkLabels[i], new BMessage('chck'));
			checks->AddChild(box);
			box->SetValue(i != 1 ? B_CONTROL_ON : B_CONTROL_OFF);
			box->SetEnabled(i != 2);
		}

		BBox* radios = Box(panel, BRect(10, 170, 230, 240), "Radio buttons");
		const char* radioLabels[] = {"Small", "Medium", "Large"};
		for (int32 i = 0; i < 3; i++) {
			BRadioButton* radio = new BRadioButton(BRect(10 + 70 * i, 30, 75 + 70 * i, 45), NULL,
				radioLabels[i], new BMessage('size'));
			radios->AddChild(radio);
			if (i == 1)
				radio->SetValue(B_CONTROL_ON);
		}

		BBox* slider = Box(panel, BRect(240, 10, 470, 110), "Slider");
		SecondsSlider* seconds = new SecondsSlider(BRect(10, 22, 220, 90), "Time to boot");
		seconds->SetHashMarks(B_HASH_MARKS_BOTTOM);
		seconds->SetHashMarkCount(7);
		seconds->SetLimitLabels("0 s", "30 s");
		seconds->SetKeyIncrementValue(5);
		seconds->SetValue(5);
		slider->AddChild(seconds);

		BBox* status = Box(panel, BRect(240, 120, 470, 180), "Status bar");
		BStatusBar* progress = new BStatusBar(BRect(10, 22, 220, 55), NULL, "Checking:", "files");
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
			if (i == 1)
				item->SetMarked(true);
		}
		BMenuField* boot = new BMenuField(BRect(10, 24, 220, 44), NULL, "Boot:", systems);
		boot->SetDivider(45);
		menu->AddChild(boot);

		BBox* list = Box(panel, BRect(480, 130, 710, 240), "List");
		BListView* partitions = new BListView(BRect(10, 24, 205, 100), NULL);
		char label[32];
		for (int32 i = 1; i <= 12; i++) {
			snprintf(label, sizeof(label), "Partition %d", (int)i);
			partitions->AddItem(new BStringItem(label));
		}
		partitions->Select(1);
		list->AddChild(new BScrollView(
			NULL, partitions, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true, B_FANCY_BORDER));
	}

	virtual bool QuitRequested()
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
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
	BApplication app(kSignature);
	(new GalleryWindow())->Show();
	app.Run();
	return 0;
}
