// SPDX-License-Identifier: MIT
#include "app/InputSerials.h"

#include "app/LooperState.h"

#include <utility>

namespace kit {

// Passes input messages with their serials into a looper's queue, and hands its state the callback
// that reports handled serials.
status_t InputSerials::Post(BLooper* looper, BMessage* message, uint64 serial)
{
	return looper->_Post(message, looper, false, serial);
}

void InputSerials::Listen(BLooper* looper, std::function<void(uint64)> handled)
{
	looper->fState->ListenForHandled(std::move(handled));
}

} // namespace kit
