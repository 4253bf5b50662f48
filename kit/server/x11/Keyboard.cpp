#include "server/x11/Keyboard.h"

// The XKB protocol header names a member "explicit", which C++ reserves.
#define explicit explicitComponents
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace kit {
namespace x11 {

namespace {

// Every XKB event starts so, whatever its kind.
struct XkbEventStart {
	uint8_t responseType;
	uint8_t xkbType;
	uint16_t sequence;
	xcb_timestamp_t time;
	uint8_t deviceID;
};

} // namespace

Keyboard::~Keyboard()
{
	Close();
}

bool Keyboard::Open(xcb_connection_t* connection, std::string* error)
{
	fConnection = connection;
	uint8 firstEvent = 0;
	if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
			XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr,
			nullptr, &firstEvent, nullptr)) {
		*error = "the X server has no usable XKB extension for the keyboard";
		return false;
	}
	fEventType = firstEvent;
	fContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
	fDevice = xkb_x11_get_core_keyboard_device_id(connection);
	if (fContext == nullptr || fDevice < 0 || !LoadKeymap()) {
		*error = "cannot read the X server's keymap";
		Close();
		return false;
	}

	// A new keyboard or keymap (setxkbmap), and every change of the state.
	const uint16 events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY
		| XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
	const uint16 mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS
		| XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS
		| XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS
		| XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
	const uint16 stateParts = XCB_XKB_STATE_PART_MODIFIER_BASE
		| XCB_XKB_STATE_PART_MODIFIER_LATCH | XCB_XKB_STATE_PART_MODIFIER_LOCK
		| XCB_XKB_STATE_PART_GROUP_BASE | XCB_XKB_STATE_PART_GROUP_LATCH
		| XCB_XKB_STATE_PART_GROUP_LOCK;
	xcb_xkb_select_events_details_t details = {};
	details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
	details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
	details.affectState = stateParts;
	details.stateDetails = stateParts;
	xcb_xkb_select_events_aux(connection, xcb_xkb_device_spec_t(fDevice), events, 0, 0, mapParts,
		mapParts, &details);
	return true;
}

void Keyboard::Close()
{
	if (fState != nullptr)
		xkb_state_unref(fState);
	if (fKeymap != nullptr)
		xkb_keymap_unref(fKeymap);
	if (fContext != nullptr)
		xkb_context_unref(fContext);
	fState = nullptr;
	fKeymap = nullptr;
	fContext = nullptr;
}

bool Keyboard::LoadKeymap()
{
	xkb_keymap* keymap = xkb_x11_keymap_new_from_device(fContext, fConnection, fDevice,
		XKB_KEYMAP_COMPILE_NO_FLAGS);
	if (keymap == nullptr)
		return false;
	xkb_state* state = xkb_x11_state_new_from_device(keymap, fConnection, fDevice);
	if (state == nullptr) {
		xkb_keymap_unref(keymap);
		return false;
	}
	if (fState != nullptr)
		xkb_state_unref(fState);
	if (fKeymap != nullptr)
		xkb_keymap_unref(fKeymap);
	fKeymap = keymap;
	fState = state;
	return true;
}

void Keyboard::HandleEvent(const xcb_generic_event_t* event)
{
	const auto* start = reinterpret_cast<const XkbEventStart*>(event);
	if (fState == nullptr || start->deviceID != fDevice)
		return;
	switch (start->xkbType) {
		case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
			const auto* notify = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
			if (notify->changed & XCB_XKB_NKN_DETAIL_KEYCODES)
				LoadKeymap();
			break;
		}
		case XCB_XKB_MAP_NOTIFY:
			// The old keymap stays when the new one cannot be read.
			LoadKeymap();
			break;
		case XCB_XKB_STATE_NOTIFY: {
			const auto* notify = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
			xkb_state_update_mask(fState, notify->baseMods, notify->latchedMods,
				notify->lockedMods, xkb_layout_index_t(notify->baseGroup),
				xkb_layout_index_t(notify->latchedGroup), xkb_layout_index_t(notify->lockedGroup));
			break;
		}
		default:
			break;
	}
}

uint32 Keyboard::Keysym(xcb_keycode_t key) const
{
	if (fState == nullptr)
		return 0;
	return xkb_state_key_get_one_sym(fState, key);
}

} // namespace x11
} // namespace kit
