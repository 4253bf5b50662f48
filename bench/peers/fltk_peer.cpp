// SPDX-License-Identifier: MIT
// The launcher's flow in FLTK: a welcome alert, then a window with two
// buttons and the launcher's logo (logo.bmp in the working folder, through
// fltk_images); CheckBFS opens a second alert. As in the launcher, the
// window can be resized: the logo stretches with it, scaled anew, and the
// rest stays where it is.
#include <FL/Fl.H>
#include <FL/Fl_BMP_Image.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <memory>

#include "texts.h"

static Fl_Window* Alert(const char* title, const char* text, const char* button, Fl_Callback* done)
{
	Fl_Window* alert = new Fl_Window(805, 480, 310, 120, title);
	Fl_Box* box = new Fl_Box(55, 10, 245, 60, text);
	box->align(FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_LEFT | FL_ALIGN_TOP);
	box->labelsize(12);
	Fl_Button* ok = new Fl_Button(219, 80, 81, 30, button);
	ok->callback(done, alert);
	alert->end();
	return alert;
}

// The logo scaled to the box, as the launcher draws its bitmap into its view.
class Logo : public Fl_Box {
public:
	Logo(int x, int y, int w, int h, const char* path)
		: Fl_Box(x, y, w, h),
		  fImage(new Fl_BMP_Image(path))
	{
	}

	void draw() override
	{
		if (fImage->w() <= 0 || fImage->h() <= 0)
			return;
		if (!fScaled || fScaled->w() != w() || fScaled->h() != h())
			fScaled.reset(fImage->copy(w(), h()));
		fScaled->draw(x(), y());
	}

private:
	std::unique_ptr<Fl_BMP_Image> fImage;
	std::unique_ptr<Fl_Image> fScaled;
};

static void CheckBFSDone(Fl_Widget*, void* alert)
{
	static_cast<Fl_Window*>(alert)->hide();
}

static void CheckBFS(Fl_Widget*, void*)
{
	Alert(CHECKBFS_TITLE, CHECKBFS_TEXT, CHECKBFS_BUTTON, CheckBFSDone)->show();
}

static void Continue(Fl_Widget*, void* alert)
{
	static_cast<Fl_Window*>(alert)->hide();
	Fl_Window* window = new Fl_Window(WINDOW_X, WINDOW_Y, WINDOW_W, WINDOW_H, WINDOW_TITLE);
	window->color(fl_rgb_color(100, 100, 150));
	// What stays put, in a group that keeps its children where they are.
	Fl_Group* fixed = new Fl_Group(0, 0, WINDOW_W - 70, WINDOW_H);
	fixed->resizable(nullptr);
	Fl_Button* check = new Fl_Button(0, 0, 71, 31, "CheckBFS");
	check->callback(CheckBFS);
	new Fl_Button(0, 35, 71, 31, "BootMan");
	Fl_Box* upper =
		new Fl_Box(FL_ENGRAVED_BOX, 70, 1, 181, 28, "Check Boot File System for errors");
	upper->labelcolor(FL_WHITE);
	upper->labelsize(10);
	Fl_Box* lower = new Fl_Box(FL_ENGRAVED_BOX, 70, 36, 181, 28, "Manage your boot menu");
	lower->labelcolor(FL_WHITE);
	lower->labelsize(10);
	fixed->end();
	Logo* logo = new Logo(WINDOW_W - 70, 0, 70, 34, "logo.bmp");
	window->resizable(logo);
	window->end();
	window->show();
}

int main()
{
	Alert(WELCOME_TITLE, WELCOME_TEXT, WELCOME_BUTTON, Continue)->show();
	return Fl::run();
}
