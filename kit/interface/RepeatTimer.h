// SPDX-License-Identifier: MIT
// A message posted again and again to a handler on its window's thread,
// while something is held (a scroll bar's arrow): a first wait, then a
// shorter one between repeats. Its own thread only sleeps and posts; the
// handler's work stays on the window thread. Stopping (or deleting) waits
// for the thread to end, so nothing is posted after it.
#ifndef KIT_INTERFACE_REPEAT_TIMER_H
#define KIT_INTERFACE_REPEAT_TIMER_H

#include <Looper.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kit {

class RepeatTimer {
public:
	RepeatTimer() = default;
	~RepeatTimer();
	RepeatTimer(const RepeatTimer&) = delete;
	RepeatTimer& operator=(const RepeatTimer&) = delete;

	// Starts posting `what` to `handler` in `looper`, after `firstMs` and
	// then every `everyMs`; a running repeat stops first.
	void Start(BLooper* looper, BHandler* handler, uint32 what, int32 firstMs, int32 everyMs);
	void Stop();
	bool Running() const { return fThread.joinable(); }

private:
	void Run(BLooper* looper, BHandler* handler, uint32 what, int32 firstMs, int32 everyMs);

	std::mutex fLock;
	std::condition_variable fWake;
	bool fStopping = false;
	std::thread fThread;
};

} // namespace kit

#endif
