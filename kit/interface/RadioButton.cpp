// SPDX-License-Identifier: MIT
#include <RadioButton.h>

#include "interface/PressTracker.h"
#include "look/Look.h"
#include "server/ViewNode.h"

// A control that switches off its sibling radio buttons when it is switched on. The mouse methods
// leave it to the PressTracker to decide what counts as a click; a click, or Space or Enter, then
// goes through _Choose, which sets the value before it invokes the message, so the target finds
// the group already up to date. Draw and _DescribeSelf read the same value and pressed state.
BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags),
	  fPress(new kit::PressTracker)
{
}

BRadioButton::~BRadioButton()
{
	delete fPress;
}

void BRadioButton::Draw(BRect)
{
	uint32 state = 0;
	if (Value() != B_CONTROL_OFF)
		state |= kit::look::kToggleOn;
	if (fPress->IsPressed())
		state |= kit::look::kTogglePressed;
	if (IsFocus())
		state |= kit::look::kToggleFocused;
	if (!IsEnabled())
		state |= kit::look::kToggleDisabled;
	kit::look::DrawRadioButton(*CurrentPainter(), Bounds(), Label(), state);
}

void BRadioButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	// A disabled button does not start a press, so the later move and release have nothing to act
	// on.
	fPress->Down(this);
}

void BRadioButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	fPress->Moved(this, where);
}

void BRadioButton::MouseUp(BPoint where)
{
	if (fPress->Up(this, where))
		_Choose();
}

void BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
		_Choose();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BRadioButton::SetValue(int32 value)
{
	// Any nonzero value is stored as on.
	if (value != B_CONTROL_OFF)
		value = B_CONTROL_ON;
	BControl::SetValue(value);
	// Switching a button off leaves its siblings alone, so a group can have none on.
	if (value == B_CONTROL_OFF)
		return;
	// Siblings, not Parent()'s children: buttons added to the window itself
	// have no parent the program sees, and are one group all the same.
	for (BView* view = PreviousSibling(); view != NULL; view = view->PreviousSibling())
		_TurnOff(view);
	for (BView* view = NextSibling(); view != NULL; view = view->NextSibling())
		_TurnOff(view);
}

void BRadioButton::_TurnOff(BView* view)
{
	BRadioButton* other = dynamic_cast<BRadioButton*>(view);
	// Calling the BControl version directly skips this class's SetValue and any further override
	// in a derived class.
	if (other != NULL)
		other->BControl::SetValue(B_CONTROL_OFF);
}

void BRadioButton::GetPreferredSize(float* width, float* height)
{
	kit::look::PreferredToggleSize(Label(), width, height);
}

// Choosing the one that is on already still tells the target, as every click
// on a radio button does.
void BRadioButton::_Choose()
{
	SetValue(B_CONTROL_ON);
	Invoke();
}

void BRadioButton::_DescribeSelf(kit::ViewNode* node) const
{
	BControl::_DescribeSelf(node);
	node->role = kit::ViewRole::kRadioButton;
	node->Set(kit::kViewCheckable, true);
	node->Set(kit::kViewChecked, Value() != B_CONTROL_OFF);
	node->Set(kit::kViewPressed, fPress->IsPressed());
	node->actions.push_back({"select", "Chooses this one of its group", 1});
}
