// SPDX-License-Identifier: MIT
// What every part of the X11 backend shares: the connection and screen it
// draws on, the atoms it names things by, and where its events go. Filled
// by the backend as it opens; read by its windows, input and upload.
#ifndef KIT_SERVER_X11_GLOBALS_H
#define KIT_SERVER_X11_GLOBALS_H

#include <SupportDefs.h>

#include "server/x11/Atoms.h"

#include <xcb/xcb.h>

#include <string>

namespace kit {

class BackendHost;

namespace x11 {

class BusyCursor;

struct Globals {
	xcb_connection_t* connection = nullptr;
	const xcb_screen_t* screen = nullptr;
	Atoms atoms;
	xcb_gcontext_t gc = 0; // draws images, and makes no exposures
	BackendHost* host = nullptr;
	float scale = 1; // pixels a unit
	bool sync = false; // the server counts resizes' frames for the window manager
	std::string instance; // the program, as WM_CLASS names it
	std::string machineName; // the host the program runs on, for WM_CLIENT_MACHINE
	bool ownDecorations = false; // KIT_DECORATIONS=beos: the kit draws tabs and borders
	bool shape = false; // the server cuts windows to a shape (XShape)
	BusyCursor* busyCursor = nullptr;
};

} // namespace x11
} // namespace kit

#endif
