// SPDX-License-Identifier: MIT
// The atoms the backend names windows' properties and messages by, interned
// once when it opens (all requests first, then the replies: one round trip).
#ifndef KIT_SERVER_X11_ATOMS_H
#define KIT_SERVER_X11_ATOMS_H

#include <xcb/xcb.h>

namespace kit {
namespace x11 {

struct Atoms {
	xcb_atom_t utf8String = XCB_ATOM_NONE;
	xcb_atom_t wmProtocols = XCB_ATOM_NONE;
	xcb_atom_t wmDeleteWindow = XCB_ATOM_NONE;
	xcb_atom_t netWmPing = XCB_ATOM_NONE;
	xcb_atom_t netWmName = XCB_ATOM_NONE;
	xcb_atom_t netWmPid = XCB_ATOM_NONE;
	xcb_atom_t netWmWindowType = XCB_ATOM_NONE;
	xcb_atom_t netWmWindowTypeNormal = XCB_ATOM_NONE;
	xcb_atom_t netWmWindowTypeDialog = XCB_ATOM_NONE;
	xcb_atom_t netWmWindowTypePopupMenu = XCB_ATOM_NONE;
	xcb_atom_t netWmState = XCB_ATOM_NONE;
	xcb_atom_t netWmStateModal = XCB_ATOM_NONE;
	xcb_atom_t netWmStateAbove = XCB_ATOM_NONE;
	xcb_atom_t netActiveWindow = XCB_ATOM_NONE;
	xcb_atom_t netSupportingWmCheck = XCB_ATOM_NONE;
	xcb_atom_t motifWmHints = XCB_ATOM_NONE;
	xcb_atom_t netWmSyncRequest = XCB_ATOM_NONE;
	xcb_atom_t netWmSyncRequestCounter = XCB_ATOM_NONE;
	xcb_atom_t netWmIcon = XCB_ATOM_NONE;
	xcb_atom_t netWmMoveResize = XCB_ATOM_NONE;
	xcb_atom_t netWmStateMaximizedVert = XCB_ATOM_NONE;
	xcb_atom_t netWmStateMaximizedHorz = XCB_ATOM_NONE;

	// False when the connection broke on the way.
	bool Intern(xcb_connection_t* connection);
};

} // namespace x11
} // namespace kit

#endif
