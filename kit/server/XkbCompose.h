// SPDX-License-Identifier: MIT
// Dead keys and the Compose key, through xkbcommon's compose table for the
// user's locale, for the backends that read their keyboard with xkbcommon
// (only their modules include this). The table is read at the first key
// that can start a sequence: parsing it costs some milliseconds, which a
// program nobody types an accent into never pays.
#ifndef KIT_SERVER_XKB_COMPOSE_H
#define KIT_SERVER_XKB_COMPOSE_H

#include <SupportDefs.h>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <string>

namespace kit {

class XkbCompose {
public:
	XkbCompose() = default;
	~XkbCompose()
	{
		xkb_compose_state_unref(fState);
		xkb_compose_table_unref(fTable);
	}
	XkbCompose(const XkbCompose&) = delete;
	XkbCompose& operator=(const XkbCompose&) = delete;

	// A pressed key's keysym: itself when it takes no part in a sequence;
	// 0 while a sequence goes on or after it was cancelled; 0 with the
	// characters in `composed` when one is complete.
	uint32 Feed(xkb_context* context, uint32 keysym, std::string* composed)
	{
		if (fState == nullptr && !Load(context, keysym))
			return keysym;
		if (xkb_compose_state_feed(fState, keysym) == XKB_COMPOSE_FEED_IGNORED)
			return keysym;
		switch (xkb_compose_state_get_status(fState)) {
			case XKB_COMPOSE_NOTHING:
				return keysym;
			case XKB_COMPOSE_COMPOSING:
				return 0;
			case XKB_COMPOSE_CANCELLED:
				xkb_compose_state_reset(fState);
				return 0;
			case XKB_COMPOSE_COMPOSED:
			{
				char text[64];
				const int length = xkb_compose_state_get_utf8(fState, text, sizeof(text));
				if (length > 0 && size_t(length) < sizeof(text))
					composed->assign(text, size_t(length));
				const uint32 result = composed->empty() ? xkb_compose_state_get_one_sym(fState) : 0;
				xkb_compose_state_reset(fState);
				return result;
			}
		}
		return keysym;
	}

	// The characters a keysym names, for those the kit's own table has none
	// for; never a control character.
	static std::string Text(uint32 keysym)
	{
		char text[16];
		const int length = xkb_keysym_to_utf8(keysym, text, sizeof(text));
		// The length counts the terminating zero.
		if (length <= 1 || static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7f)
			return std::string();
		return std::string(text, size_t(length - 1));
	}

private:
	static bool StartsSequence(uint32 keysym)
	{
		return (keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_greek)
			|| keysym == XKB_KEY_Multi_key;
	}

	bool Load(xkb_context* context, uint32 keysym)
	{
		if (fTried || context == nullptr || !StartsSequence(keysym))
			return false;
		fTried = true;
		const char* locale = nullptr;
		for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
			locale = getenv(name);
			if (locale != nullptr && locale[0] != '\0')
				break;
			locale = nullptr;
		}
		fTable = xkb_compose_table_new_from_locale(
			context, locale != nullptr ? locale : "C", XKB_COMPOSE_COMPILE_NO_FLAGS);
		if (fTable == nullptr)
			return false;
		fState = xkb_compose_state_new(fTable, XKB_COMPOSE_STATE_NO_FLAGS);
		return fState != nullptr;
	}

	bool fTried = false;
	xkb_compose_table* fTable = nullptr;
	xkb_compose_state* fState = nullptr;
};

} // namespace kit

#endif
