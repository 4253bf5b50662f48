// SPDX-License-Identifier: MIT
// BLooper: a message queue and the thread that empties it.
//
// Posting copies the message into the queue and returns at once, from any
// thread, whether or not the looper is locked or busy. The looper's thread
// takes one message at a time in posting order, locks the looper and hands the
// message to DispatchMessage.
//
// The lock is recursive and owned by a thread. A new looper is locked by the
// thread that constructed it; Run(), called on that thread, gives that first
// lock back, so a looper can be set up (handlers added, a window's views
// built) before its thread handles anything.
//
// The thread runs at the host's normal priority whatever priority is asked.
//
// Quit() ends the looper and deletes it, exactly once:
// - on the looper's own thread (from a dispatch): the current dispatch runs
//   to its end, then the object is deleted on that thread, still locked;
// - on another thread, which must hold the lock: the looper's thread ends
//   and deletes the object, and Quit() returns once it is gone;
// - on a looper whose Run() was never called: it is deleted right away.
// From the moment Quit() starts, Lock() from other threads fails and posted
// messages are refused, so nothing reaches a looper that is going away.
// Subclasses that override Quit() do their own teardown first and then call
// BLooper::Quit(); their destructors run on the thread that deletes.
#ifndef _LOOPER_H
#define _LOOPER_H

#include <Handler.h>
#include <Message.h>
#include <OS.h>

#include <memory>

class BMessage;

namespace kit {
class LooperState;
class InputSerials;
} // namespace kit

// Accepted for compatibility: the queue grows as needed, so posting never
// blocks and never fails for want of room.
const int32 B_LOOPER_PORT_DEFAULT_CAPACITY = 200;

class BLooper : public BHandler {
public:
	BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	virtual ~BLooper();

	// Starts the looper's thread and returns its id; B_ERROR when it runs
	// already.
	virtual thread_id Run();
	virtual void Quit();
	// Asked when a B_QUIT_REQUESTED aimed at the looper arrives; true lets
	// it quit.
	virtual bool QuitRequested();

	// The command and the one-argument form aim the message at the looper
	// itself; handler NULL aims it at the preferred handler the looper has
	// when the message is dispatched (the looper itself when it has none).
	// The handler must belong to this looper (B_MISMATCHED_VALUES). A looper
	// that is quitting refuses messages (B_BAD_PORT_ID). replyTo is accepted
	// for compatibility; the kit sends no replies.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = NULL);

	// Where a message posted without a handler goes; NULL (the default)
	// means the looper itself. A window keeps its focus view here. A handler
	// leaving the looper stops being its preferred handler.
	void SetPreferredHandler(BHandler* handler);
	BHandler* PreferredHandler() const;

	// B_QUIT_REQUESTED aimed at the looper asks QuitRequested() and quits
	// on true; everything else goes to handler->MessageReceived().
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	// The message being dispatched, owned by the looper; NULL outside a
	// dispatch.
	BMessage* CurrentMessage() const;

	bool Lock(); // false when the looper is quitting
	void Unlock();
	bool IsLocked() const; // whether the calling thread holds the lock
	thread_id LockingThread() const; // B_ERROR when nobody holds it
	int32 CountLocks() const;

	thread_id Thread() const; // B_ERROR before Run()
	static BLooper* LooperForThread(thread_id thread);

	// The looper is its own first handler.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;

private:
	friend class BApplication;
	friend class kit::InputSerials;

	status_t _Post(BMessage* message, BHandler* handler, bool first, uint64 input = 0);
	void _Loop(bool deleteWhenDone);
	BHandler* _LiveHandler(BHandler* handler, uint64 token) const;
	BHandler* _PreferredFor(const BMessage* message) const;

	std::shared_ptr<kit::LooperState> fState;
	BMessage* fCurrentMessage;
	BHandler* fPreferred;
};

#endif
