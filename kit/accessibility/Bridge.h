// The accessibility adapter: the program on the desktop's AT-SPI2 bus.
// One thread of its own finds the bus, registers the program with the
// registry and answers every call from a snapshot of the Inspector, taken
// afresh before each batch of calls and every fifth of a second, when it also
// tells listeners what changed. It holds no kit lock while it talks to the
// bus, and no window thread waits for it.
#ifndef KIT_ACCESSIBILITY_BRIDGE_H
#define KIT_ACCESSIBILITY_BRIDGE_H

#include "accessibility/Objects.h"
#include "server/Inspector.h"
#include "server/ServerAdapter.h"

#include <string>
#include <thread>

struct sd_bus;
struct sd_bus_message;

namespace kit {
namespace accessibility {

class Bridge : public ServerAdapter {
public:
	explicit Bridge(Inspector& inspector);
	~Bridge() override;

	bool Start(std::string* error);
	void Stop() override;

	// For the bus's callbacks, on the bridge's thread only.
	struct Calls;

private:
	void Run();
	void OpenAccessibilityBus(const std::string& address);
	void Register();
	void Refresh();
	void Emit(const Event& event);
	bool Pump(sd_bus** bus);
	void Drop(sd_bus** bus);

	Inspector& fInspector;
	std::thread fThread;
	int fWake = -1;

	// The thread's own.
	sd_bus* fSession = nullptr;   // only until it has said where the bus is
	bool fSessionDone = false;
	sd_bus* fBus = nullptr;
	std::string fUniqueName;
	bool fRegistered = false;
	std::string fDesktopName;
	std::string fDesktopPath;
	int32 fApplicationId = 0;
	std::string fProgram;
	Snapshot fSnapshot;
};

} // namespace accessibility
} // namespace kit

#endif
