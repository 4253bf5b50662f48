// SPDX-License-Identifier: MIT
#ifndef KIT_SERVER_VIEW_NODE_H
#define KIT_SERVER_VIEW_NODE_H

#include <GraphicsDefs.h>
#include <Rect.h>

#include <string>
#include <vector>

namespace kit {

// What a window shows of its views to those who inspect it (automation,
// accessibility): a snapshot, published after a layout while anyone looks.
struct ViewNode {
	std::string className; // "BView", "BButton", "BBox", "BStringView", "BitmapView" ...
	std::string name; // empty for a null name
	bool hasName = false;
	std::string text; // a control's label, a string view's text
	BRect frame; // in the parent's coordinates
	BRect windowFrame; // in window content coordinates
	uint32 resizingMode = 0;
	uint32 flags = 0;
	rgb_color viewColor = {255, 255, 255, 255};
	rgb_color highColor = {0, 0, 0, 255};
	bool focused = false;
	bool isDefault = false; // a default button
	bool enabled = true; // false for a disabled control
	std::vector<ViewNode> children;
};

} // namespace kit

#endif
