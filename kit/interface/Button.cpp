// SPDX-License-Identifier: MIT
#include <Button.h>

#include <Window.h>

#include "interface/PressTracker.h"
#include "look/Look.h"
#include "server/DisplayServer.h"
#include "server/ViewNode.h"

// Turns a mouse press, or the space or enter key, into an invocation of the control's message.
// MouseDown starts a press in fPress, MouseMoved feeds it the pointer, and MouseUp invokes only
// when the tracker says that the press counts. Being the default button is not stored here: the
// window holds it, so drawing and description ask the window each time.
BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags),
	  fPress(new kit::PressTracker)
{
}

BButton::~BButton()
{
	delete fPress;
}

void BButton::Draw(BRect)
{
	uint32 state = 0;
	if (fPress->IsPressed())
		state |= kit::look::kButtonPressed;
	if (IsFocus())
		state |= kit::look::kButtonFocused;
	if (IsDefault())
		state |= kit::look::kButtonDefault;
	if (!IsEnabled())
		state |= kit::look::kButtonDisabled;
	kit::look::DrawButton(*CurrentPainter(), Bounds(), Label(), state, ViewColor());
}

void BButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	fPress->Down(this);
}

void BButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	fPress->Moved(this, where);
}

// The click counts only when the mouse goes up where it went down: on the button.
void BButton::MouseUp(BPoint where)
{
	if (fPress->Up(this, where))
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	// A disabled button does not swallow the key: even space and enter then go on to BControl.
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
		Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BButton::MakeDefault(bool isDefault)
{
	BWindow* window = Window();
	// The window records the default, so the call has no effect while the button is in none.
	if (window == NULL)
		return;
	// Giving up the default clears the window's button only while it is this one, so another
	// button's default survives.
	if (isDefault && window->DefaultButton() != this)
		window->SetDefaultButton(this);
	else if (!isDefault && window->DefaultButton() == this)
		window->SetDefaultButton(NULL);
	Invalidate();
}

bool BButton::IsDefault() const
{
	return Window() != NULL && Window()->DefaultButton() == this;
}

void BButton::_DescribeSelf(kit::ViewNode* node) const
{
	BControl::_DescribeSelf(node);
	node->role = kit::ViewRole::kPushButton;
	node->Set(kit::kViewDefault, IsDefault());
	node->Set(kit::kViewPressed, fPress->IsPressed());
	node->actions.push_back({"click", "Clicks the button", 1});
}
