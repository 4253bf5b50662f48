// SPDX-License-Identifier: MIT
// The kit's one way into a view's private state: attaching a window's views,
// drawing them, finding one under the mouse, the keyboard's navigation
// order, and what a view shows of itself to those who inspect the window.
// BView names it its only friend; windows and controls go through it.
#ifndef KIT_INTERFACE_VIEW_TREE_H
#define KIT_INTERFACE_VIEW_TREE_H

#include <View.h>

#include <vector>

#include "render/Painter.h"
#include "server/ViewNode.h"

namespace kit {

class ViewTree {
public:
	// The window's root view, and with it every view below it.
	static void Attach(BView* root, BWindow* window);

	// Parents before children, each clipped to itself and to its parent;
	// `clip` in window units.
	static void Draw(BView* root, BRect clip, Painter& painter);

	// The deepest shown view at `where` (window units), the root if none.
	static BView* ViewAt(BView* root, BPoint where);
	// `where` in the view's own coordinates.
	static BPoint FromWindow(const BView* view, BPoint where);

	// Shown navigable views below the root, in the order Tab visits them.
	static std::vector<BView*> Navigable(BView* root);
	// Whether the focus view takes Tab or Enter before its window does.
	static bool TakesKey(const BView* view, const char* bytes, int32 numBytes, uint32 modifiers)
	{
		return view->_TakesKey(bytes, numBytes, modifiers);
	}

	// What the root and every view below it show of themselves, and which
	// of them describes another: a focusable view that has no description of
	// its own is described by the label alone in a box that shares rows with
	// it and begins at or right of its right edge, no further off than the
	// view is high, the nearest such box (then the one sharing the most rows)
	// among its shown siblings. A sighted user reads that caption as the
	// control's, and nothing else in the platform's API ties them.
	static void Describe(const BView* root, ViewNode* node);

	// The painter the view draws with now, null outside its Draw: for what
	// draws on a view's behalf (a list's items).
	static Painter* PainterOf(const BView* view) { return view->fPainter; }

private:
	static void DrawView(BView* view, BPoint parentOrigin, BRect parentClip, Painter& painter);
	static void CollectNavigable(BView* view, bool isRoot, std::vector<BView*>& out);
	static void DescribeTree(const BView* view, ViewNode* node);
	static void DescribeOne(const BView* view, ViewNode* node);
	static void TieDescriptions(const BView* view, ViewNode* node, std::vector<int32>& path);
	static bool IsCaptionBox(const BView* view, const ViewNode& node);
	static void PlacePart(BPoint parentInWindow, ViewNode* part);
};

} // namespace kit

#endif
