// SPDX-License-Identifier: MIT
// Where a window centred on a part of the screen goes, as the kit centres
// its windows and alerts: as much room left as right and above as below,
// the odd unit going right and below. A window larger than the part
// reaches past it on each side alike.
#ifndef KIT_SERVER_PLACEMENT_H
#define KIT_SERVER_PLACEMENT_H

#include <Point.h>
#include <Rect.h>

#include <cmath>

namespace kit {

// The left-top for a window whose frame is `width` × `height` (as a
// frame's Width() and Height() give them) centred on `area`; all in units.
inline BPoint CentreIn(const BRect& area, float width, float height)
{
	return BPoint(area.left + std::floor((area.Width() - width) / 2),
		area.top + std::floor((area.Height() - height) / 2));
}

} // namespace kit

#endif
