// SPDX-License-Identifier: MIT
// The running program's short name, for naming what belongs to it (the
// automation socket, the application name SDL hands the desktop).
#ifndef KIT_SERVER_PROGRAM_NAME_H
#define KIT_SERVER_PROGRAM_NAME_H

#include <string>

namespace kit {

// The executable's file name; /proc/self/comm when that cannot be read.
std::string ProgramName();

} // namespace kit

#endif
