// SPDX-License-Identifier: MIT
// BHandler: an object that messages can be aimed at. A handler belongs to at
// most one looper (BLooper::AddHandler); its MessageReceived runs on that
// looper's thread with the looper locked.
#ifndef _HANDLER_H
#define _HANDLER_H

#include <SupportDefs.h>

#include <atomic>
#include <string>

class BLooper;
class BMessage;

class BHandler {
public:
	BHandler(const char* name = NULL);
	// A handler still in a looper takes itself out of it.
	virtual ~BHandler();

	const char* Name() const; // NULL when the handler has no name
	void SetName(const char* name);

	BLooper* Looper() const; // may be asked from any thread

	// What a handler does not handle goes on to its next handler, if any;
	// without one it is dropped.
	virtual void MessageReceived(BMessage* message);

	void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const;

	// Locks the looper this handler belongs to; false when it has none or
	// the looper is quitting.
	bool LockLooper();
	void UnlockLooper();

private:
	friend class BLooper;

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	std::string fName;
	bool fHasName;
	std::atomic<BLooper*> fLooper;
	BHandler* fNextHandler;
	// Tells a handler apart from a later one that got the same address, so
	// that a message queued for a deleted handler is not given to another.
	const uint64 fToken;
};

#endif
