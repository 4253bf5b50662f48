// SPDX-License-Identifier: MIT
// Tolvanek: launches the BeOS system apps CheckBFS and BootMan.

#include <Alert.h>
#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>

#include <stdio.h>
#include <stdlib.h>

#include "bitmap_view.h"

// Who to reach: set when the program is built.
#ifndef CONTACT_NICKNAME
#define CONTACT_NICKNAME "tolvanek"
#endif
#ifndef CONTACT_CHAT_SERVER
#define CONTACT_CHAT_SERVER "irc.example.net"
#endif
#ifndef CONTACT_EMAIL
#define CONTACT_EMAIL "tolvanek@example.org"
#endif

#define APP_SIGNATURE "application/x-vnd.Marnel-quorbix"

// Each code is four characters packed into a uint32. The buttons send them as a message's what,
// and MessageReceived() switches on them, so the two must stay distinct.
const uint32 LAUNCH_CHECKBFS = 'Lnch';
const uint32 LAUNCH_BOOTMAN = 'L2ch';

static const char* kWindowTitle = "Tolvanek beta 0.1";
// Left, top, right, bottom in screen coordinates: 320 wide and 65 high. The constructor's layout
// is fitted to that size.
static const BRect kWindowFrame(50, 120, 370, 185);
static const rgb_color kPanelColor = {100, 100, 150, 255};
static const rgb_color kLabelColor = {255, 255, 255, 255};
static const float kLabelFontSize = 10;
static const char* kLogoPath = "logo.bmp";

static const char* kWelcomeTitle = "Welcome to Tolvanek beta 0.1";
// The compiler joins these pieces and the CONTACT_ macros, which must therefore be string
// literals. \xC2\xB4 is the UTF-8 acute accent; a hex escape runs on through any following hex
// digit, so a letter from a to f or a digit right after it would need a new literal.
static const char* kWelcomeText =
	"This is a simple Tolvanik lame app that launches "
	"BeOS system apps included in your System, it\xC2\xB4s still beta but no harm can be "
	"made to your system. For advices, any sort of doubts or what so ever contact " CONTACT_NICKNAME
	" @ " CONTACT_CHAT_SERVER " or e-mail me to " CONTACT_EMAIL;
static const char* kWelcomeButton = "Continue";

static const char* kCheckBFSLabel = "CheckBFS";
static const char* kCheckBFSDescription = "Check Boot File System for errors";
static const char* kCheckBFSTitle = "Check BFS";
static const char* kCheckBFSText =
	"This will do a check-up and correct erros in your BeOS "
	"File System (/boot partition), You can check the report ( how many files were scaned, "
	"if errors were found or not, etc... ) in /boot/home/TVK_Report.txt i\xC2\xB4m working "
	"on a better report! ";
static const char* kCheckBFSButton = "Ok check it";
// The redirection is shell syntax, which works because system() hands the line to a shell; each
// run overwrites the previous report.
static const char* kCheckBFSCommand = "/boot/beos/bin/CheckBFS > TVK_Report.txt";

static const char* kBootManLabel = "BootMan";
static const char* kBootManDescription = "Manage your boot menu";
static const char* kBootManTitle = "BootMan";
static const char* kBootManText =
	"This installs or Uninstalls BeOS boot menu and with "
	"Bootman you can manage your boot menu by choosing the pasrtitions you whant it to "
	"show, select the default partition and time to boot from it, etc..";
static const char* kBootManButton = "Run it";
static const char* kBootManCommand = "/boot/beos/bin/bootman";

static const char* kGoodbyeTitle = "Tks for trying";
static const char* kGoodbyeText =
	"Tks for trying this lame app, this is my first app and "
	"i\xC2\xB4ll try to improve my skills so maybe one day i can bring you something "
	"really cool";
static const char* kGoodbyeButton = "Bye, Bye";

// The program's one window. Its buttons post messages back to it, and closing it ends the
// application.
class LauncherWindow : public BWindow {
public:
	LauncherWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
};

// Go() without an invoker waits for the button and the alert then deletes itself, so it must come
// from new and must not be deleted here. With one button, the returned index tells nothing.
static void Tell(const char* title, const char* text, const char* button)
{
	BAlert* alert = new BAlert(title, text, button, NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	alert->Go();
}

// The label comes back without a parent; the caller must add it to a view, which then owns it.
static BStringView* NewLabel(BRect frame, const char* text)
{
	BStringView* label =
		new BStringView(frame, NULL, text, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	label->SetAlignment(B_ALIGN_CENTER);
	label->SetHighColor(kLabelColor);
	label->SetFontSize(kLabelFontSize);
	return label;
}

LauncherWindow::LauncherWindow()
	: BWindow(kWindowFrame, kWindowTitle, B_DOCUMENT_WINDOW, 0, B_CURRENT_WORKSPACE)
{
	BView* content = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	content->SetViewColor(kPanelColor);
	AddChild(content);

	BRect r = content->Bounds();
	// The buttons are 70 wide and 30 high. Moving the second down by 35 leaves a gap of 5 and ends
	// it at 65, the bottom of the window.
	r.right = r.left + 70;
	r.bottom = r.top + 30;
	BButton* checkBFS = new BButton(r, NULL, kCheckBFSLabel, new BMessage(LAUNCH_CHECKBFS),
		B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
	checkBFS->SetTarget(this, NULL);

	// This waits inside the constructor, before main() calls Show(), so the launcher appears only
	// after the welcome has been dismissed.
	Tell(kWelcomeTitle, kWelcomeText, kWelcomeButton);

	content->AddChild(checkBFS);

	r.OffsetBy(0, 35);
	BButton* bootMan = new BButton(r, NULL, kBootManLabel, new BMessage(LAUNCH_BOOTMAN),
		B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
	bootMan->SetTarget(this, NULL);
	content->AddChild(bootMan);

	// With content bounds of 0 to 320 the logo spans 251 to 320 across and 0 to 33 down, starting
	// just right of the boxes, which end at 250. BitmapView stretches the image to fit.
	BRect logo = content->Bounds();
	logo.left = logo.right - 69;
	logo.bottom = logo.top + 33;
	content->AddChild(new BitmapView(logo, kLogoPath));

	BBox* upperBox = new BBox(BRect(70, 1, 250, 28), NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER);
	BRect t = upperBox->Bounds();
	// In the box's own coordinates, (0, 0, 180, 27) becomes (5, 5, 175, 22). The lower box has the
	// same size, so its label reuses this rectangle, inset by another half.
	t.InsetBy(5, 5);
	BStringView* upperLabel = NewLabel(t, kCheckBFSDescription);

	BBox* lowerBox = new BBox(BRect(70, 36, 250, 63), NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER);
	t.InsetBy(0.5, 0.5);
	BStringView* lowerLabel = NewLabel(t, kBootManDescription);

	upperBox->AddChild(upperLabel);
	lowerBox->AddChild(lowerLabel);
	content->AddChild(upperBox);
	content->AddChild(lowerBox);
}

// Runs in the window's own thread. Tell() and system() both wait, so no further message is handled
// until the command has ended. Codes other than the two buttons' must reach BWindow, which acts on
// the system's messages.
void LauncherWindow::MessageReceived(BMessage* message)
{
	printf("Performing....:  ");
	message->PrintToStream();

	switch (message->what) {
		case LAUNCH_CHECKBFS:
			Tell(kCheckBFSTitle, kCheckBFSText, kCheckBFSButton);
			system(kCheckBFSCommand);
			return;
		case LAUNCH_BOOTMAN:
			Tell(kBootManTitle, kBootManText, kBootManButton);
			system(kBootManCommand);
			return;
		default:
			BWindow::MessageReceived(message);
	}
}

bool LauncherWindow::QuitRequested()
{
	Tell(kGoodbyeTitle, kGoodbyeText, kGoodbyeButton);
	// Closing a window does not by itself end a BApplication; this message makes app.Run() in
	// main() return. Returning true then lets the window close.
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

int main()
{
	// The application object must exist before any window is made. The window is never deleted
	// here, because a BWindow deletes itself when it quits.
	BApplication app(APP_SIGNATURE);
	LauncherWindow* window = new LauncherWindow();
	window->Show();
	app.Run();
	return 0;
}
