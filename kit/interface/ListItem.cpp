// SPDX-License-Identifier: MIT
#include <ListItem.h>

#include <View.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "interface/FontFace.h"
#include "interface/ViewTree.h"
#include "look/Look.h"

// Holds the state a list needs for one row: size, selection, enabled and outline level. The
// setters only store values and redraw nothing; the owning list does that. Update measures the row
// against the owner's font and must run before the size is used, while DrawItem paints a string
// row through the owner's painter.
BListItem::BListItem(uint32 outlineLevel, bool expanded)
	: fWidth(0),
	  fHeight(0),
	  fLevel(outlineLevel),
	  fSelected(false),
	  fEnabled(true),
	  fExpanded(expanded)
{
}

BListItem::~BListItem() {}

float BListItem::Height() const
{
	return fHeight;
}

float BListItem::Width() const
{
	return fWidth;
}

bool BListItem::IsSelected() const
{
	return fSelected;
}

void BListItem::Select()
{
	fSelected = true;
}

void BListItem::Deselect()
{
	fSelected = false;
}

void BListItem::SetEnabled(bool enabled)
{
	fEnabled = enabled;
}

bool BListItem::IsEnabled() const
{
	return fEnabled;
}

void BListItem::SetHeight(float height)
{
	fHeight = height;
}

void BListItem::SetWidth(float width)
{
	fWidth = width;
}

bool BListItem::IsExpanded() const
{
	return fExpanded;
}

void BListItem::SetExpanded(bool expanded)
{
	fExpanded = expanded;
}

uint32 BListItem::OutlineLevel() const
{
	return fLevel;
}

// A line of the font (the owner's, as the list passes it), as wide as the
// owner.
void BListItem::Update(BView* owner, const BFont* font)
{
	if (owner == NULL)
		return;
	// Declared outside the branch because the pointer may refer to it until the end of the method.
	BFont ownerFont;
	if (font == NULL) {
		owner->GetFont(&ownerFont);
		font = &ownerFont;
	}
	font_height height;
	font->GetHeight(&height);
	// BRect edges are inclusive: bounds from 0 to 99 have a Width of 99 but cover 100 units.
	SetWidth(owner->Bounds().Width() + 1);
	// Rounded up to whole units with one to spare: ascent 9.5, descent 2.5 and leading 0.5 make
	// 12.5, so the height is 14.
	SetHeight(std::ceil(height.ascent + height.descent + height.leading) + 1);
}

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
	: BListItem(outlineLevel, expanded),
	  fText(text != NULL ? strdup(text) : NULL)
{
}

BStringItem::~BStringItem()
{
	free(fText);
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	kit::Painter* painter = owner != NULL ? kit::ViewTree::PainterOf(owner) : NULL;
	// Without an owner or a painter there is nothing to draw on.
	if (painter == NULL)
		return;
	(void)complete; // the text goes over its background either way
	BFont font;
	owner->GetFont(&font);
	kit::look::DrawStringItem(*painter, frame, fText, IsSelected(), IsEnabled(), owner->ViewColor(),
		font.Size(), kit::FaceOf(font));
}

void BStringItem::SetText(const char* text)
{
	free(fText);
	fText = text != NULL ? strdup(text) : NULL;
}

const char* BStringItem::Text() const
{
	return fText;
}

void BStringItem::Update(BView* owner, const BFont* font)
{
	// The base class sets the height; the width it sets is replaced below by that of the text.
	BListItem::Update(owner, font);
	if (owner == NULL)
		return;
	BFont ownerFont;
	if (font == NULL) {
		owner->GetFont(&ownerFont);
		font = &ownerFont;
	}
	// A null text measures 0.
	SetWidth(font->StringWidth(fText));
}
