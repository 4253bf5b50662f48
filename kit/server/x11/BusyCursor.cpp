// SPDX-License-Identifier: MIT
#include "server/x11/BusyCursor.h"

#include <xcb/xcb_cursor.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>

namespace kit {
namespace x11 {

namespace {

const char kName[] = "watch";

} // namespace

xcb_cursor_t BusyCursor::Get(xcb_connection_t* connection, const xcb_screen_t* screen)
{
	if (fTried)
		return fCursor;
	fTried = true;
	xcb_cursor_context_t* context = nullptr;
	if (xcb_cursor_context_new(connection, const_cast<xcb_screen_t*>(screen), &context) < 0)
		return fCursor;
	fCursor = xcb_cursor_load_cursor(context, kName);
	xcb_cursor_context_free(context);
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
