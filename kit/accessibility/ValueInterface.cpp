// SPDX-License-Identifier: MIT
// org.a11y.atspi.Value, on views with a value in a range (a slider, a
// progress bar), as they describe it. Setting it from outside is not
// offered yet: refused to the program's own user, denied to any other.
#include "accessibility/Service.h"

namespace kit {
namespace accessibility {

namespace {

// One of the view's value's numbers.
template <double ViewValue::*kField>
int Number(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
	void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->Resolve(path, &object, error); r < 0)
		return r;
	const double number = object.kind == Object::kViewObject ? object.node->value.*kField : 0;
	return sd_bus_message_append(reply, "d", number);
}

int SetCurrentValue(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
	void* userdata, sd_bus_error* error)
{
	if (int r = Service::Of(userdata)->CheckCaller(value, error); r < 0)
		return r;
	return sd_bus_error_setf(
		error, SD_BUS_ERROR_NOT_SUPPORTED, "the value is set by the user at the view itself");
}

const sd_bus_vtable kTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_PROPERTY("MinimumValue", "d", Number<&ViewValue::minimum>, 0, 0),
	SD_BUS_PROPERTY("MaximumValue", "d", Number<&ViewValue::maximum>, 0, 0),
	SD_BUS_PROPERTY("MinimumIncrement", "d", Number<&ViewValue::increment>, 0, 0),
	SD_BUS_WRITABLE_PROPERTY(
		"CurrentValue", "d", Number<&ViewValue::current>, SetCurrentValue, 0, 0),
	SD_BUS_VTABLE_END,
};

} // namespace

const sd_bus_vtable* ValueTable()
{
	return kTable;
}

} // namespace accessibility
} // namespace kit
