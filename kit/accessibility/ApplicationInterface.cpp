// SPDX-License-Identifier: MIT
// org.a11y.atspi.Application, on the application object: the toolkit, and
// the id the registry gives the program.
#include "accessibility/Service.h"

namespace kit {
namespace accessibility {

namespace {

constexpr const char* kToolkitName = "Tolvanek kit";
constexpr const char* kToolkitVersion = "0.1";
constexpr const char* kAtspiVersion = "2.1";

int ToolkitName(
	sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
	return sd_bus_message_append(reply, "s", kToolkitName);
}

int Version(
	sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
	return sd_bus_message_append(reply, "s", kToolkitVersion);
}

int AtspiVersion(
	sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
	return sd_bus_message_append(reply, "s", kAtspiVersion);
}

int GetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
	sd_bus_error*)
{
	return sd_bus_message_append(reply, "i", Service::Of(userdata)->applicationId);
}

// The registry's own bookkeeping, not the program's state: whoever runs the
// registry may set it.
int SetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
	sd_bus_error*)
{
	int32_t id = 0;
	int r = sd_bus_message_read(value, "i", &id);
	if (r >= 0)
		Service::Of(userdata)->applicationId = id;
	return r;
}

int GetLocale(sd_bus_message* m, void*, sd_bus_error*)
{
	uint32_t category = 0;
	if (int r = sd_bus_message_read(m, "u", &category); r < 0)
		return r;
	return sd_bus_reply_method_return(m, "s", "C");
}

int GetApplicationBusAddress(sd_bus_message* m, void*, sd_bus_error*)
{
	// No private connection: everything goes through the bus.
	return sd_bus_reply_method_return(m, "s", "");
}

const sd_bus_vtable kTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_PROPERTY("ToolkitName", "s", ToolkitName, 0, 0),
	SD_BUS_PROPERTY("Version", "s", Version, 0, 0),
	SD_BUS_PROPERTY("AtspiVersion", "s", AtspiVersion, 0, 0),
	SD_BUS_WRITABLE_PROPERTY("Id", "i", GetId, SetId, 0, 0),
	SD_BUS_METHOD("GetLocale", "u", "s", GetLocale, kCall),
	SD_BUS_METHOD("GetApplicationBusAddress", "", "s", GetApplicationBusAddress, kCall),
	SD_BUS_VTABLE_END,
};

} // namespace

const sd_bus_vtable* ApplicationTable()
{
	return kTable;
}

} // namespace accessibility
} // namespace kit
