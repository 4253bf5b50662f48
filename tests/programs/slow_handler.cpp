// SPDX-License-Identifier: MIT
// A kit program that takes its time over its input, as a program that does
// real work on a key or a click does: each key typed into its window, and
// each press of its button, takes `--delay MS` (200) before the window
// counts it in its labels ("keys N", "clicks N"). `--early` does the slow
// part in the window's own DispatchMessage, before the kit's dispatching,
// as a program that looks at every key before its views do.
#include <Application.h>
#include <Button.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

enum { kCount = 'cnt ' };

int32 sDelayMs = 200;
bool sEarly = false;

void TakeTime()
{
	usleep(sDelayMs * 1000);
}

class KeyView : public BView {
public:
	KeyView(BRect frame, BStringView* label)
		: BView(frame, "typing", B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE),
		  fLabel(label)
	{
	}

	void AttachedToWindow() override { MakeFocus(true); }

	void KeyDown(const char*, int32) override
	{
		if (!sEarly)
			TakeTime();
		char text[32];
		snprintf(text, sizeof(text), "keys %d", (int)++fKeys);
		fLabel->SetText(text);
	}

private:
	BStringView* fLabel;
	int32 fKeys = 0;
};

class SlowWindow : public BWindow {
public:
	SlowWindow()
		: BWindow(BRect(100, 100, 299, 199), "Slow handler", B_TITLED_WINDOW, B_NOT_RESIZABLE)
	{
		BView* panel = new BView(Bounds(), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
		AddChild(panel);
		BStringView* keys = new BStringView(BRect(10, 10, 120, 25), "keys", "keys 0");
		fClicks = new BStringView(BRect(10, 30, 120, 45), "clicks", "clicks 0");
		panel->AddChild(keys);
		panel->AddChild(fClicks);
		panel->AddChild(new BButton(BRect(10, 55, 90, 80), "count", "Count", new BMessage(kCount)));
		panel->AddChild(new KeyView(BRect(130, 10, 190, 90), keys));
	}

	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		if (sEarly && message->what == B_KEY_DOWN)
			TakeTime();
		BWindow::DispatchMessage(message, handler);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kCount) {
			BWindow::MessageReceived(message);
			return;
		}
		TakeTime();
		char text[32];
		snprintf(text, sizeof(text), "clicks %d", (int)++fCount);
		fClicks->SetText(text);
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	BStringView* fClicks;
	int32 fCount = 0;
};

} // namespace

int main(int argc, char** argv)
{
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--delay") == 0 && i + 1 < argc)
			sDelayMs = atoi(argv[++i]);
		else if (strcmp(argv[i], "--early") == 0)
			sEarly = true;
	}
	BApplication app("application/x-vnd.tolvanek-slow-handler");
	(new SlowWindow())->Show();
	app.Run();
	return 0;
}
