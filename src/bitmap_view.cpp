// SPDX-License-Identifier: MIT
#include "bitmap_view.h"

#include <Bitmap.h>
#include <TranslationUtils.h>

// Loads the image once through the Translation Kit and keeps it for every redraw; a bitmap failing
// IsValid() is freed and set to NULL, so Draw() paints nothing.
BitmapView::BitmapView(BRect frame, const char* path)
	: BView(frame, NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE),
	  fBitmap(BTranslationUtils::GetBitmap(path, NULL))
{
	if (fBitmap != NULL && !fBitmap->IsValid()) {
		delete fBitmap;
		fBitmap = NULL;
	}
}

BitmapView::~BitmapView()
{
	delete fBitmap;
}

void BitmapView::Draw(BRect)
{
	if (fBitmap != NULL)
		DrawBitmap(fBitmap, fBitmap->Bounds(), Bounds());
}
