// SPDX-License-Identifier: MIT
#include "server/BackendRegistry.h"

#include "support/Modules.h"

#include <cstdlib>

namespace kit {

// Turns KIT_BACKEND or, when that is empty, the display variables into the list of backends that
// DisplayServer::Start tries in turn. Choosing only reads the table and the environment: no
// factory runs until the caller calls an entry's make. The headless factory is called directly,
// while the other three go through LoadModuleSymbol.
std::unique_ptr<Backend> MakeHeadlessBackend(std::string* error);

namespace {

const char* const kNoDisplay =
	"no display: set DISPLAY or WAYLAND_DISPLAY, or KIT_BACKEND=headless for the virtual screen";

bool IsSet(const char* name)
{
	const char* value = std::getenv(name);
	// A variable set to the empty string counts as unset.
	return value != nullptr && value[0] != '\0';
}

std::string Listed()
{
	std::string list;
	for (const BackendEntry& entry : Backends()) {
		if (!list.empty())
			list += ", ";
		list += std::string(entry.name) + " (" + entry.description + ")";
	}
	return list;
}

} // namespace

const std::vector<BackendEntry>& Backends()
{
	static const std::vector<BackendEntry> backends = {
		{"wayland", "the kit's own Wayland windows", "WAYLAND_DISPLAY", "libkit-wayland.so",
			"kit_make_wayland_backend"},
		{"x11", "real windows on an X server", "DISPLAY", "libkit-x11.so", "kit_make_x11_backend"},
		// Only when asked: where both native backends failed, SDL, on the same
		// displays, fails as well.
		{"sdl", "real windows through SDL2, on X11 or Wayland", nullptr, "libkit-sdl.so",
			"kit_make_sdl_backend"},
		{"headless", "a virtual screen in memory", nullptr, nullptr, nullptr},
	};
	return backends;
}

std::vector<const BackendEntry*> CandidateBackends(std::string* error)
{
	const char* value = std::getenv("KIT_BACKEND");
	const std::string asked = value != nullptr ? value : "";
	std::vector<const BackendEntry*> candidates;
	for (const BackendEntry& entry : Backends()) {
		if (asked.empty() ? entry.display != nullptr && IsSet(entry.display) : asked == entry.name)
			candidates.push_back(&entry);
	}
	if (candidates.empty()) {
		*error = asked.empty()
			? kNoDisplay
			: "KIT_BACKEND must be one of " + Listed() + "; not \"" + asked + "\"";
	}
	return candidates;
}

// A backend that is a module of its own, and all it links, is loaded only by
// a program that chooses it.
std::unique_ptr<Backend> MakeBackend(const BackendEntry& entry, std::string* error)
{
	if (entry.module == nullptr)
		return MakeHeadlessBackend(error);
	auto make = ModuleFunction<Backend* (*)()>(entry.module, entry.makeSymbol, error);
	return make != nullptr ? std::unique_ptr<Backend>(make()) : nullptr;
}

} // namespace kit
