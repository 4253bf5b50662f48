// SPDX-License-Identifier: MIT
#include "server/x11/Clipboard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kit {
namespace x11 {

namespace {

// Text above this goes in INCR steps of this size, well below any server's
// largest request.
constexpr size_t kChunk = 64 * 1024;

// Waits for the reply, so each call costs a round trip; XCB_NONE stands for a failed one.
xcb_atom_t Intern(xcb_connection_t* connection, const char* name)
{
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
		connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
	if (reply == nullptr)
		return XCB_NONE;
	xcb_atom_t atom = reply->atom;
	free(reply);
	return atom;
}

} // namespace

Clipboard::Clipboard(Globals& globals)
	: fGlobals(globals)
{
}

// Made at the first copy or paste: a program that never uses the clipboard
// asks the X server for nothing.
bool Clipboard::Ready()
{
	// The window is created last in here, so its id doubles as the sign that setup finished; a
	// failed attempt is tried again at the next call.
	if (fWindow != XCB_NONE)
		return true;
	xcb_connection_t* connection = fGlobals.connection;
	if (connection == nullptr || fGlobals.screen == nullptr)
		return false;
	fClipboard = Intern(connection, "CLIPBOARD");
	fTargets = Intern(connection, "TARGETS");
	fText = fGlobals.atoms.utf8String;
	fPlain = Intern(connection, "text/plain;charset=utf-8");
	fIncr = Intern(connection, "INCR");
	fProperty = Intern(connection, "_KIT_CLIPBOARD");
	if (fClipboard == XCB_NONE || fProperty == XCB_NONE)
		return false;
	fWindow = xcb_generate_id(connection);
	// Property events on this window announce each piece of an incoming INCR transfer; without
	// them such a paste would never advance.
	const uint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
	xcb_create_window(connection, XCB_COPY_FROM_PARENT, fWindow, fGlobals.screen->root, -1, -1, 1,
		1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
	return true;
}

void Clipboard::Own(const std::string& text)
{
	if (!Ready())
		return;
	// The server records only which window owns the selection, so the text has to stay here for
	// Answer to serve later.
	fText8 = text;
	fOwned = true;
	xcb_set_selection_owner(fGlobals.connection, fWindow, fClipboard, XCB_CURRENT_TIME);
	xcb_flush(fGlobals.connection);
}

// Answers at once when the selection is ours or has no owner; otherwise the reply is queued until
// Converted or PropertyChanged calls Finish.
void Clipboard::Request(ClipboardReply reply)
{
	if (!Ready()) {
		reply(ClipboardAnswer::kOurs, {});
		return;
	}
	xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
		fGlobals.connection, xcb_get_selection_owner(fGlobals.connection, fClipboard), nullptr);
	xcb_window_t ownerWindow = owner != nullptr ? owner->owner : XCB_NONE;
	free(owner);
	// No conversion is asked of ourselves: the caller is told the clipboard is its own and gets an
	// empty text.
	if (ownerWindow == fWindow) {
		reply(ClipboardAnswer::kOurs, {});
		return;
	}
	if (ownerWindow == XCB_NONE) {
		reply(fOwned ? ClipboardAnswer::kOurs : ClipboardAnswer::kNone, {});
		return;
	}
	// Queued before the size check: the first paste makes the size 1 and starts the conversion, a
	// second makes it 2 and just waits.
	fWaiting.push_back(std::move(reply));
	if (fWaiting.size() > 1)
		return; // one conversion answers them all
	xcb_convert_selection(
		fGlobals.connection, fWindow, fClipboard, fText, fProperty, XCB_CURRENT_TIME);
	xcb_flush(fGlobals.connection);
}

bool Clipboard::Handle(const xcb_generic_event_t* event)
{
	if (fWindow == XCB_NONE)
		return false;
	// The mask drops the bit that marks events sent by another client, as SelectionNotify is: 159
	// becomes 31.
	switch (event->response_type & 0x7f) {
		case XCB_SELECTION_REQUEST:
			Answer(reinterpret_cast<const xcb_selection_request_event_t*>(event));
			return true;
		case XCB_SELECTION_CLEAR:
			if (reinterpret_cast<const xcb_selection_clear_event_t*>(event)->owner != fWindow)
				return false;
			fOwned = false;
			fText8.clear();
			return true;
		case XCB_SELECTION_NOTIFY:
		{
			auto notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
			if (notify->requestor != fWindow)
				return false;
			Converted(notify);
			return true;
		}
		case XCB_PROPERTY_NOTIFY:
			// Run for other windows too, since outgoing transfers wait on the requestors'
			// properties; only events of our own window are reported as handled.
			PropertyChanged(reinterpret_cast<const xcb_property_notify_event_t*>(event));
			return reinterpret_cast<const xcb_property_notify_event_t*>(event)->window == fWindow;
	}
	return false;
}

void Clipboard::Answer(const xcb_selection_request_event_t* request)
{
	xcb_connection_t* connection = fGlobals.connection;
	xcb_selection_notify_event_t notify{};
	notify.response_type = XCB_SELECTION_NOTIFY;
	notify.time = request->time;
	notify.requestor = request->requestor;
	notify.selection = request->selection;
	notify.target = request->target;
	// Obsolete clients name no property: the target is the property then.
	xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
	// XCB_NONE tells the requestor it was refused; this stands unless a branch below writes the
	// property.
	notify.property = XCB_NONE;
	if (fOwned && request->selection == fClipboard && request->owner == fWindow) {
		if (request->target == fTargets) {
			const xcb_atom_t targets[] = {fTargets, fText, fPlain, XCB_ATOM_STRING};
			xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property,
				XCB_ATOM_ATOM, 32, 4, targets);
			notify.property = property;
		} else if (request->target == fText || request->target == fPlain
			|| request->target == XCB_ATOM_STRING) {
			if (fText8.size() <= kChunk) {
				xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property,
					request->target, 8, uint32(fText8.size()), fText8.data());
			} else {
				// Large text in steps: the requestor deletes the property
				// for each next one.
				const uint32 size = uint32(fText8.size());
				const uint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
				// The requestor's window belongs to another client, so its property deletions
				// reach us only once selected for. This comes before the property is written, so
				// that the first deletion isn't missed.
				xcb_change_window_attributes(
					connection, request->requestor, XCB_CW_EVENT_MASK, &events);
				// Holds just the total size; the text itself starts in PropertyChanged, when the
				// requestor deletes this.
				xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property,
					fIncr, 32, 1, &size);
				fOutgoing.push_back({request->requestor, property, request->target, 0});
			}
			notify.property = property;
		}
	}
	// Sent after the property is written, so the requestor finds the data in place when it is
	// notified.
	xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
		reinterpret_cast<const char*>(&notify));
	xcb_flush(connection);
}

// Appends to `out` and returns true whenever a reply came, even if nothing was appended because
// the value is empty or not in 8-bit units. The length counts 4-byte units, enough to take the
// whole value at once, which the server requires before it honours `remove`.
bool Clipboard::ReadProperty(std::string* out, xcb_atom_t* type, bool remove)
{
	xcb_get_property_reply_t* reply = xcb_get_property_reply(fGlobals.connection,
		xcb_get_property(
			fGlobals.connection, remove, fWindow, fProperty, XCB_GET_PROPERTY_TYPE_ANY, 0, ~0u / 4),
		nullptr);
	if (reply == nullptr)
		return false;
	*type = reply->type;
	const int length = xcb_get_property_value_length(reply);
	if (reply->format == 8 && length > 0)
		out->append(static_cast<const char*>(xcb_get_property_value(reply)), size_t(length));
	free(reply);
	return true;
}

void Clipboard::Converted(const xcb_selection_notify_event_t* notify)
{
	if (fWaiting.empty())
		return;
	if (notify->property == XCB_NONE) {
		Finish(ClipboardAnswer::kNone);
		return;
	}
	std::string text;
	xcb_atom_t type = XCB_NONE;
	// Read without removing, because the type must be known first: for INCR the deletion is the
	// signal to start sending.
	if (!ReadProperty(&text, &type, false)) {
		Finish(ClipboardAnswer::kNone);
		return;
	}
	if (type == fIncr) {
		// The owner sends the text in steps, each after we delete the last.
		fIncoming = true;
		fReceived.clear();
		xcb_delete_property(fGlobals.connection, fWindow, fProperty);
		xcb_flush(fGlobals.connection);
		return;
	}
	xcb_delete_property(fGlobals.connection, fWindow, fProperty);
	fReceived = std::move(text);
	Finish(ClipboardAnswer::kText);
}

void Clipboard::PropertyChanged(const xcb_property_notify_event_t* event)
{
	xcb_connection_t* connection = fGlobals.connection;
	// Our own deletions raise events here as well, and the new-value test passes over them.
	// Outside an INCR transfer a new value is left to Converted.
	if (event->window == fWindow && fIncoming && event->atom == fProperty
		&& event->state == XCB_PROPERTY_NEW_VALUE) {
		std::string piece;
		xcb_atom_t type = XCB_NONE;
		// Removing the piece as it is read asks the owner for the next; an empty piece marks the
		// end.
		if (!ReadProperty(&piece, &type, true) || piece.empty()) {
			fIncoming = false;
			Finish(ClipboardAnswer::kText);
			return;
		}
		fReceived += piece;
		xcb_flush(connection);
		return;
	}
	if (event->state != XCB_PROPERTY_DELETE)
		return;
	for (auto it = fOutgoing.begin(); it != fOutgoing.end(); ++it) {
		if (it->window != event->window || it->property != event->atom)
			continue;
		const size_t left = it->sent < fText8.size() ? fText8.size() - it->sent : 0;
		// 150000 bytes go as 65536, 65536, 18928 and then 0, one step for each deletion.
		const size_t step = std::min(left, kChunk);
		xcb_change_property(connection, XCB_PROP_MODE_REPLACE, it->window, it->property, it->type,
			8, uint32(step), fText8.data() + it->sent);
		it->sent += step;
		// The empty step last says the transfer is done.
		if (step == 0)
			fOutgoing.erase(it);
		xcb_flush(connection);
		return;
	}
}

void Clipboard::Finish(ClipboardAnswer answer)
{
	std::vector<ClipboardReply> waiting;
	// The queue is emptied before any reply runs, so one that calls Request again starts a new
	// conversion instead of changing the list being walked.
	waiting.swap(fWaiting);
	std::string text = std::move(fReceived);
	// A moved-from string has no guaranteed content, so it is cleared for the next transfer.
	fReceived.clear();
	for (ClipboardReply& reply : waiting)
		reply(answer, text);
}

} // namespace x11
} // namespace kit
