// SPDX-License-Identifier: MIT
#ifndef _BITMAP_H
#define _BITMAP_H

#include <GraphicsDefs.h>
#include <Rect.h>

// An image in memory. B_RGB32 and B_RGBA32 are the spaces this kit knows;
// a bitmap of any other space, or of an invalid or over-large size, is not valid.
class BBitmap {
public:
	BBitmap(
		BRect bounds, color_space space, bool acceptsViews = false, bool needsContiguous = false);
	virtual ~BBitmap();

	status_t InitCheck() const;
	bool IsValid() const;

	BRect Bounds() const;
	color_space ColorSpace() const;
	void* Bits() const;
	int32 BitsLength() const;
	int32 BytesPerRow() const;

private:
	BBitmap(const BBitmap&) = delete;
	BBitmap& operator=(const BBitmap&) = delete;

	BRect fBounds;
	color_space fSpace;
	int32 fBytesPerRow;
	uint8* fBits;
};

#endif
