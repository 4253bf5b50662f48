// SPDX-License-Identifier: MIT
// A kit program with a list of 100 items in a scroll view, that says what
// the user does to it on standard output: "top Y" each time the list
// scrolls, "selected I..." and "invoked I..." with the indices a selection
// or invocation message carries. It first says "ready step S", the height
// of an item (the scroll bar's small step). The list is pale green.
#include <Application.h>
#include <ListView.h>
#include <ScrollView.h>
#include <Window.h>

#include <stdio.h>

namespace {

enum { kSelected = 'lsel', kInvoked = 'linv' };

const rgb_color kListColour = {200, 240, 210, 255};

class EchoList : public BListView {
public:
	EchoList(BRect frame)
		: BListView(frame, "list", B_MULTIPLE_SELECTION_LIST, B_FOLLOW_ALL)
	{
	}

	void ScrollTo(BPoint where) override
	{
		BListView::ScrollTo(where);
		printf("top %g\n", Bounds().top);
		fflush(stdout);
	}
};

class EchoWindow : public BWindow {
public:
	EchoWindow()
		: BWindow(BRect(100, 100, 299, 299), "List echo", B_TITLED_WINDOW, B_NOT_RESIZABLE)
	{
		BRect frame = Bounds().InsetByCopy(10, 10);
		frame.right -= B_V_SCROLL_BAR_WIDTH + 1;
		EchoList* list = fList = new EchoList(frame);
		// A colour nothing else on a screen has, for a test to find the list by.
		list->SetViewColor(kListColour);
		char text[32];
		for (int i = 0; i < 100; i++) {
			snprintf(text, sizeof text, "Item %d", i);
			list->AddItem(new BStringItem(text));
		}
		list->SetSelectionMessage(new BMessage(kSelected));
		list->SetInvocationMessage(new BMessage(kInvoked));
		AddChild(new BScrollView("scroller", list, B_FOLLOW_ALL, 0, false, true));
		list->MakeFocus(true);
		printf("ready step %g\n", list->ItemAt(0)->Height());
		fflush(stdout);
	}

	// The items are the program's, as ever with a list.
	~EchoWindow() override
	{
		while (!fList->IsEmpty())
			delete fList->RemoveItem(int32(0));
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kSelected && message->what != kInvoked) {
			BWindow::MessageReceived(message);
			return;
		}
		printf("%s", message->what == kSelected ? "selected" : "invoked");
		int32 index;
		for (int32 i = 0; message->FindInt32("index", i, &index) == B_OK; i++)
			printf(" %d", int(index));
		printf("\n");
		fflush(stdout);
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	EchoList* fList;
};

} // namespace

int main()
{
	BApplication app("application/x-vnd.tolvanek-list-echo");
	(new EchoWindow())->Show();
	app.Run();
	return 0;
}
