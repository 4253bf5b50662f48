// SPDX-License-Identifier: MIT
// What every AT-SPI2 handler answers from: the snapshot the bridge took last,
// the program's name on the bus and the desktop it is embedded in, and the
// few steps each handler takes alike: finding its object again, writing a
// reference, and asking who calls before anything changes.
#ifndef KIT_ACCESSIBILITY_SERVICE_H
#define KIT_ACCESSIBILITY_SERVICE_H

#include "accessibility/Objects.h"
#include "server/Inspector.h"

#include <systemd/sd-bus.h>

#include <sys/types.h>

#include <string>
#include <vector>

namespace kit {
namespace accessibility {

struct Service {
	explicit Service(Inspector& from)
		: inspector(from)
	{
	}

	static Service* Of(void* userdata) { return static_cast<Service*>(userdata); }

	// The object the path names now; an UnknownObject error when it is gone
	// (a closed alert), as the caller may still name it.
	int Resolve(const char* path, Object* object, sd_bus_error* error) const;
	int ResolveCall(sd_bus_message* call, Object* object, sd_bus_error* error) const;

	// An object as AT-SPI2 refers to it, (bus name, path); none is the desktop
	// for a parent, else the null object.
	int AppendReference(sd_bus_message* reply, const Object& object) const;
	int ReplyReference(sd_bus_message* call, const Object& object) const;
	int ReplyReferences(sd_bus_message* call, const std::vector<Object>& objects) const;

	// Anything that acts or changes state is for the program's own user
	// only: any other gets an AccessDenied error (0 when the caller may go
	// on). Reading stays open to every peer the bus lets in.
	int CheckCaller(sd_bus_message* call, sd_bus_error* error);

	// A new bus: a new name, a new registry, another idea of who we are.
	void Forget();

	Inspector& inspector;
	Snapshot snapshot;
	std::string program;
	std::string uniqueName;
	std::string desktopName;
	std::string desktopPath;
	int32 applicationId = 0;

private:
	bool fOwnerKnown = false;
	uid_t fOwner = 0; // the program's user, as the bus knows it
};

// Finds the object the call's path names, only when it offers the
// interface: sd-bus then answers UnknownMethod for the others.
template <uint32 kInterface>
int FindObject(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*)
{
	const Object object = Find(Service::Of(userdata)->snapshot, path);
	if (!object || (InterfacesOf(object) & kInterface) == 0)
		return 0;
	*found = userdata;
	return 1;
}

// Each interface a file: its vtable, and the bit objects that offer it carry.
struct ServedInterface {
	const char* name;
	const sd_bus_vtable* table;
	sd_bus_object_find_t find;
};

const sd_bus_vtable* AccessibleTable();
const sd_bus_vtable* ApplicationTable();
const sd_bus_vtable* ComponentTable();
const sd_bus_vtable* ActionTable();
const sd_bus_vtable* TextTable();
const sd_bus_vtable* EditableTextTable();
const sd_bus_vtable* ValueTable();
const sd_bus_vtable* SelectionTable();
const sd_bus_vtable* ImageTable();
const sd_bus_vtable* CacheTable();

// Every interface served under the objects' paths.
const std::vector<ServedInterface>& ServedInterfaces();

// Methods any peer may call, sd-bus's word for "no privilege needed": the
// handlers ask who calls themselves.
constexpr uint64_t kCall = SD_BUS_VTABLE_UNPRIVILEGED;

// A coordinate type of AT-SPI2's (screen, window, parent); InvalidArgs for
// another.
int ReadCoordType(sd_bus_message* call, uint32_t* coordType, sd_bus_error* error);

// Where the object's pixels are, as (x, y, width, height).
int ReplyExtents(sd_bus_message* call, void* userdata, sd_bus_error* error);
int ReplyPosition(sd_bus_message* call, void* userdata, sd_bus_error* error);
int ReplySize(sd_bus_message* call, void* userdata, sd_bus_error* error);

// A change not offered from outside (moving windows, scrolling, the caret):
// refused with false to the program's user, denied to any other.
int RefuseChange(sd_bus_message* call, void* userdata, sd_bus_error* error);

// Tells whoever listens on the bus of a change.
int SendEvent(sd_bus* bus, const std::string& uniqueName, const Event& event);

} // namespace accessibility
} // namespace kit

#endif
