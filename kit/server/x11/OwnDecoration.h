// SPDX-License-Identifier: MIT
// The platform's tab and border, drawn by the kit around a window's content
// on X11 when asked for (KIT_DECORATIONS=beos) instead of the window
// manager's: where the content lies in the X window, the pixels around it,
// and what a press on them asks of the window manager. Pixels throughout.
#ifndef KIT_SERVER_X11_OWN_DECORATION_H
#define KIT_SERVER_X11_OWN_DECORATION_H

#include "render/Units.h"
#include "server/DecorationLayout.h"
#include "server/Frame.h"

#include <string>
#include <vector>

namespace kit {
namespace x11 {

class OwnDecoration {
public:
	// For a content area of that size in pixels; kNone: no decoration.
	OwnDecoration(Decoration decoration, const std::string& title, int32 contentWidth,
		int32 contentHeight, float scale);

	// The X window around a content rectangle, and the content in an X
	// window's rectangle.
	PixelRect WindowFor(const PixelRect& content) const;
	PixelRect ContentFor(const PixelRect& window) const;
	int32 Left() const { return fContent.x; }
	int32 Top() const { return fContent.y; }

	// The whole X window: the border and tab, the content's pixels untouched.
	void Draw(Frame* frame, bool active) const;
	// The parts of the X window outside the content.
	std::vector<PixelRect> Around() const;
	// What the X window shows of itself: the border and the tab (not beside it).
	std::vector<PixelRect> Shape() const;
	DecorationHit Hit(int32 x, int32 y, bool resizableH, bool resizableV) const;

private:
	DecorationLayout fLayout;
	Decoration fDecoration;
	std::string fTitle;
	float fScale;
	PixelRect fWindow;
	PixelRect fContent;
	int32 fRight = 0; // pixels of border right of and below the content
	int32 fBottom = 0;
};

// The direction _NET_WM_MOVERESIZE takes for a press on the decoration; -1
// when it is none (a box, or a border that cannot resize nor move).
int32 MoveResizeDirection(const DecorationHit& hit, bool movable);

} // namespace x11
} // namespace kit

#endif
