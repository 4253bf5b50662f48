// SPDX-License-Identifier: MIT
// org.a11y.atspi.Text: the text a view offers to read. Offsets count
// characters, as AT-SPI2 has them; the view's own count bytes of UTF-8.
#include "accessibility/Service.h"

#include <algorithm>

namespace kit {
namespace accessibility {

namespace {

int CharacterCountProperty(sd_bus*, const char* path, const char*, const char*,
	sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->Resolve(path, &object, error); r < 0)
		return r;
	return sd_bus_message_append(reply, "i", CharacterCount(TextOf(object)));
}

int CaretOffset(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
	void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->Resolve(path, &object, error); r < 0)
		return r;
	// CaretOf's -1 for no caret is sent as 0, the same answer as for a caret at the start.
	return sd_bus_message_append(reply, "i", std::max(0, CaretOf(object)));
}

int GetText(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	int32_t start = 0, end = 0;
	if (int r = sd_bus_message_read(m, "ii", &start, &end); r < 0)
		return r;
	// Start and end are characters, and an end of -1 reads to the end. For "né!", 0 and 2 give
	// "né", which is three bytes.
	return sd_bus_reply_method_return(m, "s", Characters(TextOf(object), start, end).c_str());
}

// The code point of one character of UTF-8, 0 for none.
int32_t CodePoint(const std::string& character)
{
	if (character.empty())
		return 0;
	// Plain char may be signed; unsigned keeps a lead byte such as 0xC3 from turning negative when
	// widened.
	const unsigned char lead = character[0];
	const int extra = int(character.size()) - 1;
	// The longer the character, the fewer bits its lead byte carries: the mask is 0x1f for two
	// bytes, 0x0f for three, 0x07 for four. Each following byte then adds six bits. For "é" (0xC3
	// 0xA9), 0xC3 & 0x1f is 3, and 3 << 6 | 0x29 is 233, U+00E9. This relies on being given
	// exactly one whole character.
	int32_t code = extra == 0 ? lead : lead & (0x3f >> extra);
	for (int i = 1; i <= extra; i++)
		code = (code << 6) | (character[i] & 0x3f);
	return code;
}

int GetCharacterAtOffset(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	int32_t offset = 0;
	if (int r = sd_bus_message_read(m, "i", &offset); r < 0)
		return r;
	// A negative offset gives an empty string, which CodePoint turns into 0.
	const std::string character =
		offset < 0 ? std::string() : Characters(TextOf(object), offset, offset + 1);
	return sd_bus_reply_method_return(m, "i", CodePoint(character));
}

// A character by itself; any larger piece is the whole text, which a label
// shows as one.
int GetStringAtOffset(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	int32_t offset = 0;
	uint32_t granularity = 0;
	if (int r = sd_bus_message_read(m, "iu", &offset, &granularity); r < 0)
		return r;
	const std::string text = TextOf(object);
	const int32 count = CharacterCount(text);
	// The offset just past the last character counts as outside too, so an empty text always ends
	// here.
	if (offset < 0 || offset >= count)
		return sd_bus_reply_method_return(m, "sii", "", 0, 0);
	// For the text "abc" and offset 1, granularity 0 answers "b", 1, 2; any other answers "abc",
	// 0, 3.
	if (granularity == 0)
		return sd_bus_reply_method_return(
			m, "sii", Characters(text, offset, offset + 1).c_str(), offset, offset + 1);
	return sd_bus_reply_method_return(m, "sii", text.c_str(), 0, count);
}

int GetNSelections(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	int32 start = 0, end = 0;
	// A view has one selection at most, so the count is 0 or 1. The bounds are asked for only
	// because SelectionOf fills them in.
	return sd_bus_reply_method_return(m, "i", SelectionOf(object, &start, &end) ? 1 : 0);
}

int GetSelection(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	int32_t index = 0;
	if (int r = sd_bus_message_read(m, "i", &index); r < 0)
		return r;
	int32 start = 0, end = 0;
	// With one selection at most, 0 is the only index that can name it. Any other index, or no
	// selection, is answered with the empty range 0, 0 rather than an error.
	if (index != 0 || !SelectionOf(object, &start, &end))
		start = end = 0;
	return sd_bus_reply_method_return(m, "ii", start, end);
}

int GetTextAttributes(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	int32_t offset = 0;
	if (int r = sd_bus_message_read(m, "i", &offset); r < 0)
		return r;
	// The first 0 is the number of entries in the dictionary, so no attributes follow it. The
	// other two numbers are the range they hold for, the whole text, whatever the offset asked
	// about.
	return sd_bus_reply_method_return(m, "a{ss}ii", 0, 0, CharacterCount(TextOf(object)));
}

// The answer is the same for every object, so the path is not resolved here.
int GetDefaultAttributes(sd_bus_message* m, void*, sd_bus_error*)
{
	return sd_bus_reply_method_return(m, "a{ss}", 0);
}

// GetStringAtOffset and GetTextAtOffset share one handler, so a change to how it reads its second
// argument affects both. The methods that would move the caret or the selection all go to
// RefuseChange.
const sd_bus_vtable kTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_PROPERTY("CharacterCount", "i", CharacterCountProperty, 0, 0),
	SD_BUS_PROPERTY("CaretOffset", "i", CaretOffset, 0, 0),
	SD_BUS_METHOD("GetText", "ii", "s", GetText, kCall),
	SD_BUS_METHOD("GetCharacterAtOffset", "i", "i", GetCharacterAtOffset, kCall),
	SD_BUS_METHOD("GetStringAtOffset", "iu", "sii", GetStringAtOffset, kCall),
	SD_BUS_METHOD("GetTextAtOffset", "iu", "sii", GetStringAtOffset, kCall),
	SD_BUS_METHOD("SetCaretOffset", "i", "b", RefuseChange, kCall),
	SD_BUS_METHOD("GetNSelections", "", "i", GetNSelections, kCall),
	SD_BUS_METHOD("GetSelection", "i", "ii", GetSelection, kCall),
	SD_BUS_METHOD("AddSelection", "ii", "b", RefuseChange, kCall),
	SD_BUS_METHOD("RemoveSelection", "i", "b", RefuseChange, kCall),
	SD_BUS_METHOD("SetSelection", "iii", "b", RefuseChange, kCall),
	SD_BUS_METHOD("GetAttributes", "i", "a{ss}ii", GetTextAttributes, kCall),
	SD_BUS_METHOD("GetDefaultAttributes", "", "a{ss}", GetDefaultAttributes, kCall),
	SD_BUS_VTABLE_END,
};

} // namespace

const sd_bus_vtable* TextTable()
{
	return kTable;
}

} // namespace accessibility
} // namespace kit
