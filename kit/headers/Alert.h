// SPDX-License-Identifier: MIT
#ifndef _ALERT_H
#define _ALERT_H

#include <Window.h>

class BButton;

// A modal alert with up to three buttons, the last one the default (Enter)
// and the keyboard focus (Space). SetShortcut gives a button a key of its
// own, pressed without modifiers (B_ESCAPE for a "Cancel"). Go shows it, blocks the calling thread until a button is pressed, deletes the
// alert and returns the index of the button.
class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0Label,
		const char* button1Label = NULL, const char* button2Label = NULL,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	int32 Go();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;

	BButton* ButtonAt(int32 index) const;
	const char* Text() const;

	struct Waiter;

private:
	Waiter* fWaiter;
	int32 fButtonCount;
	BButton* fButtons[3];
	char fKeys[3];
};

#endif
