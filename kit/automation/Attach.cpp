// SPDX-License-Identifier: MIT
// The automation module's entry: the kit loads this library only for a
// program that is to be driven (KIT_AUTOMATION), and attaches what it returns
// to the display server.
#include "automation/Attach.h"
#include "automation/AutomationServer.h"

#include <memory>
#include <string>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) kit::ServerAdapter* kit_automation_start(
	kit::Inspector* inspector, const char* directory, std::string* error)
{
	auto server = std::make_unique<kit::automation::AutomationServer>(*inspector);
	if (!server->Start(directory, error))
		return nullptr;
	return server.release();
}

// The kit calls it through this type; a change to one without the other
// does not compile.
static_assert(std::is_same_v<decltype(&kit_automation_start), kit::automation::StartFunction>);
