// SPDX-License-Identifier: MIT
#include "interface/ServerConnection.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "accessibility/Attach.h"
#include "app/ApplicationEnd.h"
#include "automation/Attach.h"
#include "render/Font.h"
#include "server/Modules.h"

namespace kit {

namespace {

// KIT_AUTOMATION names the directory to serve the automation socket in; the
// module that serves it is loaded only then.
bool AttachAutomation(DisplayServer* server, std::string* error)
{
	const char* directory = std::getenv("KIT_AUTOMATION");
	if (directory == nullptr || directory[0] == '\0')
		return true;
	auto start = reinterpret_cast<automation::StartFunction>(
		LoadModuleSymbol(automation::kModuleFile, automation::kStartSymbol, error));
	if (start == nullptr)
		return false;
	ServerAdapter* adapter = start(&server->Inspect(), directory, error);
	if (adapter == nullptr)
		return false;
	server->Attach(std::unique_ptr<ServerAdapter>(adapter));
	return true;
}

// Only a session that has an accessibility bus, or says how to find one, gets
// the module; it finds the bus on a thread of its own, off the first frame's
// way. A program that cannot be served so goes on unseen.
void AttachAccessibility(DisplayServer* server)
{
	if (!accessibility::Wanted())
		return;
	std::string error;
	auto start = reinterpret_cast<accessibility::StartFunction>(LoadModuleSymbol(
		accessibility::kModuleFile, accessibility::kStartSymbol, &error));
	ServerAdapter* adapter = start != nullptr ? start(&server->Inspect(), &error) : nullptr;
	if (adapter == nullptr) {
		fprintf(stderr, "accessibility is off: %s\n", error.c_str());
		return;
	}
	server->Attach(std::unique_ptr<ServerAdapter>(adapter));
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
