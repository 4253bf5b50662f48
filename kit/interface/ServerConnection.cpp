// SPDX-License-Identifier: MIT
#include "interface/ServerConnection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>

#include "accessibility/Attach.h"
#include "app/ApplicationEnd.h"
#include "automation/Attach.h"
#include "render/Font.h"
#include "support/Modules.h"

namespace kit {

namespace {

// KIT_AUTOMATION names the directory to serve the automation socket in; the
// module that serves it is loaded only then.
bool AttachAutomation(DisplayServer* server, std::string* error)
{
	const char* directory = std::getenv("KIT_AUTOMATION");
	if (directory == nullptr || directory[0] == '\0')
		return true;
	auto start = ModuleFunction<automation::StartFunction>(
		automation::kModuleFile, automation::kStartSymbol, error);
	if (start == nullptr)
		return false;
	ServerAdapter* adapter = start(&server->Inspect(), directory, error);
	if (adapter == nullptr)
		return false;
	server->Attach(std::unique_ptr<ServerAdapter>(adapter));
	return true;
}

// The accessibility module, loaded and started on a thread of its own once
// the first window is on the screen: mapping it and sd-bus with what that
// brings takes about a millisecond, and done beside the first window it
// still slowed it (the loader and the window's first page faults take the
// same address-space lock). A program that shows nothing for a while is
// served from a second on. This stand-in is attached at once, so that the
// server publishes the view trees from the first window on and the module
// finds them all when it comes; it tells the windows shown before it joined
// the bus to whoever listens there.
class LateAccessibility : public ServerAdapter {
public:
	explicit LateAccessibility(Inspector* inspector)
		: fLoader([this, inspector] { Load(inspector); })
	{
	}

	~LateAccessibility() override { Stop(); }

	void Stop() override
	{
		fStopping = true;
		if (fLoader.joinable())
			fLoader.join();
		if (fModule != nullptr) {
			fModule->Stop();
			fModule.reset();
		}
	}

private:
	static constexpr std::chrono::milliseconds kLongestWait{1000};

	void Load(Inspector* inspector)
	{
		pthread_setname_np(pthread_self(), "kit-a11y-load");
		std::string error;
		const bool painted = inspector->WaitUntil(
			[this](const std::vector<WindowInfo>& windows) {
				return fStopping
					|| std::any_of(windows.begin(), windows.end(),
						[](const WindowInfo& window) { return window.painted; });
			},
			kLongestWait, &error);
		// The server stopping ends the wait too: then there is nothing to serve.
		if (fStopping || (!painted && error.rfind("timeout", 0) != 0))
			return;
		auto start = ModuleFunction<accessibility::StartFunction>(
			accessibility::kModuleFile, accessibility::kStartSymbol, &error);
		ServerAdapter* module = start != nullptr ? start(inspector, &error) : nullptr;
		if (module == nullptr) {
			fprintf(stderr, "accessibility is off: %s\n", error.c_str());
			return;
		}
		fModule.reset(module);
	}

	std::atomic<bool> fStopping{false};
	std::unique_ptr<ServerAdapter> fModule; // the loader's until it is joined
	std::thread fLoader;
};

// Only a session that has an accessibility bus, or says how to find one, gets
// the module; it is loaded, and finds the bus, off the first frame's way. A
// program that cannot be served so goes on unseen.
void AttachAccessibility(DisplayServer* server)
{
	if (!accessibility::Wanted())
		return;
	server->Attach(std::make_unique<LateAccessibility>(&server->Inspect()));
}

} // namespace

DisplayServer* StartServer(std::string* error)
{
	static std::mutex lock;
	std::lock_guard<std::mutex> guard(lock);
	if (DisplayServer* server = DisplayServer::Get())
		return server;
	DisplayServer* server = DisplayServer::Start(error, [] {
		Font::Get(false);
		Font::Get(true);
	});
	if (server == nullptr)
		return nullptr;
	if (!AttachAutomation(server, error)) {
		DisplayServer::Shutdown();
		return nullptr;
	}
	AttachAccessibility(server);
	AtApplicationEnd(DisplayServer::Shutdown);
	return server;
}

// The display server comes up with the first window, so an alert can be shown
// before the application runs. Opening the display and finding the fonts each
// take milliseconds and need nothing of each other, so the fonts are found
// meanwhile: the first window lays its text out the moment the server is up.
DisplayServer* ConnectToServer()
{
	std::string error;
	DisplayServer* server = StartServer(&error);
	if (server == nullptr) {
		fprintf(stderr, "%s\n", error.c_str());
		exit(1);
	}
	return server;
}

} // namespace kit
