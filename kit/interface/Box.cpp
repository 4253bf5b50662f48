// SPDX-License-Identifier: MIT
#include <Box.h>

#include <cstdlib>
#include <cstring>

#include "look/Look.h"
#include "server/ViewNode.h"

// Keeps a border style and a private heap copy of an optional label, and hands both to the look
// code whenever the view is drawn. The setters only store the new value and invalidate the view;
// the drawing itself happens later, in Draw.
BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
	: BView(frame, name, resizingMode, flags),
	  fBorder(border),
	  fLabel(NULL)
{
}

BBox::~BBox()
{
	free(fLabel);
}

void BBox::AttachedToWindow()
{
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

void BBox::Draw(BRect)
{
	kit::look::DrawBoxBorder(*CurrentPainter(), Bounds(), fBorder, ViewColor(), fLabel);
}

// The border hugs the edges: a new size needs the whole box drawn again.
void BBox::FrameResized(float, float)
{
	Invalidate();
}

void BBox::SetBorder(border_style border)
{
	// An unchanged border returns early, so it costs no redraw.
	if (border == fBorder)
		return;
	fBorder = border;
	Invalidate();
}

border_style BBox::Border() const
{
	return fBorder;
}

void BBox::SetLabel(const char* label)
{
	free(fLabel);
	// A null label is kept as null, which means no label at all.
	fLabel = label != NULL ? strdup(label) : NULL;
	Invalidate();
}

const char* BBox::Label() const
{
	return fLabel;
}

void BBox::_DescribeSelf(kit::ViewNode* node) const
{
	BView::_DescribeSelf(node);
	node->role = kit::ViewRole::kBox;
	// Without a label the node keeps what BView put there.
	if (fLabel != NULL)
		node->label = fLabel;
}
