// SPDX-License-Identifier: MIT
#include <CheckBox.h>

#include "interface/PressTracker.h"
#include "look/Look.h"
#include "server/ViewNode.h"

// Flips a control value between on and off by mouse or keyboard and sends the control's message
// after each flip. The mouse path runs through fPress from MouseDown to MouseUp, the keyboard path
// goes straight to _Toggle, and both end there, so the two behave alike.
BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags),
	  fPress(new kit::PressTracker)
{
}

BCheckBox::~BCheckBox()
{
	delete fPress;
}

void BCheckBox::Draw(BRect)
{
	uint32 state = 0;
	// Whatever is not B_CONTROL_OFF shows as on; _DescribeSelf reports the checked state by the
	// same test.
	if (Value() != B_CONTROL_OFF)
		state |= kit::look::kToggleOn;
	if (fPress->IsPressed())
		state |= kit::look::kTogglePressed;
	if (IsFocus())
		state |= kit::look::kToggleFocused;
	if (!IsEnabled())
		state |= kit::look::kToggleDisabled;
	kit::look::DrawCheckBox(*CurrentPainter(), Bounds(), Label(), state);
}

void BCheckBox::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	fPress->Down(this);
}

void BCheckBox::MouseMoved(BPoint where, uint32, const BMessage*)
{
	fPress->Moved(this, where);
}

void BCheckBox::MouseUp(BPoint where)
{
	if (fPress->Up(this, where))
		_Toggle();
}

void BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
		_Toggle();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	kit::look::PreferredToggleSize(Label(), width, height);
}

void BCheckBox::_Toggle()
{
	// The value must change before Invoke, which copies it into the message as "be:value": a box
	// that was off sends B_CONTROL_ON. A value that is neither constant goes to off.
	SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
	Invoke();
}

void BCheckBox::_DescribeSelf(kit::ViewNode* node) const
{
	BControl::_DescribeSelf(node);
	node->role = kit::ViewRole::kCheckBox;
	node->Set(kit::kViewCheckable, true);
	node->Set(kit::kViewChecked, Value() != B_CONTROL_OFF);
	node->Set(kit::kViewPressed, fPress->IsPressed());
	node->actions.push_back({"toggle", "Turns the check box over", 1});
}
