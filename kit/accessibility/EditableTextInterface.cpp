// SPDX-License-Identifier: MIT
// org.a11y.atspi.EditableText, on views whose text is editable. Each edit is
// done as the user would do it, by input on the path the screen's takes: a
// click to give the view the focus, the caret moved there with the keys,
// the text typed, the clipboard keys pressed. So the program sees what it
// sees from a user (its modification messages, characters it refuses) and
// nothing else can change its text. Offsets count characters. The program's
// own user only.
#include "accessibility/Service.h"

#include <InterfaceDefs.h>

#include <algorithm>

#include "render/Utf8.h"
#include "server/Keys.h"

namespace kit {
namespace accessibility {

namespace {

std::vector<std::string> Characters(const std::string& text)
{
	std::vector<std::string> characters;
	for (size_t i = 0; i < text.size();) {
		size_t length = Utf8SequenceLength(static_cast<unsigned char>(text[i]));
		if (length == 0 || i + length > text.size())
			length = 1;
		characters.push_back(text.substr(i, length));
		i += length;
	}
	return characters;
}

void AddKey(std::vector<InputEvent>* events, uint32 keysym, uint32 modifiers)
{
	InputEvent event;
	event.kind = InputEvent::kKeyDown;
	event.bytes = keys::BytesFor(keysym);
	event.key = keys::KeyCodeFor(keysym);
	event.modifiers = modifiers;
	events->push_back(event);
	event.kind = InputEvent::kKeyUp;
	events->push_back(event);
}

void AddText(std::vector<InputEvent>* events, const std::vector<std::string>& characters)
{
	for (const std::string& character : characters) {
		InputEvent event;
		event.kind = InputEvent::kKeyDown;
		event.bytes = character == "\r" ? std::string("\n") : character;
		event.modifiers = character.size() == 1 && keys::NeedsShift(character[0]) ? B_SHIFT_KEY : 0;
		events->push_back(event);
		event.kind = InputEvent::kKeyUp;
		events->push_back(event);
	}
}

// The view focused by a click, then the caret at the character `start`
// with the characters up to `end` selected.
std::vector<InputEvent> Reach(const Object& object, int32 start, int32 end)
{
	std::vector<InputEvent> events;
	InputEvent down;
	down.kind = InputEvent::kMouseDown;
	down.where = ClickPoint(object);
	down.buttons = B_PRIMARY_MOUSE_BUTTON;
	down.clicks = 1;
	InputEvent up = down;
	up.kind = InputEvent::kMouseUp;
	up.buttons = 0;
	events.push_back(down);
	events.push_back(up);
	const int32 count = int32(Characters(object.node->text).size());
	start = std::clamp(start, int32(0), count);
	end = std::clamp(end, start, count);
	AddKey(&events, keys::kXkHome, B_CONTROL_KEY);
	for (int32 i = 0; i < start; i++)
		AddKey(&events, keys::kXkRight, 0);
	for (int32 i = start; i < end; i++)
		AddKey(&events, keys::kXkRight, B_SHIFT_KEY);
	return events;
}

// The call's view, once the caller may change it; the events are sent and
// true replied, or the failure said.
int Edit(sd_bus_message* m, void* userdata, const Object& object,
	const std::vector<InputEvent>& events, sd_bus_error* error)
{
	Service* service = Service::Of(userdata);
	std::string failure;
	if (!service->inspector.Inject(object.window->id, events, &failure))
		return sd_bus_error_setf(error, SD_BUS_ERROR_FAILED, "%s", failure.c_str());
	return sd_bus_reply_method_return(m, "b", 1);
}

int Begin(sd_bus_message* m, void* userdata, Object* object, sd_bus_error* error)
{
	if (int r = Service::Of(userdata)->ResolveCall(m, object, error); r < 0)
		return r;
	if (int r = Service::Of(userdata)->CheckCaller(m, error); r < 0)
		return r;
	if (object->node == nullptr || !object->node->Has(kViewEditable)
		|| !object->node->Has(kViewEnabled))
		return sd_bus_reply_method_return(m, "b", 0) < 0 ? -1 : 1;
	return 0;
}

int SetTextContents(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Begin(m, userdata, &object, error); r != 0)
		return r < 0 ? r : 0;
	const char* text = nullptr;
	if (int r = sd_bus_message_read(m, "s", &text); r < 0)
		return r;
	const int32 count = int32(Characters(object.node->text).size());
	std::vector<InputEvent> events = Reach(object, 0, count);
	std::vector<std::string> characters = Characters(text);
	if (characters.empty())
		AddKey(&events, keys::kXkDelete, 0);
	AddText(&events, characters);
	return Edit(m, userdata, object, events, error);
}

int InsertText(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Begin(m, userdata, &object, error); r != 0)
		return r < 0 ? r : 0;
	int32_t position = 0, length = 0;
	const char* text = nullptr;
	if (int r = sd_bus_message_read(m, "isi", &position, &text, &length); r < 0)
		return r;
	std::vector<std::string> characters = Characters(text);
	if (length >= 0 && size_t(length) < characters.size())
		characters.resize(size_t(length));
	std::vector<InputEvent> events = Reach(object, position, position);
	AddText(&events, characters);
	return Edit(m, userdata, object, events, error);
}

// Deleting, cutting or copying the characters from start up to end.
int WithRange(sd_bus_message* m, void* userdata, sd_bus_error* error, uint32 keysym,
	uint32 modifiers, bool reply)
{
	Object object;
	if (int r = Begin(m, userdata, &object, error); r != 0)
		return r < 0 ? r : 0;
	int32_t start = 0, end = 0;
	if (int r = sd_bus_message_read(m, "ii", &start, &end); r < 0)
		return r;
	std::vector<InputEvent> events = Reach(object, std::min(start, end), std::max(start, end));
	if (std::min(start, end) < std::max(start, end))
		AddKey(&events, keysym, modifiers);
	std::string failure;
	if (!Service::Of(userdata)->inspector.Inject(object.window->id, events, &failure))
		return sd_bus_error_setf(error, SD_BUS_ERROR_FAILED, "%s", failure.c_str());
	return reply ? sd_bus_reply_method_return(m, "b", 1) : sd_bus_reply_method_return(m, "");
}

int DeleteText(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	return WithRange(m, userdata, error, keys::kXkDelete, 0, true);
}

int CutText(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	return WithRange(m, userdata, error, 'x', B_CONTROL_KEY, true);
}

int CopyText(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	return WithRange(m, userdata, error, 'c', B_CONTROL_KEY, false);
}

int PasteText(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Begin(m, userdata, &object, error); r != 0)
		return r < 0 ? r : 0;
	int32_t position = 0;
	if (int r = sd_bus_message_read(m, "i", &position); r < 0)
		return r;
	std::vector<InputEvent> events = Reach(object, position, position);
	AddKey(&events, 'v', B_CONTROL_KEY);
	return Edit(m, userdata, object, events, error);
}

const sd_bus_vtable kTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_METHOD("SetTextContents", "s", "b", SetTextContents, kCall),
	SD_BUS_METHOD("InsertText", "isi", "b", InsertText, kCall),
	SD_BUS_METHOD("CopyText", "ii", "", CopyText, kCall),
	SD_BUS_METHOD("CutText", "ii", "b", CutText, kCall),
	SD_BUS_METHOD("DeleteText", "ii", "b", DeleteText, kCall),
	SD_BUS_METHOD("PasteText", "i", "b", PasteText, kCall),
	SD_BUS_VTABLE_END,
};

} // namespace

const sd_bus_vtable* EditableTextTable()
{
	return kTable;
}

} // namespace accessibility
} // namespace kit
