// SPDX-License-Identifier: MIT
#include <Invoker.h>

#include <Looper.h>
#include <Message.h>

// Owns a message and remembers a handler or a looper, without owning either, as the place Invoke
// posts it to. Target works out the looper afresh on each call, so a handler that changes loopers
// is followed.
BInvoker::BInvoker()
	: fMessage(nullptr),
	  fHandler(nullptr),
	  fLooper(nullptr)
{
}

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
	: fMessage(message),
	  fHandler(nullptr),
	  fLooper(nullptr)
{
	SetTarget(handler, looper);
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Setting the same message again must not free it, as it is stored right after.
	if (message != fMessage)
		delete fMessage;
	fMessage = message;
	return B_OK;
}

BMessage* BInvoker::Message() const
{
	return fMessage;
}

uint32 BInvoker::Command() const
{
	return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	fHandler = const_cast<BHandler*>(handler);
	fLooper = handler != NULL ? nullptr : const_cast<BLooper*>(looper);
	return B_OK;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	BLooper* targetLooper = fHandler != nullptr ? fHandler->Looper() : fLooper;
	if (looper != NULL)
		*looper = targetLooper;
	return fHandler != nullptr ? fHandler : targetLooper;
}

bool BInvoker::IsTargetLocal() const
{
	return fHandler != nullptr || fLooper != nullptr;
}

status_t BInvoker::Invoke(BMessage* message)
{
	BMessage* toSend = message != NULL ? message : fMessage;
	if (toSend == nullptr)
		return B_BAD_VALUE;
	BLooper* looper;
	BHandler* handler = Target(&looper);
	// Also the case for a handler that is set but attached to no looper.
	if (looper == nullptr)
		return B_BAD_HANDLER;
	// PostMessage queues a copy, so fMessage can be sent again.
	return looper->PostMessage(toSend, handler);
}
