// SPDX-License-Identifier: MIT
// A kit program with one text control, focused, that prints its text on
// standard output after every change ("text <text>"), so that a test can
// type, copy and paste on a real X server and read back what it holds.
// Below it, notes of several lines ("notes <text>", with tabs and line
// breaks as \t and \n) and an OK button, the window's default: the control's
// message prints "done <text>", the button's "ok".
#include <Application.h>
#include <Button.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include <stdio.h>

#include <string>

namespace {

const uint32 kChanged = 'chng';
const uint32 kDone = 'done';
const uint32 kOk = 'okay';

void PrintLine(const char* what, const char* text)
{
	std::string line;
	for (const char* c = text; *c != '\0'; c++) {
		if (*c == '\n')
			line += "\\n";
		else if (*c == '\t')
			line += "\\t";
		else
			line += *c;
	}
	printf("%s %s\n", what, line.c_str());
	fflush(stdout);
}

class NotesView : public BTextView {
public:
	NotesView(BRect frame)
		: BTextView(frame, "notes", BRect(2, 2, frame.Width() - 2, frame.Height() - 2),
			B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE)
	{
	}

protected:
	void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs)
	{
		BTextView::InsertText(text, length, offset, runs);
		PrintLine("notes", Text());
	}

	void DeleteText(int32 from, int32 to)
	{
		BTextView::DeleteText(from, to);
		PrintLine("notes", Text());
	}
};

class EchoWindow : public BWindow {
public:
	EchoWindow()
		: BWindow(BRect(100, 100, 399, 199), "Text echo", B_TITLED_WINDOW, 0)
	{
		BView* panel = new BView(Bounds(), NULL, B_FOLLOW_ALL, B_WILL_DRAW);
		panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		AddChild(panel);
		fControl =
			new BTextControl(BRect(10, 10, 290, 30), "text", "Text:", "", new BMessage(kDone));
		fControl->SetModificationMessage(new BMessage(kChanged));
		panel->AddChild(fControl);
		panel->AddChild(new NotesView(BRect(10, 40, 200, 90)));
		BButton* ok = new BButton(BRect(210, 60, 290, 90), "ok", "OK", new BMessage(kOk));
		panel->AddChild(ok);
		ok->MakeDefault(true);
		fControl->MakeFocus(true);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kChanged:
				PrintLine("text", fControl->Text());
				return;
			case kDone:
				PrintLine("done", fControl->Text());
				return;
			case kOk:
				printf("ok\n");
				fflush(stdout);
				return;
		}
		BWindow::MessageReceived(message);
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
