// SPDX-License-Identifier: MIT
// The automation protocol's commands: one request in, one reply out.
#ifndef KIT_AUTOMATION_COMMANDS_H
#define KIT_AUTOMATION_COMMANDS_H

#include "server/Inspector.h"

#include <nlohmann/json.hpp>

#include <string>

namespace kit {
namespace automation {

// The server automation is attached to, as its Inspector shows it.
using Host = Inspector;

// A request line as it came from the socket. Never throws: whatever goes
// wrong is an {"ok":false,"error":...} reply.
nlohmann::json HandleLine(Host& host, const std::string& line);
nlohmann::json ErrorReply(const std::string& message);

} // namespace automation
} // namespace kit

#endif
