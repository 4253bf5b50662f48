// SPDX-License-Identifier: MIT
#include <Box.h>

#include "look/Look.h"
#include "server/ViewNode.h"

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
	: BView(frame, name, resizingMode, flags),
	  fBorder(border)
{
}

BBox::~BBox() {}

void BBox::AttachedToWindow()
{
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

void BBox::Draw(BRect)
{
	kit::look::DrawBoxBorder(*CurrentPainter(), Bounds(), fBorder, ViewColor());
}

// The border hugs the edges: a new size needs the whole box drawn again.
void BBox::FrameResized(float, float)
{
	Invalidate();
}

void BBox::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	fBorder = border;
	Invalidate();
}

border_style BBox::Border() const
{
	return fBorder;
}

void BBox::_DescribeSelf(kit::ViewNode* node) const
{
	BView::_DescribeSelf(node);
	node->role = kit::ViewRole::kBox;
}
