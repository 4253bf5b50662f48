// SPDX-License-Identifier: MIT
// Frames sent without shared memory go as PutImage requests, each of which
// must fit in the X server's largest request: a frame is sent in bands of
// whole rows, so that each band is one contiguous run of the frame's pixels.
#ifndef KIT_SERVER_X11_BANDS_H
#define KIT_SERVER_X11_BANDS_H

#include <SupportDefs.h>

#include <vector>

namespace kit {
namespace x11 {

struct Band {
	int32 top = 0;   // the first row
	int32 rows = 0;
};

// The bytes of a PutImage request besides its pixels.
const uint32 kPutImageHeaderBytes = 24;

// Rows [top, top + height) of an image `width` pixels wide at 4 bytes a
// pixel, split into bands that each fit in `maximumRequestBytes`. A band
// holds at least one row, even should one row not fit (the server then
// refuses that request: no window is that wide).
std::vector<Band> SplitIntoBands(int32 width, int32 top, int32 height, uint64 maximumRequestBytes);

} // namespace x11
} // namespace kit

#endif
