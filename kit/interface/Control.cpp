// SPDX-License-Identifier: MIT
#include <Control.h>

#include <Message.h>
#include <Window.h>

#include <cstdlib>
#include <cstring>

#include "server/DisplayServer.h"
#include "server/ViewNode.h"

// Holds what controls share: a label copy, an integer value, an enabled state and a message to
// send. Attaching to a window supplies the colours and a default target, after which Invoke sends
// a stamped copy of the message to it. Setters for value and enabled state ignore an unchanged
// value, so redraws follow real changes.
BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  BInvoker(message, NULL),
	  fLabel(label != NULL ? strdup(label) : NULL),
	  fValue(B_CONTROL_OFF),
	  fEnabled(true),
	  fNavigable((flags & B_NAVIGABLE) != 0)
{
}

BControl::~BControl()
{
	free(fLabel);
}

// Controls sit on their parent's panel: they take its colour when attached.
void BControl::AttachedToWindow()
{
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	// A control with no target talks to its window.
	if (Target() == NULL && Window() != NULL)
		SetTarget(Window());
}

status_t BControl::Invoke(BMessage* message)
{
	// A null argument means the control's own message; with neither there is nothing to send.
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;
	// The fields go into a copy, so the stored message does not gather another set with each
	// invocation.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	copy.AddInt32("be:value", fValue);
	return BInvoker::Invoke(&copy);
}

void BControl::SetLabel(const char* label)
{
	free(fLabel);
	fLabel = label != NULL ? strdup(label) : NULL;
	Invalidate();
}

const char* BControl::Label() const
{
	return fLabel;
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

int32 BControl::Value() const
{
	return fValue;
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	// Keyboard navigation passes a disabled control by, as the platform's does.
	if (!enabled) {
		// Remembers whether the flag was set, so that enabling gives it back only to a control
		// that had it.
		fNavigable = (Flags() & B_NAVIGABLE) != 0;
		SetFlags(Flags() & ~B_NAVIGABLE);
	} else if (fNavigable) {
		SetFlags(Flags() | B_NAVIGABLE);
	}
	fEnabled = enabled;
	Invalidate();
}

bool BControl::IsEnabled() const
{
	return fEnabled;
}

void BControl::_DescribeSelf(kit::ViewNode* node) const
{
	BView::_DescribeSelf(node);
	// A missing label is described as an empty one.
	node->label = fLabel != NULL ? fLabel : "";
	node->Set(kit::kViewEnabled, fEnabled);
}
