// SPDX-License-Identifier: MIT
// Where the parts of a window the kit decorates itself lie on its surface
// (a Wayland surface, or an X window with KIT_DECORATIONS=beos), and which
// part a point is on. The surface holds the border and the tab around the
// content; its left-top is (0, 0), in units.
#ifndef KIT_SERVER_DECORATION_LAYOUT_H
#define KIT_SERVER_DECORATION_LAYOUT_H

#include <Rect.h>

#include "look/Decoration.h"

#include <string>

namespace kit {

enum class DecorationPart : uint8 {
	kOutside, // on the surface but on nothing: beside the tab
	kContent,
	kTab, // moves the window
	kCloseBox,
	kZoomBox,
	kBorder // resizes by `edges`; moves the window where it cannot resize
};

// The sides a border press resizes (as xdg_toplevel's resize edges).
enum : uint32 { kEdgeTop = 1, kEdgeBottom = 2, kEdgeLeft = 4, kEdgeRight = 8 };

struct DecorationHit {
	DecorationPart part = DecorationPart::kOutside;
	uint32 edges = 0;
};

class DecorationLayout {
public:
	// `width` and `height` of the content as BRect::Width() gives them.
	DecorationLayout(float width, float height, Decoration decoration, const std::string& title);

	BRect Surface() const { return fSurface; }
	BRect Content() const { return fContent; }
	BRect Frame() const { return fFrame; } // the border's outer edge
	BRect Tab() const { return fTab; } // invalid for a window without one

	DecorationHit Hit(BPoint where, bool resizableH, bool resizableV) const;

private:
	BRect fSurface;
	BRect fContent;
	BRect fFrame;
	BRect fTab;
	BRect fCloseBox;
	BRect fZoomBox;
};

} // namespace kit

#endif
