// SPDX-License-Identifier: MIT
// The accessibility adapter: the program on the desktop's AT-SPI2 bus.
// One thread of its own finds the bus, registers the program with the
// registry (again whenever a new registry or a new bus comes) and answers every call from a snapshot of the Inspector, taken
// afresh before each batch of calls and whenever the windows change, when it
// also tells listeners what changed. A second thread only waits in the
// Inspector for those changes. Neither holds a kit lock while the bus is
// talked to, and no window thread waits for them.
#ifndef KIT_ACCESSIBILITY_BRIDGE_H
#define KIT_ACCESSIBILITY_BRIDGE_H

#include "accessibility/Objects.h"
#include "accessibility/Service.h"
#include "server/Inspector.h"
#include "server/ServerAdapter.h"

#include <atomic>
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

private:
	// The bus's word on the bridge's own business, on its thread.
	static int AddressReply(sd_bus_message* m, void* userdata, sd_bus_error* error);
	static int BusOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error* error);
	static int RegistryOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error* error);
	static int MatchAdded(sd_bus_message* m, void* userdata, sd_bus_error* error);
	static int Connected(sd_bus_message* m, void* userdata, sd_bus_error* error);
	static int EmbedReply(sd_bus_message* m, void* userdata, sd_bus_error* error);

	void Run();
	int WaitForWork(bool* changed);
	void Watch();
	void AskForBus(bool startLauncher);
	void OpenAccessibilityBus(const std::string& address);
	void Register();
	void EmbedWhereNeeded();
	void AnnounceWindows();
	void Refresh();
	void Emit(const Event& event);
	bool Pump(sd_bus** bus);
	void Drop(sd_bus** bus);

	Inspector& fInspector;
	std::thread fThread;
	std::thread fWatcher;
	std::atomic<bool> fStopping{false};
	int fWake = -1; // Stop() writes it
	int fChanged = -1; // the watcher writes it

	// The thread's own.
	sd_bus* fSession = nullptr; // where the bus is, and whether it has changed
	sd_bus* fBus = nullptr;
	bool fConnected = false; // fBus has given the connection its name
	Service fService; // what the interfaces' handlers answer from
	bool fRegistered = false;
	bool fAnnounced = false; // the windows shown before it registered, told of on this bus
	bool fEmbedding = false; // an Embed is on its way
	std::string fRegistryOwner; // the registry's unique name, as last heard
	std::string fEmbeddedIn; // the registry that embedded the program
	std::string fEmbedTried; // the registry the last Embed was meant for
	bool fFollowUp = false; // one more look shortly after a change
};

} // namespace accessibility
} // namespace kit

#endif
