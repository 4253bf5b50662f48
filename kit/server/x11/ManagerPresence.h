// SPDX-License-Identifier: MIT
// Whether a window manager runs on the screen: one holds the screen's
// manager selection (WM_S<screen>) as long as it manages it. Asked without
// waiting: each answer is taken once it has come, and the question is then
// asked anew, so that what a window is shown by is at most one window late
// and never costs a round trip.
#ifndef KIT_SERVER_X11_MANAGER_PRESENCE_H
#define KIT_SERVER_X11_MANAGER_PRESENCE_H

#include <xcb/xcb.h>

namespace kit {
namespace x11 {

class ManagerPresence {
public:
	// Names the selection, along with the connection's first requests.
	void Name(xcb_connection_t* connection, int screenNumber);
	// Asks for its owner, once the other first requests have been answered
	// (the name's answer came before theirs).
	void Ask();
	// Whether a manager held the screen when last answered. Until the first
	// answer, one is assumed (a window then waits for none).
	bool Managed();

private:
	xcb_connection_t* fConnection = nullptr;
	xcb_intern_atom_cookie_t fNaming = {};
	xcb_atom_t fSelection = XCB_ATOM_NONE;
	xcb_get_selection_owner_cookie_t fQuestion = {};
	bool fAsked = false;
	bool fManaged = true;
};

} // namespace x11
} // namespace kit

#endif
