// SPDX-License-Identifier: MIT
// The desktop's settings in the X resource database (the RESOURCE_MANAGER
// property xrdb sets on the root window), as far as the kit follows them.
#ifndef KIT_SERVER_X11_RESOURCE_DATABASE_H
#define KIT_SERVER_X11_RESOURCE_DATABASE_H

#include <string>

namespace kit {
namespace x11 {

// Xft.dpi from the database's text ("name:\tvalue" lines), 0 when it has none
// or it is no positive number.
double DpiFromResources(const std::string& database);

// Pixels per unit for a desktop of `dpi`: whole multiples of 96 dpi, as the
// desktop toolkits scale (144 dpi and up is 2), 1 for an unknown dpi.
float ScaleForDpi(double dpi);

} // namespace x11
} // namespace kit

#endif
