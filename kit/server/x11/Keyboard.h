// The X server's keyboard as xkbcommon reads it: the keymap of the core
// keyboard and its state (shift level, layout group), kept current from
// the XKB extension's events, so that a key's keysym is the one the user's
// layout gives it, a layout changed while the program runs included.
#ifndef KIT_SERVER_X11_KEYBOARD_H
#define KIT_SERVER_X11_KEYBOARD_H

#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace kit {
namespace x11 {

class Keyboard {
public:
	Keyboard() = default;
	~Keyboard();
	Keyboard(const Keyboard&) = delete;
	Keyboard& operator=(const Keyboard&) = delete;

	bool Open(xcb_connection_t* connection, std::string* error);
	void Close();

	// The response type of the extension's events.
	uint8 EventType() const { return fEventType; }
	void HandleEvent(const xcb_generic_event_t* event);

	// The keysym the key types in the present state; 0 for none.
	uint32 Keysym(xcb_keycode_t key) const;

private:
	bool LoadKeymap();

	xcb_connection_t* fConnection = nullptr;
	int32 fDevice = -1;
	uint8 fEventType = 0;
	xkb_context* fContext = nullptr;
	xkb_keymap* fKeymap = nullptr;
	xkb_state* fState = nullptr;
};

} // namespace x11
} // namespace kit

#endif
