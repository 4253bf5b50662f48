// SPDX-License-Identifier: MIT
#ifndef _BOX_H
#define _BOX_H

#include <View.h>

// A bordered frame around child views.
class BBox : public BView {
public:
	BBox(BRect frame, const char* name = NULL, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);
	virtual ~BBox();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);

	void SetBorder(border_style border);
	border_style Border() const;
	// A label in the top border, at the left: the line breaks for it.
	virtual void SetLabel(const char* label);
	const char* Label() const;

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	border_style fBorder;
	char* fLabel;
};

#endif
