// SPDX-License-Identifier: MIT
// Serves the automation protocol (docs/AUTOMATION.md) on a Unix socket,
// DIR/<program>-<pid>.sock, to processes of the same user: one thread
// accepts, one thread a connection reads newline-delimited JSON requests
// and answers each with one JSON line.
#ifndef KIT_AUTOMATION_SERVER_H
#define KIT_AUTOMATION_SERVER_H

#include "automation/Commands.h"
#include "server/ServerAdapter.h"

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kit {
namespace automation {

class AutomationServer : public ServerAdapter {
public:
	explicit AutomationServer(Host& host);
	~AutomationServer() override;

	// Creates the directory (0700) when missing and refuses one that another
	// user could change; the socket is the owner's only and is removed by
	// Stop or when the process exits.
	bool Start(const std::string& directory, std::string* error);
	void Stop() override;

private:
	struct Connection;

	void AcceptLoop();
	void Serve(Connection& connection);
	void Refuse(int fd, const std::string& why);
	void ReapLocked();

	Host& fHost;
	int fListener = -1;
	std::string fPath;
	std::thread fAcceptThread;

	std::mutex fMutex;
	std::condition_variable fWake; // Stop, for the accept loop's pauses
	std::list<std::unique_ptr<Connection>> fConnections;
	bool fStopping = false;
};

} // namespace automation
} // namespace kit

#endif
