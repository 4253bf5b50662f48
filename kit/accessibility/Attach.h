// SPDX-License-Identifier: MIT
// How the kit starts the accessibility module it loads (Attach.cpp).
#ifndef KIT_ACCESSIBILITY_ATTACH_H
#define KIT_ACCESSIBILITY_ATTACH_H

#include "server/Inspector.h"
#include "server/ServerAdapter.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace kit {
namespace accessibility {

constexpr const char* kModuleFile = "libkit-accessibility.so";
constexpr const char* kStartSymbol = "kit_accessibility_start";

// Finds the desktop's accessibility bus and serves the program's windows on
// it from a thread of its own, so it returns at once; null and why when the
// thread cannot start. A bus that is not there is no error: the adapter
// then serves nothing.
using StartFunction = ServerAdapter* (*)(Inspector* inspector, std::string* error);

// Whether a D-Bus address may name a bus that is there: any but a Unix socket
// path that does not exist (as a session without a bus names one, so that
// nothing starts one).
inline bool BusMayBeThere(const char* address)
{
	if (address == nullptr || address[0] == '\0')
		return false;
	const std::string all = address;
	for (size_t start = 0; start < all.size();) {
		size_t end = all.find(';', start);
		if (end == std::string::npos)
			end = all.size();
		const std::string entry = all.substr(start, end - start);
		start = end + 1;
		const size_t path = entry.find("path=");
		if (entry.rfind("unix:", 0) != 0 || path == std::string::npos
			|| entry.find('%') != std::string::npos)
			return true;
		const std::string file = entry.substr(path + 5, entry.find(',', path) - path - 5);
		if (access(file.c_str(), F_OK) == 0)
			return true;
	}
	return false;
}

// Whether the module is worth loading: a bus is named that may be there,
// and NO_AT_BRIDGE=1 (as other toolkits know it) does not keep it out. Costs
// a look at the environment and a file's existence, no more.
inline bool Wanted()
{
	const char* refused = std::getenv("NO_AT_BRIDGE");
	if (refused != nullptr && std::string(refused) == "1")
		return false;
	return BusMayBeThere(std::getenv("AT_SPI_BUS_ADDRESS"))
		|| BusMayBeThere(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
}

} // namespace accessibility
} // namespace kit

#endif
