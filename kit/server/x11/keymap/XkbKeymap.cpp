// SPDX-License-Identifier: MIT
#include "server/x11/keymap/XkbKeymap.h"

#include <xkbcommon/xkbcommon-x11.h>

namespace kit {
namespace x11 {

XkbKeymap::~XkbKeymap()
{
	xkb_state_unref(fState);
	xkb_keymap_unref(fKeymap);
	xkb_context_unref(fContext);
}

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
	if (fDevice < 0)
		return false;
	xkb_keymap* keymap =
		xkb_x11_keymap_new_from_device(fContext, connection, fDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
	if (keymap == nullptr)
		return false;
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
	return fState != nullptr ? xkb_state_key_get_one_sym(fState, key) : 0;
}

} // namespace x11
} // namespace kit

// The module's one entry, which Keymap.cpp finds by name.
extern "C" __attribute__((visibility("default"))) kit::x11::KeymapModule* kit_make_x11_keymap()
{
	return new kit::x11::XkbKeymap();
}
