// SPDX-License-Identifier: MIT
// The accessibility module's entry: the kit loads this library only when the
// session has an accessibility bus, and attaches what it returns to the
// display server.
#include "accessibility/Attach.h"
#include "accessibility/Bridge.h"

#include <memory>
#include <string>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) kit::ServerAdapter* kit_accessibility_start(
	kit::Inspector* inspector, std::string* error)
{
	auto bridge = std::make_unique<kit::accessibility::Bridge>(*inspector);
	if (!bridge->Start(error))
		return nullptr;
	return bridge.release();
}

static_assert(
	std::is_same_v<decltype(&kit_accessibility_start), kit::accessibility::StartFunction>);
