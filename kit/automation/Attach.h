// SPDX-License-Identifier: MIT
// How the kit starts the automation module it loads (Attach.cpp).
#ifndef KIT_AUTOMATION_ATTACH_H
#define KIT_AUTOMATION_ATTACH_H

#include "server/Inspector.h"
#include "server/ServerAdapter.h"

#include <string>

namespace kit {
namespace automation {

constexpr const char* kModuleFile = "libkit-automation.so";
constexpr const char* kStartSymbol = "kit_automation_start";

// Serves the protocol in `directory` until stopped; null and why when it
// cannot.
using StartFunction = ServerAdapter* (*)(Inspector* inspector, const char* directory,
	std::string* error);

} // namespace automation
} // namespace kit

#endif
