// SPDX-License-Identifier: MIT
#include <Looper.h>

#include <AppDefs.h>
#include <Message.h>

#include "app/LooperState.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

// Which looper runs on which thread, for LooperForThread.
std::mutex sThreadsMutex;
std::map<thread_id, BLooper*> sThreads;

void RegisterThread(thread_id thread, BLooper* looper)
{
	std::lock_guard<std::mutex> lock(sThreadsMutex);
	sThreads[thread] = looper;
}

void UnregisterThread(thread_id thread)
{
	std::lock_guard<std::mutex> lock(sThreadsMutex);
	sThreads.erase(thread);
}

// Host thread names are limited to 15 bytes.
void NameThread(std::thread& thread, const char* name)
{
	char shortName[16] = "looper";
	if (name != NULL && name[0] != '\0')
		snprintf(shortName, sizeof(shortName), "%s", name);
	pthread_setname_np(thread.native_handle(), shortName);
}

} // namespace

BLooper::BLooper(const char* name, int32 /*priority*/, int32 /*portCapacity*/)
	: BHandler(name),
	  fState(std::make_shared<kit::LooperState>(find_thread(NULL))),
	  fCurrentMessage(nullptr),
	  fPreferred(nullptr)
{
	AddHandler(this);
}

BLooper::~BLooper()
{
	// Deleted by hand rather than through Quit(): still nothing may lock it
	// or post to it from now on.
	fState->MarkQuitting();
	for (BHandler* handler : fState->Handlers()) {
		handler->fLooper.store(nullptr);
		fState->RemoveHandler(handler);
	}
	fState->DropQueue();
	// A looper's own thread says it is done only after it let go of the
	// lock; any other deleter (Quit before Run, a plain delete) says it here.
	if (fState->Thread() != find_thread(NULL))
		fState->MarkDone();
}

thread_id BLooper::Run()
{
	std::shared_ptr<kit::LooperState> state = fState;
	if (!state->StartRunning()) {
		fprintf(stderr, "BLooper::Run: looper \"%s\" is running already\n",
			Name() != NULL ? Name() : "");
		return B_ERROR;
	}
	// Nothing of the object after the thread starts: once the first lock is
	// given back, the looper may quit and be deleted at any time.
	std::string name = Name() != NULL ? Name() : "";
	std::thread thread([this] { _Loop(true); });
	NameThread(thread, name.c_str());
	thread.detach();
	// The lock goes back before the thread's id is known, so that the new
	// thread takes what was posted to it as soon as it runs, without waiting
	// on this one; only the caller waits, for the id it returns.
	state->ReleaseInitialLock(find_thread(NULL));
	return state->WaitForThread();
}

// The thread's whole life: take a message, dispatch it locked, unlock, until
// the looper quits. The object may be deleted here, so everything after that
// goes through the local state only.
void BLooper::_Loop(bool deleteWhenDone)
{
	std::shared_ptr<kit::LooperState> state = fState;
	thread_id self = find_thread(NULL);
	RegisterThread(self, this);
	state->SetThread(self);
	kit::QueuedMessage next;
	while (state->Next(self, &next)) {
		BHandler* target = next.handler != nullptr ? _LiveHandler(next.handler, next.token)
												   : _PreferredFor(next.message.get());
		if (target != nullptr) {
			fCurrentMessage = next.message.get();
			DispatchMessage(fCurrentMessage, target);
			fCurrentMessage = nullptr;
		}
		next.message.reset();
		if (state->Quitting())
			break;
		state->Handled();
		state->Unlock(self);
	}
	UnregisterThread(self);
	state->DropQueue();
	if (deleteWhenDone)
		delete this;
	state->ReleaseAll(self);
	state->MarkDone();
}

// A message for a handler that left the looper (or was deleted) since it was
// posted is dropped: there is nobody left to give it to.
BHandler* BLooper::_LiveHandler(BHandler* handler, uint64 token) const
{
	if (!fState->HasHandler(handler))
		return nullptr;
	return handler->fToken == token ? handler : nullptr;
}

// A message posted without a handler goes where the looper points when it
// comes up, so a window's menu command reaches the view focused by then. A
// quit request always goes to the looper: it is the one that can quit.
BHandler* BLooper::_PreferredFor(const BMessage* message) const
{
	if (fPreferred == nullptr || message->what == B_QUIT_REQUESTED)
		return const_cast<BLooper*>(this);
	return fPreferred;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	fPreferred =
		handler != NULL && handler->Looper() == this && handler != this ? handler : nullptr;
}

BHandler* BLooper::PreferredHandler() const
{
	return fPreferred;
}

void BLooper::Quit()
{
	std::shared_ptr<kit::LooperState> state = fState;
	thread_id self = find_thread(NULL);
	if (!state->IsLockedBy(self) && !state->Lock(self))
		return; // quitting already
	bool running = state->MarkQuitting();
	if (!running) {
		delete this;
		state->ReleaseAll(self);
		state->MarkDone();
		return;
	}
	if (state->Thread() == self)
		return; // _Loop deletes the looper after this dispatch
	state->ReleaseAll(self);
	state->WaitDone();
}

bool BLooper::QuitRequested()
{
	return true;
}

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message)
{
	return _Post(message, this, false);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* /*replyTo*/)
{
	if (handler == NULL)
		return _Post(message, nullptr, false);
	return _Post(message, handler, false);
}

status_t BLooper::_Post(BMessage* message, BHandler* handler, bool first, uint64 input)
{
	if (message == NULL)
		return B_BAD_VALUE;
	// No handler: the preferred one, chosen at dispatch.
	if (handler != NULL && handler->Looper() != this)
		return B_MISMATCHED_VALUES;
	kit::QueuedMessage queued;
	queued.message = std::make_unique<BMessage>(*message);
	queued.handler = handler;
	queued.token = handler != NULL ? handler->fToken : 0;
	queued.input = input;
	if (first)
		return fState->PostFirst(std::move(queued), find_thread(NULL));
	return fState->Post(std::move(queued), find_thread(NULL));
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		if (QuitRequested())
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage* BLooper::CurrentMessage() const
{
	return fCurrentMessage;
}

bool BLooper::Lock()
{
	return fState->Lock(find_thread(NULL));
}

void BLooper::Unlock()
{
	fState->Unlock(find_thread(NULL));
}

bool BLooper::IsLocked() const
{
	return fState->IsLockedBy(find_thread(NULL));
}

thread_id BLooper::LockingThread() const
{
	thread_id owner = fState->Owner();
	return owner == kit::kNoThread ? B_ERROR : owner;
}

int32 BLooper::CountLocks() const
{
	return fState->Count();
}

thread_id BLooper::Thread() const
{
	thread_id thread = fState->Thread();
	return thread == kit::kNoThread ? B_ERROR : thread;
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	std::lock_guard<std::mutex> lock(sThreadsMutex);
	auto found = sThreads.find(thread);
	return found != sThreads.end() ? found->second : NULL;
}

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == NULL || handler->Looper() == this)
		return;
	if (handler->Looper() != NULL) {
		fprintf(stderr, "BLooper::AddHandler: handler \"%s\" belongs to another looper\n",
			handler->Name() != NULL ? handler->Name() : "");
		return;
	}
	fState->AddHandler(handler);
	handler->fLooper.store(this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == NULL || handler == this || handler->Looper() != this)
		return false;
	if (!fState->RemoveHandler(handler))
		return false;
	handler->fLooper.store(nullptr);
	if (fPreferred == handler)
		fPreferred = nullptr;
	return true;
}

int32 BLooper::CountHandlers() const
{
	return (int32)fState->Handlers().size();
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	std::vector<BHandler*> handlers = fState->Handlers();
	if (index < 0 || index >= (int32)handlers.size())
		return NULL;
	return handlers[index];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	std::vector<BHandler*> handlers = fState->Handlers();
	for (size_t i = 0; i < handlers.size(); i++) {
		if (handlers[i] == handler)
			return (int32)i;
	}
	return B_ERROR;
}
