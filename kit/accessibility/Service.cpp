// SPDX-License-Identifier: MIT
#include "accessibility/Service.h"

namespace kit {
namespace accessibility {

namespace {

// The user a peer runs as, as the bus saw it when the peer connected: never
// what the peer says of itself.
int BusUser(sd_bus_creds* creds, uid_t* uid)
{
	// The effective user comes first; the real one stands in only when the credentials do not give
	// it. A negative result means neither was there.
	if (sd_bus_creds_get_euid(creds, uid) >= 0)
		return 0;
	return sd_bus_creds_get_uid(creds, uid);
}

} // namespace

// The object found points into the snapshot, so it is good only until the snapshot is replaced.
// Handlers resolve the path again on each call rather than keep one.
int Service::Resolve(const char* path, Object* object, sd_bus_error* error) const
{
	*object = Find(snapshot, path != nullptr ? path : "");
	// Setting the error also returns a negative number, which the callers' test for r < 0 passes
	// on to sd-bus.
	if (!*object)
		return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_OBJECT, "no object %s", path);
	return 0;
}

int Service::ResolveCall(sd_bus_message* call, Object* object, sd_bus_error* error) const
{
	return Resolve(sd_bus_message_get_path(call), object, error);
}

int Service::AppendReference(sd_bus_message* reply, const Object& object) const
{
	// None is taken here to mean the application's parent, so the desktop is named once it is
	// known.
	if (object.kind == Object::kNone && !desktopName.empty())
		return sd_bus_message_append(reply, "(so)", desktopName.c_str(), desktopPath.c_str());
	if (object.kind == Object::kNone)
		return sd_bus_message_append(reply, "(so)", "", kNullPath);
	return sd_bus_message_append(reply, "(so)", uniqueName.c_str(), PathOf(object).c_str());
}

int Service::ReplyReference(sd_bus_message* call, const Object& object) const
{
	sd_bus_message* reply = nullptr;
	int r = sd_bus_message_new_method_return(call, &reply);
	// None must not reach AppendReference from here: once a desktop is known, a selected child out
	// of range would come back as the desktop.
	if (r >= 0)
		r = object ? AppendReference(reply, object)
				   : sd_bus_message_append(reply, "(so)", "", kNullPath);
	if (r >= 0)
		r = sd_bus_send(nullptr, reply, nullptr);
	sd_bus_message_unref(reply);
	return r;
}

int Service::ReplyReferences(sd_bus_message* call, const std::vector<Object>& objects) const
{
	sd_bus_message* reply = nullptr;
	int r = sd_bus_message_new_method_return(call, &reply);
	if (r >= 0)
		r = sd_bus_message_open_container(reply, 'a', "(so)");
	// After a failure the remaining objects are skipped, and r keeps the first error. An empty
	// list still makes a valid reply, an empty array.
	for (const Object& object : objects) {
		if (r >= 0)
			r = AppendReference(reply, object);
	}
	if (r >= 0)
		r = sd_bus_message_close_container(reply);
	if (r >= 0)
		r = sd_bus_send(nullptr, reply, nullptr);
	sd_bus_message_unref(reply);
	return r;
}

// Both users are asked of the bus, which knows them from the connections'
// sockets: inside a user namespace the program's own uid is not the one the
// bus sees, and a peer's word for its own is worth nothing.
int Service::CheckCaller(sd_bus_message* call, sd_bus_error* error)
{
	sd_bus* bus = sd_bus_message_get_bus(call);
	// The owner is looked up once and kept. A lookup that fails leaves fOwnerKnown false, so the
	// next call tries again.
	if (!fOwnerKnown) {
		sd_bus_creds* own = nullptr;
		const int r = sd_bus_get_name_creds(
			bus, uniqueName.c_str(), SD_BUS_CREDS_EUID | SD_BUS_CREDS_UID, &own);
		if (r >= 0 && BusUser(own, &fOwner) >= 0)
			fOwnerKnown = true;
		sd_bus_creds_unref(own);
	}
	sd_bus_creds* caller = nullptr;
	uid_t uid = 0;
	const int r = sd_bus_query_sender_creds(call, SD_BUS_CREDS_EUID | SD_BUS_CREDS_UID, &caller);
	const bool known = r >= 0 && BusUser(caller, &uid) >= 0;
	sd_bus_creds_unref(caller);
	// Both numbers start as 0, which is a real user (root), so an unknown user has to be turned
	// away before the two are compared.
	if (!fOwnerKnown || !known)
		return sd_bus_error_setf(error, SD_BUS_ERROR_ACCESS_DENIED,
			"the bus does not say who calls; nothing is changed");
	// The match is exact, with no exception for root: with owner 1000, a caller with uid 0 is
	// denied.
	if (uid != fOwner)
		return sd_bus_error_setf(error, SD_BUS_ERROR_ACCESS_DENIED,
			"only the program's own user (uid %u) may act on it, not uid %u", unsigned(fOwner),
			unsigned(uid));
	return 0;
}

// CheckCaller looks its owner up by uniqueName, so the new name has to be set before the next
// check.
void Service::Forget()
{
	uniqueName.clear();
	fOwnerKnown = false;
}

// None of the call's arguments are read, so methods with different inputs can share this handler,
// as long as they return one boolean.
int RefuseChange(sd_bus_message* call, void* userdata, sd_bus_error* error)
{
	if (int r = Service::Of(userdata)->CheckCaller(call, error); r < 0)
		return r;
	return sd_bus_reply_method_return(call, "b", 0);
}

const std::vector<ServedInterface>& ServedInterfaces()
{
	// The bit given to FindObject must belong to the same interface as the table beside it: it
	// decides which objects sd-bus offers that table on.
	static const std::vector<ServedInterface> interfaces = {
		{"org.a11y.atspi.Accessible", AccessibleTable(), FindObject<kAccessible>},
		{"org.a11y.atspi.Application", ApplicationTable(), FindObject<kApplication>},
		{"org.a11y.atspi.Component", ComponentTable(), FindObject<kComponent>},
		{"org.a11y.atspi.Action", ActionTable(), FindObject<kAction>},
		{"org.a11y.atspi.Text", TextTable(), FindObject<kText>},
		{"org.a11y.atspi.EditableText", EditableTextTable(), FindObject<kEditableText>},
		{"org.a11y.atspi.Value", ValueTable(), FindObject<kValue>},
		{"org.a11y.atspi.Selection", SelectionTable(), FindObject<kSelection>},
		{"org.a11y.atspi.Image", ImageTable(), FindObject<kImage>},
	};
	return interfaces;
}

} // namespace accessibility
} // namespace kit
