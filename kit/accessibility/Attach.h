// How the kit starts the accessibility module it loads (Attach.cpp).
#ifndef KIT_ACCESSIBILITY_ATTACH_H
#define KIT_ACCESSIBILITY_ATTACH_H

#include "server/Inspector.h"
#include "server/ServerAdapter.h"

#include <string>

namespace kit {
namespace accessibility {

constexpr const char* kModuleFile = "libkit-accessibility.so";
constexpr const char* kStartSymbol = "kit_accessibility_start";

// Finds the desktop's accessibility bus and serves the program's windows on
// it from a thread of its own, so it returns at once; null and why when the
// thread cannot start. A bus that is not there is no error: the adapter
// then serves nothing.
using StartFunction = ServerAdapter* (*)(Inspector* inspector, std::string* error);

} // namespace accessibility
} // namespace kit

#endif
