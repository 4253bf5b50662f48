// SPDX-License-Identifier: MIT
// Paints windows onto a screen-sized frame: the desktop colour, then each
// window bottom first, optionally with the BeOS window decoration around it.
#ifndef KIT_SERVER_COMPOSITOR_H
#define KIT_SERVER_COMPOSITOR_H

#include "server/Backend.h"

namespace kit {

Frame ComposeScreen(
	BRect screen, float scale, const std::vector<SceneWindow>& scene, bool decorate);

} // namespace kit

#endif
