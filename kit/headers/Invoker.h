// SPDX-License-Identifier: MIT
// BInvoker: a message and a target to send copies of it to. Controls such as
// buttons are invokers.
#ifndef _INVOKER_H
#define _INVOKER_H

#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
	BInvoker();
	// Takes ownership of message.
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = NULL);
	virtual ~BInvoker();

	// Takes ownership of message and deletes the one held before.
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const;
	uint32 Command() const; // 0 without a message

	// A handler is reached in whatever looper it belongs to when Invoke()
	// runs, and looper is then ignored; without a handler the target is the
	// looper itself.
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL);
	BHandler* Target(BLooper** looper = NULL) const;
	bool IsTargetLocal() const;

	// Posts a copy of message, or of Message() when it is NULL, to the
	// target. B_BAD_VALUE without a message, B_BAD_HANDLER without a target
	// looper, else what BLooper::PostMessage returns.
	virtual status_t Invoke(BMessage* message = NULL);

private:
	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	BMessage* fMessage;
	BHandler* fHandler;
	BLooper* fLooper;
};

#endif
