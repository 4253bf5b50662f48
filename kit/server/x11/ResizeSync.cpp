// SPDX-License-Identifier: MIT
#include "server/x11/ResizeSync.h"

#include <utility>

namespace kit {
namespace x11 {

void ResizeSync::Requested(int64 value)
{
	fRequested = value;
}

std::optional<int64> ResizeSync::Configured(
	int32 width, int32 height, int32 sentWidth, int32 sentHeight)
{
	// A newer number takes the place of one still awaited: the counter
	// reaching it has passed the older one too.
	if (fRequested) {
		fAwaited = fRequested;
		fRequested.reset();
	}
	if (!fAwaited)
		return std::nullopt;
	fWidth = width;
	fHeight = height;
	return Sent(sentWidth, sentHeight);
}

std::optional<int64> ResizeSync::Sent(int32 width, int32 height)
{
	if (!fAwaited)
		return std::nullopt;
	if (width != fWidth || height != fHeight)
		return std::nullopt;
	return std::exchange(fAwaited, std::nullopt);
}

} // namespace x11
} // namespace kit
