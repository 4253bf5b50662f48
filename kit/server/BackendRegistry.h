// SPDX-License-Identifier: MIT
// The display backends the kit has, in the order the environment chooses
// among them. A backend registers here, one line of the table, and nowhere
// else; one built as a module is loaded only when it is chosen.
#ifndef KIT_SERVER_BACKEND_REGISTRY_H
#define KIT_SERVER_BACKEND_REGISTRY_H

#include "server/Backend.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

struct BackendEntry {
	const char* name; // as KIT_BACKEND names it
	const char* description; // for messages that list the backends
	// The environment variable (a display's) whose being set chooses it when
	// KIT_BACKEND is unset; null for one that only runs when asked.
	const char* display;
	// The module beside libbe it is built as, and the function there that
	// makes it; null for the one inside libbe.
	const char* module;
	const char* makeSymbol;
};

const std::vector<BackendEntry>& Backends();

// The backends to try in turn: the one KIT_BACKEND asks for, else each one
// the environment offers, best first (a stale WAYLAND_DISPLAY beside a
// working DISPLAY must not keep the program off the screen). Empty and why
// when there is none.
std::vector<const BackendEntry*> CandidateBackends(std::string* error);

// Null and a readable message when it cannot be made (a module missing).
std::unique_ptr<Backend> MakeBackend(const BackendEntry& entry, std::string* error);

} // namespace kit

#endif
