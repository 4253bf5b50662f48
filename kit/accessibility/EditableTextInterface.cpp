// SPDX-License-Identifier: MIT
// org.a11y.atspi.EditableText, on views whose text is editable. Editing from
// outside is not offered yet: the program's own user is refused with false,
// any other user denied.
#include "accessibility/Service.h"

namespace kit {
namespace accessibility {

namespace {

// Copying would put the text on the clipboard, which the kit does not offer
// from outside: nothing happens.
int CopyText(sd_bus_message* m, void*, sd_bus_error*)
{
	return sd_bus_reply_method_return(m, "");
}

const sd_bus_vtable kTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_METHOD("SetTextContents", "s", "b", RefuseChange, kCall),
	SD_BUS_METHOD("InsertText", "isi", "b", RefuseChange, kCall),
	SD_BUS_METHOD("CopyText", "ii", "", CopyText, kCall),
	SD_BUS_METHOD("CutText", "ii", "b", RefuseChange, kCall),
	SD_BUS_METHOD("DeleteText", "ii", "b", RefuseChange, kCall),
	SD_BUS_METHOD("PasteText", "i", "b", RefuseChange, kCall),
	SD_BUS_VTABLE_END,
};

} // namespace

const sd_bus_vtable* EditableTextTable()
{
	return kTable;
}

} // namespace accessibility
} // namespace kit
