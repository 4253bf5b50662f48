// SPDX-License-Identifier: MIT
// org.a11y.atspi.Accessible: what an object is (name, role, states,
// relations) and where it stands among the others. Only reads.
#include "accessibility/Service.h"

namespace kit {
namespace accessibility {

namespace {

// Answers D-Bus property reads and method calls through an sd-bus table. Handlers that depend on
// the object get the Service from userdata, turn the path into an Object with Resolve (properties)
// or ResolveCall (methods), and pass it to shared functions such as RoleOf or ChildAt, some of
// which also need the service's snapshot. Property getters append to a reply sd-bus has already
// begun, while methods send their own. A negative result at any step is returned to sd-bus, which
// answers the caller with an error.
constexpr const char* kToolkitName = "Tolvanek kit";

int Name(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
	sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->Resolve(path, &object, error); r < 0)
		return r;
	// Even a temporary string lasts until the end of this statement, which is enough because
	// sd-bus copies it into the message.
	return sd_bus_message_append(reply, "s", NameOf(object, service->program).c_str());
}

int Description(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
	void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->Resolve(path, &object, error); r < 0)
		return r;
	return sd_bus_message_append(reply, "s", DescriptionOf(object).c_str());
}

int Parent(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
	void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->Resolve(path, &object, error); r < 0)
		return r;
	// A reference is the pair "(so)", a bus name and an object path, which together let the caller
	// address the parent directly.
	return service->AppendReference(reply, ParentOf(service->snapshot, object));
}

int ChildCountProperty(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
	void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->Resolve(path, &object, error); r < 0)
		return r;
	// GetChildren loops up to this same ChildCount, so for one snapshot the property and the
	// method agree.
	return sd_bus_message_append(reply, "i", ChildCount(service->snapshot, object));
}

// Serves both AccessibleId and HelpText. It never resolves the path, so unlike the getters above
// it cannot fail because an object is unknown.
int EmptyString(
	sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
	return sd_bus_message_append(reply, "s", "");
}

int Locale(
	sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
	return sd_bus_message_append(reply, "s", "C");
}

int GetChildAtIndex(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->ResolveCall(m, &object, error); r < 0)
		return r;
	// Signed, as the protocol has it, and passed on as received: ChildAt decides what a negative
	// index or one past the end yields.
	int32_t index = 0;
	if (int r = sd_bus_message_read(m, "i", &index); r < 0)
		return r;
	return service->ReplyReference(m, ChildAt(service->snapshot, object, index));
}

int GetChildren(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->ResolveCall(m, &object, error); r < 0)
		return r;
	// Gathered in index order, so position i here is the child GetChildAtIndex gives for i. An
	// object without children gets an empty array.
	std::vector<Object> children;
	for (int32 i = 0; i < ChildCount(service->snapshot, object); i++)
		children.push_back(ChildAt(service->snapshot, object, i));
	return service->ReplyReferences(m, children);
}

int GetIndexInParent(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->ResolveCall(m, &object, error); r < 0)
		return r;
	return sd_bus_reply_method_return(m, "i", IndexInParent(service->snapshot, object));
}

// Writes one "(ua(so))" struct: the relation's type, then the array of its targets. Once r is
// negative every later step is skipped, so the first error is the one returned. The caller must
// have the outer array open.
int AppendRelation(const Service* service, sd_bus_message* reply, const Relation& relation)
{
	int r = sd_bus_message_open_container(reply, 'r', "ua(so)");
	if (r >= 0)
		r = sd_bus_message_append(reply, "u", relation.type);
	if (r >= 0)
		r = sd_bus_message_open_container(reply, 'a', "(so)");
	for (const Object& target : relation.targets) {
		if (r >= 0)
			r = service->AppendReference(reply, target);
	}
	// Containers close innermost first: this ends the array of targets, the next one the struct.
	if (r >= 0)
		r = sd_bus_message_close_container(reply);
	if (r >= 0)
		r = sd_bus_message_close_container(reply);
	return r;
}

int GetRelationSet(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->ResolveCall(m, &object, error); r < 0)
		return r;
	// Starts null so that the unref at the end is harmless if the reply could not be created.
	sd_bus_message* reply = nullptr;
	int r = sd_bus_message_new_method_return(m, &reply);
	if (r >= 0)
		r = sd_bus_message_open_container(reply, 'a', "(ua(so))");
	// With no relations the loop adds nothing and an empty array is sent, which is a valid answer
	// and not an error.
	for (const Relation& relation : RelationsOf(service->snapshot, object)) {
		if (r >= 0)
			r = AppendRelation(service, reply, relation);
	}
	if (r >= 0)
		r = sd_bus_message_close_container(reply);
	// With a null bus, sd-bus uses the one the message belongs to. The last null says that no
	// cookie is wanted, as nothing answers a reply.
	if (r >= 0)
		r = sd_bus_send(nullptr, reply, nullptr);
	// Reached on success and failure alike. Sending takes its own reference, so dropping this one
	// does not disturb a queued message.
	sd_bus_message_unref(reply);
	return r;
}

int GetRole(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	return sd_bus_reply_method_return(m, "u", RoleOf(object));
}

// The table also uses this for GetLocalizedRoleName, so both calls return the same text.
int GetRoleName(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	return sd_bus_reply_method_return(m, "s", RoleName(RoleOf(object)));
}

int GetState(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	// The 64 state bits travel as two 32-bit words, low word first: with only bit 33 set, the
	// words are 0 and 2. The 2 before them is the array's length, and the casts matter because
	// sd-bus reads each variadic "u" as 32 bits.
	const uint64 states = StatesOf(object);
	return sd_bus_reply_method_return(m, "au", 2, uint32_t(states), uint32_t(states >> 32));
}

int GetAttributes(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	// Only in this branch is object.node read. The number after the signature counts pairs, not
	// strings, so it must change with the list: 2 here for four strings, 1 below for two.
	if (object.kind == Object::kViewObject)
		return sd_bus_reply_method_return(
			m, "a{ss}", 2, "toolkit", kToolkitName, "class", object.node->className.c_str());
	return sd_bus_reply_method_return(m, "a{ss}", 1, "toolkit", kToolkitName);
}

int GetApplication(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->ResolveCall(m, &object, error); r < 0)
		return r;
	// The answer is the same for every object, and setting the kind is enough to name it. The path
	// was resolved above only so that an unknown object gets an error.
	Object application;
	application.kind = Object::kApplicationObject;
	return service->ReplyReference(m, application);
}

int GetInterfaces(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	// Built by the same steps as in GetRelationSet, because the number of names is known only at
	// run time.
	sd_bus_message* reply = nullptr;
	int r = sd_bus_message_new_method_return(m, &reply);
	if (r >= 0)
		r = sd_bus_message_open_container(reply, 'a', "s");
	for (const std::string& name : InterfaceNames(InterfacesOf(object))) {
		if (r >= 0)
			r = sd_bus_message_append(reply, "s", name.c_str());
	}
	if (r >= 0)
		r = sd_bus_message_close_container(reply);
	if (r >= 0)
		r = sd_bus_send(nullptr, reply, nullptr);
	sd_bus_message_unref(reply);
	return r;
}

// The signatures must match what each handler reads and appends, as sd-bus checks messages against
// them. Offset 0 on the properties means the getters receive the registered userdata unchanged,
// which Service::Of relies on. The property flags of 0 promise no change signals.
const sd_bus_vtable kTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_PROPERTY("Name", "s", Name, 0, 0),
	SD_BUS_PROPERTY("Description", "s", Description, 0, 0),
	SD_BUS_PROPERTY("Parent", "(so)", Parent, 0, 0),
	SD_BUS_PROPERTY("ChildCount", "i", ChildCountProperty, 0, 0),
	SD_BUS_PROPERTY("Locale", "s", Locale, 0, 0),
	SD_BUS_PROPERTY("AccessibleId", "s", EmptyString, 0, 0),
	SD_BUS_PROPERTY("HelpText", "s", EmptyString, 0, 0),
	SD_BUS_METHOD("GetChildAtIndex", "i", "(so)", GetChildAtIndex, kCall),
	SD_BUS_METHOD("GetChildren", "", "a(so)", GetChildren, kCall),
	SD_BUS_METHOD("GetIndexInParent", "", "i", GetIndexInParent, kCall),
	SD_BUS_METHOD("GetRelationSet", "", "a(ua(so))", GetRelationSet, kCall),
	SD_BUS_METHOD("GetRole", "", "u", GetRole, kCall),
	SD_BUS_METHOD("GetRoleName", "", "s", GetRoleName, kCall),
	SD_BUS_METHOD("GetLocalizedRoleName", "", "s", GetRoleName, kCall),
	SD_BUS_METHOD("GetState", "", "au", GetState, kCall),
	SD_BUS_METHOD("GetAttributes", "", "a{ss}", GetAttributes, kCall),
	SD_BUS_METHOD("GetApplication", "", "(so)", GetApplication, kCall),
	SD_BUS_METHOD("GetInterfaces", "", "as", GetInterfaces, kCall),
	SD_BUS_VTABLE_END,
};

} // namespace

// The only way to the table from outside the unnamed namespace. sd-bus keeps the pointer and does
// not copy the entries, which is fine here as the table lasts as long as the program.
const sd_bus_vtable* AccessibleTable()
{
	return kTable;
}

} // namespace accessibility
} // namespace kit
