// SPDX-License-Identifier: MIT
// What a looper shares with the threads around it: its lock, its queue, its
// handlers and whether it is quitting. It lives in a shared_ptr so that it
// outlives the looper object: the application can hold on to a window's state,
// block on its lock while the window is busy and then learn that the window
// quit, without ever touching a deleted window; the looper's own thread keeps
// it to unlock after deleting the object.
//
// One mutex guards the bookkeeping; it is never held while application code
// runs, so posting and asking never wait for a dispatch.
#ifndef KIT_APP_LOOPER_STATE_H
#define KIT_APP_LOOPER_STATE_H

#include <Message.h>
#include <SupportDefs.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class BHandler;

namespace kit {

const thread_id kNoThread = -1;

struct QueuedMessage {
	std::unique_ptr<BMessage> message;
	BHandler* handler = nullptr;
	uint64 token = 0;
	uint64 input = 0; // the input serial it is part of handling, 0 for none
};

class LooperState {
public:
	explicit LooperState(thread_id creator);

	// The lock. Lock() fails once the looper is quitting, unless the caller
	// holds it already. Unlock() by a thread that does not hold it is
	// ignored.
	bool Lock(thread_id caller);
	void Unlock(thread_id caller);
	void ReleaseAll(thread_id caller);
	void ReleaseInitialLock(thread_id caller);
	bool IsLockedBy(thread_id caller) const;
	thread_id Owner() const;
	int32 Count() const;

	// Quitting. MarkQuitting wakes everyone waiting for the lock or for a
	// message; it returns whether the looper had been started.
	bool MarkQuitting();
	bool Quitting() const;
	// Done: the looper object has been deleted.
	void MarkDone();
	bool Done() const;
	void WaitDone();

	// Running. StartRunning fails when the looper was started before.
	bool StartRunning();
	void SetThread(thread_id thread);
	thread_id WaitForThread();
	thread_id Thread() const;

	// The queue. A message the looper's own thread posts while it handles
	// one that is part of an input carries that input's serial too: what
	// the input set going (a button's message after the click) is part of
	// handling it.
	status_t Post(QueuedMessage&& message, thread_id poster);
	status_t PostFirst(QueuedMessage&& message, thread_id poster);
	// For the looper's thread: waits for a message or for quitting, then
	// takes the lock even when quitting. Returns false when quitting (the
	// lock is held then too).
	bool Next(thread_id self, QueuedMessage* message);
	void DropQueue();

	// Input serials. After each message it has taken, dispatched or not,
	// the looper's thread calls Handled: the listener hears of the highest
	// serial that no message still queued or being dispatched is part of,
	// when it has grown. The listener runs on the looper's thread, with its
	// lock held.
	void ListenForHandled(std::function<void(uint64)> listener);
	void Handled();

	// The handlers, in adding order.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	bool HasHandler(const BHandler* handler) const;
	std::vector<BHandler*> Handlers() const;

private:
	status_t _Post(QueuedMessage&& message, bool first, thread_id poster);

	mutable std::mutex fMutex;
	std::condition_variable fLockFreed;
	std::condition_variable fQueueChanged;
	std::condition_variable fChanged; // thread started, looper done

	thread_id fOwner;
	int32 fCount;
	bool fInitialLock;
	bool fQuitting = false;
	bool fDone = false;
	bool fRunCalled = false;
	thread_id fThread = kNoThread;
	std::deque<QueuedMessage> fQueue;
	std::multiset<uint64> fQueuedInput; // the serials of the queued messages
	uint64 fDispatchingInput = 0; // the serial of the message being dispatched
	uint64 fTakenInput = 0; // the highest serial of a message taken
	uint64 fHandledInput = 0; // as the listener last heard it
	std::function<void(uint64)> fHandledListener;

	mutable std::mutex fHandlersMutex;
	std::vector<BHandler*> fHandlers;
};

} // namespace kit

#endif
