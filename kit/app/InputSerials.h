// SPDX-License-Identifier: MIT
// The display server numbers the input it sends a window; the window posts
// each with its serial and tells the server how far its thread has handled
// them (LooperState keeps the count), so that automation can wait for the
// input it sent to have been handled rather than for a quiet moment.
#ifndef KIT_APP_INPUT_SERIALS_H
#define KIT_APP_INPUT_SERIALS_H

#include <Looper.h>

#include <functional>

namespace kit {

class InputSerials {
public:
	// Posts the message to the looper itself as part of handling the input.
	static status_t Post(BLooper* looper, BMessage* message, uint64 serial);
	// `handled` hears, on the looper's thread after a message, the highest
	// serial whose messages have all been handled, when it has grown. Set
	// before the looper runs.
	static void Listen(BLooper* looper, std::function<void(uint64)> handled);
};

} // namespace kit

#endif
