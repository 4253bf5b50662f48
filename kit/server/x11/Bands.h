// SPDX-License-Identifier: MIT
// Frames sent without shared memory go as PutImage requests, each of which
// must fit in the X server's largest request: the damaged rectangle of a
// frame is sent in bands of its rows.
#ifndef KIT_SERVER_X11_BANDS_H
#define KIT_SERVER_X11_BANDS_H

#include <SupportDefs.h>

#include <vector>

namespace kit {
namespace x11 {

struct Band {
	int32 top = 0; // the first row
	int32 rows = 0;
};

// The bytes of a PutImage request besides its pixels.
const uint32 kPutImageHeaderBytes = 24;

// The rows of a band narrower than its frame go to the socket as one piece
// of memory each, straight from the frame (they are not side by side in
// memory); writev takes at most IOV_MAX (1024) pieces, the request's header
// and XCB's own among them.
const int32 kMaximumRowsPerBand = 512;

// Rows [top, top + height) of an image `width` pixels wide at 4 bytes a
// pixel, split into bands that each fit in `maximumRequestBytes` and hold
// at most `maximumRows` rows (0: any number). A band holds at least one
// row, even should one row not fit (the server then refuses that request:
// no window is that wide).
std::vector<Band> SplitIntoBands(
	int32 width, int32 top, int32 height, uint64 maximumRequestBytes, int32 maximumRows = 0);

} // namespace x11
} // namespace kit

#endif
