// SPDX-License-Identifier: MIT
#include "accessibility/Service.h"

namespace kit {
namespace accessibility {

int Service::Resolve(const char* path, Object* object, sd_bus_error* error) const
{
	*object = Find(snapshot, path != nullptr ? path : "");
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

void Service::Forget()
{
	uniqueName.clear();
}

int RefuseChange(sd_bus_message* call, void*, sd_bus_error*)
{
	return sd_bus_reply_method_return(call, "b", 0);
}

const std::vector<ServedInterface>& ServedInterfaces()
{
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
