// SPDX-License-Identifier: MIT
// Parts of the kit that live in files of their own beside libbe and are
// loaded only by a program that uses them: adapters, backends, helpers.
#ifndef KIT_SERVER_MODULES_H
#define KIT_SERVER_MODULES_H

#include <string>

namespace kit {

// The directory libbe was loaded from, where the kit's modules lie.
std::string KitDirectory();

// Loads the module `file` from KitDirectory() and finds `symbol` in it;
// null and why when either fails. A module stays loaded until the program ends.
void* LoadModuleSymbol(const char* file, const char* symbol, std::string* error);

} // namespace kit

#endif
