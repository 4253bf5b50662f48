// SPDX-License-Identifier: MIT
// A kit program with one text control, focused, that prints its text on
// standard output after every change ("text <text>"), so that a test can
// type, copy and paste on a real X server and read back what it holds.
#include <Application.h>
#include <TextControl.h>
#include <Window.h>

#include <stdio.h>

namespace {

const uint32 kChanged = 'chng';

class EchoWindow : public BWindow {
public:
	EchoWindow()
		: BWindow(BRect(100, 100, 399, 149), "Text echo", B_TITLED_WINDOW, 0)
	{
		BView* panel = new BView(Bounds(), NULL, B_FOLLOW_ALL, B_WILL_DRAW);
		panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		AddChild(panel);
		fControl = new BTextControl(BRect(10, 10, 290, 30), "text", "Text:", "", NULL);
		fControl->SetModificationMessage(new BMessage(kChanged));
		panel->AddChild(fControl);
		fControl->MakeFocus(true);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kChanged) {
			BWindow::MessageReceived(message);
			return;
		}
		printf("text %s\n", fControl->Text());
		fflush(stdout);
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	BTextControl* fControl;
};

} // namespace

int main()
{
	BApplication app("application/x-vnd.tolvanek-text-echo");
	(new EchoWindow())->Show();
	app.Run();
	return 0;
}
