// SPDX-License-Identifier: MIT
#include "accessibility/Bridge.h"

#include "server/ProgramName.h"

#include <InterfaceDefs.h>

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
constexpr const char* kToolkitName = "Tolvanek kit";
constexpr const char* kToolkitVersion = "0.1";
constexpr const char* kAtspiVersion = "2.1";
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

void Signal(int eventFd)
{
	const uint64_t one = 1;
	if (write(eventFd, &one, sizeof one) < 0) {
		// Full: it has been signalled already.
	}
}

void Drain(int eventFd)
{
	uint64_t count;
	if (read(eventFd, &count, sizeof count) < 0) {
		// Not signalled: nothing to drain.
	}
}

int MillisecondsUntil(uint64_t monotonicUsec)
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	const uint64_t nowUsec = uint64_t(now.tv_sec) * 1000000 + uint64_t(now.tv_nsec) / 1000;
	if (monotonicUsec <= nowUsec)
		return 0;
	return int(std::min<uint64_t>((monotonicUsec - nowUsec + 999) / 1000, 60000));
}

} // namespace

// The bus's callbacks. Each finds its object again in the snapshot: the path
// a caller names may be gone by now, and is then answered with an error.
struct Bridge::Calls {
	static Bridge* Of(void* userdata) { return static_cast<Bridge*>(userdata); }

	static int Gone(const char* path, sd_bus_error* error)
	{
		return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_OBJECT, "no object %s", path);
	}

	static int Resolve(Bridge* bridge, const char* path, Object* object, sd_bus_error* error)
	{
		*object = Find(bridge->fSnapshot, path != nullptr ? path : "");
		if (!*object)
			return Gone(path, error);
		return 0;
	}

	static int ResolveCall(sd_bus_message* m, void* userdata, Object* object, sd_bus_error* error)
	{
		return Resolve(Of(userdata), sd_bus_message_get_path(m), object, error);
	}

	template <uint32 kInterface>
	static int FindObject(
		sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*)
	{
		const Object object = Find(Of(userdata)->fSnapshot, path);
		if (!object || (InterfacesOf(object) & kInterface) == 0)
			return 0;
		*found = userdata;
		return 1;
	}

	static int AppendReference(Bridge* bridge, sd_bus_message* reply, const Object& object)
	{
		if (object.kind == Object::kNone && !bridge->fDesktopName.empty())
			return sd_bus_message_append(
				reply, "(so)", bridge->fDesktopName.c_str(), bridge->fDesktopPath.c_str());
		if (object.kind == Object::kNone)
			return sd_bus_message_append(reply, "(so)", "", kNullPath);
		return sd_bus_message_append(
			reply, "(so)", bridge->fUniqueName.c_str(), PathOf(object).c_str());
	}

	static int ReplyReference(sd_bus_message* m, Bridge* bridge, const Object& object)
	{
		sd_bus_message* reply = nullptr;
		int r = sd_bus_message_new_method_return(m, &reply);
		if (r >= 0)
			r = object ? AppendReference(bridge, reply, object)
					   : sd_bus_message_append(reply, "(so)", "", kNullPath);
		if (r >= 0)
			r = sd_bus_send(nullptr, reply, nullptr);
		sd_bus_message_unref(reply);
		return r;
	}

	// --- Accessible

	static int Name(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
		void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = Resolve(Of(userdata), path, &object, error); r < 0)
			return r;
		return sd_bus_message_append(reply, "s", NameOf(object, Of(userdata)->fProgram).c_str());
	}

	static int Description(sd_bus*, const char* path, const char*, const char*,
		sd_bus_message* reply, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = Resolve(Of(userdata), path, &object, error); r < 0)
			return r;
		return sd_bus_message_append(reply, "s", DescriptionOf(object).c_str());
	}

	static int Parent(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
		void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = Resolve(Of(userdata), path, &object, error); r < 0)
			return r;
		return AppendReference(Of(userdata), reply, ParentOf(Of(userdata)->fSnapshot, object));
	}

	static int ChildCountProperty(sd_bus*, const char* path, const char*, const char*,
		sd_bus_message* reply, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = Resolve(Of(userdata), path, &object, error); r < 0)
			return r;
		return sd_bus_message_append(reply, "i", ChildCount(Of(userdata)->fSnapshot, object));
	}

	static int EmptyString(
		sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
	{
		return sd_bus_message_append(reply, "s", "");
	}

	static int Locale(
		sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
	{
		return sd_bus_message_append(reply, "s", "C");
	}

	static int GetChildAtIndex(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		int32_t index = 0;
		if (int r = sd_bus_message_read(m, "i", &index); r < 0)
			return r;
		return ReplyReference(m, Of(userdata), ChildAt(Of(userdata)->fSnapshot, object, index));
	}

	static int GetChildren(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Bridge* bridge = Of(userdata);
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		sd_bus_message* reply = nullptr;
		int r = sd_bus_message_new_method_return(m, &reply);
		if (r >= 0)
			r = sd_bus_message_open_container(reply, 'a', "(so)");
		const int32 count = ChildCount(bridge->fSnapshot, object);
		for (int32 i = 0; i < count && r >= 0; i++)
			r = AppendReference(bridge, reply, ChildAt(bridge->fSnapshot, object, i));
		if (r >= 0)
			r = sd_bus_message_close_container(reply);
		if (r >= 0)
			r = sd_bus_send(nullptr, reply, nullptr);
		sd_bus_message_unref(reply);
		return r;
	}

	static int GetIndexInParent(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		return sd_bus_reply_method_return(m, "i", IndexInParent(Of(userdata)->fSnapshot, object));
	}

	static int GetRelationSet(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		Bridge* bridge = Of(userdata);
		sd_bus_message* reply = nullptr;
		int r = sd_bus_message_new_method_return(m, &reply);
		if (r >= 0)
			r = sd_bus_message_open_container(reply, 'a', "(ua(so))");
		for (const Relation& relation : RelationsOf(bridge->fSnapshot, object)) {
			if (r >= 0)
				r = sd_bus_message_open_container(reply, 'r', "ua(so)");
			if (r >= 0)
				r = sd_bus_message_append(reply, "u", relation.type);
			if (r >= 0)
				r = sd_bus_message_open_container(reply, 'a', "(so)");
			for (const Object& target : relation.targets) {
				if (r >= 0)
					r = AppendReference(bridge, reply, target);
			}
			if (r >= 0)
				r = sd_bus_message_close_container(reply);
			if (r >= 0)
				r = sd_bus_message_close_container(reply);
		}
		if (r >= 0)
			r = sd_bus_message_close_container(reply);
		if (r >= 0)
			r = sd_bus_send(nullptr, reply, nullptr);
		sd_bus_message_unref(reply);
		return r;
	}

	static int GetRole(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		return sd_bus_reply_method_return(m, "u", RoleOf(object));
	}

	static int GetRoleName(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		return sd_bus_reply_method_return(m, "s", RoleName(RoleOf(object)));
	}

	static int GetState(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		const uint64 states = StatesOf(object);
		return sd_bus_reply_method_return(m, "au", 2, uint32_t(states), uint32_t(states >> 32));
	}

	static int GetAttributes(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		if (object.kind == Object::kViewObject)
			return sd_bus_reply_method_return(
				m, "a{ss}", 2, "toolkit", kToolkitName, "class", object.node->className.c_str());
		return sd_bus_reply_method_return(m, "a{ss}", 1, "toolkit", kToolkitName);
	}

	static int GetApplication(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		Object application;
		application.kind = Object::kApplicationObject;
		return ReplyReference(m, Of(userdata), application);
	}

	static int GetInterfaces(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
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

	// --- Application

	static int ToolkitName(
		sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
	{
		return sd_bus_message_append(reply, "s", kToolkitName);
	}

	static int Version(
		sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
	{
		return sd_bus_message_append(reply, "s", kToolkitVersion);
	}

	static int AtspiVersion(
		sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
	{
		return sd_bus_message_append(reply, "s", kAtspiVersion);
	}

	static int GetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
		void* userdata, sd_bus_error*)
	{
		return sd_bus_message_append(reply, "i", Of(userdata)->fApplicationId);
	}

	static int SetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
		void* userdata, sd_bus_error*)
	{
		int32_t id = 0;
		int r = sd_bus_message_read(value, "i", &id);
		if (r >= 0)
			Of(userdata)->fApplicationId = id;
		return r;
	}

	static int GetLocale(sd_bus_message* m, void*, sd_bus_error*)
	{
		uint32_t category = 0;
		if (int r = sd_bus_message_read(m, "u", &category); r < 0)
			return r;
		return sd_bus_reply_method_return(m, "s", "C");
	}

	static int GetApplicationBusAddress(sd_bus_message* m, void*, sd_bus_error*)
	{
		// No private connection: everything goes through the bus.
		return sd_bus_reply_method_return(m, "s", "");
	}

	// --- Component

	static int ReadCoordType(sd_bus_message* m, uint32_t* coordType, sd_bus_error* error)
	{
		if (int r = sd_bus_message_read(m, "u", coordType); r < 0)
			return r;
		if (*coordType > kCoordParent)
			return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS,
				"coordinate type %u is none of screen (0), window (1), parent (2)", *coordType);
		return 0;
	}

	static int GetExtents(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		uint32_t coordType = 0;
		if (int r = ReadCoordType(m, &coordType, error); r < 0)
			return r;
		const PixelRect e = Extents(Of(userdata)->fSnapshot, object, coordType);
		return sd_bus_reply_method_return(m, "(iiii)", e.x, e.y, e.width, e.height);
	}

	static int GetPosition(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		uint32_t coordType = 0;
		if (int r = ReadCoordType(m, &coordType, error); r < 0)
			return r;
		const PixelRect e = Extents(Of(userdata)->fSnapshot, object, coordType);
		return sd_bus_reply_method_return(m, "ii", e.x, e.y);
	}

	static int GetSize(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		const PixelRect e = Extents(Of(userdata)->fSnapshot, object, kCoordScreen);
		return sd_bus_reply_method_return(m, "ii", e.width, e.height);
	}

	static int Contains(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		int32_t x = 0, y = 0;
		uint32_t coordType = 0;
		if (int r = sd_bus_message_read(m, "ii", &x, &y); r < 0)
			return r;
		if (int r = ReadCoordType(m, &coordType, error); r < 0)
			return r;
		const PixelRect e = Extents(
			Of(userdata)->fSnapshot, object, coordType == kCoordParent ? kCoordScreen : coordType);
		if (coordType == kCoordParent) {
			x += e.x;
			y += e.y;
		}
		const bool inside = x >= e.x && y >= e.y && x < e.x + e.width && y < e.y + e.height;
		return sd_bus_reply_method_return(m, "b", inside);
	}

	static int GetAccessibleAtPoint(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		int32_t x = 0, y = 0;
		uint32_t coordType = 0;
		if (int r = sd_bus_message_read(m, "ii", &x, &y); r < 0)
			return r;
		if (int r = ReadCoordType(m, &coordType, error); r < 0)
			return r;
		return ReplyReference(
			m, Of(userdata), ObjectAt(Of(userdata)->fSnapshot, object, x, y, coordType));
	}

	static int GetLayer(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		// AT-SPI2's layers: widget 3, window 7.
		return sd_bus_reply_method_return(m, "u", object.kind == Object::kWindowObject ? 7 : 3);
	}

	static int GetMDIZOrder(sd_bus_message* m, void*, sd_bus_error*)
	{
		return sd_bus_reply_method_return(m, "n", int16_t(-1));
	}

	static int GetAlpha(sd_bus_message* m, void*, sd_bus_error*)
	{
		return sd_bus_reply_method_return(m, "d", 1.0);
	}

	// Moving focus, windows, the caret or scrolling from outside is not
	// offered.
	static int Refuse(sd_bus_message* m, void*, sd_bus_error*)
	{
		return sd_bus_reply_method_return(m, "b", 0);
	}

	// --- Action

	static int NActions(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
		void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = Resolve(Of(userdata), path, &object, error); r < 0)
			return r;
		return sd_bus_message_append(reply, "i", int32(ActionsOf(object).size()));
	}

	static int ReadAction(sd_bus_message* m, void* userdata, Object* object,
		const ViewAction** action, sd_bus_error* error)
	{
		if (int r = ResolveCall(m, userdata, object, error); r < 0)
			return r;
		int32_t index = 0;
		if (int r = sd_bus_message_read(m, "i", &index); r < 0)
			return r;
		const std::vector<ViewAction>& actions = ActionsOf(*object);
		if (index < 0 || size_t(index) >= actions.size())
			return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS,
				"action %d: the view has %zu actions", index, actions.size());
		*action = &actions[index];
		return 0;
	}

	static int ActionName(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		const ViewAction* action = nullptr;
		if (int r = ReadAction(m, userdata, &object, &action, error); r < 0)
			return r;
		return sd_bus_reply_method_return(m, "s", action->name.c_str());
	}

	static int ActionDescription(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		const ViewAction* action = nullptr;
		if (int r = ReadAction(m, userdata, &object, &action, error); r < 0)
			return r;
		return sd_bus_reply_method_return(m, "s", action->description.c_str());
	}

	static int ActionKeyBinding(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		const ViewAction* action = nullptr;
		if (int r = ReadAction(m, userdata, &object, &action, error); r < 0)
			return r;
		return sd_bus_reply_method_return(m, "s", "");
	}

	static int GetActions(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		sd_bus_message* reply = nullptr;
		int r = sd_bus_message_new_method_return(m, &reply);
		if (r >= 0)
			r = sd_bus_message_open_container(reply, 'a', "(sss)");
		for (const ViewAction& action : ActionsOf(object)) {
			if (r >= 0)
				r = sd_bus_message_append(
					reply, "(sss)", action.name.c_str(), action.description.c_str(), "");
		}
		if (r >= 0)
			r = sd_bus_message_close_container(reply);
		if (r >= 0)
			r = sd_bus_send(nullptr, reply, nullptr);
		sd_bus_message_unref(reply);
		return r;
	}

	// As a user would: the mouse goes down and up at the view's centre, on
	// the path the screen's input takes.
	static int DoAction(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		const ViewAction* action = nullptr;
		if (int r = ReadAction(m, userdata, &object, &action, error); r < 0)
			return r;
		const BPoint where = ClickPoint(object);
		std::vector<InputEvent> events;
		for (int32 click = 1; click <= action->clicks; click++) {
			InputEvent down;
			down.kind = InputEvent::kMouseDown;
			down.where = where;
			down.buttons = B_PRIMARY_MOUSE_BUTTON;
			down.clicks = click;
			InputEvent up = down;
			up.kind = InputEvent::kMouseUp;
			up.buttons = 0;
			events.push_back(down);
			events.push_back(up);
		}
		std::string failure;
		if (!Of(userdata)->fInspector.Inject(object.window->id, events, &failure))
			return sd_bus_error_setf(error, SD_BUS_ERROR_FAILED, "%s", failure.c_str());
		return sd_bus_reply_method_return(m, "b", 1);
	}

	// --- Text

	static int CharacterCountProperty(sd_bus*, const char* path, const char*, const char*,
		sd_bus_message* reply, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = Resolve(Of(userdata), path, &object, error); r < 0)
			return r;
		return sd_bus_message_append(reply, "i", CharacterCount(TextOf(object)));
	}

	static int CaretOffset(sd_bus*, const char* path, const char*, const char*,
		sd_bus_message* reply, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = Resolve(Of(userdata), path, &object, error); r < 0)
			return r;
		return sd_bus_message_append(reply, "i", std::max(0, CaretOf(object)));
	}

	static int GetText(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		int32_t start = 0, end = 0;
		if (int r = sd_bus_message_read(m, "ii", &start, &end); r < 0)
			return r;
		return sd_bus_reply_method_return(m, "s", Characters(TextOf(object), start, end).c_str());
	}

	static int GetCharacterAtOffset(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		int32_t offset = 0;
		if (int r = sd_bus_message_read(m, "i", &offset); r < 0)
			return r;
		const std::string character =
			offset < 0 ? std::string() : Characters(TextOf(object), offset, offset + 1);
		int32_t code = 0;
		if (!character.empty()) {
			const unsigned char lead = character[0];
			const int extra = character.size() - 1;
			code = extra == 0 ? lead : lead & (0x3f >> extra);
			for (int i = 1; i <= extra; i++)
				code = (code << 6) | (character[i] & 0x3f);
		}
		return sd_bus_reply_method_return(m, "i", code);
	}

	// A character by itself; any larger piece is the whole text, which a
	// label shows as one.
	static int GetStringAtOffset(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		int32_t offset = 0;
		uint32_t granularity = 0;
		if (int r = sd_bus_message_read(m, "iu", &offset, &granularity); r < 0)
			return r;
		const std::string text = TextOf(object);
		const int32 count = CharacterCount(text);
		if (offset < 0 || offset >= count)
			return sd_bus_reply_method_return(m, "sii", "", 0, 0);
		if (granularity == 0)
			return sd_bus_reply_method_return(
				m, "sii", Characters(text, offset, offset + 1).c_str(), offset, offset + 1);
		return sd_bus_reply_method_return(m, "sii", text.c_str(), 0, count);
	}

	static int GetNSelections(sd_bus_message* m, void*, sd_bus_error*)
	{
		return sd_bus_reply_method_return(m, "i", 0);
	}

	static int GetTextAttributes(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		Object object;
		if (int r = ResolveCall(m, userdata, &object, error); r < 0)
			return r;
		int32_t offset = 0;
		if (int r = sd_bus_message_read(m, "i", &offset); r < 0)
			return r;
		return sd_bus_reply_method_return(m, "a{ss}ii", 0, 0, CharacterCount(TextOf(object)));
	}

	static int GetDefaultAttributes(sd_bus_message* m, void*, sd_bus_error*)
	{
		return sd_bus_reply_method_return(m, "a{ss}", 0);
	}

	// --- Image

	static int GetImageExtents(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		return GetExtents(m, userdata, error);
	}

	static int GetImagePosition(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		return GetPosition(m, userdata, error);
	}

	static int GetImageSize(sd_bus_message* m, void* userdata, sd_bus_error* error)
	{
		return GetSize(m, userdata, error);
	}

	// Clients ask for every object at once; ours are made on demand, so
	// they are asked one by one.
	static int GetItems(sd_bus_message* m, void*, sd_bus_error*)
	{
		return sd_bus_reply_method_return(m, "a((so)(so)(so)iiassusau)", 0);
	}

	// --- The bus

	static int AddressReply(sd_bus_message* m, void* userdata, sd_bus_error*)
	{
		Bridge* bridge = Of(userdata);
		const char* address = nullptr;
		if (bridge->fBus != nullptr || sd_bus_message_is_method_error(m, nullptr)
			|| sd_bus_message_read(m, "s", &address) < 0 || address == nullptr
			|| address[0] == '\0')
			return 0; // no accessibility bus in this session (yet): nothing to serve
		bridge->OpenAccessibilityBus(address);
		return 0;
	}

	// A bus launcher that starts, again or late, has a bus to tell of.
	static int BusOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*)
	{
		Bridge* bridge = Of(userdata);
		std::string owner;
		if (bridge->fBus == nullptr && NewOwner(m, &owner) && !owner.empty())
			bridge->AskForBus(false);
		return 0;
	}

	// A registry that starts, again or late, lists only the programs that
	// embed themselves in it.
	static int RegistryOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*)
	{
		Bridge* bridge = Of(userdata);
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
	static int MatchAdded(sd_bus_message*, void*, sd_bus_error*) { return 0; }

	static int Connected(sd_bus_message* m, void* userdata, sd_bus_error*)
	{
		if (!sd_bus_message_is_signal(m, "org.freedesktop.DBus.Local", "Connected"))
			return 0;
		Bridge* bridge = Of(userdata);
		bridge->fConnected = true;
		bridge->fSnapshot = Snapshot::Take(bridge->fInspector);
		bridge->Register();
		return 0;
	}

	static int EmbedReply(sd_bus_message* m, void* userdata, sd_bus_error*)
	{
		Bridge* bridge = Of(userdata);
		bridge->fEmbedding = false;
		const char* name = nullptr;
		const char* path = nullptr;
		const char* registry = sd_bus_message_get_sender(m);
		if (!sd_bus_message_is_method_error(m, nullptr)
			&& sd_bus_message_read(m, "(so)", &name, &path) >= 0) {
			bridge->fDesktopName = name;
			bridge->fDesktopPath = path;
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
};

namespace {

using Calls = Bridge::Calls;
constexpr uint64_t kCall = SD_BUS_VTABLE_UNPRIVILEGED;

const sd_bus_vtable kAccessibleTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_PROPERTY("Name", "s", Calls::Name, 0, 0),
	SD_BUS_PROPERTY("Description", "s", Calls::Description, 0, 0),
	SD_BUS_PROPERTY("Parent", "(so)", Calls::Parent, 0, 0),
	SD_BUS_PROPERTY("ChildCount", "i", Calls::ChildCountProperty, 0, 0),
	SD_BUS_PROPERTY("Locale", "s", Calls::Locale, 0, 0),
	SD_BUS_PROPERTY("AccessibleId", "s", Calls::EmptyString, 0, 0),
	SD_BUS_PROPERTY("HelpText", "s", Calls::EmptyString, 0, 0),
	SD_BUS_METHOD("GetChildAtIndex", "i", "(so)", Calls::GetChildAtIndex, kCall),
	SD_BUS_METHOD("GetChildren", "", "a(so)", Calls::GetChildren, kCall),
	SD_BUS_METHOD("GetIndexInParent", "", "i", Calls::GetIndexInParent, kCall),
	SD_BUS_METHOD("GetRelationSet", "", "a(ua(so))", Calls::GetRelationSet, kCall),
	SD_BUS_METHOD("GetRole", "", "u", Calls::GetRole, kCall),
	SD_BUS_METHOD("GetRoleName", "", "s", Calls::GetRoleName, kCall),
	SD_BUS_METHOD("GetLocalizedRoleName", "", "s", Calls::GetRoleName, kCall),
	SD_BUS_METHOD("GetState", "", "au", Calls::GetState, kCall),
	SD_BUS_METHOD("GetAttributes", "", "a{ss}", Calls::GetAttributes, kCall),
	SD_BUS_METHOD("GetApplication", "", "(so)", Calls::GetApplication, kCall),
	SD_BUS_METHOD("GetInterfaces", "", "as", Calls::GetInterfaces, kCall),
	SD_BUS_VTABLE_END,
};

const sd_bus_vtable kApplicationTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_PROPERTY("ToolkitName", "s", Calls::ToolkitName, 0, 0),
	SD_BUS_PROPERTY("Version", "s", Calls::Version, 0, 0),
	SD_BUS_PROPERTY("AtspiVersion", "s", Calls::AtspiVersion, 0, 0),
	SD_BUS_WRITABLE_PROPERTY("Id", "i", Calls::GetId, Calls::SetId, 0, 0),
	SD_BUS_METHOD("GetLocale", "u", "s", Calls::GetLocale, kCall),
	SD_BUS_METHOD("GetApplicationBusAddress", "", "s", Calls::GetApplicationBusAddress, kCall),
	SD_BUS_VTABLE_END,
};

const sd_bus_vtable kComponentTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_METHOD("Contains", "iiu", "b", Calls::Contains, kCall),
	SD_BUS_METHOD("GetAccessibleAtPoint", "iiu", "(so)", Calls::GetAccessibleAtPoint, kCall),
	SD_BUS_METHOD("GetExtents", "u", "(iiii)", Calls::GetExtents, kCall),
	SD_BUS_METHOD("GetPosition", "u", "ii", Calls::GetPosition, kCall),
	SD_BUS_METHOD("GetSize", "", "ii", Calls::GetSize, kCall),
	SD_BUS_METHOD("GetLayer", "", "u", Calls::GetLayer, kCall),
	SD_BUS_METHOD("GetMDIZOrder", "", "n", Calls::GetMDIZOrder, kCall),
	SD_BUS_METHOD("GetAlpha", "", "d", Calls::GetAlpha, kCall),
	SD_BUS_METHOD("GrabFocus", "", "b", Calls::Refuse, kCall),
	SD_BUS_METHOD("SetExtents", "iiiiu", "b", Calls::Refuse, kCall),
	SD_BUS_METHOD("SetPosition", "iiu", "b", Calls::Refuse, kCall),
	SD_BUS_METHOD("SetSize", "ii", "b", Calls::Refuse, kCall),
	SD_BUS_METHOD("ScrollTo", "u", "b", Calls::Refuse, kCall),
	SD_BUS_METHOD("ScrollToPoint", "uii", "b", Calls::Refuse, kCall),
	SD_BUS_VTABLE_END,
};

const sd_bus_vtable kActionTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_PROPERTY("NActions", "i", Calls::NActions, 0, 0),
	SD_BUS_METHOD("GetDescription", "i", "s", Calls::ActionDescription, kCall),
	SD_BUS_METHOD("GetName", "i", "s", Calls::ActionName, kCall),
	SD_BUS_METHOD("GetLocalizedName", "i", "s", Calls::ActionName, kCall),
	SD_BUS_METHOD("GetKeyBinding", "i", "s", Calls::ActionKeyBinding, kCall),
	SD_BUS_METHOD("GetActions", "", "a(sss)", Calls::GetActions, kCall),
	SD_BUS_METHOD("DoAction", "i", "b", Calls::DoAction, kCall),
	SD_BUS_VTABLE_END,
};

const sd_bus_vtable kTextTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_PROPERTY("CharacterCount", "i", Calls::CharacterCountProperty, 0, 0),
	SD_BUS_PROPERTY("CaretOffset", "i", Calls::CaretOffset, 0, 0),
	SD_BUS_METHOD("GetText", "ii", "s", Calls::GetText, kCall),
	SD_BUS_METHOD("GetCharacterAtOffset", "i", "i", Calls::GetCharacterAtOffset, kCall),
	SD_BUS_METHOD("GetStringAtOffset", "iu", "sii", Calls::GetStringAtOffset, kCall),
	SD_BUS_METHOD("GetTextAtOffset", "iu", "sii", Calls::GetStringAtOffset, kCall),
	SD_BUS_METHOD("SetCaretOffset", "i", "b", Calls::Refuse, kCall),
	SD_BUS_METHOD("GetNSelections", "", "i", Calls::GetNSelections, kCall),
	SD_BUS_METHOD("GetAttributes", "i", "a{ss}ii", Calls::GetTextAttributes, kCall),
	SD_BUS_METHOD("GetDefaultAttributes", "", "a{ss}", Calls::GetDefaultAttributes, kCall),
	SD_BUS_VTABLE_END,
};

const sd_bus_vtable kImageTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_PROPERTY("ImageDescription", "s", Calls::EmptyString, 0, 0),
	SD_BUS_PROPERTY("ImageLocale", "s", Calls::Locale, 0, 0),
	SD_BUS_METHOD("GetImageExtents", "u", "(iiii)", Calls::GetImageExtents, kCall),
	SD_BUS_METHOD("GetImagePosition", "u", "ii", Calls::GetImagePosition, kCall),
	SD_BUS_METHOD("GetImageSize", "", "ii", Calls::GetImageSize, kCall),
	SD_BUS_VTABLE_END,
};

const sd_bus_vtable kCacheTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_METHOD("GetItems", "", "a((so)(so)(so)iiassusau)", Calls::GetItems, kCall),
	SD_BUS_VTABLE_END,
};

} // namespace

Bridge::Bridge(Inspector& inspector)
	: fInspector(inspector)
{
}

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

void Bridge::Stop()
{
	fStopping = true;
	if (fThread.joinable()) {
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
	fProgram = ProgramName();
	const char* direct = std::getenv("AT_SPI_BUS_ADDRESS");
	const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
	if (direct != nullptr && direct[0] != '\0') {
		OpenAccessibilityBus(direct);
	} else if (session != nullptr && session[0] != '\0') {
		// Kept open to hear of a bus launcher that starts later or again.
		fSession = OpenAddress(session, false);
		if (fSession != nullptr
			&& sd_bus_add_match_async(fSession, nullptr, OwnerChangeMatch(kBusName).c_str(),
				   Calls::BusOwnerChanged, Calls::MatchAdded, this)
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
		if (ready < 0 && errno != EINTR)
			break;
		if ((fds[0].revents & POLLIN) != 0)
			break;
		const bool changed = (fds[1].revents & POLLIN) != 0;
		if (changed)
			Drain(fChanged);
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
		r = sd_bus_call_async(fSession, nullptr, call, Calls::AddressReply, this, 0);
	sd_bus_message_unref(call);
}

void Bridge::OpenAccessibilityBus(const std::string& address)
{
	fBus = OpenAddress(address, true);
	if (fBus == nullptr)
		return;
	const char* prefix = kPathPrefix;
	void* self = this;
	if (sd_bus_add_filter(fBus, nullptr, Calls::Connected, self) < 0
		|| sd_bus_add_match_async(fBus, nullptr, OwnerChangeMatch(kRegistryName).c_str(),
			   Calls::RegistryOwnerChanged, Calls::MatchAdded, self)
			< 0
		|| sd_bus_add_fallback_vtable(fBus, nullptr, prefix, "org.a11y.atspi.Accessible",
			   kAccessibleTable, Calls::FindObject<kAccessible>, self)
			< 0
		|| sd_bus_add_fallback_vtable(fBus, nullptr, prefix, "org.a11y.atspi.Application",
			   kApplicationTable, Calls::FindObject<kApplication>, self)
			< 0
		|| sd_bus_add_fallback_vtable(fBus, nullptr, prefix, "org.a11y.atspi.Component",
			   kComponentTable, Calls::FindObject<kComponent>, self)
			< 0
		|| sd_bus_add_fallback_vtable(fBus, nullptr, prefix, "org.a11y.atspi.Action", kActionTable,
			   Calls::FindObject<kAction>, self)
			< 0
		|| sd_bus_add_fallback_vtable(fBus, nullptr, prefix, "org.a11y.atspi.Text", kTextTable,
			   Calls::FindObject<kText>, self)
			< 0
		|| sd_bus_add_fallback_vtable(fBus, nullptr, prefix, "org.a11y.atspi.Image", kImageTable,
			   Calls::FindObject<kImage>, self)
			< 0
		|| sd_bus_add_object_vtable(
			   fBus, nullptr, "/org/a11y/atspi/cache", "org.a11y.atspi.Cache", kCacheTable, self)
			< 0)
		Drop(&fBus);
}

// Once the bus has given the connection its name: the registry embeds the
// application under the desktop by it.
void Bridge::Register()
{
	const char* name = nullptr;
	if (sd_bus_get_unique_name(fBus, &name) < 0 || name == nullptr)
		return;
	fUniqueName = name;
	if (sd_bus_call_method_async(fBus, nullptr, kRegistryName, kRootPath, "org.a11y.atspi.Socket",
			"Embed", Calls::EmbedReply, this, "(so)", name, kRootPath)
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
	none.info = fSnapshot.info;
	for (const Event& event : Changes(none, fSnapshot))
		Emit(event);
}

void Bridge::Refresh()
{
	Snapshot next = Snapshot::Take(fInspector);
	std::vector<Event> events;
	if (fRegistered)
		events = Changes(fSnapshot, next);
	fSnapshot = std::move(next);
	for (const Event& event : events)
		Emit(event);
}

void Bridge::Emit(const Event& event)
{
	const std::string interface = std::string("org.a11y.atspi.Event.") + event.interface;
	sd_bus_message* signal = nullptr;
	int r = sd_bus_message_new_signal(
		fBus, &signal, event.path.c_str(), interface.c_str(), event.member);
	if (r >= 0)
		r = sd_bus_message_append(
			signal, "sii", event.detail.c_str(), event.detail1, event.detail2);
	if (r >= 0) {
		switch (event.value) {
			case Event::kNoValue:
			case Event::kIntValue:
				r = sd_bus_message_append(signal, "v", "i", 0);
				break;
			case Event::kStringValue:
				r = sd_bus_message_append(signal, "v", "s", event.text.c_str());
				break;
			case Event::kReferenceValue:
				r = sd_bus_message_append(
					signal, "v", "(so)", fUniqueName.c_str(), event.text.c_str());
				break;
		}
	}
	if (r >= 0)
		r = sd_bus_message_append(signal, "a{sv}", 0);
	if (r >= 0)
		sd_bus_send(fBus, signal, nullptr);
	sd_bus_message_unref(signal);
}

// Handles what has come; false when the bus has gone, which ends serving on
// it and nothing else.
bool Bridge::Pump(sd_bus** bus)
{
	for (;;) {
		const int r = sd_bus_process(*bus, nullptr);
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
	}
	sd_bus_close_unref(*bus);
	*bus = nullptr;
}

} // namespace accessibility
} // namespace kit
