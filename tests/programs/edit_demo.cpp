// SPDX-License-Identifier: MIT
// A kit program as an ordinary editor is written: a menu bar whose Edit
// menu's items carry the standard B_UNDO, B_CUT, B_COPY, B_PASTE and
// B_SELECT_ALL with no target of their own, and a text view, focused, that
// is to receive them. Its last item, Length, is the window's own command:
// the window prints "length <bytes>". It prints the text after every change ("text <text>")
// and, at the start, where a test finds the menu: "edit <x> <y>" for the
// middle of the Edit title and "item <name> <top> <bottom>" for each item's
// place in the open menu, in the menu's own coordinates. With --fixed the
// view is in be_fixed_font, holding ten spaces of which the third to fifth
// are selected; it prints the font's advance, where the text starts in the
// window ("origin <x> <y>") and its line height.
#include <Application.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <TextView.h>
#include <Window.h>

#include <stdio.h>
#include <string.h>

namespace {

const uint32 kLength = 'lnth';

class EchoView : public BTextView {
public:
	EchoView(BRect frame)
		: BTextView(frame, "text", BRect(2, 2, frame.Width() - 2, frame.Height() - 2),
			B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE)
	{
	}

protected:
	void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs)
	{
		BTextView::InsertText(text, length, offset, runs);
		Print();
	}

	void DeleteText(int32 from, int32 to)
	{
		BTextView::DeleteText(from, to);
		Print();
	}

private:
	void Print()
	{
		printf("text %s\n", Text());
		fflush(stdout);
	}
};

class EditWindow : public BWindow {
public:
	EditWindow(bool fixed)
		: BWindow(BRect(100, 100, 399, 249), "Edit demo", B_TITLED_WINDOW, B_NOT_RESIZABLE)
	{
		BMenuBar* bar = new BMenuBar(Bounds(), "bar");
		BMenu* edit = new BMenu("Edit");
		struct {
			const char* label;
			uint32 what;
			char shortcut;
		} items[] = {{"Undo", B_UNDO, 'Z'}, {"Cut", B_CUT, 'X'}, {"Copy", B_COPY, 'C'},
			{"Paste", B_PASTE, 'V'}, {"Select All", B_SELECT_ALL, 'A'}, {"Length", kLength, 'L'}};
		for (const auto& item : items)
			edit->AddItem(new BMenuItem(item.label, new BMessage(item.what), item.shortcut));
		bar->AddItem(edit);
		AddChild(bar);

		BView* panel = new BView(BRect(0, 30, 299, 149), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
		panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		AddChild(panel);
		fText = new EchoView(BRect(10, 10, 289, 109));
		panel->AddChild(fText);
		fText->MakeFocus(true);
		if (fixed) {
			// Ten spaces in the fixed font, the third to fifth selected, and
			// where they lie in the window: a space is as wide as any
			// character there, and far narrower in the plain font.
			fText->SetFontAndColor(be_fixed_font);
			fText->SetText("          ");
			fText->Select(2, 5);
			BPoint origin = fText->PointAt(0);
			printf("advance %g\norigin %g %g\nline %g\n", be_fixed_font->StringWidth(" "),
				origin.x + 10, origin.y + 40, fText->LineHeight());
		}

		BRect title = bar->ItemAt(0)->Frame();
		printf("edit %d %d\n", int((title.left + title.right) / 2),
			int((title.top + title.bottom) / 2));
		// The items are all of one height: the menu's, shared.
		float width, height;
		edit->GetPreferredSize(&width, &height);
		const int32 count = edit->CountItems();
		for (int32 i = 0; i < count; i++) {
			printf("item %s %d %d\n", edit->ItemAt(i)->Label(), int(height * i / count),
				int(height * (i + 1) / count) - 1);
		}
		fflush(stdout);
	}

	// The window's own command, which the focused view passes up to it.
	void MessageReceived(BMessage* message) override
	{
		if (message->what == kLength) {
			printf("length %d\n", int(fText->TextLength()));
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
	BTextView* fText;
};

} // namespace

int main(int argc, char** argv)
{
	BApplication app("application/x-vnd.tolvanek-edit-demo");
	(new EditWindow(argc > 1 && strcmp(argv[1], "--fixed") == 0))->Show();
	app.Run();
	return 0;
}
