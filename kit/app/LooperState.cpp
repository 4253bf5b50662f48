// SPDX-License-Identifier: MIT
#include "app/LooperState.h"

#include <algorithm>

namespace kit {

// Keeps a looper's recursive lock, message queue, quit state and handler list where several
// threads can reach them. The lock starts out held by the creator; messages can be queued
// meanwhile, but another thread cannot take one until that hold is given back. Next then hands out
// each message together with the lock, and Handled followed by Unlock ends the turn. MarkQuitting
// turns away new posts and new lockers, and MarkDone wakes those waiting for the end.
LooperState::LooperState(thread_id creator)
	: fOwner(creator),
	  fCount(1),
	  fInitialLock(true)
{
}

bool LooperState::Lock(thread_id caller)
{
	std::unique_lock<std::mutex> lock(fMutex);
	if (fOwner == caller) {
		fCount++;
		return true;
	}
	// Quitting ends the wait even while another thread still owns the lock, so a waiter never
	// hangs on a looper that is going away.
	fLockFreed.wait(lock, [this] { return fOwner == kNoThread || fQuitting; });
	if (fQuitting)
		return false;
	fOwner = caller;
	fCount = 1;
	return true;
}

void LooperState::Unlock(thread_id caller)
{
	std::lock_guard<std::mutex> lock(fMutex);
	if (fOwner != caller)
		return;
	if (--fCount > 0)
		return;
	fOwner = kNoThread;
	fLockFreed.notify_all();
}

void LooperState::ReleaseAll(thread_id caller)
{
	std::lock_guard<std::mutex> lock(fMutex);
	if (fOwner != caller)
		return;
	fOwner = kNoThread;
	fCount = 0;
	fLockFreed.notify_all();
}

void LooperState::ReleaseInitialLock(thread_id caller)
{
	std::lock_guard<std::mutex> lock(fMutex);
	// The lock a looper is made with is given back by Run, whichever thread
	// calls it: a window made on one thread may be shown from another.
	(void)caller;
	if (!fInitialLock)
		return;
	// Cleared so that only one call gives this hold back. If the creator had locked once more, the
	// count goes from 2 to 1 and the lock stays taken.
	fInitialLock = false;
	if (--fCount > 0)
		return;
	fOwner = kNoThread;
	fLockFreed.notify_all();
}

bool LooperState::IsLockedBy(thread_id caller) const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fOwner == caller;
}

thread_id LooperState::Owner() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fOwner;
}

int32 LooperState::Count() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fOwner == kNoThread ? 0 : fCount;
}

bool LooperState::MarkQuitting()
{
	std::lock_guard<std::mutex> lock(fMutex);
	fQuitting = true;
	fLockFreed.notify_all();
	fQueueChanged.notify_all();
	return fRunCalled;
}

bool LooperState::Quitting() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fQuitting;
}

void LooperState::MarkDone()
{
	std::lock_guard<std::mutex> lock(fMutex);
	fDone = true;
	fChanged.notify_all();
}

bool LooperState::Done() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fDone;
}

void LooperState::WaitDone()
{
	std::unique_lock<std::mutex> lock(fMutex);
	fChanged.wait(lock, [this] { return fDone; });
}

bool LooperState::StartRunning()
{
	std::lock_guard<std::mutex> lock(fMutex);
	if (fRunCalled)
		return false;
	fRunCalled = true;
	return true;
}

void LooperState::SetThread(thread_id thread)
{
	std::lock_guard<std::mutex> lock(fMutex);
	fThread = thread;
	fChanged.notify_all();
}

thread_id LooperState::WaitForThread()
{
	std::unique_lock<std::mutex> lock(fMutex);
	fChanged.wait(lock, [this] { return fThread != kNoThread; });
	return fThread;
}

thread_id LooperState::Thread() const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fThread;
}

status_t LooperState::Post(QueuedMessage&& message, thread_id poster)
{
	return _Post(std::move(message), false, poster);
}

status_t LooperState::PostFirst(QueuedMessage&& message, thread_id poster)
{
	return _Post(std::move(message), true, poster);
}

status_t LooperState::_Post(QueuedMessage&& message, bool first, thread_id poster)
{
	std::lock_guard<std::mutex> lock(fMutex);
	if (fQuitting)
		return B_BAD_PORT_ID;
	// Runs before the insert below, so an inherited serial is counted as queued too and holds back
	// the report for that input.
	if (message.input == 0 && poster == fThread)
		message.input = fDispatchingInput;
	if (message.input != 0)
		fQueuedInput.insert(message.input);
	if (first)
		fQueue.push_front(std::move(message));
	else
		fQueue.push_back(std::move(message));
	fQueueChanged.notify_one();
	return B_OK;
}

bool LooperState::Next(thread_id self, QueuedMessage* message)
{
	std::unique_lock<std::mutex> lock(fMutex);
	// Wait for work first, then for the lock, checking both again after
	// every wake-up.
	auto ready = [this, self] {
		bool work = !fQueue.empty() || fQuitting;
		return work && (fOwner == kNoThread || fOwner == self);
	};
	while (!ready()) {
		// Waits on whichever condition is missing: with nothing to do, a post or quitting must
		// come; otherwise the lock must be freed.
		if (fQueue.empty() && !fQuitting)
			fQueueChanged.wait(lock);
		else
			fLockFreed.wait(lock);
	}
	if (fOwner == self) {
		fCount++;
	} else {
		fOwner = self;
		fCount = 1;
	}
	// Quitting wins over messages still queued; they stay there until DropQueue.
	if (fQuitting)
		return false;
	*message = std::move(fQueue.front());
	fQueue.pop_front();
	fDispatchingInput = message->input;
	if (message->input != 0) {
		// Erases through an iterator to remove one entry: erasing by value would drop every queued
		// message sharing the serial.
		fQueuedInput.erase(fQueuedInput.find(message->input));
		fTakenInput = std::max(fTakenInput, message->input);
	}
	return true;
}

void LooperState::DropQueue()
{
	// Declared outside the locked block so that the messages are destroyed after the mutex is
	// released.
	std::deque<QueuedMessage> dropped;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		dropped.swap(fQueue);
		fQueuedInput.clear();
	}
}

void LooperState::ListenForHandled(std::function<void(uint64)> listener)
{
	std::lock_guard<std::mutex> lock(fMutex);
	fHandledListener = std::move(listener);
}

void LooperState::Handled()
{
	std::function<void(uint64)> listener;
	uint64 handled;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fDispatchingInput = 0;
		// With 7 the highest taken and 5 and 9 still queued, the result is min(7, 4) = 4.
		handled = fTakenInput;
		// A serial that is still queued is not handled, nor is any after it.
		if (!fQueuedInput.empty())
			handled = std::min(handled, *fQueuedInput.begin() - 1);
		// Without a listener fHandledInput stays as it is, so one set later still hears of the
		// progress.
		if (handled <= fHandledInput || !fHandledListener)
			return;
		fHandledInput = handled;
		// Copied so that the call below runs without the mutex, which posting from the listener
		// would need.
		listener = fHandledListener;
	}
	listener(handled);
}

void LooperState::AddHandler(BHandler* handler)
{
	std::lock_guard<std::mutex> lock(fHandlersMutex);
	fHandlers.push_back(handler);
}

bool LooperState::RemoveHandler(BHandler* handler)
{
	std::lock_guard<std::mutex> lock(fHandlersMutex);
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (found == fHandlers.end())
		return false;
	fHandlers.erase(found);
	return true;
}

bool LooperState::HasHandler(const BHandler* handler) const
{
	std::lock_guard<std::mutex> lock(fHandlersMutex);
	return std::find(fHandlers.begin(), fHandlers.end(), handler) != fHandlers.end();
}

std::vector<BHandler*> LooperState::Handlers() const
{
	std::lock_guard<std::mutex> lock(fHandlersMutex);
	// Returns a copy, so a caller can remove handlers while going through it, as the looper's
	// destructor does.
	return fHandlers;
}

} // namespace kit
