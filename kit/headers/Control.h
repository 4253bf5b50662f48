// SPDX-License-Identifier: MIT
#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <View.h>

enum { B_CONTROL_OFF = 0, B_CONTROL_ON = 1 };

// A view that invokes a message on its target. Invoke adds "when" (int64,
// system_time), "source" (pointer, the control) and "be:value" (int32) to the
// copy it sends.
class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	virtual ~BControl();

	virtual void AttachedToWindow();
	virtual status_t Invoke(BMessage* message = NULL);

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetValue(int32 value);
	int32 Value() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	char* fLabel;
	int32 fValue;
	bool fEnabled;
	bool fNavigable; // what B_NAVIGABLE was while enabled
};

#endif
