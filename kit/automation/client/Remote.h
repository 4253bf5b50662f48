// SPDX-License-Identifier: MIT
// A client of the automation protocol (docs/AUTOMATION.md), for tests and
// the kit-remote command. One connection; requests are answered in order.
//
// Request never throws: on a broken or missing connection it returns
// {"ok":false,"error":"connection: ..."} and the Remote is disconnected.
// "window" arguments are a window id (number) or a title (string).
#ifndef KIT_REMOTE_H
#define KIT_REMOTE_H

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kit {

class Remote {
public:
	Remote() = default;
	~Remote();
	Remote(const Remote&) = delete;
	Remote& operator=(const Remote&) = delete;

	// The socket of a running `program` in `dir` (any program when empty; of
	// process `pid` when not 0), waiting up to timeoutMs for it to appear; ""
	// when none did. Sockets of processes that are gone are passed over; of
	// several, the newest wins. Only sockets of this user in a directory no
	// other user can change are taken; `error` says why none was.
	static std::string WaitForSocket(const std::string& dir, const std::string& program,
		int timeoutMs, int pid = 0, std::string* error = nullptr);

	// Bounds Connect and each Request (0: no bound, the default).
	void SetTimeout(int timeoutMs) { fTimeoutMs = timeoutMs; }

	// Refuses a socket that a process of another user serves.
	bool Connect(const std::string& path, std::string* error = nullptr);
	bool IsConnected() const { return fSocket >= 0; }
	void Disconnect();

	// timeoutMs 0: the one SetTimeout gave.
	nlohmann::json Request(const nlohmann::json& request, int timeoutMs = 0);

	nlohmann::json Info();
	nlohmann::json Windows();
	nlohmann::json Tree(const nlohmann::json& window);
	nlohmann::json Click(const nlohmann::json& window, const std::string& label);
	nlohmann::json ClickPoint(const nlohmann::json& window, float x, float y);
	nlohmann::json Mouse(const nlohmann::json& window, const std::string& action, float x, float y);
	nlohmann::json Key(const nlohmann::json& window, const std::string& key,
		const std::vector<std::string>& modifiers = {});
	nlohmann::json Type(const nlohmann::json& window, const std::string& text);
	// state: "shown" (and painted) or "gone".
	nlohmann::json Wait(const std::string& title, const std::string& state, int timeoutMs);
	nlohmann::json WaitIdle(const nlohmann::json& window, int timeoutMs);
	// window null: the whole screen. path: absolute.
	nlohmann::json Screenshot(const nlohmann::json& window, const std::string& path);
	nlohmann::json Pixel(const nlohmann::json& window, float x, float y);
	nlohmann::json Close(const nlohmann::json& window);
	nlohmann::json Resize(const nlohmann::json& window, float width, float height);
	nlohmann::json Move(const nlohmann::json& window, float left, float top);

private:
	nlohmann::json Broken(const std::string& why);

	int fSocket = -1;
	int fTimeoutMs = 0;
	std::string fPending; // received beyond the last reply
	size_t fScanned = 0; // of fPending, known to hold no newline
};

} // namespace kit

#endif
