// SPDX-License-Identifier: MIT
// The display backends the kit has, in the order the environment chooses
// among them. A backend registers here and nowhere else; a backend that is
// built as a module is loaded by its factory only when it is chosen.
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
	// Whether it is chosen when KIT_BACKEND is unset and the environment
	// offers what it needs (a display); null for one that only runs when asked.
	bool (*chosenByDefault)();
	// Null and a readable message when it cannot be made (a module missing).
	std::unique_ptr<Backend> (*make)(std::string* error);
};

const std::vector<BackendEntry>& Backends();

// The backends to try in turn: the one KIT_BACKEND asks for, else each one
// the environment offers, best first (a stale WAYLAND_DISPLAY beside a
// working DISPLAY must not keep the program off the screen). Empty and why
// when there is none.
std::vector<const BackendEntry*> CandidateBackends(std::string* error);

} // namespace kit

#endif
