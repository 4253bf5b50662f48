// SPDX-License-Identifier: MIT
#ifndef _SCROLL_VIEW_H
#define _SCROLL_VIEW_H

#include <ScrollBar.h>

// A frame around a target view with a scroll bar beside it and/or below it,
// each targeting it. It takes the target's place: its frame is the target's,
// grown by the border and the bars, and the target moves inside it.
class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = 0, bool horizontal = false, bool vertical = false,
		border_style border = B_FANCY_BORDER);
	virtual ~BScrollView();

	virtual void Draw(BRect updateRect);
	virtual void MessageReceived(BMessage* message);

	BScrollBar* ScrollBar(orientation posture) const;
	BView* Target() const { return fTarget; }
	border_style Border() const { return fBorder; }

private:
	BView* fTarget;
	BScrollBar* fHorizontal;
	BScrollBar* fVertical;
	border_style fBorder;
};

#endif
