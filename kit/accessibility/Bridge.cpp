// SPDX-License-Identifier: MIT
#include "accessibility/Bridge.h"

#include "server/ProgramName.h"

#include <systemd/sd-bus.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kit {
namespace accessibility {

namespace {

// A change that comes while the watcher is between two waits is seen by one
// more look this long after each one.
constexpr int kFollowUpMs = 100;
// Used both as the destination of the Embed call and as the name whose change of owner is watched,
// so the two must stay the same. kBusName likewise serves the owner match, and is both destination
// and interface of the GetAddress call.
constexpr const char* kRegistryName = "org.a11y.atspi.Registry";
constexpr const char* kBusName = "org.a11y.Bus";

// The bus's word that the name has changed hands: when a registry or a bus
// launcher starts again, it is a new one that knows nothing of the program.
std::string OwnerChangeMatch(const char* name)
{
	return std::string("type='signal',sender='org.freedesktop.DBus',"
					   "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='")
		+ name + "'";
}

// The name's owner now, empty for none; false when the signal is malformed.
bool NewOwner(sd_bus_message* m, std::string* owner)
{
	const char* name = nullptr;
	const char* before = nullptr;
	const char* after = nullptr;
	if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0 || after == nullptr)
		return false;
	*owner = after;
	return true;
}

sd_bus* OpenAddress(const std::string& address, bool connectedSignal)
{
	sd_bus* bus = nullptr;
	if (sd_bus_new(&bus) < 0)
		return nullptr;
	if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0
		|| (connectedSignal && sd_bus_set_connected_signal(bus, 1) < 0) || sd_bus_start(bus) < 0) {
		sd_bus_unref(bus);
		return nullptr;
	}
	return bus;
}

// Adds one to the eventfd's counter, which makes it readable for poll. Several signals before the
// next Drain merge into one wake-up, which is enough because the reader looks at the whole state
// anyway.
void Signal(int eventFd)
{
	const uint64_t one = 1;
	if (write(eventFd, &one, sizeof one) < 0) {
		// Full: it has been signalled already.
	}
}

// One read takes the whole count and sets it back to zero. Without it the descriptor would stay
// readable and poll would return at once, over and over.
void Drain(int eventFd)
{
	uint64_t count;
	if (read(eventFd, &count, sizeof count) < 0) {
		// Not signalled: nothing to drain.
	}
}

// Turns sd-bus's deadline, an absolute time on the monotonic clock, into a wait for poll; a
// deadline already past gives 0.
int MillisecondsUntil(uint64_t monotonicUsec)
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	const uint64_t nowUsec = uint64_t(now.tv_sec) * 1000000 + uint64_t(now.tv_nsec) / 1000;
	if (monotonicUsec <= nowUsec)
		return 0;
	// Rounded up, so poll does not return just before the deadline and spin: 1500 µs left make
	// (1500 + 999) / 1000 = 2 ms, and 500 µs make 1 rather than 0. The cap of a minute keeps the
	// value within int; a longer wait just goes round the loop again.
	return int(std::min<uint64_t>((monotonicUsec - nowUsec + 999) / 1000, 60000));
}

} // namespace

int Bridge::AddressReply(sd_bus_message* m, void* userdata, sd_bus_error*)
{
	Bridge* bridge = static_cast<Bridge*>(userdata);
	const char* address = nullptr;
	if (bridge->fBus != nullptr || sd_bus_message_is_method_error(m, nullptr)
		|| sd_bus_message_read(m, "s", &address) < 0 || address == nullptr || address[0] == '\0')
		return 0; // no accessibility bus in this session (yet): nothing to serve
	bridge->OpenAccessibilityBus(address);
	return 0;
}

// A bus launcher that starts, again or late, has a bus to tell of.
int Bridge::BusOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*)
{
	Bridge* bridge = static_cast<Bridge*>(userdata);
	std::string owner;
	if (bridge->fBus == nullptr && NewOwner(m, &owner) && !owner.empty())
		bridge->AskForBus(false);
	return 0;
}

// A registry that starts, again or late, lists only the programs that embed
// themselves in it.
int Bridge::RegistryOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*)
{
	Bridge* bridge = static_cast<Bridge*>(userdata);
	std::string owner;
	if (!NewOwner(m, &owner))
		return 0;
	bridge->fRegistryOwner = owner;
	if (owner.empty())
		bridge->fEmbeddedIn.clear();
	bridge->EmbedWhereNeeded();
	return 0;
}

// A match the bus refuses only costs what it would have told.
int Bridge::MatchAdded(sd_bus_message*, void*, sd_bus_error*)
{
	return 0;
}

int Bridge::Connected(sd_bus_message* m, void* userdata, sd_bus_error*)
{
	if (!sd_bus_message_is_signal(m, "org.freedesktop.DBus.Local", "Connected"))
		return 0;
	Bridge* bridge = static_cast<Bridge*>(userdata);
	bridge->fConnected = true;
	bridge->fService.snapshot = Snapshot::Take(bridge->fInspector);
	bridge->Register();
	return 0;
}

int Bridge::EmbedReply(sd_bus_message* m, void* userdata, sd_bus_error*)
{
	Bridge* bridge = static_cast<Bridge*>(userdata);
	bridge->fEmbedding = false;
	const char* name = nullptr;
	const char* path = nullptr;
	const char* registry = sd_bus_message_get_sender(m);
	if (!sd_bus_message_is_method_error(m, nullptr)
		&& sd_bus_message_read(m, "(so)", &name, &path) >= 0) {
		bridge->fService.desktopName = name;
		bridge->fService.desktopPath = path;
		bridge->fRegistered = true;
		bridge->fEmbeddedIn = registry != nullptr ? registry : "";
		bridge->AnnounceWindows();
		if (bridge->fRegistryOwner.empty())
			bridge->fRegistryOwner = bridge->fEmbeddedIn;
	}
	// No registry leaves the program unseen until one starts; one that
	// started while the call was on its way has not heard of it.
	bridge->EmbedWhereNeeded();
	return 0;
}

Bridge::Bridge(Inspector& inspector)
	: fInspector(inspector),
	  fService(inspector)
{
}

// The threads are joined before the descriptors are closed: they poll and write to them until they
// end, and a closed number could by then belong to another file.
Bridge::~Bridge()
{
	Stop();
	for (int fd : {fWake, fChanged}) {
		if (fd >= 0)
			close(fd);
	}
}

bool Bridge::Start(std::string* error)
{
	fWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	fChanged = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	if (fWake < 0 || fChanged < 0) {
		*error = std::string("accessibility: cannot make a wake-up descriptor: ") + strerror(errno);
		return false;
	}
	fThread = std::thread([this] {
		pthread_setname_np(pthread_self(), "kit-a11y");
		Run();
	});
	fWatcher = std::thread([this] {
		pthread_setname_np(pthread_self(), "kit-a11y-watch");
		Watch();
	});
	return true;
}

// Can be called again, as the destructor does: a thread already joined is no longer joinable and
// is passed over.
void Bridge::Stop()
{
	fStopping = true;
	if (fThread.joinable()) {
		// Run's loop does not look at fStopping; it is this descriptor that gets it out of poll.
		// If Run has ended by itself, the signal goes unread and the join returns at once.
		Signal(fWake);
		fThread.join();
	}
	if (fWatcher.joinable())
		fWatcher.join();
}

// Waits in the Inspector for the next change of anything it holds (windows,
// their trees) and tells the bridge's thread; nothing else. The count of
// changes it has seen makes sure none is missed between two waits, so it
// sleeps until there is one: an idle program does not wake.
void Bridge::Watch()
{
	uint64 seen = fInspector.Changes();
	while (!fStopping) {
		std::string error;
		const bool changed = fInspector.WaitUntil(
			[&](const std::vector<WindowInfo>&) {
				return fInspector.Changes() != seen || fStopping;
			},
			std::chrono::hours(24), &error);
		if (!changed && error.rfind("timeout", 0) != 0)
			break; // the server is shutting down
		seen = fInspector.Changes();
		if (changed)
			Signal(fChanged);
	}
}

void Bridge::Run()
{
	fService.program = ProgramName();
	const char* direct = std::getenv("AT_SPI_BUS_ADDRESS");
	const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
	if (direct != nullptr && direct[0] != '\0') {
		OpenAccessibilityBus(direct);
	} else if (session != nullptr && session[0] != '\0') {
		// Kept open to hear of a bus launcher that starts later or again.
		fSession = OpenAddress(session, false);
		if (fSession != nullptr
			&& sd_bus_add_match_async(fSession, nullptr, OwnerChangeMatch(kBusName).c_str(),
				   BusOwnerChanged, MatchAdded, this)
				< 0)
			Drop(&fSession);
		// As other toolkits do, a session whose launcher has not started yet
		// starts it.
		if (fSession != nullptr)
			AskForBus(true);
	}

	// Until stopped, or until there is no bus left to serve on or to hear of
	// one from (the accessibility bus named directly has gone, or the
	// session bus has).
	while (fSession != nullptr || fBus != nullptr) {
		bool changed = false;
		const int ready = WaitForWork(&changed);
		if (ready < 0)
			break;
		// Calls, a change, or the look after one (ready == 0): all see the
		// windows as they are now.
		if (fBus != nullptr)
			Refresh();
		fFollowUp = changed || (fFollowUp && ready > 0);
		if (fSession != nullptr)
			Pump(&fSession);
		// A bus that has gone may have been started again by now; one that
		// never said hello is not asked for again until its launcher is new.
		const bool wasConnected = fConnected;
		if (fBus != nullptr && !Pump(&fBus) && wasConnected && fSession != nullptr)
			AskForBus(false);
	}
	fStopping = true; // the watcher too
	Drop(&fSession);
	Drop(&fBus);
}

// Sleeps until a bus has something, the watcher has seen a change, the
// follow-up look is due or Stop() wakes it; what poll() returned, or -1 to
// stop.
int Bridge::WaitForWork(bool* changed)
{
	pollfd fds[4];
	sd_bus* buses[4] = {nullptr, nullptr, fSession, fBus};
	int count = 0;
	fds[count++] = {fWake, POLLIN, 0};
	fds[count++] = {fChanged, POLLIN, 0};
	int timeout = fBus != nullptr && fFollowUp ? kFollowUpMs : -1;
	for (int i = 2; i < 4; i++) {
		if (buses[i] == nullptr)
			continue;
		fds[count++] = {sd_bus_get_fd(buses[i]), short(sd_bus_get_events(buses[i])), 0};
		uint64_t usec = 0;
		if (sd_bus_get_timeout(buses[i], &usec) > 0 && usec != UINT64_MAX) {
			const int ms = MillisecondsUntil(usec);
			timeout = timeout < 0 ? ms : std::min(timeout, ms);
		}
	}
	const int ready = poll(fds, count, timeout);
	if ((ready < 0 && errno != EINTR) || (fds[0].revents & POLLIN) != 0)
		return -1;
	*changed = (fds[1].revents & POLLIN) != 0;
	if (*changed)
		Drain(fChanged);
	return std::max(ready, 0);
}

// Where the session's accessibility bus is, asked of its launcher. Asked
// again, it must not start one: a launcher that has gone was ended by
// someone, and the one who starts the next tells us.
void Bridge::AskForBus(bool startLauncher)
{
	sd_bus_message* call = nullptr;
	int r = sd_bus_message_new_method_call(
		fSession, &call, kBusName, "/org/a11y/bus", kBusName, "GetAddress");
	if (r >= 0)
		r = sd_bus_message_set_auto_start(call, startLauncher);
	if (r >= 0)
		r = sd_bus_call_async(fSession, nullptr, call, AddressReply, this, 0);
	sd_bus_message_unref(call);
}

void Bridge::OpenAccessibilityBus(const std::string& address)
{
	fBus = OpenAddress(address, true);
	if (fBus == nullptr)
		return;
	void* self = this;
	void* service = &fService;
	bool served = sd_bus_add_filter(fBus, nullptr, Connected, self) >= 0
		&& sd_bus_add_match_async(fBus, nullptr, OwnerChangeMatch(kRegistryName).c_str(),
			   RegistryOwnerChanged, MatchAdded, self)
			>= 0
		&& sd_bus_add_object_vtable(fBus, nullptr, "/org/a11y/atspi/cache", "org.a11y.atspi.Cache",
			   CacheTable(), service)
			>= 0;
	for (const ServedInterface& offered : ServedInterfaces()) {
		served = served
			&& sd_bus_add_fallback_vtable(
				   fBus, nullptr, kPathPrefix, offered.name, offered.table, offered.find, service)
				>= 0;
	}
	if (!served)
		Drop(&fBus);
}

// Once the bus has given the connection its name: the registry embeds the
// application under the desktop by it.
void Bridge::Register()
{
	const char* name = nullptr;
	if (sd_bus_get_unique_name(fBus, &name) < 0 || name == nullptr)
		return;
	fService.uniqueName = name;
	if (sd_bus_call_method_async(fBus, nullptr, kRegistryName, kRootPath, "org.a11y.atspi.Socket",
			"Embed", EmbedReply, this, "(so)", name, kRootPath)
		< 0)
		return;
	fEmbedding = true;
	fEmbedTried = fRegistryOwner;
}

// A registry that is not the one the program is embedded in is asked once;
// the registry that activation starts for the first call answers it, and is
// not asked again.
void Bridge::EmbedWhereNeeded()
{
	if (!fConnected || fEmbedding || fRegistryOwner.empty() || fRegistryOwner == fEmbeddedIn
		|| fRegistryOwner == fEmbedTried)
		return;
	Register();
}

// The windows shown before the program joined the bus came, to whoever
// listens on it, when it joined: a screen reader already running hears the
// first alert come and become active as it would any later window. Once a
// bus: a registry that starts again on it lists the program anew, but its
// listeners have heard of these windows.
void Bridge::AnnounceWindows()
{
	if (fAnnounced)
		return;
	fAnnounced = true;
	Snapshot none;
	none.info = fService.snapshot.info;
	for (const Event& event : Changes(none, fService.snapshot))
		Emit(event);
}

void Bridge::Refresh()
{
	Snapshot next = Snapshot::Take(fInspector);
	std::vector<Event> events;
	if (fRegistered)
		events = Changes(fService.snapshot, next);
	fService.snapshot = std::move(next);
	for (const Event& event : events)
		Emit(event);
}

void Bridge::Emit(const Event& event)
{
	SendEvent(fBus, fService.uniqueName, event);
}

// Handles what has come; false when the bus has gone, which ends serving on
// it and nothing else.
bool Bridge::Pump(sd_bus** bus)
{
	// sd_bus_process handles about one message at a time and returns above 0 as long as it did
	// something. Stopping before it returns 0 could leave messages already read into its queue,
	// which poll on the descriptor does not show.
	for (;;) {
		const int r = sd_bus_process(*bus, nullptr);
		// A connection still in its handshake counts as open, so a new bus is not dropped here
		// before its Hello is answered.
		if (r < 0 || sd_bus_is_open(*bus) <= 0) {
			Drop(bus);
			return false;
		}
		if (r == 0)
			return true;
	}
}

void Bridge::Drop(sd_bus** bus)
{
	if (*bus == nullptr)
		return;
	if (*bus == fBus) {
		fRegistered = false;
		fAnnounced = false;
		fConnected = false;
		fEmbedding = false;
		fRegistryOwner.clear();
		fEmbeddedIn.clear();
		fEmbedTried.clear();
		fService.Forget();
	}
	sd_bus_close_unref(*bus);
	*bus = nullptr;
}

} // namespace accessibility
} // namespace kit
