// SPDX-License-Identifier: MIT
#include "server/x11/BusyCursor.h"

#include "support/Modules.h"

#include <xcb/xcb_cursor.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>

namespace kit {
namespace x11 {

namespace {

const char kName[] = "watch";

// libxcb-cursor, loaded with the first busy cursor: it and the four
// libraries under it (render, render-util, image, util) cost a start some
// 140 kB of resident pages, and most programs are never busy.
struct CursorLibrary {
	decltype(&xcb_cursor_context_new) contextNew = nullptr;
	decltype(&xcb_cursor_load_cursor) load = nullptr;
	decltype(&xcb_cursor_context_free) contextFree = nullptr;
};

// Null where the library or one of its functions is missing: then the
// window keeps its cursor.
const CursorLibrary* Cursors()
{
	static const CursorLibrary* const loaded = []() -> const CursorLibrary* {
		Library library("libxcb-cursor.so.0");
		static CursorLibrary cursors;
		const bool found = library.Find("xcb_cursor_context_new", &cursors.contextNew)
			&& library.Find("xcb_cursor_load_cursor", &cursors.load)
			&& library.Find("xcb_cursor_context_free", &cursors.contextFree);
		return found ? &cursors : nullptr;
	}();
	return loaded;
}

} // namespace

xcb_cursor_t BusyCursor::Get(xcb_connection_t* connection, const xcb_screen_t* screen)
{
	if (fTried)
		return fCursor;
	fTried = true;
	const CursorLibrary* cursors = Cursors();
	if (cursors == nullptr)
		return fCursor;
	xcb_cursor_context_t* context = nullptr;
	if (cursors->contextNew(connection, const_cast<xcb_screen_t*>(screen), &context) < 0)
		return fCursor;
	fCursor = cursors->load(context, kName);
	cursors->contextFree(context);
	if (fCursor == XCB_CURSOR_NONE)
		return fCursor;
	xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(
		connection, xcb_xfixes_query_version(connection, 2, 0), nullptr);
	if (version != nullptr && version->major_version >= 2)
		xcb_xfixes_set_cursor_name(connection, fCursor, uint16_t(strlen(kName)), kName);
	free(version);
	return fCursor;
}

void BusyCursor::Free(xcb_connection_t* connection)
{
	if (fCursor != XCB_CURSOR_NONE)
		xcb_free_cursor(connection, fCursor);
	fCursor = XCB_CURSOR_NONE;
	fTried = false;
}

} // namespace x11
} // namespace kit
