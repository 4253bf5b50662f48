// SPDX-License-Identifier: MIT
#include "server/wayland/Keyboard.h"

#include "server/Keys.h"

#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

namespace kit {
namespace wayland {

namespace {

// Evdev key codes are X key codes less 8.
constexpr uint32 kEvdevOffset = 8;

} // namespace

Keyboard::Keyboard()
	: fContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
}

Keyboard::~Keyboard()
{
	xkb_state_unref(fState);
	xkb_keymap_unref(fKeymap);
	xkb_context_unref(fContext);
}

void Keyboard::SetKeymap(int fd, uint32 size)
{
	void* text = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
	close(fd);
	if (text == MAP_FAILED || fContext == nullptr)
		return;
	xkb_keymap* keymap = xkb_keymap_new_from_string(fContext, static_cast<const char*>(text),
		XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
	munmap(text, size);
	if (keymap == nullptr)
		return;
	xkb_state* state = xkb_state_new(keymap);
	if (state == nullptr) {
		xkb_keymap_unref(keymap);
		return;
	}
	xkb_state_unref(fState);
	xkb_keymap_unref(fKeymap);
	fKeymap = keymap;
	fState = state;
}

void Keyboard::SetModifiers(uint32 depressed, uint32 latched, uint32 locked, uint32 group)
{
	if (fState != nullptr)
		xkb_state_update_mask(fState, depressed, latched, locked, 0, 0, group);
}

uint32 Keyboard::Keysym(uint32 key) const
{
	return fState != nullptr ? xkb_state_key_get_one_sym(fState, key + kEvdevOffset) : 0;
}

bool Keyboard::Repeats(uint32 key) const
{
	return fKeymap != nullptr && xkb_keymap_key_repeats(fKeymap, key + kEvdevOffset);
}

uint32 Keyboard::XState() const
{
	if (fState == nullptr)
		return 0;
	struct Bit {
		const char* name;
		uint32 mask;
	};
	static const Bit kBits[] = {
		{XKB_MOD_NAME_SHIFT, keys::kXShiftMask},
		{XKB_MOD_NAME_CAPS, keys::kXLockMask},
		{XKB_MOD_NAME_CTRL, keys::kXControlMask},
		{XKB_MOD_NAME_ALT, keys::kXMod1Mask},
		{XKB_MOD_NAME_LOGO, keys::kXMod4Mask},
	};
	uint32 state = 0;
	for (const Bit& bit : kBits) {
		if (xkb_state_mod_name_is_active(fState, bit.name, XKB_STATE_MODS_EFFECTIVE) > 0)
			state |= bit.mask;
	}
	return state;
}

} // namespace wayland
} // namespace kit
