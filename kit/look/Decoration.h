// SPDX-License-Identifier: MIT
// What frames a window's content, as the look draws it.
#ifndef KIT_LOOK_DECORATION_H
#define KIT_LOOK_DECORATION_H

#include <SupportDefs.h>

namespace kit {

enum class Decoration : uint8 {
	kNone, // nothing: the content is all there is
	kBordered, // a one-unit line around the content
	kModal, // the thick border, no tab
	kTitled, // the thick border and the tab with the title
	kDocument // as titled, with the resize knob in the corner
};

} // namespace kit

#endif
