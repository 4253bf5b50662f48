// SPDX-License-Identifier: MIT
// org.a11y.atspi.Image: a view that shows a picture; the picture fills it.
#include "accessibility/Service.h"

namespace kit {
namespace accessibility {

namespace {

// A property getter appends exactly one value of the type its table row declares, here one string.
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

// The three geometry methods share the Component handlers, so the picture's rectangle is the
// view's. The getters ignore their userdata, so the properties' offsets stay 0.
const sd_bus_vtable kTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_PROPERTY("ImageDescription", "s", EmptyString, 0, 0),
	SD_BUS_PROPERTY("ImageLocale", "s", Locale, 0, 0),
	SD_BUS_METHOD("GetImageExtents", "u", "(iiii)", ReplyExtents, kCall),
	SD_BUS_METHOD("GetImagePosition", "u", "ii", ReplyPosition, kCall),
	SD_BUS_METHOD("GetImageSize", "", "ii", ReplySize, kCall),
	SD_BUS_VTABLE_END,
};

} // namespace

const sd_bus_vtable* ImageTable()
{
	return kTable;
}

} // namespace accessibility
} // namespace kit
