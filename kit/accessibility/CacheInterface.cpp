// SPDX-License-Identifier: MIT
// org.a11y.atspi.Cache, at /org/a11y/atspi/cache: clients ask for every
// object at once; ours are made on demand from the snapshot, so they are
// asked one by one.
#include "accessibility/Service.h"

namespace kit {
namespace accessibility {

namespace {

int GetItems(sd_bus_message* m, void*, sd_bus_error*)
{
	return sd_bus_reply_method_return(m, "a((so)(so)(so)iiassusau)", 0);
}

const sd_bus_vtable kTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_METHOD("GetItems", "", "a((so)(so)(so)iiassusau)", GetItems, kCall),
	SD_BUS_VTABLE_END,
};

} // namespace

const sd_bus_vtable* CacheTable()
{
	return kTable;
}

} // namespace accessibility
} // namespace kit
