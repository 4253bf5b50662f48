// SPDX-License-Identifier: MIT
#include "interface/ViewTree.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace kit {

// Walks a window's views from the root for drawing, hit testing, keyboard order and inspection,
// using BView's private members. Drawing visits children in list order, so a later child paints
// over an earlier one, and ViewAt() searches in reverse to find the one on top. Describe() works
// in two passes: the first builds a tree of nodes in which a view's own parts come before its
// child views, the second ties controls to captions by index paths into that tree. Both passes
// depend on that order.
void ViewTree::Attach(BView* root, BWindow* window)
{
	root->_Attach(window);
}

void ViewTree::Draw(BView* root, BRect clip, Painter& painter)
{
	DrawView(root, BPoint(0, 0), clip, painter);
}

void ViewTree::DrawView(BView* view, BPoint parentOrigin, BRect parentClip, Painter& painter)
{
	if (view->fHidden)
		return;
	BRect frameInWindow = view->fFrame.OffsetByCopy(parentOrigin.x, parentOrigin.y);
	BRect clip = frameInWindow & parentClip;
	// Nothing of the view is visible, and since children are clipped to it, the whole subtree can
	// be skipped.
	if (!clip.IsValid())
		return;
	BPoint origin = frameInWindow.LeftTop() - view->fScrolled;
	// The same area as `clip`, in the view's own coordinates, which is what Draw() and the painter
	// expect once the origin is set.
	BRect update = clip.OffsetByCopy(-origin.x, -origin.y);
	painter.SetOrigin(origin);
	painter.SetClip(clip);
	// The background is filled even for a view without B_WILL_DRAW; that flag governs only the
	// call to Draw().
	if (view->fViewColor != B_TRANSPARENT_COLOR)
		painter.FillRect(update, view->fViewColor);
	if (view->fFlags & B_WILL_DRAW) {
		view->fPainter = &painter;
		view->Draw(update);
		// Cleared at once, so drawing calls made outside Draw() find no painter and do nothing.
		view->fPainter = nullptr;
	}
	for (BView* child : view->fChildren)
		DrawView(child, origin, clip, painter);
}

BView* ViewTree::ViewAt(BView* root, BPoint where)
{
	BView* found = nullptr;
	BView* view = root;
	// The point is taken as the root's own coordinates, which holds while the root lies unscrolled
	// at the window's corner.
	BPoint local = where;
	while (view != nullptr) {
		found = view;
		BView* next = nullptr;
		for (auto it = view->fChildren.rbegin(); it != view->fChildren.rend(); ++it) {
			BView* child = *it;
			if (!child->fHidden && child->fFrame.Contains(local)) {
				next = child;
				break;
			}
		}
		// Goes from the parent's coordinates to the child's: (15, 25) in a child at (10, 20)
		// scrolled to (0, 50) becomes (5, 55).
		if (next != nullptr)
			local += next->fScrolled - next->fFrame.LeftTop();
		view = next;
	}
	return found;
}

BPoint ViewTree::FromWindow(const BView* view, BPoint where)
{
	return where - view->_WindowOrigin();
}

std::vector<BView*> ViewTree::Navigable(BView* root)
{
	std::vector<BView*> navigable;
	CollectNavigable(root, true, navigable);
	return navigable;
}

void ViewTree::CollectNavigable(BView* view, bool isRoot, std::vector<BView*>& out)
{
	// Hiding a view takes everything below it out of the order as well.
	if (view->fHidden)
		return;
	if (!isRoot && (view->fFlags & B_NAVIGABLE))
		out.push_back(view);
	for (BView* child : view->fChildren)
		CollectNavigable(child, false, out);
}

void ViewTree::Describe(const BView* root, ViewNode* node)
{
	DescribeTree(root, node);
	std::vector<int32> path;
	TieDescriptions(root, node, path);
}

void ViewTree::DescribeTree(const BView* root, ViewNode* node)
{
	// Has to come first: it sets windowFrame, used just below, and lets the view add its own parts
	// ahead of the child views.
	DescribeOne(root, node);
	// Parts the view described that are no views (a list's items) know
	// their frame in the view's own coordinates, which scroll with it;
	// where the window shows them follows.
	const BPoint origin = node->windowFrame.LeftTop() - root->Bounds().LeftTop();
	for (ViewNode& part : node->children)
		PlacePart(origin, &part);
	for (const BView* child : root->fChildren) {
		node->children.emplace_back();
		// The reference is taken after emplace_back(), which may move the nodes; the recursion
		// adds only to the child's own list.
		DescribeTree(child, &node->children.back());
	}
}

void ViewTree::PlacePart(BPoint parentInWindow, ViewNode* part)
{
	// A nested part's frame is relative to the part around it: an inner frame at (2, 3) in a part
	// shown at (50, 60) lands at (52, 63).
	part->windowFrame = part->frame.OffsetByCopy(parentInWindow.x, parentInWindow.y);
	for (ViewNode& inner : part->children)
		PlacePart(part->windowFrame.LeftTop(), &inner);
}

void ViewTree::DescribeOne(const BView* view, ViewNode* node)
{
	int status = 0;
	// typeid on the object gives its actual subclass. The returned buffer comes from malloc(),
	// hence free(), which also accepts the NULL of a failed call.
	char* demangled = abi::__cxa_demangle(typeid(*view).name(), nullptr, nullptr, &status);
	node->className = status == 0 && demangled != nullptr ? demangled : typeid(*view).name();
	free(demangled);
	// Kept apart from the name so that a view without one differs from a view whose name is empty.
	node->hasName = view->Name() != nullptr;
	node->name = view->Name() != nullptr ? view->Name() : "";
	node->frame = view->fFrame;
	node->windowFrame = view->ConvertToWindowRect(view->Bounds());
	node->resizingMode = view->fResizingMode;
	node->flags = view->fFlags;
	node->viewColor = view->fViewColor;
	node->highColor = view->fHighColor;
	// What every view is; each class then says what it is beyond that.
	node->states = kViewEnabled;
	node->Set(kViewFocusable, (view->fFlags & B_NAVIGABLE) != 0);
	node->Set(kViewFocused, view->IsFocus());
	// Comes last so that a class can replace what was filled in above, as TopView does with
	// className.
	view->_DescribeSelf(node);
}

// A frame around nothing but one shown label with text: a caption.
bool ViewTree::IsCaptionBox(const BView* view, const ViewNode& node)
{
	// Requiring exactly one child view guarantees that the last node taken below exists and is
	// that child's.
	if (view->fHidden || node.role != ViewRole::kBox || view->fChildren.size() != 1)
		return false;
	// The parts a view describes come before its child views.
	const ViewNode& label = node.children.back();
	return !view->fChildren[0]->fHidden && label.role == ViewRole::kLabel && label.hasText
		&& !label.text.empty();
}

void ViewTree::TieDescriptions(const BView* view, ViewNode* node, std::vector<int32>& path)
{
	// Child views follow the parts the view described that are no views.
	const size_t first = node->children.size() - view->fChildren.size();
	for (size_t i = 0; i < view->fChildren.size(); i++) {
		const BView* control = view->fChildren[i];
		ViewNode& described = node->children[first + i];
		if (control->fHidden || !described.Has(kViewFocusable) || described.describesWindow
			|| !described.describedBy.empty())
			continue;
		const BRect c = described.frame;
		int32 best = -1;
		float bestGap = 0, bestRows = 0;
		for (size_t j = 0; j < view->fChildren.size(); j++) {
			const ViewNode& box = node->children[first + j];
			if (j == i || !IsCaptionBox(view->fChildren[j], box))
				continue;
			const BRect b = box.frame;
			// For a control ending at 100 and 20 high, a box starting at 110 has a gap of 10 and
			// qualifies; one starting at 125 is too far away.
			const float gap = b.left - c.right;
			const float rows = std::min(b.bottom, c.bottom) - std::max(b.top, c.top);
			if (gap < 0 || gap > c.Height() || rows < 0)
				continue;
			// The comparisons are strict, so on a full tie the earlier sibling stays chosen.
			if (best < 0 || gap < bestGap || (gap == bestGap && rows > bestRows)) {
				best = int32(first + j);
				bestGap = gap;
				bestRows = rows;
			}
		}
		if (best >= 0) {
			// The path leads from the root node to the label: with `path` {2}, a box at index 3
			// and the label as its only node, it is {2, 3, 0}.
			described.describedBy = path;
			described.describedBy.push_back(best);
			described.describedBy.push_back(int32(node->children[best].children.size() - 1));
		}
	}
	for (size_t i = 0; i < view->fChildren.size(); i++) {
		// The index counts the view's own parts too, since the path is followed through nodes, not
		// views.
		path.push_back(int32(first + i));
		TieDescriptions(view->fChildren[i], &node->children[first + i], path);
		path.pop_back();
	}
}

} // namespace kit
