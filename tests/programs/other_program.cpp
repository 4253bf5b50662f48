// SPDX-License-Identifier: MIT
// A window of some other program on the desktop, for the tests to raise over
// the kit's windows: one plain window of a single colour (the X server paints
// it from its background), in the middle of the screen, until its window
// manager closes it or the test ends it.
//   other-x11-program [TITLE]

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* kDefaultTitle = "Another program";
const char kClass[] = "otherprogram\0OtherProgram";
const uint32_t kColour = 0x30a070; // a green no window of the kit's shows
const uint16_t kWidth = 400, kHeight = 300;

xcb_atom_t Intern(xcb_connection_t* connection, const char* name)
{
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
		connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
	const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
	free(reply);
	return atom;
}

} // namespace

int main(int argc, char** argv)
{
	const std::string title = argc > 1 ? argv[1] : kDefaultTitle;
	int screenNumber = 0;
	xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
	if (xcb_connection_has_error(connection))
		return 1;
	xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
	for (int i = 0; i < screenNumber && screens.rem > 0; i++)
		xcb_screen_next(&screens);
	const xcb_screen_t* screen = screens.data;

	const xcb_window_t window = xcb_generate_id(connection);
	const uint32_t values[] = {kColour, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
	xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
		int16_t((screen->width_in_pixels - kWidth) / 2),
		int16_t((screen->height_in_pixels - kHeight) / 2), kWidth, kHeight, 0,
		XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
		values);
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
		XCB_ATOM_STRING, 8, uint32_t(title.size()), title.data());
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
		XCB_ATOM_STRING, 8, sizeof(kClass), kClass);
	// Where the program put it (USPosition, USSize), so that the window
	// manager leaves it over the middle of the screen.
	uint32_t hints[18] = {1 | 2, uint32_t((screen->width_in_pixels - kWidth) / 2),
		uint32_t((screen->height_in_pixels - kHeight) / 2), kWidth, kHeight};
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
		XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
	const xcb_atom_t protocols = Intern(connection, "WM_PROTOCOLS");
	const xcb_atom_t deleteWindow = Intern(connection, "WM_DELETE_WINDOW");
	xcb_change_property(
		connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
	xcb_map_window(connection, window);
	xcb_flush(connection);

	while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
		const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
		const bool closed = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
			&& message->type == protocols && message->data.data32[0] == deleteWindow;
		free(event);
		if (closed)
			break;
	}
	xcb_disconnect(connection);
	return 0;
}
