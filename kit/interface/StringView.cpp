// SPDX-License-Identifier: MIT
#include <StringView.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "server/DisplayServer.h"
#include "server/ViewNode.h"

BStringView::BStringView(
	BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  fText(text != NULL ? strdup(text) : NULL),
	  fAlign(B_ALIGN_LEFT)
{
}

BStringView::~BStringView()
{
	free(fText);
}

void BStringView::AttachedToWindow()
{
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

// One line, aligned as asked and centred vertically on the font's height.
void BStringView::Draw(BRect)
{
	if (fText == NULL)
		return;
	BRect bounds = Bounds();
	float width = StringWidth(fText);
	float x = 0;
	if (fAlign == B_ALIGN_CENTER)
		x = (bounds.Width() + 1 - width) / 2;
	else if (fAlign == B_ALIGN_RIGHT)
		x = bounds.Width() + 1 - width;
	font_height height;
	GetFontHeight(&height);
	float y =
		std::floor((bounds.Height() + 1 - (height.ascent + height.descent)) / 2 + height.ascent);
	DrawString(fText, BPoint(std::floor(x), y));
}

void BStringView::SetText(const char* text)
{
	free(fText);
	fText = text != NULL ? strdup(text) : NULL;
	Invalidate();
}

const char* BStringView::Text() const
{
	return fText;
}

void BStringView::SetAlignment(alignment flag)
{
	if (flag == fAlign)
		return;
	fAlign = flag;
	Invalidate();
}

alignment BStringView::Alignment() const
{
	return fAlign;
}

void BStringView::_DescribeSelf(kit::ViewNode* node) const
{
	BView::_DescribeSelf(node);
	node->role = kit::ViewRole::kLabel;
	node->label = fText != NULL ? fText : "";
	node->hasText = true;
	node->text = node->label;
}
