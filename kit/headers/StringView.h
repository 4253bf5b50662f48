// SPDX-License-Identifier: MIT
#ifndef _STRING_VIEW_H
#define _STRING_VIEW_H

#include <View.h>

// One line of text.
class BStringView : public BView {
public:
	// Flags passed here replace the default, so a caller adding others must repeat B_WILL_DRAW.
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
	virtual ~BStringView();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);

	// Not virtual: a call through a BStringView pointer runs this version even when a derived
	// class declares its own.
	void SetText(const char* text);
	const char* Text() const;
	void SetAlignment(alignment flag);
	alignment Alignment() const;

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	char* fText;
	alignment fAlign;
};

#endif
