// SPDX-License-Identifier: MIT
// The keymap and state of the X server's core keyboard, through xkbcommon.
#ifndef KIT_SERVER_X11_KEYMAP_XKBKEYMAP_H
#define KIT_SERVER_X11_KEYMAP_XKBKEYMAP_H

#include "server/XkbCompose.h"
#include "server/x11/KeymapModule.h"

#include <xkbcommon/xkbcommon.h>

namespace kit {
namespace x11 {

class XkbKeymap : public KeymapModule {
public:
	XkbKeymap() = default;
	~XkbKeymap() override;
	XkbKeymap(const XkbKeymap&) = delete;
	XkbKeymap& operator=(const XkbKeymap&) = delete;

	uint8 Listen(xcb_connection_t* connection) override;
	bool Read(xcb_connection_t* connection) override;
	bool Loaded() const override { return fState != nullptr; }
	int32 Device() const override { return fDevice; }
	void UpdateState(uint32 baseModifiers, uint32 latchedModifiers, uint32 lockedModifiers,
		int32 baseGroup, int32 latchedGroup, int32 lockedGroup) override;
	uint32 Keysym(xcb_keycode_t key) const override;
	uint32 KeysymWith(xcb_keycode_t key, uint32 modifiers, int32 group) const override;
	std::string Text(uint32 keysym) const override { return XkbCompose::Text(keysym); }
	uint32 Compose(uint32 keysym, std::string* composed) override
	{
		return fCompose.Feed(fContext, keysym, composed);
	}

	// Takes over a keymap and a state made for it (one reference each),
	// dropping the ones before; false, and nothing taken, when either is
	// missing.
	bool Adopt(xkb_keymap* keymap, xkb_state* state);

private:
	xkb_context* fContext = nullptr;
	xkb_keymap* fKeymap = nullptr;
	xkb_state* fState = nullptr;
	int32 fDevice = -1;
	XkbCompose fCompose;
};

} // namespace x11
} // namespace kit

#endif
