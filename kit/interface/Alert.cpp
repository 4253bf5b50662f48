// SPDX-License-Identifier: MIT
#include <Alert.h>

#include <Button.h>
#include <Message.h>
#include <View.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "interface/AlertBackground.h"
#include "interface/AlertText.h"
#include "interface/WindowPrivate.h"
#include "look/Look.h"
#include "render/Painter.h"

namespace {

// The alert's face: its width, margins and button sizes, in units.
const float kAlertWidth = 310;
const float kMargin = 10;
const float kTextTop = 10;
const float kButtonHeight = 24;
const float kButtonSpacing = 10;
const float kUsualButtonWidth = 75;
const float kButtonLabelPadding = 20;
const float kIconBottom = 6 + 32;

const uint32 kMsgAlertButton = '_ALB';

} // namespace

// Lives on the stack of Go(), with fWaiter pointing at it. MessageReceived writes index under the
// lock and the destructor sets done, so index stays -1 if the alert goes away without a button's
// message.
struct BAlert::Waiter {
	std::mutex lock;
	std::condition_variable changed;
	bool done = false;
	int32 index = -1;
};

BAlert::BAlert(const char* title, const char* text, const char* button0Label,
	const char* button1Label, const char* button2Label, button_width width, alert_type type)
	: BWindow(BRect(0, 0, kAlertWidth - 1, 99), title, B_MODAL_WINDOW,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
	  fWaiter(NULL),
	  fButtonCount(0),
	  fButtons{NULL, NULL, NULL},
	  fKeys{0, 0, 0}
{
	const float fontSize = kit::look::kPlainFontSize;
	const float inset = kit::look::kDefaultButtonInset;
	float textLeft = kit::look::kAlertTextLeft;
	float textWidth = kAlertWidth - textLeft - kMargin;
	// Wrapped before anything is placed, because the number of lines sets the window's height. The
	// same lines go to the AlertText below, so what is drawn matches what was measured.
	std::vector<std::string> lines = kit::AlertText::Wrap(text, textWidth, fontSize);
	float textHeight = lines.size() * kit::AlertText::LineHeight(fontSize);

	// The buttons start below the text or the icon, whichever reaches lower. Two lines of 13 units
	// end at 10 + 26 = 36, above the icon's 38, so the buttons' top is 38 + 10 + inset.
	float buttonsTop = std::max(kTextTop + textHeight, kIconBottom) + kMargin + inset;
	float height = buttonsTop + kButtonHeight + inset + kMargin;
	ResizeTo(kAlertWidth - 1, height - 1);

	// Go() and Text() find the text as the first child of the window's first child, so the
	// background must be added first, and the text before the buttons.
	BView* background = new kit::AlertBackground(Bounds(), type);
	AddChild(background);
	background->AddChild(new kit::AlertText(
		BRect(textLeft, kTextTop, textLeft + textWidth - 1, kTextTop + textHeight - 1), text,
		std::move(lines)));

	const char* labels[3] = {button0Label, button1Label, button2Label};
	float widths[3] = {0, 0, 0};
	float widest = 0;
	// The first NULL label ends the row: a third label after a NULL second one is ignored.
	for (int32 i = 0; i < 3 && labels[i] != NULL; i++) {
		fButtonCount = i + 1;
		widths[i] = std::ceil(kit::StringWidth(labels[i], fontSize)) + kButtonLabelPadding;
		// A label 40.2 units wide needs 41 + 20 = 61 and is raised to 75 here. The other width
		// modes keep the 61, or take the widest button's width.
		if (width == B_WIDTH_AS_USUAL)
			widths[i] = std::max(widths[i], kUsualButtonWidth);
		widest = std::max(widest, widths[i]);
	}
	if (width == B_WIDTH_FROM_WIDEST) {
		for (int32 i = 0; i < fButtonCount; i++)
			widths[i] = widest;
	}

	// Right to left from the bottom-right corner; the last button is the default
	// and wears the heavy frame around its face.
	float right = kAlertWidth - 1 - kMargin;
	for (int32 i = fButtonCount - 1; i >= 0; i--) {
		bool isDefault = i == fButtonCount - 1;
		BRect frame(right - widths[i] + 1, buttonsTop, right, buttonsTop + kButtonHeight - 1);
		// The heavy frame grows the rectangle by inset on each side, so it is first shifted left
		// by inset to keep its right edge on the margin. A default button 75 wide starts as 225 to
		// 299 and ends as 225 - 2 * inset to 299; the next button then ends 10 units left of that.
		if (isDefault) {
			frame.OffsetBy(-inset, 0);
			frame.InsetBy(-inset, -inset);
		}
		BMessage* message = new BMessage(kMsgAlertButton);
		message->AddInt32("which", i);
		fButtons[i] =
			new BButton(frame, NULL, labels[i], message, B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		fButtons[i]->SetTarget(this);
		background->AddChild(fButtons[i]);
		right = frame.left - kButtonSpacing;
	}
	if (fButtonCount > 0) {
		SetDefaultButton(fButtons[fButtonCount - 1]);
		fButtons[fButtonCount - 1]->MakeFocus(true);
	}
	CenterOnScreen();
}

// Wakes Go(), if it is waiting. Notifying under the lock keeps Go() from returning, and so
// destroying the Waiter, before notify_all is done with it.
BAlert::~BAlert()
{
	if (fWaiter == NULL)
		return;
	std::lock_guard<std::mutex> guard(fWaiter->lock);
	fWaiter->done = true;
	fWaiter->changed.notify_all();
}

// Shows the alert and blocks the calling thread until the alert is destroyed, then returns the
// chosen button's index. The alert must not be used afterwards.
int32 BAlert::Go()
{
	Waiter waiter;
	// Set before Show(), since from then on the window's thread reads it.
	fWaiter = &waiter;
	// The text's glyphs not drawn before are most of the first frame's
	// work: they are made here while the alert's thread starts and lays the
	// window out, from a copy, since the window is its thread's from Show.
	kit::AlertText::Glyphs glyphs;
	BView* background = ChildAt(0);
	if (auto* text =
			dynamic_cast<kit::AlertText*>(background != NULL ? background->ChildAt(0) : NULL))
		glyphs = text->GlyphsAhead();
	// Read before Show() too: once the window runs, a quick click may delete it while the glyphs
	// are still being made.
	const float scale = kit::WindowPrivate::Of(this)->Scale();
	Show();
	glyphs.Prepare(scale);
	std::unique_lock<std::mutex> guard(waiter.lock);
	// The condition also covers an alert that closed before this wait began: done is then already
	// true and the wait ends at once.
	waiter.changed.wait(guard, [&] { return waiter.done; });
	// Taken from the stack, as the alert's own members are gone by now.
	return waiter.index;
}

void BAlert::MessageReceived(BMessage* message)
{
	if (message->what != kMsgAlertButton) {
		BWindow::MessageReceived(message);
		return;
	}
	int32 which = -1;
	message->FindInt32("which", &which);
	// The index is stored before Quit(), because the destructor that Quit() leads to releases
	// Go(). Without a running Go() there is nobody to tell, and the alert just closes.
	if (fWaiter != NULL) {
		std::lock_guard<std::mutex> guard(fWaiter->lock);
		fWaiter->index = which;
	}
	Quit();
}

// An alert goes away through its buttons only.
bool BAlert::QuitRequested()
{
	return false;
}

// Gives a button a key, replacing its earlier one; a key of 0 only removes it. An index without a
// button is ignored.
void BAlert::SetShortcut(int32 index, char key)
{
	if (index < 0 || index >= fButtonCount)
		return;
	kit::Shortcuts& shortcuts = kit::WindowPrivate::Of(this)->Shortcuts();
	// The cast keeps characters above 127 positive where char is signed: 0xE9 is looked up as 233,
	// not -23. Add below must use the same cast for Remove to find the key.
	if (fKeys[index] != 0)
		shortcuts.Remove((unsigned char)fKeys[index], 0);
	fKeys[index] = key;
	if (key == 0)
		return;
	// The same message as the button's own, so a key press ends the alert through MessageReceived
	// just as a click does.
	BMessage* message = new BMessage(kMsgAlertButton);
	message->AddInt32("which", index);
	shortcuts.Add((unsigned char)key, 0, message, this);
}

char BAlert::Shortcut(int32 index) const
{
	if (index < 0 || index >= fButtonCount)
		return 0;
	return fKeys[index];
}

BButton* BAlert::ButtonAt(int32 index) const
{
	if (index < 0 || index >= fButtonCount)
		return NULL;
	return fButtons[index];
}

// The string belongs to the text view, so the pointer is good only while the alert exists.
const char* BAlert::Text() const
{
	BView* background = ChildAt(0);
	auto text = background != NULL ? dynamic_cast<kit::AlertText*>(background->ChildAt(0)) : NULL;
	return text != NULL ? text->Text() : NULL;
}
