// SPDX-License-Identifier: MIT
// The root of a window's views; the program only sees its children.
#ifndef KIT_INTERFACE_TOP_VIEW_H
#define KIT_INTERFACE_TOP_VIEW_H

#include <View.h>

#include "server/ViewNode.h"

namespace kit {

class TopView : public BView {
public:
	explicit TopView(BRect frame)
		: BView(frame, NULL, B_FOLLOW_ALL_SIDES, 0)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

protected:
	// Inspectors see the window itself at the root.
	void _DescribeSelf(ViewNode* node) const override
	{
		node->className = "BWindow";
		node->role = ViewRole::kWindow;
	}
};

} // namespace kit

#endif
