// SPDX-License-Identifier: MIT
#include "interface/RepeatTimer.h"

#include <Message.h>

#include <chrono>

namespace kit {

// Posts a message at intervals from a thread that Start launches and Stop ends by setting
// fStopping under fLock, waking the wait and joining.
RepeatTimer::~RepeatTimer()
{
	Stop();
}

void RepeatTimer::Start(
	BLooper* looper, BHandler* handler, uint32 what, int32 firstMs, int32 everyMs)
{
	Stop();
	// No thread is running after Stop, so this needs no lock.
	fStopping = false;
	fThread = std::thread(&RepeatTimer::Run, this, looper, handler, what, firstMs, everyMs);
}

void RepeatTimer::Stop()
{
	// A thread that ended by itself is still joinable and gets joined below.
	if (!fThread.joinable())
		return;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fStopping = true;
	}
	fWake.notify_all();
	fThread.join();
}

void RepeatTimer::Run(BLooper* looper, BHandler* handler, uint32 what, int32 firstMs, int32 everyMs)
{
	std::unique_lock<std::mutex> lock(fLock);
	int32 wait = firstMs;
	while (!fWake.wait_for(lock, std::chrono::milliseconds(wait), [this] { return fStopping; })) {
		BMessage message(what);
		// A looper that is going refuses the message; the repeat ends with it.
		if (looper->PostMessage(&message, handler) != B_OK)
			return;
		wait = everyMs;
	}
}

} // namespace kit
