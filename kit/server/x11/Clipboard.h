// SPDX-License-Identifier: MIT
// The desktop's CLIPBOARD selection: the program owns it after a copy and
// answers other clients' requests (TARGETS, UTF8_STRING, STRING, text/plain;
// large text in INCR steps); a paste converts another owner's selection to
// UTF-8 text into a property of an unmapped window of its own, following
// INCR transfers. Everything on the server thread.
#ifndef KIT_SERVER_X11_CLIPBOARD_H
#define KIT_SERVER_X11_CLIPBOARD_H

#include "server/Backend.h"
#include "server/x11/Globals.h"

#include <map>
#include <string>
#include <vector>

namespace kit {
namespace x11 {

class Clipboard {
public:
	explicit Clipboard(Globals& globals);

	void Own(const std::string& text);
	void Request(ClipboardReply reply);
	// Selection and property events; false for one that is not the clipboard's.
	bool Handle(const xcb_generic_event_t* event);

private:
	bool Ready();
	void Answer(const xcb_selection_request_event_t* request);
	void Converted(const xcb_selection_notify_event_t* notify);
	void PropertyChanged(const xcb_property_notify_event_t* event);
	void Finish(ClipboardAnswer answer);
	bool ReadProperty(std::string* out, xcb_atom_t* type, bool remove);

	Globals& fGlobals;
	xcb_window_t fWindow = XCB_NONE;
	xcb_atom_t fClipboard = XCB_NONE, fTargets = XCB_NONE, fText = XCB_NONE, fPlain = XCB_NONE,
			   fIncr = XCB_NONE, fProperty = XCB_NONE;
	bool fOwned = false;
	std::string fText8;
	// A paste on its way: the reply waiting, and an INCR transfer's text.
	std::vector<ClipboardReply> fWaiting;
	bool fIncoming = false;
	std::string fReceived;
	// INCR transfers to other clients: the rest of the text for each
	// requestor's property.
	struct Outgoing {
		xcb_window_t window;
		xcb_atom_t property;
		xcb_atom_t type;
		size_t sent;
	};
	std::vector<Outgoing> fOutgoing;
};

} // namespace x11
} // namespace kit

#endif
