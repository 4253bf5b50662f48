// SPDX-License-Identifier: MIT
#include "server/x11/Bands.h"

#include <algorithm>

namespace kit {
namespace x11 {

// Cuts a rectangle's rows into consecutive bands, top to bottom, with no gap or overlap; an empty
// rectangle gives none.
std::vector<Band> SplitIntoBands(
	int32 width, int32 top, int32 height, uint64 maximumRequestBytes, int32 maximumRows)
{
	std::vector<Band> bands;
	if (width <= 0 || height <= 0)
		return bands;
	const uint64 rowBytes = uint64(width) * 4;
	const uint64 room =
		maximumRequestBytes > kPutImageHeaderBytes ? maximumRequestBytes - kPutImageHeaderBytes : 0;
	const uint64 most = maximumRows > 0 ? uint64(std::min(maximumRows, height)) : uint64(height);
	// At width 1000 and 262144 bytes, 262120 / 4000 gives 65 rows, so height 200 becomes 65, 65,
	// 65 and 5.
	const int32 rowsPerBand = int32(std::clamp<uint64>(room / rowBytes, 1, most));
	for (int32 row = 0; row < height; row += rowsPerBand)
		bands.push_back({top + row, std::min(rowsPerBand, height - row)});
	return bands;
}

} // namespace x11
} // namespace kit
