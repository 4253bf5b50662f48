// SPDX-License-Identifier: MIT
#include "server/wayland/Keyboard.h"

#include "server/Keys.h"
#include "server/XkbCompose.h"

#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

namespace kit {
namespace wayland {

namespace {

// Evdev key codes are X key codes less 8.
constexpr uint32 kEvdevOffset = 8;

} // namespace

// Defined here, where XkbCompose is a complete type, as the unique_ptr member needs.
Keyboard::Keyboard() = default;

Keyboard::~Keyboard()
{
	if (fText != nullptr)
		munmap(fText, fTextSize);
	xkb_state_unref(fState);
	xkb_keymap_unref(fKeymap);
	xkb_context_unref(fContext);
}

void Keyboard::SetKeymap(int fd, uint32 size)
{
	// A mapping of length zero is an error, hence the check. The mapping outlives the descriptor,
	// and if it fails the earlier keymap stays in use.
	void* text = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
	close(fd);
	if (text == MAP_FAILED)
		return;
	// A text still waiting to be compiled is replaced by the newer one.
	if (fText != nullptr)
		munmap(fText, fTextSize);
	fText = text;
	fTextSize = size;
}

// Tells whether fState can be used, compiling a waiting text first. If that fails, an earlier
// keymap goes on serving.
bool Keyboard::Ready() const
{
	if (fText == nullptr)
		return fState != nullptr;
	if (fContext == nullptr)
		fContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
	xkb_keymap* keymap = fContext == nullptr
		? nullptr
		: xkb_keymap_new_from_string(fContext, static_cast<const char*>(fText),
			XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
	// Released whether or not it compiled, so a bad keymap isn't tried again at every key.
	munmap(fText, fTextSize);
	fText = nullptr;
	xkb_state* state = keymap != nullptr ? xkb_state_new(keymap) : nullptr;
	if (state == nullptr) {
		xkb_keymap_unref(keymap);
		return fState != nullptr;
	}
	xkb_state_unref(fState);
	xkb_keymap_unref(fKeymap);
	fKeymap = keymap;
	fState = state;
	// The modifiers may have come before the state existed, so the stored ones are applied now.
	// The group goes in as the locked layout.
	xkb_state_update_mask(fState, fModifiers[0], fModifiers[1], fModifiers[2], 0, 0, fModifiers[3]);
	return true;
}

void Keyboard::SetModifiers(uint32 depressed, uint32 latched, uint32 locked, uint32 group)
{
	fModifiers[0] = depressed;
	fModifiers[1] = latched;
	fModifiers[2] = locked;
	fModifiers[3] = group;
	if (fState != nullptr)
		xkb_state_update_mask(fState, depressed, latched, locked, 0, 0, group);
}

std::string Keyboard::Text(uint32 keysym) const
{
	return XkbCompose::Text(keysym);
}

uint32 Keyboard::Compose(uint32 keysym, std::string* composed)
{
	// Ready also creates the fContext that Feed is given, so it has to come first.
	if (!Ready())
		return keysym;
	if (fCompose == nullptr)
		fCompose = std::make_unique<XkbCompose>();
	return fCompose->Feed(fContext, keysym, composed);
}

uint32 Keyboard::Keysym(uint32 key) const
{
	// xkbcommon counts keys as X does: evdev key 30 is looked up as 38.
	return Ready() ? xkb_state_key_get_one_sym(fState, key + kEvdevOffset) : 0;
}

bool Keyboard::Repeats(uint32 key) const
{
	return Ready() && xkb_keymap_key_repeats(fKeymap, key + kEvdevOffset);
}

uint32 Keyboard::XState() const
{
	if (!Ready())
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
		// The call returns -1 for a modifier the keymap lacks, so testing for more than 0 leaves
		// that bit unset. Effective covers held, latched and locked: Shift held with Caps Lock on
		// gives kXShiftMask | kXLockMask.
		if (xkb_state_mod_name_is_active(fState, bit.name, XKB_STATE_MODS_EFFECTIVE) > 0)
			state |= bit.mask;
	}
	return state;
}

} // namespace wayland
} // namespace kit
