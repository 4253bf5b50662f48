// SPDX-License-Identifier: MIT
// A desktop's notification service for the tests, on the session bus that
// DBUS_SESSION_BUS_ADDRESS names:
//
//   fake-notifications LOG ANSWER
//
// Owns org.freedesktop.Notifications, writes each notification it is asked
// to show to LOG (one "key: value" line a field, then a blank line), and
// answers it as a user would: ANSWER "default" invokes its default action,
// "close" dismisses it, "none" leaves it shown. Says "ready" on standard
// output once it owns the name.

#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr uint32_t kFirstId = 7;
// Why a notification closed: dismissed by the user.
constexpr uint32_t kDismissed = 2;

const char* gLog = nullptr;
const char* gAnswer = nullptr;
uint32_t gNext = kFirstId;

int GetCapabilities(sd_bus_message* m, void*, sd_bus_error*)
{
	return sd_bus_reply_method_return(m, "as", 2, "actions", "body");
}

int GetServerInformation(sd_bus_message* m, void*, sd_bus_error*)
{
	return sd_bus_reply_method_return(m, "ssss", "fake", "tolvanek tests", "1", "1.2");
}

int CloseNotification(sd_bus_message* m, void*, sd_bus_error*)
{
	return sd_bus_reply_method_return(m, "");
}

int Notify(sd_bus_message* m, void*, sd_bus_error*)
{
	const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
	uint32_t replaces = 0;
	if (sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body) < 0)
		return -EINVAL;
	std::string actions, entry;
	if (sd_bus_message_enter_container(m, 'a', "s") < 0)
		return -EINVAL;
	for (const char* action = nullptr; sd_bus_message_read(m, "s", &action) > 0;)
		actions += std::string(actions.empty() ? "" : " ") + action;
	sd_bus_message_exit_container(m);
	if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0)
		return -EINVAL;
	while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
		const char* key = nullptr;
		sd_bus_message_read(m, "s", &key);
		const char* value = nullptr;
		if (key != nullptr && std::strcmp(key, "desktop-entry") == 0
			&& sd_bus_message_read(m, "v", "s", &value) >= 0)
			entry = value;
		else
			sd_bus_message_skip(m, "v");
		sd_bus_message_exit_container(m);
	}
	sd_bus_message_exit_container(m);

	const uint32_t id = replaces != 0 ? replaces : gNext++;
	if (FILE* log = std::fopen(gLog, "a")) {
		std::fprintf(log,
			"app: %s\nreplaces: %u\nicon: %s\nsummary: %s\nbody: %s\nactions: %s\n"
			"desktop-entry: %s\n\n",
			app, replaces, icon, summary, body, actions.c_str(), entry.c_str());
		std::fclose(log);
	}
	int r = sd_bus_reply_method_return(m, "u", id);
	if (r < 0)
		return r;
	sd_bus* bus = sd_bus_message_get_bus(m);
	if (std::strcmp(gAnswer, "default") == 0)
		return sd_bus_emit_signal(bus, kPath, kName, "ActionInvoked", "us", id, "default");
	if (std::strcmp(gAnswer, "close") == 0)
		return sd_bus_emit_signal(bus, kPath, kName, "NotificationClosed", "uu", id, kDismissed);
	return 0;
}

const sd_bus_vtable kVtable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_METHOD("GetCapabilities", "", "as", GetCapabilities, 0),
	SD_BUS_METHOD("GetServerInformation", "", "ssss", GetServerInformation, 0),
	SD_BUS_METHOD("CloseNotification", "u", "", CloseNotification, 0),
	SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", Notify, 0),
	SD_BUS_SIGNAL("ActionInvoked", "us", 0),
	SD_BUS_SIGNAL("NotificationClosed", "uu", 0),
	SD_BUS_VTABLE_END,
};

} // namespace

int main(int argc, char** argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: fake-notifications LOG default|close|none\n");
		return 2;
	}
	gLog = argv[1];
	gAnswer = argv[2];
	sd_bus* bus = nullptr;
	if (sd_bus_open_user(&bus) < 0
		|| sd_bus_add_object_vtable(bus, nullptr, kPath, kName, kVtable, nullptr) < 0
		|| sd_bus_request_name(bus, kName, 0) < 0) {
		std::fprintf(stderr, "fake-notifications: cannot serve %s on the session bus\n", kName);
		return 1;
	}
	std::printf("ready\n");
	std::fflush(stdout);
	for (;;) {
		int r = sd_bus_process(bus, nullptr);
		if (r < 0)
			return 1;
		if (r == 0 && sd_bus_wait(bus, UINT64_MAX) < 0)
			return 1;
	}
}
