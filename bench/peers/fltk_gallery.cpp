// SPDX-License-Identifier: MIT
// The kit's gallery (gallery/gallery.cpp) in FLTK: the same window at the
// same place and size, the same controls in the same labelled boxes, with
// the same texts and states, so that bench/run can time both to their first
// frame. Where FLTK has no such control (the slider's hash marks and limit
// labels, the status bar's texts) it is made of FLTK's own boxes. Like the
// gallery it has a menu bar along its top, a file in a fixed-width font in
// a text editor with a scroll bar, and a tree for the outline list.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Tree.H>
#include <FL/fl_draw.H>

#include <stdio.h>

// The gallery's window: its content at (80,80), 720x380, the menu bar's
// 17 rows at its top and the controls' panel below it.
static const int kX = 80, kY = 80, kW = 720, kH = 380, kBarHeight = 17;
static const Fl_Fontsize kPlainSize = 10, kBoldSize = 12;

// A labelled box at the gallery's frame (left, top, right, bottom, both
// ends inside, as the kit's rectangles are); its children are placed inside
// it by At().
class LabelledBox : public Fl_Group {
public:
	LabelledBox(int left, int top, int right, int bottom, const char* label)
		: Fl_Group(left, kBarHeight + top, right - left + 1, bottom - top + 1, label)
	{
		box(FL_ENGRAVED_FRAME);
		align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
		labelfont(FL_HELVETICA_BOLD);
		labelsize(kBoldSize);
	}
};

// A frame inside `box`, given as the gallery gives its children's.
struct Place {
	int x, y, w, h;
};
static Place At(const Fl_Group* box, int left, int top, int right, int bottom)
{
	return {box->x() + left, box->y() + top, right - left + 1, bottom - top + 1};
}

// Tick marks under a slider's bar, evenly spread from end to end.
class HashMarks : public Fl_Box {
public:
	HashMarks(int x, int y, int w, int h, int count)
		: Fl_Box(x, y, w, h),
		  fCount(count)
	{
	}

	void draw() override
	{
		fl_color(FL_DARK3);
		for (int i = 0; i < fCount; i++) {
			int at = x() + (w() - 1) * i / (fCount - 1);
			fl_line(at, y(), at, y() + h() - 1);
		}
	}

private:
	int fCount;
};

// The gallery's slider: a label, the value in seconds above the bar's right
// end, the bar and thumb, seven hash marks below and the limit labels.
class SecondsSlider : public Fl_Group {
public:
	SecondsSlider(const Place& p, const char* label)
		: Fl_Group(p.x, p.y, p.w, p.h)
	{
		Fl_Box* name = new Fl_Box(p.x, p.y, p.w / 2, 14, label);
		name->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
		fValue = new Fl_Box(p.x + p.w / 2, p.y, p.w - p.w / 2, 14);
		fValue->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
		fSlider = new Fl_Slider(p.x, p.y + 16, p.w, 16);
		fSlider->type(FL_HOR_NICE_SLIDER);
		fSlider->bounds(0, 30);
		fSlider->step(1);
		fSlider->callback(Changed, this);
		new HashMarks(p.x + 8, p.y + 33, p.w - 16, 5, 7);
		Fl_Box* low = new Fl_Box(p.x, p.y + 40, p.w / 2, 14, "0 s");
		low->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
		Fl_Box* high = new Fl_Box(p.x + p.w / 2, p.y + 40, p.w - p.w / 2, 14, "30 s");
		high->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
		end();
	}

	void value(int seconds)
	{
		fSlider->value(seconds);
		ShowValue();
	}

private:
	static void Changed(Fl_Widget*, void* self) { static_cast<SecondsSlider*>(self)->ShowValue(); }

	void ShowValue()
	{
		snprintf(fText, sizeof(fText), "%d s", (int)fSlider->value());
		fValue->label(fText);
		fValue->redraw_label();
	}

	Fl_Slider* fSlider;
	Fl_Box* fValue;
	char fText[16];
};

// The gallery's status bar: its label and text on the left, trailing text
// and label on the right, the bar below.
static void StatusBar(const Place& p)
{
	Fl_Box* left = new Fl_Box(p.x, p.y, p.w / 2, 14, "Checking:  /boot/home");
	left->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
	Fl_Box* right = new Fl_Box(p.x + p.w / 2, p.y, p.w - p.w / 2, 14, "42 of 100  files");
	right->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
	Fl_Progress* bar = new Fl_Progress(p.x, p.y + 16, p.w, p.h - 16);
	bar->minimum(0);
	bar->maximum(100);
	bar->value(42);
	bar->color(FL_WHITE);
	bar->selection_color(fl_rgb_color(50, 150, 255));
}

static void Quit(Fl_Widget* window, void*)
{
	window->hide();
}

static void QuitFromMenu(Fl_Widget*, void* window)
{
	static_cast<Fl_Widget*>(window)->hide();
}

int main()
{
	FL_NORMAL_SIZE = kPlainSize;
	Fl_Double_Window* window = new Fl_Double_Window(kX, kY, kW, kH, "Kit gallery");
	window->color(fl_rgb_color(216, 216, 216));
	window->callback(Quit);

	Fl_Menu_Bar* bar = new Fl_Menu_Bar(0, 0, kW, kBarHeight);
	bar->box(FL_UP_BOX);
	bar->add("File/New", FL_ALT + 'n', NULL);
	bar->add("File/Open…", FL_ALT + 'o', NULL);
	bar->add("File/Open Recent/boot", 0, NULL);
	bar->add("File/Open Recent/fstab", 0, NULL);
	bar->add("File/Save", FL_ALT + 's', NULL, NULL, FL_MENU_DIVIDER);
	bar->add("File/Quit", FL_ALT + 'q', QuitFromMenu, window);
	bar->add("Edit/Cut", FL_ALT + 'x', NULL);
	bar->add("Edit/Copy", FL_ALT + 'c', NULL);
	bar->add("Edit/Paste", FL_ALT + 'v', NULL, NULL, FL_MENU_DIVIDER);
	bar->add("Edit/Select All", FL_ALT + 'a', NULL);
	bar->add("View/Icons", 0, NULL, NULL, FL_MENU_RADIO);
	bar->add("View/Mini Icons", 0, NULL, NULL, FL_MENU_RADIO);
	bar->add("View/List", 0, NULL, NULL, FL_MENU_RADIO | FL_MENU_VALUE);

	LabelledBox* buttons = new LabelledBox(10, 10, 230, 70, "Buttons");
	Place p = At(buttons, 10, 25, 100, 50);
	new Fl_Return_Button(p.x, p.y, p.w, p.h, "Default");
	p = At(buttons, 115, 25, 205, 50);
	(new Fl_Button(p.x, p.y, p.w, p.h, "Disabled"))->deactivate();
	buttons->end();

	LabelledBox* checks = new LabelledBox(10, 80, 230, 160, "Check boxes");
	const char* checkLabels[] = {"Wrap lines", "Show hidden files", "Locked"};
	for (int i = 0; i < 3; i++) {
		p = At(checks, 10, 22 + 18 * i, 210, 37 + 18 * i);
		Fl_Check_Button* box = new Fl_Check_Button(p.x, p.y, p.w, p.h, checkLabels[i]);
		box->value(i != 1);
		if (i == 2)
			box->deactivate();
	}
	checks->end();

	LabelledBox* radios = new LabelledBox(10, 170, 230, 240, "Radio buttons");
	const char* radioLabels[] = {"Small", "Medium", "Large"};
	for (int i = 0; i < 3; i++) {
		p = At(radios, 10 + 70 * i, 30, 75 + 70 * i, 45);
		Fl_Round_Button* radio = new Fl_Round_Button(p.x, p.y, p.w, p.h, radioLabels[i]);
		radio->type(FL_RADIO_BUTTON);
		radio->value(i == 1);
	}
	radios->end();

	LabelledBox* slider = new LabelledBox(240, 10, 470, 110, "Slider");
	SecondsSlider* seconds = new SecondsSlider(At(slider, 10, 22, 220, 90), "Time to boot");
	seconds->value(5);
	slider->end();

	LabelledBox* status = new LabelledBox(240, 120, 470, 180, "Status bar");
	StatusBar(At(status, 10, 22, 220, 55));
	status->end();

	LabelledBox* text = new LabelledBox(480, 10, 710, 60, "Text control");
	p = At(text, 10 + 45, 24, 220, 42);
	Fl_Input* name = new Fl_Input(p.x, p.y, p.w, p.h, "Name:");
	name->value("BeOS R5");
	text->end();

	LabelledBox* menu = new LabelledBox(480, 70, 710, 120, "Menu field");
	p = At(menu, 10 + 45, 24, 220, 44);
	Fl_Choice* boot = new Fl_Choice(p.x, p.y, 80, p.h, "Boot:");
	boot->add("BeOS");
	boot->add("Debian");
	boot->add("Windows");
	boot->value(1);
	menu->end();

	// The kit's list in its scroll view: the view's frame, a border of two
	// pixels around it and a vertical scroll bar of 14 at its right.
	LabelledBox* list = new LabelledBox(480, 130, 710, 240, "List");
	p = At(list, 10 - 2, 24 - 2, 205 + 2 + 14, 100 + 2);
	Fl_Hold_Browser* partitions = new Fl_Hold_Browser(p.x, p.y, p.w, p.h);
	partitions->scrollbar_size(14);
	char label[32];
	for (int i = 1; i <= 12; i++) {
		snprintf(label, sizeof(label), "Partition %d", i);
		partitions->add(label);
	}
	partitions->select(2);
	list->end();

	// The outline: hda open on its two partitions, hdb closed on its one.
	LabelledBox* outline = new LabelledBox(480, 250, 710, 350, "Outline list");
	p = At(outline, 10 - 2, 24 - 2, 219 + 2, 90 + 2);
	Fl_Tree* disks = new Fl_Tree(p.x, p.y, p.w, p.h);
	disks->showroot(0);
	disks->add("hda/hda1 BeOS");
	disks->add("hda/hda2 Debian");
	disks->add("hdb/hdb1 Windows");
	disks->close("hdb", 0);
	disks->select("hda/hda2 Debian", 0);
	outline->end();

	// The settings file in the fixed-width font, with a vertical scroll bar
	// of 14 at the right of the kit's scroll view.
	LabelledBox* editor = new LabelledBox(10, 250, 470, 350, "Text view");
	p = At(editor, 10 - 2, 24 - 2, 435 + 2 + 14, 90 + 2);
	Fl_Text_Buffer* settings = new Fl_Text_Buffer();
	settings->text("# /boot/home/config/settings/boot\n"
				   "timeout  5\n"
				   "default  Debian\n"
				   "BeOS     /dev/disk/ide/ata/0/master/0_0\n"
				   "Debian   /dev/hda2\n"
				   "Windows  /dev/hdb1\n");
	Fl_Text_Editor* config = new Fl_Text_Editor(p.x, p.y, p.w, p.h);
	config->buffer(settings);
	config->textfont(FL_COURIER);
	config->textsize(kPlainSize);
	config->scrollbar_width(14);
	config->scrollbar_align(FL_ALIGN_RIGHT);
	// Lines wrap at the right, as the kit's text view's do: no horizontal bar.
	config->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
	editor->end();

	window->end();
	window->show();
	return Fl::run();
}
