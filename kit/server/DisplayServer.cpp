// SPDX-License-Identifier: MIT
#include "server/DisplayServer.h"

#include "server/BackendRegistry.h"
#include "server/ServerImpl.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace kit {

namespace {

std::mutex sLifeMutex; // Start against Shutdown
// Written under sLifeMutex, but atomic so that Get can read it without the lock.
std::atomic<DisplayServer*> sServer{nullptr};

std::string Environment(const char* name)
{
	// An unset variable and an empty one give the same result, so callers treat both as not asked
	// for.
	const char* value = std::getenv(name);
	return value == nullptr ? std::string() : std::string(value);
}

// 0 when unset: the display's own.
bool ChooseScale(float* scale, std::string* error)
{
	const std::string asked = Environment("KIT_SCALE");
	*scale = 0;
	if (asked.empty())
		return true;
	char* end = nullptr;
	const float value = std::strtof(asked.c_str(), &end);
	// The whole text must be one number: no digits leaves `end` at the start, and "2x" leaves it
	// at the "x". strtof also accepts "inf" and "nan", which isfinite turns away. 16 itself
	// passes, 0 does not.
	if (end == asked.c_str() || *end != '\0' || !std::isfinite(value) || value <= 0 || value > 16) {
		*error =
			"KIT_SCALE must be a number of pixels per unit between 0 and 16, not \"" + asked + "\"";
		return false;
	}
	*scale = value;
	return true;
}

} // namespace

// Tries each candidate in order and publishes the first whose Impl starts. The lock is held
// throughout, so a second caller waits and then gets the same server.
DisplayServer* DisplayServer::Start(std::string* error, const std::function<void()>& meanwhile)
{
	std::string failure;
	// Gives the code below a string to write to even when the caller passed null.
	std::string& message = error != nullptr ? *error : failure;
	std::lock_guard<std::mutex> lock(sLifeMutex);
	// `meanwhile` is not run on this path, and `error` is left as it was.
	if (DisplayServer* running = sServer.load())
		return running;

	float scale = 0;
	if (!ChooseScale(&scale, &message))
		return nullptr;
	const std::vector<const BackendEntry*> candidates = CandidateBackends(&message);
	if (candidates.empty())
		return nullptr;
	std::unique_ptr<Impl> impl;
	std::string failures;
	bool ran = false; // `meanwhile` runs once, beside the first backend that opens
	for (const BackendEntry* entry : candidates) {
		std::string failure;
		std::unique_ptr<Backend> backend = MakeBackend(*entry, &failure);
		if (backend != nullptr) {
			auto attempt = std::make_unique<Impl>(std::move(backend));
			// Later attempts get an empty function once `meanwhile` has been handed over, even if
			// that attempt failed. A backend that could not be made does not use it up, so the
			// next one still gets it.
			const bool started =
				attempt->Start(scale, &failure, ran ? std::function<void()>() : meanwhile);
			ran = ran || meanwhile != nullptr;
			if (started) {
				impl = std::move(attempt);
				break;
			}
		}
		// One backend's failure alone says what went wrong; several say it each.
		if (candidates.size() == 1)
			failures = failure;
		else
			failures += (failures.empty() ? "" : "; ") + std::string(entry->name) + ": " + failure;
	}
	if (impl == nullptr) {
		message =
			candidates.size() == 1 ? failures : "no display backend opened (" + failures + ")";
		return nullptr;
	}

	// The server takes over the Impl from the unique_ptr and deletes it in its destructor. It is
	// stored only now, so Get never returns one that has not started.
	DisplayServer* server = new DisplayServer(impl.release());
	sServer.store(server);
	return server;
}

DisplayServer* DisplayServer::Get()
{
	return sServer.load();
}

void DisplayServer::Shutdown()
{
	// Holding the lock until the delete is done keeps a new Start from opening a backend while the
	// old server is still closing.
	std::lock_guard<std::mutex> lock(sLifeMutex);
	// Cleared before the delete, so Get returns null as soon as closing begins. With no server
	// running this deletes null, which does nothing.
	DisplayServer* server = sServer.exchange(nullptr);
	delete server;
}

DisplayServer::DisplayServer(Impl* impl)
	: fImpl(impl)
{
}

DisplayServer::~DisplayServer()
{
	// Shut down explicitly while the Impl is still whole; its memory goes only afterwards.
	fImpl->Shutdown();
	delete fImpl;
}

float DisplayServer::Scale() const
{
	return fImpl->Scale();
}

BRect DisplayServer::ScreenFrame() const
{
	return fImpl->Screen();
}

void DisplayServer::CentreWindow(int32 id)
{
	fImpl->CentreWindow(id);
}

BRect DisplayServer::SettledFrame(int32 id)
{
	return fImpl->SettledFrame(id);
}

void DisplayServer::OwnClipboard(const std::string& text)
{
	fImpl->OwnClipboard(text);
}

ClipboardAnswer DisplayServer::ClipboardText(std::string* text, int32 timeoutMs)
{
	return fImpl->ClipboardText(text, timeoutMs);
}

int32 DisplayServer::AddWindow(const WindowSpec& spec, WindowClient* client)
{
	// The client is passed as a plain pointer and must stay alive until RemoveWindow for this id
	// has returned.
	return fImpl->AddWindow(spec, client);
}

void DisplayServer::RemoveWindow(int32 id)
{
	fImpl->RemoveWindow(id);
}

void DisplayServer::ShowWindow(int32 id)
{
	fImpl->ShowWindow(id);
}

void DisplayServer::HideWindow(int32 id)
{
	fImpl->HideWindow(id);
}

void DisplayServer::SetTitle(int32 id, const std::string& title)
{
	fImpl->SetTitle(id, title);
}

void DisplayServer::MoveWindow(int32 id, BPoint leftTop)
{
	fImpl->MoveWindow(id, leftTop);
}

void DisplayServer::ResizeWindow(int32 id, float width, float height)
{
	fImpl->ResizeWindow(id, width, height);
}

void DisplayServer::ActivateWindow(int32 id)
{
	fImpl->ActivateWindow(id);
}

void DisplayServer::Present(
	int32 id, const uint32* pixels, int32 width, int32 height, int32 stride, PixelRect damage)
{
	fImpl->Present(id, pixels, width, height, stride, damage);
}

std::shared_ptr<Frame> DisplayServer::NewFrame(int32 id, int32 width, int32 height)
{
	return fImpl->NewFrame(id, width, height);
}

void DisplayServer::Present(int32 id, std::shared_ptr<Frame> frame, PixelRect damage)
{
	// The reference is moved on, so this object keeps none; the caller must not draw into the
	// frame any more, even through a copy of the pointer.
	fImpl->Present(id, std::move(frame), damage);
}

void DisplayServer::SetBackdrop(int32 id, uint32 colour)
{
	fImpl->SetBackdrop(id, colour);
}

Inspector& DisplayServer::Inspect()
{
	// The Impl is itself the Inspector, so the reference is good only until Shutdown deletes it.
	return *fImpl;
}

void DisplayServer::Attach(std::unique_ptr<ServerAdapter> adapter)
{
	// Ownership passes to the Impl, and the caller's pointer is empty afterwards.
	fImpl->Attach(std::move(adapter));
}

bool DisplayServer::PublishesTrees() const
{
	return fImpl->PublishesTrees();
}

void DisplayServer::PublishTree(int32 id, const ViewNode& root)
{
	fImpl->PublishTree(id, root);
}

void DisplayServer::SetBusy(int32 id, bool busy)
{
	fImpl->SetBusy(id, busy);
}

void DisplayServer::HandledInput(int32 id, uint64 serial)
{
	fImpl->HandledInput(id, serial);
}

uint32 DisplayServer::HeldButtons(int32 id) const
{
	return fImpl->HeldButtons(id);
}

} // namespace kit
