// SPDX-License-Identifier: MIT
#include <Handler.h>

#include <Looper.h>

namespace {

// Ties a handler to its looper, passes messages along a chain of next handlers, and hands out
// tokens. A handler built at a deleted one's address gets a new token, so BLooper::_LiveHandler
// drops messages posted for the old one.
std::atomic<uint64> sNextToken{1};

} // namespace

BHandler::BHandler(const char* name)
	: fName(name != NULL ? name : ""),
	  fHasName(name != NULL),
	  fLooper(nullptr),
	  fNextHandler(nullptr),
	  fToken(sNextToken.fetch_add(1))
{
}

BHandler::~BHandler()
{
	// Null for a looper itself by now: ~BLooper clears it first.
	if (BLooper* looper = fLooper.load())
		looper->RemoveHandler(this);
}

const char* BHandler::Name() const
{
	return fHasName ? fName.c_str() : NULL;
}

void BHandler::SetName(const char* name)
{
	fHasName = name != NULL;
	fName = name != NULL ? name : "";
}

BLooper* BHandler::Looper() const
{
	return fLooper.load();
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != nullptr)
		fNextHandler->MessageReceived(message);
}

void BHandler::SetNextHandler(BHandler* handler)
{
	fNextHandler = handler;
}

BHandler* BHandler::NextHandler() const
{
	return fNextHandler;
}

bool BHandler::LockLooper()
{
	BLooper* looper = Looper();
	if (looper == nullptr || !looper->Lock())
		return false;
	// The handler may have moved to another looper while we waited.
	if (Looper() == looper)
		return true;
	// This is the former looper's lock, which UnlockLooper would no longer reach.
	looper->Unlock();
	return false;
}

void BHandler::UnlockLooper()
{
	if (BLooper* looper = Looper())
		looper->Unlock();
}
