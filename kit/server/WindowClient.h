// SPDX-License-Identifier: MIT
// The window side of a server window: where its events go.
#ifndef KIT_SERVER_WINDOW_CLIENT_H
#define KIT_SERVER_WINDOW_CLIENT_H

#include "server/InputEvent.h"

namespace kit {

class WindowClient {
public:
	virtual ~WindowClient() = default;
	// Called on the server thread; must only queue the event and return.
	virtual void ServerEvent(const InputEvent& event) = 0;
};

} // namespace kit

#endif
