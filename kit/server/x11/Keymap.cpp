// SPDX-License-Identifier: MIT
#include "server/x11/Keymap.h"

#include "server/Keys.h"
#include "support/Modules.h"

// The XKB protocol header names a member "explicit", which C++ reserves.
#define explicit explicitComponents
#include <xcb/xkb.h>
#undef explicit

#include <cstdio>
#include <cstdlib>

namespace kit {
namespace x11 {

namespace {

const uint32 kNoSymbol = 0;

// What a new keymap or a change of the keyboard's state is reported by.
const uint16 kXkbEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY
	| XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
const uint16 kMapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS
	| XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS
	| XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS
	| XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
const uint16 kStateParts = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH
	| XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE
	| XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;

// The head every XKB event shares.
struct XkbEventHead {
	uint8_t responseType;
	uint8_t xkbType;
	uint16_t sequence;
	xcb_timestamp_t time;
	uint8_t deviceId;
};

// A letter's two cases, for the Latin letters that have them.
bool CasePair(uint32 keysym, uint32* lower, uint32* upper)
{
	if ((keysym >= 'a' && keysym <= 'z') || (keysym >= 0xe0 && keysym <= 0xfe && keysym != 0xf7)) {
		*lower = keysym;
		*upper = keysym - 0x20;
		return true;
	}
	if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= 0xc0 && keysym <= 0xde && keysym != 0xd7)) {
		*lower = keysym + 0x20;
		*upper = keysym;
		return true;
	}
	return false;
}

} // namespace

Keymap::Keymap() = default;

Keymap::~Keymap() = default;

// XKB is set up through xcb-xkb alone, so that the keymap module, and
// xkbcommon with it, is first loaded, and its pages first held, at the
// first key.
bool Keymap::Open(xcb_connection_t* connection)
{
	fConnection = connection;
	const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
	xcb_xkb_use_extension_reply_t* xkb = nullptr;
	if (extension != nullptr && extension->present) {
		xkb = xcb_xkb_use_extension_reply(connection,
			xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
			nullptr);
	}
	const bool supported = xkb != nullptr && xkb->supported;
	free(xkb);
	if (supported) {
		fXkbEvent = extension->first_event;
		// Asked for before any keymap is read, so that no change after it
		// goes unheard.
		xcb_xkb_select_events_details_t details = {};
		details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
		details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
		details.affectState = kStateParts;
		details.stateDetails = kStateParts;
		xcb_xkb_select_events_aux(
			connection, XCB_XKB_ID_USE_CORE_KBD, kXkbEvents, 0, 0, kMapParts, kMapParts, &details);
		// Read at the first key, after the first frame: reading it takes
		// several round trips, a millisecond on a local server.
		fStale = true;
		return true;
	}
	// No XKB: the core protocol's mapping.
	LoadCoreMapping();
	return !fKeysyms.empty();
}

void Keymap::Refresh()
{
	fStale = false;
	// A keymap that cannot be read leaves the one before in use; with none
	// before, the core protocol's mapping serves.
	if (!LoadXkbKeymap() && !UsesXkb())
		LoadCoreMapping();
}

bool Keymap::LoadXkbKeymap()
{
	if (fModule == nullptr) {
		if (fNoModule)
			return false;
		std::string error;
		auto make =
			ModuleFunction<MakeKeymapFunction>(kKeymapModuleFile, kKeymapMakeSymbol, &error);
		if (make == nullptr) {
			// Said once: the keys go on through the core mapping.
			fNoModule = true;
			fprintf(stderr, "keyboard layouts are off, keys type the core key mapping: %s\n",
				error.c_str());
			return false;
		}
		fModule.reset(make());
	}
	if (!fModule->Read(fConnection))
		return false;
	fDevice = fModule->Device();
	return true;
}

bool Keymap::Adopt(std::unique_ptr<KeymapModule> keymap)
{
	if (keymap == nullptr || !keymap->Loaded())
		return false;
	fModule = std::move(keymap);
	fDevice = fModule->Device();
	return true;
}

void Keymap::UpdateState(uint32 baseModifiers, uint32 latchedModifiers, uint32 lockedModifiers,
	int32 baseGroup, int32 latchedGroup, int32 lockedGroup)
{
	if (fModule != nullptr) {
		fModule->UpdateState(
			baseModifiers, latchedModifiers, lockedModifiers, baseGroup, latchedGroup, lockedGroup);
	}
}

void Keymap::HandleXkbEvent(const xcb_generic_event_t* event)
{
	// Before the first read the core keyboard's number is not known, and
	// the keymap is to be read anyway.
	const auto* head = reinterpret_cast<const XkbEventHead*>(event);
	if (fDevice < 0 || head->deviceId != uint8_t(fDevice))
		return;
	switch (head->xkbType) {
		// Read anew at the next key: a setxkbmap sends several of these,
		// and a keyboard nobody types on needs none of them.
		case XCB_XKB_NEW_KEYBOARD_NOTIFY:
		case XCB_XKB_MAP_NOTIFY:
			fStale = true;
			break;
		case XCB_XKB_STATE_NOTIFY:
		{
			const auto* notify = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
			UpdateState(notify->baseMods, notify->latchedMods, notify->lockedMods,
				notify->baseGroup, notify->latchedGroup, notify->lockedGroup);
			break;
		}
		default:
			break;
	}
}

void Keymap::HandleMappingNotify()
{
	// With XKB, its own MapNotify says the same, with the whole keymap.
	if (fXkbEvent == 0)
		LoadCoreMapping();
}

void Keymap::LoadCoreMapping()
{
	const xcb_setup_t* setup = xcb_get_setup(fConnection);
	const int count = int(setup->max_keycode) - int(setup->min_keycode) + 1;
	xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(fConnection,
		xcb_get_keyboard_mapping(fConnection, setup->min_keycode, uint8(count)), nullptr);
	if (mapping == nullptr)
		return;
	const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
	const int length = xcb_get_keyboard_mapping_keysyms_length(mapping);
	fFirst = setup->min_keycode;
	fPerKey = mapping->keysyms_per_keycode;
	fKeysyms.assign(keysyms, keysyms + length);
	free(mapping);
}

uint32 Keymap::Keysym(xcb_keycode_t key, uint16 state)
{
	if (fStale) {
		Refresh();
		// The state just read is the keyboard's now, which may be past this
		// key (a shift pressed after it, which the server has already
		// seen); the key's own state, its modifiers and group, is what held
		// at it, and serves until XKB's next StateNotify.
		if (UsesXkb())
			UpdateState(state & 0xff, 0, 0, 0, 0, (state >> 13) & 3);
	}
	if (UsesXkb())
		return fModule->Keysym(key);
	if (fPerKey <= 0 || key < fFirst)
		return 0;
	const size_t at = size_t(key - fFirst) * size_t(fPerKey);
	if (at + size_t(fPerKey) > fKeysyms.size())
		return 0;
	return Choose(fKeysyms.data() + at, fPerKey, state);
}

uint32 Keymap::Choose(const uint32* keysyms, int count, uint16 state)
{
	auto column = [&](int i) { return i < count ? keysyms[i] : kNoSymbol; };
	// Groups past the second, and a group the key has nothing in, fall
	// back to the first.
	const int group = (state >> 13) & 3;
	int base = group % 2 == 1 ? 2 : 0;
	if (base == 2 && column(2) == kNoSymbol && column(3) == kNoSymbol)
		base = 0;
	uint32 first = column(base);
	uint32 second = column(base + 1);
	if (first == kNoSymbol && second == kNoSymbol)
		return 0;
	const bool shift = (state & keys::kXShiftMask) != 0;
	const bool capsLock = (state & keys::kXLockMask) != 0;
	uint32 lower, upper;
	if (second == kNoSymbol) {
		// One keysym: a letter has its cases on the two levels.
		if (!CasePair(first, &lower, &upper))
			return first;
		first = lower;
		second = upper;
	}
	// A letter's case: shift, or caps lock, but not both.
	if (CasePair(first, &lower, &upper) && first == lower && second == upper)
		return shift != capsLock ? upper : lower;
	return shift ? second : first;
}

} // namespace x11
} // namespace kit
