// SPDX-License-Identifier: MIT
#include <Clipboard.h>

#include <Message.h>
#include <TypeConstants.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/DisplayServer.h"

namespace {

const char* const kSystemName = "system";
const char* const kTextType = "text/plain";
// How long a paste waits for another program to hand its text over.
const int32 kDesktopTimeoutMs = 2000;

// What every clipboard object of one name in the program shares.
struct Store {
	std::recursive_mutex mutex;
	std::atomic<std::thread::id> holder{};
	int32 depth = 0;
	BMessage committed;
	uint32 localCount = 0;
	uint32 systemCount = 0;
	bool desktop = false; // shared with the desktop's clipboard
};

std::mutex gStoresLock;

std::shared_ptr<Store> StoreNamed(const std::string& name)
{
	static std::map<std::string, std::shared_ptr<Store>>* stores =
		new std::map<std::string, std::shared_ptr<Store>>;
	std::lock_guard<std::mutex> guard(gStoresLock);
	std::shared_ptr<Store>& store = (*stores)[name];
	if (store == NULL) {
		store = std::make_shared<Store>();
		store->desktop = name == kSystemName;
	}
	return store;
}

// The desktop's text as the committed data, unless the program's own copy
// still is what the desktop holds.
void FetchFromDesktop(Store& store)
{
	kit::DisplayServer* server = kit::DisplayServer::Get();
	if (!store.desktop || server == NULL)
		return;
	std::string text;
	kit::ClipboardAnswer answer = server->ClipboardText(&text, kDesktopTimeoutMs);
	if (answer == kit::ClipboardAnswer::kOurs)
		return;
	store.committed.MakeEmpty();
	if (answer == kit::ClipboardAnswer::kText)
		store.committed.AddData(kTextType, B_MIME_TYPE, text.data(), (ssize_t)text.size());
	store.systemCount++;
}

void OfferToDesktop(const Store& store)
{
	kit::DisplayServer* server = kit::DisplayServer::Get();
	if (!store.desktop || server == NULL)
		return;
	const void* data = NULL;
	ssize_t size = 0;
	std::string text;
	if (store.committed.FindData(kTextType, B_MIME_TYPE, &data, &size) == B_OK && size > 0)
		text.assign(static_cast<const char*>(data), (size_t)size);
	server->OwnClipboard(text);
}

} // namespace

namespace kit {

struct ClipboardState {
	std::string name;
	std::shared_ptr<Store> store;
	BMessage data; // the working copy while locked
	// The desktop is asked only when the data is looked at: a copy clears
	// it first, and need not fetch another program's text to throw it away.
	bool unread = false;
};

} // namespace kit

static BClipboard gSystemClipboard(kSystemName);
BClipboard* be_clipboard = &gSystemClipboard;

BClipboard::BClipboard(const char* name, bool)
	: fState(new kit::ClipboardState)
{
	fState->name = name != NULL ? name : "";
	fState->store = StoreNamed(fState->name);
}

BClipboard::~BClipboard()
{
	while (IsLocked())
		Unlock();
	delete fState;
}

const char* BClipboard::Name() const
{
	return fState->name.c_str();
}

uint32 BClipboard::LocalCount() const
{
	std::lock_guard<std::recursive_mutex> guard(fState->store->mutex);
	return fState->store->localCount;
}

uint32 BClipboard::SystemCount() const
{
	std::lock_guard<std::recursive_mutex> guard(fState->store->mutex);
	return fState->store->systemCount;
}

bool BClipboard::Lock()
{
	Store& store = *fState->store;
	store.mutex.lock();
	store.holder = std::this_thread::get_id();
	if (++store.depth == 1)
		fState->unread = true;
	return true;
}

void BClipboard::Unlock()
{
	Store& store = *fState->store;
	if (!IsLocked())
		return;
	if (--store.depth == 0)
		store.holder = std::thread::id();
	store.mutex.unlock();
}

bool BClipboard::IsLocked() const
{
	return fState->store->holder.load() == std::this_thread::get_id();
}

status_t BClipboard::Clear()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	fState->unread = false;
	fState->data.MakeEmpty();
	return B_OK;
}

status_t BClipboard::Commit()
{
	return Commit(false);
}

status_t BClipboard::Commit(bool)
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	Store& store = *fState->store;
	if (fState->unread)
		return B_OK; // nothing was changed
	store.committed = fState->data;
	store.localCount++;
	store.systemCount++;
	OfferToDesktop(store);
	return B_OK;
}

status_t BClipboard::Revert()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	fState->unread = true;
	return B_OK;
}

BMessage* BClipboard::Data() const
{
	if (!IsLocked())
		return NULL;
	if (fState->unread) {
		fState->unread = false;
		FetchFromDesktop(*fState->store);
		fState->data = fState->store->committed;
	}
	return &fState->data;
}
