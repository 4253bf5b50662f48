// SPDX-License-Identifier: MIT
// org.a11y.atspi.Selection, on views whose children are selectable (a list,
// a menu): which of them are selected. Changing the selection from outside
// is not offered yet: refused to the program's own user, denied to others.
#include "accessibility/Service.h"

namespace kit {
namespace accessibility {

namespace {

// A property getter is handed the path itself rather than a call message, hence Resolve and not
// ResolveCall.
int NSelectedChildren(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
	void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->Resolve(path, &object, error); r < 0)
		return r;
	return sd_bus_message_append(
		reply, "i", int32(SelectedChildren(service->snapshot, object).size()));
}

// The index counts the selected children only: with children A, B and C and just C selected, 0
// gives C and 1 is already out of range.
int GetSelectedChild(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->ResolveCall(m, &object, error); r < 0)
		return r;
	int32_t index = 0;
	if (int r = sd_bus_message_read(m, "i", &index); r < 0)
		return r;
	const std::vector<Object> selected = SelectedChildren(service->snapshot, object);
	// An index out of range is answered with the null reference, not with an error.
	if (index < 0 || size_t(index) >= selected.size())
		return service->ReplyReference(m, Object());
	return service->ReplyReference(m, selected[index]);
}

// Here the index counts all the children, unlike in GetSelectedChild: with only the third of three
// selected, 2 gives true and 0 gives false.
int IsChildSelected(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->ResolveCall(m, &object, error); r < 0)
		return r;
	int32_t index = 0;
	if (int r = sd_bus_message_read(m, "i", &index); r < 0)
		return r;
	const Object child = ChildAt(service->snapshot, object, index);
	// ChildAt gives none past the end; testing the child first keeps its node from being read
	// then, and the answer is false.
	return sd_bus_reply_method_return(m, "b", child && child.node->Has(kViewSelected));
}

// The signature strings must agree with what each handler reads and appends, as the compiler does
// not check them.
const sd_bus_vtable kTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_PROPERTY("NSelectedChildren", "i", NSelectedChildren, 0, 0),
	SD_BUS_METHOD("GetSelectedChild", "i", "(so)", GetSelectedChild, kCall),
	SD_BUS_METHOD("IsChildSelected", "i", "b", IsChildSelected, kCall),
	SD_BUS_METHOD("SelectChild", "i", "b", RefuseChange, kCall),
	SD_BUS_METHOD("DeselectSelectedChild", "i", "b", RefuseChange, kCall),
	SD_BUS_METHOD("DeselectChild", "i", "b", RefuseChange, kCall),
	SD_BUS_METHOD("SelectAll", "", "b", RefuseChange, kCall),
	SD_BUS_METHOD("ClearSelection", "", "b", RefuseChange, kCall),
	SD_BUS_VTABLE_END,
};

} // namespace

const sd_bus_vtable* SelectionTable()
{
	return kTable;
}

} // namespace accessibility
} // namespace kit
