// SPDX-License-Identifier: MIT
// Something attached to a running display server that serves its windows to
// others through the server's Inspector (automation's socket, the desktop's
// accessibility bus). The server stops each before it ends its own thread.
#ifndef KIT_SERVER_SERVER_ADAPTER_H
#define KIT_SERVER_SERVER_ADAPTER_H

namespace kit {

class ServerAdapter {
public:
	virtual ~ServerAdapter() = default;
	// Ends whatever the adapter serves; after it returns, it calls the
	// Inspector no more.
	virtual void Stop() = 0;
};

} // namespace kit

#endif
