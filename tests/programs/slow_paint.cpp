// SPDX-License-Identifier: MIT
// A kit program whose window is slow to draw its first frame: its view's
// first Draw waits until the file named on the command line exists, then
// fills the view with one colour. For the tests that a window shows while
// its program is still drawing it.
//   slow-paint GO-FILE
#include <Application.h>
#include <View.h>
#include <Window.h>

#include <stdio.h>
#include <unistd.h>

#include <string>

namespace {

const rgb_color kDrawn = {200, 40, 160, 255}; // a purple no backdrop has

std::string gGoFile;

class SlowView : public BView {
public:
	SlowView(BRect frame)
		: BView(frame, "slow", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		SetViewColor(255, 255, 255);
	}

	void Draw(BRect) override
	{
		while (access(gGoFile.c_str(), F_OK) != 0)
			usleep(10000);
		SetHighColor(kDrawn);
		FillRect(Bounds());
	}
};

class SlowWindow : public BWindow {
public:
	SlowWindow()
		: BWindow(BRect(100, 100, 299, 199), "Slow paint", B_TITLED_WINDOW, 0)
	{
		AddChild(new SlowView(Bounds()));
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}
};

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: slow-paint GO-FILE\n");
		return 2;
	}
	gGoFile = argv[1];
	BApplication app("application/x-vnd.tolvanek-slow-paint");
	(new SlowWindow())->Show();
	app.Run();
	return 0;
}
