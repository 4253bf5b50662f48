// SPDX-License-Identifier: MIT
#include "server/x11/keymap/XkbKeymap.h"

#include <xkbcommon/xkbcommon-x11.h>

// The XKB protocol header names a member "explicit", which C++ reserves.
#define explicit explicitComponents
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

namespace kit {
namespace x11 {

namespace {

// What a new keymap or a change of the keyboard's state is reported by.
const uint16 kXkbEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY
	| XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
// Passed to the server both as the parts to change and as their new setting, so that a change in
// one of these parts is reported.
const uint16 kMapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS
	| XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS
	| XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS
	| XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
const uint16 kStateParts = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH
	| XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE
	| XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;

} // namespace

// The unref calls take null, so a keymap that never loaded is destroyed the same way.
XkbKeymap::~XkbKeymap()
{
	xkb_state_unref(fState);
	xkb_keymap_unref(fKeymap);
	xkb_context_unref(fContext);
}

// Returns the event code that XKB events arrive under, or 0 when the server has no usable XKB; 0
// is the code of X errors, so it cannot be mistaken for an extension's event.
uint8 XkbKeymap::Listen(xcb_connection_t* connection)
{
	// This reply belongs to the connection's cache and must not be freed, unlike the one below.
	const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
	if (extension == nullptr || !extension->present)
		return 0;
	xcb_xkb_use_extension_reply_t* xkb = xcb_xkb_use_extension_reply(connection,
		xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
	const bool supported = xkb != nullptr && xkb->supported;
	free(xkb);
	if (!supported)
		return 0;
	xcb_xkb_select_events_details_t details = {};
	// The first mask of each pair says which bits to change, the second their values; equal masks
	// switch them all on.
	details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
	details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
	details.affectState = kStateParts;
	details.stateDetails = kStateParts;
	xcb_xkb_select_events_aux(
		connection, XCB_XKB_ID_USE_CORE_KBD, kXkbEvents, 0, 0, kMapParts, kMapParts, &details);
	return extension->first_event;
}

// Builds the new keymap and state completely before Adopt() replaces the old pair, so a failed
// read leaves the previous keymap working.
bool XkbKeymap::Read(xcb_connection_t* connection)
{
	// Keymaps come whole from the server: nothing is compiled from names,
	// so neither the XKB data nor the environment's defaults are looked at.
	if (fContext == nullptr) {
		fContext = xkb_context_new(
			xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
		if (fContext == nullptr)
			return false;
	}
	// The core keyboard's own number, which its events carry.
	if (fDevice < 0)
		fDevice = xkb_x11_get_core_keyboard_device_id(connection);
	// The number stays negative after a failure, so the next Read() asks again.
	if (fDevice < 0)
		return false;
	xkb_keymap* keymap =
		xkb_x11_keymap_new_from_device(fContext, connection, fDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
	if (keymap == nullptr)
		return false;
	// Starts from the server's present modifiers and group, so a Shift already held counts.
	xkb_state* state = xkb_x11_state_new_from_device(keymap, connection, fDevice);
	if (state == nullptr) {
		xkb_keymap_unref(keymap);
		return false;
	}
	return Adopt(keymap, state);
}

bool XkbKeymap::Adopt(xkb_keymap* keymap, xkb_state* state)
{
	if (keymap == nullptr || state == nullptr)
		return false;
	// The old references go first, so the arguments must bring their own, even for the pair
	// already held.
	xkb_state_unref(fState);
	xkb_keymap_unref(fKeymap);
	fKeymap = keymap;
	fState = state;
	return true;
}

void XkbKeymap::UpdateState(uint32 baseModifiers, uint32 latchedModifiers, uint32 lockedModifiers,
	int32 baseGroup, int32 latchedGroup, int32 lockedGroup)
{
	if (fState != nullptr) {
		xkb_state_update_mask(fState, baseModifiers, latchedModifiers, lockedModifiers,
			xkb_layout_index_t(baseGroup), xkb_layout_index_t(latchedGroup),
			xkb_layout_index_t(lockedGroup));
	}
}

uint32 XkbKeymap::Keysym(xcb_keycode_t key) const
{
	// xkbcommon also gives 0 for a key with no symbol or several.
	return fState != nullptr ? xkb_state_key_get_one_sym(fState, key) : 0;
}

uint32 XkbKeymap::KeysymWith(xcb_keycode_t key, uint32 modifiers, int32 group) const
{
	// A scratch state leaves the live modifiers in fState alone.
	xkb_state* state = fKeymap != nullptr ? xkb_state_new(fKeymap) : nullptr;
	if (state == nullptr)
		return 0;
	// For example, modifiers 1 (Shift) with group 1 asks for the shifted symbol in the second
	// layout.
	xkb_state_update_mask(state, modifiers, 0, 0, 0, 0, xkb_layout_index_t(group));
	const uint32 keysym = xkb_state_key_get_one_sym(state, key);
	xkb_state_unref(state);
	return keysym;
}

} // namespace x11
} // namespace kit

// The module's one entry, which Keymap.cpp finds by name.
extern "C" __attribute__((visibility("default"))) kit::x11::KeymapModule* kit_make_x11_keymap()
{
	// Until Read() or Adopt() succeeds, Loaded() is false and Keysym() gives 0.
	return new kit::x11::XkbKeymap();
}
