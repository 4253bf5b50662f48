// SPDX-License-Identifier: MIT
// org.a11y.atspi.Action: what a view does when asked, as it describes its
// actions. Doing one is the program's own user's only.
#include "accessibility/Service.h"

#include <InterfaceDefs.h>

namespace kit {
namespace accessibility {

namespace {

// Answers queries about a view's actions, and performs one by injecting mouse clicks through the
// service's inspector. Every handler first resolves its path or call to an Object through Service,
// and passes a negative result straight back. The handlers that take an index share ReadAction, so
// they agree on which indices are valid. The table at the end ties the handlers to their D-Bus
// names and signatures.
int NActions(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
	void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->Resolve(path, &object, error); r < 0)
		return r;
	// The cast matters: "i" takes a 32-bit integer from the variable arguments, and size() is
	// wider on 64-bit systems.
	return sd_bus_message_append(reply, "i", int32(ActionsOf(object).size()));
}

// The call's object and the action its index names; InvalidArgs for none.
int ReadAction(sd_bus_message* m, void* userdata, Object* object, const ViewAction** action,
	sd_bus_error* error)
{
	if (int r = Service::Of(userdata)->ResolveCall(m, object, error); r < 0)
		return r;
	int32_t index = 0;
	if (int r = sd_bus_message_read(m, "i", &index); r < 0)
		return r;
	// The caller gets a pointer into this list, not a copy, so it holds only as long as the list
	// does.
	const std::vector<ViewAction>& actions = ActionsOf(*object);
	// With two actions, 0 and 1 pass while -1 and 2 are refused; a view without actions refuses
	// every index.
	if (index < 0 || size_t(index) >= actions.size())
		return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS,
			"action %d: the view has %zu actions", index, actions.size());
	*action = &actions[index];
	return 0;
}

int ActionName(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	const ViewAction* action = nullptr;
	if (int r = ReadAction(m, userdata, &object, &action, error); r < 0)
		return r;
	return sd_bus_reply_method_return(m, "s", action->name.c_str());
}

int ActionDescription(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	const ViewAction* action = nullptr;
	if (int r = ReadAction(m, userdata, &object, &action, error); r < 0)
		return r;
	return sd_bus_reply_method_return(m, "s", action->description.c_str());
}

int ActionKeyBinding(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	const ViewAction* action = nullptr;
	if (int r = ReadAction(m, userdata, &object, &action, error); r < 0)
		return r;
	return sd_bus_reply_method_return(m, "s", KeyBindingOf(object, *action).c_str());
}

int GetActions(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	sd_bus_message* reply = nullptr;
	int r = sd_bus_message_new_method_return(m, &reply);
	if (r >= 0)
		r = sd_bus_message_open_container(reply, 'a', "(sss)");
	// Once a step fails, r keeps that first error and the later steps are skipped. A view without
	// actions gives an empty array.
	for (const ViewAction& action : ActionsOf(object)) {
		if (r >= 0)
			r = sd_bus_message_append(reply, "(sss)", action.name.c_str(),
				action.description.c_str(), KeyBindingOf(object, action).c_str());
	}
	if (r >= 0)
		r = sd_bus_message_close_container(reply);
	if (r >= 0)
		r = sd_bus_send(nullptr, reply, nullptr);
	// Reached on success and failure alike, so the reference is dropped once; unref accepts the
	// null left when no reply was made.
	sd_bus_message_unref(reply);
	return r;
}

// As a user would: the mouse goes down and up at the view's centre, as
// often as the action clicks, on the path the screen's input takes.
std::vector<InputEvent> Clicks(BPoint where, int32 clicks)
{
	std::vector<InputEvent> events;
	// Two clicks give down 1, up 1, down 2, up 2; zero gives no events.
	for (int32 click = 1; click <= clicks; click++) {
		InputEvent down;
		down.kind = InputEvent::kMouseDown;
		down.where = where;
		down.buttons = B_PRIMARY_MOUSE_BUTTON;
		down.clicks = click;
		// Copied from the press, so position and click number match; only the kind and the buttons
		// differ.
		InputEvent up = down;
		up.kind = InputEvent::kMouseUp;
		up.buttons = 0;
		events.push_back(down);
		events.push_back(up);
	}
	return events;
}

int DoAction(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Service* service = Service::Of(userdata);
	Object object;
	const ViewAction* action = nullptr;
	if (int r = ReadAction(m, userdata, &object, &action, error); r < 0)
		return r;
	// Must come before Inject, so that a refused caller causes no input. A bad index is reported
	// earlier, whoever calls.
	if (int r = service->CheckCaller(m, error); r < 0)
		return r;
	std::string failure;
	if (!service->inspector.Inject(
			object.window->id, Clicks(ClickPoint(object), action->clicks), &failure))
		return sd_bus_error_setf(error, SD_BUS_ERROR_FAILED, "%s", failure.c_str());
	// False is never sent: a failure goes out as a D-Bus error instead.
	return sd_bus_reply_method_return(m, "b", 1);
}

const sd_bus_vtable kTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_PROPERTY("NActions", "i", NActions, 0, 0),
	SD_BUS_METHOD("GetDescription", "i", "s", ActionDescription, kCall),
	SD_BUS_METHOD("GetName", "i", "s", ActionName, kCall),
	SD_BUS_METHOD("GetLocalizedName", "i", "s", ActionName, kCall),
	SD_BUS_METHOD("GetKeyBinding", "i", "s", ActionKeyBinding, kCall),
	SD_BUS_METHOD("GetActions", "", "a(sss)", GetActions, kCall),
	SD_BUS_METHOD("DoAction", "i", "b", DoAction, kCall),
	SD_BUS_VTABLE_END,
};

} // namespace

const sd_bus_vtable* ActionTable()
{
	return kTable;
}

} // namespace accessibility
} // namespace kit
