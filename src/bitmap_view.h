// SPDX-License-Identifier: MIT
#ifndef BITMAP_VIEW_H
#define BITMAP_VIEW_H

#include <View.h>

class BBitmap;

// Shows one image file, read when the view is made, stretched over its bounds.
class BitmapView : public BView {
public:
	BitmapView(BRect frame, const char* path);
	virtual ~BitmapView();

	virtual void Draw(BRect updateRect);

private:
	BBitmap* fBitmap;
};

#endif
