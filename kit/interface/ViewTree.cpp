// SPDX-License-Identifier: MIT
#include "interface/ViewTree.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace kit {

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
	if (!clip.IsValid())
		return;
	BPoint origin = frameInWindow.LeftTop() - view->fScrolled;
	BRect update = clip.OffsetByCopy(-origin.x, -origin.y);
	painter.SetOrigin(origin);
	painter.SetClip(clip);
	if (view->fViewColor != B_TRANSPARENT_COLOR)
		painter.FillRect(update, view->fViewColor);
	if (view->fFlags & B_WILL_DRAW) {
		view->fPainter = &painter;
		view->Draw(update);
		view->fPainter = nullptr;
	}
	for (BView* child : view->fChildren)
		DrawView(child, origin, clip, painter);
}

BView* ViewTree::ViewAt(BView* root, BPoint where)
{
	BView* found = nullptr;
	BView* view = root;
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
	if (view->fHidden)
		return;
	if (!isRoot && (view->fFlags & B_NAVIGABLE))
		out.push_back(view);
	for (BView* child : view->fChildren)
		CollectNavigable(child, false, out);
}

void ViewTree::Describe(const BView* root, ViewNode* node)
{
	DescribeOne(root, node);
	// Parts the view described that are no views (a list's items) know
	// their frame in the view's own coordinates, which scroll with it;
	// where the window shows them follows.
	const BPoint origin = node->windowFrame.LeftTop() - root->Bounds().LeftTop();
	for (ViewNode& part : node->children)
		PlacePart(origin, &part);
	for (const BView* child : root->fChildren) {
		node->children.emplace_back();
		Describe(child, &node->children.back());
	}
}

void ViewTree::PlacePart(BPoint parentInWindow, ViewNode* part)
{
	part->windowFrame = part->frame.OffsetByCopy(parentInWindow.x, parentInWindow.y);
	for (ViewNode& inner : part->children)
		PlacePart(part->windowFrame.LeftTop(), &inner);
}

void ViewTree::DescribeOne(const BView* view, ViewNode* node)
{
	int status = 0;
	char* demangled = abi::__cxa_demangle(typeid(*view).name(), nullptr, nullptr, &status);
	node->className = status == 0 && demangled != nullptr ? demangled : typeid(*view).name();
	free(demangled);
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
	view->_DescribeSelf(node);
}

} // namespace kit
