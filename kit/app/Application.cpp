// SPDX-License-Identifier: MIT
#include <Application.h>

#include <AppDefs.h>
#include <Message.h>

#include "app/ApplicationEnd.h"
#include "app/ApplicationStart.h"
#include "app/LooperState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <vector>

BApplication* be_app = NULL;

namespace {

const char kSignaturePrefix[] = "application/";
const size_t kMaxSignatureLength = 255;
const char kSubtypeSymbols[] = "!#$&.+-^_";

bool IsValidSignature(const char* signature)
{
	if (signature == NULL)
		return false;
	size_t length = strlen(signature);
	size_t prefixLength = strlen(kSignaturePrefix);
	if (length > kMaxSignatureLength || length <= prefixLength)
		return false;
	if (strncasecmp(signature, kSignaturePrefix, prefixLength) != 0)
		return false;
	for (const char* c = signature + prefixLength; *c != '\0'; c++) {
		bool alnum =
			(*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
		if (!alnum && strchr(kSubtypeSymbols, *c) == NULL)
			return false;
	}
	return true;
}

// One application object a process: the second is a programming error that
// would leave be_app pointing at the wrong one.
std::mutex sAppMutex;

} // namespace

namespace kit {

// The open windows. Entries carry the window's shared state, which stays
// valid after the window is gone, so the application can wait on a window's
// lock and then find out that it quit in the meantime. The states of windows
// that unregistered but may still be tearing down are kept too: the
// application object must outlive every window destructor, which may still
// call UnregisterWindow.
class WindowRegistry {
public:
	struct Entry {
		BLooper* window;
		std::shared_ptr<LooperState> state;
	};

	void Add(BLooper* window, std::shared_ptr<LooperState> state)
	{
		std::lock_guard<std::mutex> lock(fMutex);
		std::erase_if(
			fAll, [](const std::shared_ptr<LooperState>& known) { return known->Done(); });
		fAll.push_back(state);
		fOpen.push_back(Entry{window, std::move(state)});
	}

	void Remove(BLooper* window)
	{
		std::lock_guard<std::mutex> lock(fMutex);
		std::erase_if(fOpen, [window](const Entry& entry) { return entry.window == window; });
	}

	std::vector<Entry> Open() const
	{
		std::lock_guard<std::mutex> lock(fMutex);
		return fOpen;
	}

	int32 CountOpen() const
	{
		std::lock_guard<std::mutex> lock(fMutex);
		return (int32)fOpen.size();
	}

	// Blocks until every window ever registered has been deleted.
	void WaitAllGone()
	{
		std::vector<std::shared_ptr<LooperState>> all;
		{
			std::lock_guard<std::mutex> lock(fMutex);
			all = fAll;
		}
		for (const std::shared_ptr<LooperState>& state : all)
			state->WaitDone();
	}

private:
	mutable std::mutex fMutex;
	std::vector<Entry> fOpen;
	std::vector<std::shared_ptr<LooperState>> fAll;
};

} // namespace kit

BApplication::BApplication(const char* signature)
	: BLooper(signature),
	  fInitStatus(B_NOT_INITIALIZED),
	  fLaunching(true),
	  fWindows(new kit::WindowRegistry)
{
	_Init(signature, NULL);
}

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(signature),
	  fInitStatus(B_NOT_INITIALIZED),
	  fLaunching(true),
	  fWindows(new kit::WindowRegistry)
{
	_Init(signature, error);
}

void BApplication::_Init(const char* signature, status_t* error)
{
	if (!IsValidSignature(signature)) {
		fprintf(stderr,
			"BApplication: invalid application signature \"%s\": "
			"must be application/<subtype>\n",
			signature != NULL ? signature : "(null)");
		if (error == NULL)
			exit(1);
		fInitStatus = B_BAD_VALUE;
		*error = fInitStatus;
		return;
	}
	{
		std::lock_guard<std::mutex> lock(sAppMutex);
		if (be_app != NULL) {
			fprintf(stderr, "BApplication: an application object already exists\n");
			exit(1);
		}
		be_app = this;
	}
	fSignature = signature;
	fInitStatus = B_OK;
	if (error != NULL)
		*error = B_OK;
	kit::RunApplicationStart();
}

BApplication::~BApplication()
{
	_QuitWindows(false);
	fWindows->WaitAllGone();
	// The windows are gone: so goes the screen they were on.
	kit::RunApplicationEnd();
	std::lock_guard<std::mutex> lock(sAppMutex);
	if (be_app == this)
		be_app = NULL;
}

status_t BApplication::InitCheck() const
{
	return fInitStatus;
}

const char* BApplication::Signature() const
{
	return fSignature.c_str();
}

thread_id BApplication::Run()
{
	if (fInitStatus != B_OK) {
		fprintf(stderr,
			"BApplication::Run: the application object was not set up "
			"(invalid signature)\n");
		return fInitStatus;
	}
	std::shared_ptr<kit::LooperState> state = fState;
	thread_id self = find_thread(NULL);
	if (!state->StartRunning()) {
		fprintf(stderr, "BApplication::Run: the application is running already\n");
		return B_ERROR;
	}
	BMessage ready(B_READY_TO_RUN);
	_Post(&ready, this, true);
	state->ReleaseInitialLock(self);
	BLooper::_Loop(false);
	return self;
}

void BApplication::Quit()
{
	fState->MarkQuitting();
}

bool BApplication::QuitRequested()
{
	return _QuitWindows(true);
}

// Each window is locked through its state: that blocks while the window
// handles a message, and fails once the window has started quitting, in which
// case it is not asked again and its object is not touched.
bool BApplication::_QuitWindows(bool ask)
{
	thread_id self = find_thread(NULL);
	for (const kit::WindowRegistry::Entry& entry : fWindows->Open()) {
		if (!entry.state->Lock(self))
			continue;
		if (ask && !entry.window->QuitRequested()) {
			entry.state->Unlock(self);
			return false;
		}
		// A window may have quit itself while it was asked.
		if (entry.state->Quitting()) {
			entry.state->Unlock(self);
			continue;
		}
		entry.window->Quit();
	}
	return true;
}

void BApplication::ReadyToRun() {}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_READY_TO_RUN && handler == this) {
		ReadyToRun();
		fLaunching = false;
		return;
	}
	BLooper::DispatchMessage(message, handler);
}

bool BApplication::IsLaunching() const
{
	return fLaunching;
}

int32 BApplication::CountWindows() const
{
	return fWindows->CountOpen();
}

void BApplication::RegisterWindow(BLooper* window)
{
	if (window == NULL)
		return;
	fWindows->Add(window, window->fState);
}

void BApplication::UnregisterWindow(BLooper* window)
{
	fWindows->Remove(window);
}
