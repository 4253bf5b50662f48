// SPDX-License-Identifier: MIT
// A kit program that says what every key typed into its window gives it:
// one line "typed <bytes>" on standard output for each KeyDown, so that a
// test can type on the real keyboard of an X server and read back what the
// program received.
#include <Application.h>
#include <View.h>
#include <Window.h>

#include <stdio.h>

namespace {

class EchoView : public BView {
public:
	EchoView(BRect frame)
		: BView(frame, "echo", B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE)
	{
		SetViewColor(255, 255, 255);
	}

	void AttachedToWindow() override { MakeFocus(true); }

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		printf("typed %.*s\n", int(numBytes), bytes);
		fflush(stdout);
	}
};

class EchoWindow : public BWindow {
public:
	EchoWindow()
		: BWindow(BRect(100, 100, 299, 199), "Key echo", B_TITLED_WINDOW, 0)
	{
		AddChild(new EchoView(Bounds()));
	}

	// Closing the window ends the program.
	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}
};

} // namespace

int main()
{
	BApplication app("application/x-vnd.tolvanek-key-echo");
	(new EchoWindow())->Show();
	app.Run();
	return 0;
}
