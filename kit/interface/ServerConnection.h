// SPDX-License-Identifier: MIT
// The display server as the interface kit reaches it: started with the first
// window, with whatever the environment asks to attach to it.
#ifndef KIT_INTERFACE_SERVER_CONNECTION_H
#define KIT_INTERFACE_SERVER_CONNECTION_H

#include "server/DisplayServer.h"

#include <string>

namespace kit {

// The running server, started with what the environment attaches to it
// (KIT_AUTOMATION); null and why when it cannot be.
DisplayServer* StartServer(std::string* error);

// As StartServer; without a display the program cannot go on: it ends with
// the reason on standard error and status 1.
DisplayServer* ConnectToServer();

} // namespace kit

#endif
