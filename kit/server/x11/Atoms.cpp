// SPDX-License-Identifier: MIT
#include "server/x11/Atoms.h"

#include <cstdlib>
#include <cstring>

namespace kit {
namespace x11 {

// Resolves a table of atom names to the server's numbers, writing each result through the member
// pointer in its row. The replies are matched to the rows by index alone, so a new atom needs one
// row here and one member in the struct. A name whose reply is missing leaves its member untouched
// and turns the result false.
bool Atoms::Intern(xcb_connection_t* connection)
{
	struct Named {
		const char* name;
		xcb_atom_t* atom;
	};
	const Named named[] = {
		{"UTF8_STRING", &utf8String},
		{"WM_PROTOCOLS", &wmProtocols},
		{"WM_DELETE_WINDOW", &wmDeleteWindow},
		{"_NET_WM_PING", &netWmPing},
		{"_NET_WM_NAME", &netWmName},
		{"_NET_WM_PID", &netWmPid},
		{"_NET_WM_WINDOW_TYPE", &netWmWindowType},
		{"_NET_WM_WINDOW_TYPE_NORMAL", &netWmWindowTypeNormal},
		{"_NET_WM_WINDOW_TYPE_DIALOG", &netWmWindowTypeDialog},
		{"_NET_WM_WINDOW_TYPE_POPUP_MENU", &netWmWindowTypePopupMenu},
		{"_NET_WM_STATE", &netWmState},
		{"_NET_WM_STATE_MODAL", &netWmStateModal},
		{"_NET_WM_STATE_ABOVE", &netWmStateAbove},
		{"_NET_ACTIVE_WINDOW", &netActiveWindow},
		{"_NET_SUPPORTING_WM_CHECK", &netSupportingWmCheck},
		{"_MOTIF_WM_HINTS", &motifWmHints},
		{"_NET_WM_SYNC_REQUEST", &netWmSyncRequest},
		{"_NET_WM_SYNC_REQUEST_COUNTER", &netWmSyncRequestCounter},
		{"_NET_WM_ICON", &netWmIcon},
		{"_NET_WM_MOVERESIZE", &netWmMoveResize},
		{"_NET_WM_STATE_MAXIMIZED_VERT", &netWmStateMaximizedVert},
		{"_NET_WM_STATE_MAXIMIZED_HORZ", &netWmStateMaximizedHorz},
	};
	const size_t count = sizeof(named) / sizeof(named[0]);
	xcb_intern_atom_cookie_t cookies[count];
	// Passing 0 for only-if-exists makes the server create a name it doesn't know yet.
	for (size_t i = 0; i < count; i++)
		cookies[i] = xcb_intern_atom(connection, 0, uint16_t(strlen(named[i].name)), named[i].name);
	bool all = true;
	for (size_t i = 0; i < count; i++) {
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
		if (reply == nullptr) {
			// Going on rather than returning collects and frees the replies still due.
			all = false;
			continue;
		}
		*named[i].atom = reply->atom;
		free(reply);
	}
	return all;
}

} // namespace x11
} // namespace kit
