// SPDX-License-Identifier: MIT
#include "server/x11/ManagerPresence.h"

#include <xcb/xcbext.h>

#include <cstdlib>
#include <string>

namespace kit {
namespace x11 {

// Learns whether a screen's manager selection has an owner through requests whose replies are
// picked up later. Name sends for the atom, Ask waits for that atom once and sends the owner
// question, and Managed polls for the answer, then asks again. Name has to run first, since Ask
// uses its connection and cookie.
void ManagerPresence::Name(xcb_connection_t* connection, int screenNumber)
{
	fConnection = connection;
	const std::string name = "WM_S" + std::to_string(screenNumber);
	fNaming = xcb_intern_atom(connection, 0, uint16_t(name.size()), name.data());
}

void ManagerPresence::Ask()
{
	if (fSelection == XCB_ATOM_NONE) {
		xcb_intern_atom_reply_t* named = xcb_intern_atom_reply(fConnection, fNaming, nullptr);
		if (named == nullptr)
			return;
		fSelection = named->atom;
		free(named);
	}
	fQuestion = xcb_get_selection_owner(fConnection, fSelection);
	fAsked = true;
}

bool ManagerPresence::Managed()
{
	if (!fAsked)
		return fManaged;
	void* reply = nullptr;
	xcb_generic_error_t* error = nullptr;
	if (xcb_poll_for_reply(fConnection, fQuestion.sequence, &reply, &error) == 0)
		return fManaged;
	fAsked = false;
	// An error in place of a reply leaves the last answer standing.
	if (reply != nullptr)
		fManaged = static_cast<xcb_get_selection_owner_reply_t*>(reply)->owner != XCB_NONE;
	free(reply);
	free(error);
	Ask();
	return fManaged;
}

} // namespace x11
} // namespace kit
