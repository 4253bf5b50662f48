// SPDX-License-Identifier: MIT
#include <View.h>

#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>
#include <ScrollBar.h>
#include <Window.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "interface/BitmapPixels.h"
#include "interface/FontFace.h"
#include "interface/WindowPrivate.h"
#include "render/Painter.h"
#include "server/ViewNode.h"

using kit::WindowPrivate;

// Keeps the view tree and each view's geometry, scroll offset, colours, font and pen. A view's
// frame is in its parent's coordinates, and its own coordinates start at the scroll offset.
// Attaching hands a window to a whole subtree from the top down; detaching takes it away from the
// bottom up. Changes to geometry, view colour, font or visibility paint nothing themselves: they
// pass the affected area to the window in window coordinates. Drawing calls reach a painter only
// while fPainter is set, which ViewTree does around Draw(); at other times they move the pen at
// most.
const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
const pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};

static const rgb_color kWhite = {255, 255, 255, 255};
static const rgb_color kBlack = {0, 0, 0, 255};

// A new view has neither window nor parent, so setters called from a subclass constructor only
// store state: Invalidate() returns early until _Attach() has run.
BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name),
	  fWindow(NULL),
	  fParent(NULL),
	  fFrame(frame),
	  fScrolled(0, 0),
	  fHorizontalBar(NULL),
	  fVerticalBar(NULL),
	  fResizingMode(resizingMode),
	  fFlags(flags),
	  fViewColor(kWhite),
	  fHighColor(kBlack),
	  fLowColor(kWhite),
	  fFont(),
	  fDrawingMode(B_OP_COPY),
	  fHidden(false),
	  fShowsBitmap(false),
	  fPainter(NULL)
{
}

BView::~BView()
{
	// A bar holds a raw pointer to the view it scrolls. Clearing it here keeps a bar that outlives
	// the view from reaching a deleted object.
	if (fHorizontalBar != NULL)
		fHorizontalBar->fTarget = NULL;
	if (fVerticalBar != NULL)
		fVerticalBar->fTarget = NULL;
	// Must run while fChildren is still filled, because _Detach() recurses through it. The
	// subclass part of this view is already destroyed, so DetachedFromWindow() runs BView's
	// version for this view, while the children still get their own overrides.
	if (fWindow != NULL)
		_Detach();
	if (fParent != NULL) {
		auto& siblings = fParent->fChildren;
		siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
		fParent = NULL;
	}
	// Children are detached already; delete them without touching the tree again.
	std::vector<BView*> children;
	// Once swapped out, the list being walked is no longer reachable through the tree.
	children.swap(fChildren);
	for (BView* child : children) {
		// With fParent cleared, the child's destructor skips the search through its parent's list.
		child->fParent = NULL;
		delete child;
	}
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::Draw(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyDown(const char*, int32) {}
void BView::KeyUp(const char*, int32) {}

// A plain view claims no key, which leaves the decision to the window; a subclass that wants Tab
// or Enter for itself overrides this.
bool BView::_TakesKey(const char*, int32, uint32) const
{
	return false;
}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}

void BView::MakeFocus(bool focus)
{
	// Focus is a property of the window, so a request made before the view is attached is dropped,
	// not remembered.
	if (fWindow == NULL)
		return;
	// When focus is given up the first argument is NULL, so the second is what tells the window
	// which view asked.
	WindowPrivate::Of(fWindow)->SetFocus(focus ? this : NULL, this);
}

// The wheel over a view scrolls the nearest view, itself or a parent, that
// a scroll bar scrolls: the bar along the wheel's axis where it has one.
void BView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float dx = 0, dy = 0;
		message->FindFloat("be:wheel_delta_x", &dx);
		message->FindFloat("be:wheel_delta_y", &dy);
		for (BView* view = this; view != NULL; view = view->fParent) {
			// Only a purely horizontal movement picks the horizontal bar: dx 1 with dy 0 does, dx
			// 1 with dy 1 goes to the vertical one.
			BScrollBar* bar = dx != 0 && dy == 0 ? view->fHorizontalBar : view->fVerticalBar;
			// With no bar along the wheel's axis the other one serves, so a vertical wheel still
			// moves a view that has just a horizontal bar.
			if (bar == NULL)
				bar = view->fVerticalBar != NULL ? view->fVerticalBar : view->fHorizontalBar;
			if (bar != NULL) {
				bar->MessageReceived(message);
				return;
			}
		}
		// A wheel message that finds no bar ends here; it is not passed on to the window as other
		// messages are.
		return;
	}
	// What a view does not take goes up to its parent and on to the window,
	// so that a command sent to the focused view still reaches a window
	// that handles it.
	if (NextHandler() != NULL)
		BHandler::MessageReceived(message);
	else if (fParent != NULL)
		fParent->MessageReceived(message);
	else if (fWindow != NULL)
		fWindow->MessageReceived(message);
}

// #pragma mark - the tree

void BView::AddChild(BView* child, BView* before)
{
	// A view has one parent at a time: a child that still has one is refused and must be removed
	// from it first.
	if (child == NULL || child->fParent != NULL || child == this)
		return;
	// If `before` is NULL or not a child of this view, find() returns end() and the child is
	// appended.
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(position, child);
	// Set before _Attach(), so that the AttachedToWindow() hooks can already walk up the tree and
	// convert to window coordinates.
	child->fParent = this;
	if (fWindow != NULL) {
		child->_Attach(fWindow);
		WindowPrivate::Of(fWindow)->InvalidateWindowRect(
			child->ConvertToWindowRect(child->Bounds()));
	}
}

// Unlinks the child without deleting it, so the caller owns it afterwards. Returns false, changing
// nothing, if the view is not a direct child.
bool BView::RemoveChild(BView* child)
{
	if (child == NULL || child->fParent != this)
		return false;
	if (fWindow != NULL) {
		// The area has to be worked out while the child still has its parent, because the
		// conversion adds up the frames along the fParent chain.
		WindowPrivate::Of(fWindow)->InvalidateWindowRect(
			child->ConvertToWindowRect(child->Bounds()));
		child->_Detach();
	}
	fChildren.erase(std::remove(fChildren.begin(), fChildren.end(), child), fChildren.end());
	child->fParent = NULL;
	return true;
}

bool BView::RemoveSelf()
{
	// Uses fParent and not Parent(), which hides the window's top view; a view added directly to
	// the window is therefore removed from that top view here.
	if (fParent != NULL)
		return fParent->RemoveChild(this);
	if (fWindow != NULL)
		return fWindow->RemoveChild(this);
	return false;
}

int32 BView::CountChildren() const
{
	return (int32)fChildren.size();
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= (int32)fChildren.size())
		return NULL;
	return fChildren[index];
}

BView* BView::NextSibling() const
{
	if (fParent == NULL)
		return NULL;
	const auto& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	if (it == siblings.end() || it + 1 == siblings.end())
		return NULL;
	return *(it + 1);
}

BView* BView::PreviousSibling() const
{
	if (fParent == NULL)
		return NULL;
	const auto& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	if (it == siblings.end() || it == siblings.begin())
		return NULL;
	return *(it - 1);
}

BView* BView::Parent() const
{
	// The window's own top view is nobody's parent as far as the program knows.
	if (fParent != NULL && fWindow != NULL && fParent == WindowPrivate::Of(fWindow)->Top())
		return NULL;
	return fParent;
}

BWindow* BView::Window() const
{
	return fWindow;
}

// Searches depth first and never tests the view itself. A match inside the first child is returned
// before a second child of the same name.
BView* BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	for (BView* child : fChildren) {
		if (child->Name() != NULL && strcmp(child->Name(), name) == 0)
			return child;
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}

// For a view A holding B the hooks run as A.AttachedToWindow, B.AttachedToWindow, B.AllAttached,
// A.AllAttached. So AllAttached() may count on the whole subtree having its window, while
// AttachedToWindow() may count only on the views above. The view is added as a handler before its
// hook, so the hook can already use it as a message target.
void BView::_Attach(BWindow* window)
{
	fWindow = window;
	window->AddHandler(this);
	AttachedToWindow();
	for (BView* child : fChildren)
		child->_Attach(window);
	AllAttached();
}

// Children go first, so a view's DetachedFromWindow() runs after those of the views below it.
// fWindow is cleared last, because the hook, ViewGoing() and RemoveHandler() come before it and
// the latter two are called through it.
void BView::_Detach()
{
	for (BView* child : fChildren)
		child->_Detach();
	DetachedFromWindow();
	WindowPrivate::Of(fWindow)->ViewGoing(this);
	fWindow->RemoveHandler(this);
	fWindow = NULL;
}

// #pragma mark - geometry

BRect BView::Bounds() const
{
	// The size comes from the frame and the corner from scrolling: a view 100 wide and 50 high,
	// scrolled to (0, 40), has the bounds (0, 40, 100, 90).
	return BRect(
		fScrolled.x, fScrolled.y, fScrolled.x + fFrame.Width(), fScrolled.y + fFrame.Height());
}

BRect BView::Frame() const
{
	return fFrame;
}

void BView::MoveBy(float dx, float dy)
{
	if (dx == 0 && dy == 0)
		return;
	// Invalidated once before the move and once after, so that both the uncovered area and the new
	// one are repainted.
	Invalidate();
	fFrame.OffsetBy(dx, dy);
	Invalidate();
	if (fFlags & B_FRAME_EVENTS)
		FrameMoved(fFrame.LeftTop());
}

void BView::MoveTo(BPoint where)
{
	MoveBy(where.x - fFrame.left, where.y - fFrame.top);
}
void BView::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void BView::ResizeBy(float dw, float dh)
{
	if (dw == 0 && dh == 0)
		return;
	// The first call covers the old size, which matters when shrinking; the one after the change
	// covers the new size.
	Invalidate();
	fFrame.right += dw;
	fFrame.bottom += dh;
	// Children receive the change in size, not the new size, and are adjusted before
	// FrameResized() runs, so the hook sees them in their new places.
	for (BView* child : fChildren)
		child->_ParentResized(dw, dh);
	Invalidate();
	if (fFlags & B_FRAME_EVENTS)
		FrameResized(fFrame.Width(), fFrame.Height());
}

void BView::ResizeTo(float width, float height)
{
	ResizeBy(width - fFrame.Width(), height - fFrame.Height());
}

// The default answer is the current size, so ResizeToPreferred() changes nothing unless a subclass
// overrides this.
void BView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = fFrame.Width();
	if (height != NULL)
		*height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
	float width = 0;
	float height = 0;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

// Each edge keeps its distance to the parent edge its field of the resizing
// mode names: following the right or bottom edge moves with the parent's
// growth, following the centre moves by half of it, anything else stays.
static float EdgeShift(uint32 field, float delta, uint32 farEdge)
{
	if (field == farEdge)
		return delta;
	if (field == kit::kFollowCentre)
		return delta / 2;
	return 0;
}

void BView::_ParentResized(float dw, float dh)
{
	// The mode packs four fields of four bits, from the high end: top, left, bottom, right. If the
	// parent grows 40 wider, a view following left and right gets left 0 and right 40, and so
	// widens by 40. One with both edges following the right gets 40 and 40 and only moves; one
	// with both following the centre moves by 20.
	uint32 mode = fResizingMode;
	float top = EdgeShift((mode >> 12) & 0xf, dh, kit::kFollowBottomEdge);
	float left = EdgeShift((mode >> 8) & 0xf, dw, kit::kFollowRightEdge);
	float bottom = EdgeShift((mode >> 4) & 0xf, dh, kit::kFollowBottomEdge);
	float right = EdgeShift(mode & 0xf, dw, kit::kFollowRightEdge);
	if (left != 0 || top != 0)
		MoveBy(left, top);
	// MoveBy() has already shifted all four edges, so only the difference between opposite edges
	// is left as a change of size.
	if (right - left != 0 || bottom - top != 0)
		ResizeBy(right - left, bottom - top);
}

uint32 BView::ResizingMode() const
{
	return fResizingMode;
}
void BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}
uint32 BView::Flags() const
{
	return fFlags;
}
void BView::SetFlags(uint32 flags)
{
	fFlags = flags;
}

bool BView::IsFocus() const
{
	return fWindow != NULL && WindowPrivate::Of(fWindow)->Focus() == this;
}

// Reports the view's own flag only; a view inside a hidden parent still answers false.
bool BView::IsHidden() const
{
	return fHidden;
}

void BView::Hide()
{
	if (fHidden)
		return;
	// Has to come before the flag is set, since Invalidate() ignores a hidden view. Show() clears
	// the flag first for the same reason.
	Invalidate();
	fHidden = true;
}

void BView::Show()
{
	if (!fHidden)
		return;
	fHidden = false;
	Invalidate();
}

// Where the view's (0, 0) lies in the window: each frame's corner, less
// how far that view has scrolled.
BPoint BView::_WindowOrigin() const
{
	BPoint origin(0, 0);
	// A view at (10, 20) in a parent that lies at (0, 0) and is scrolled to (0, 50) has its origin
	// at (10, -30).
	for (const BView* view = this; view != NULL; view = view->fParent)
		origin += view->fFrame.LeftTop() - view->fScrolled;
	return origin;
}

void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fScrolled.x + dx, fScrolled.y + dy));
}

void BView::ScrollTo(float x, float y)
{
	ScrollTo(BPoint(x, y));
}

// The bars follow, so whoever scrolls the view sees its bars agree; a bar's
// own ValueChanged lands here with the value it already has.
void BView::ScrollTo(BPoint where)
{
	if (where == fScrolled)
		return;
	// Stored before the bars are told, so that a bar calling back with this same position stops at
	// the check above.
	fScrolled = where;
	Invalidate();
	if (fHorizontalBar != NULL && fHorizontalBar->Value() != where.x)
		fHorizontalBar->SetValue(where.x);
	if (fVerticalBar != NULL && fVerticalBar->Value() != where.y)
		fVerticalBar->SetValue(where.y);
}

BScrollBar* BView::ScrollBar(orientation posture) const
{
	return posture == B_VERTICAL ? fVerticalBar : fHorizontalBar;
}

BRect BView::ConvertToWindowRect(BRect rect) const
{
	BPoint origin = _WindowOrigin();
	return rect.OffsetByCopy(origin.x, origin.y);
}

// With the frame at (10, 20) and a scroll offset of (0, 5), the point (3, 7) becomes (13, 22).
// ConvertFromParent() is the exact reverse.
BPoint BView::ConvertToParent(BPoint p) const
{
	return p + fFrame.LeftTop() - fScrolled;
}
BRect BView::ConvertToParent(BRect r) const
{
	return r.OffsetByCopy(fFrame.left - fScrolled.x, fFrame.top - fScrolled.y);
}
BPoint BView::ConvertFromParent(BPoint p) const
{
	return p - fFrame.LeftTop() + fScrolled;
}
BRect BView::ConvertFromParent(BRect r) const
{
	return r.OffsetByCopy(fScrolled.x - fFrame.left, fScrolled.y - fFrame.top);
}

// Without a window the result is relative to the topmost ancestor's surroundings, not to the
// screen.
BPoint BView::ConvertToScreen(BPoint p) const
{
	p += _WindowOrigin();
	return fWindow != NULL ? fWindow->ConvertToScreen(p) : p;
}

BRect BView::ConvertToScreen(BRect r) const
{
	// Converting the corner is enough: the steps between view and screen are shifts, so the size
	// stays the same.
	BPoint lt = ConvertToScreen(r.LeftTop());
	return r.OffsetToCopy(lt.x, lt.y);
}

BPoint BView::ConvertFromScreen(BPoint p) const
{
	if (fWindow != NULL)
		p = fWindow->ConvertFromScreen(p);
	return p - _WindowOrigin();
}

BRect BView::ConvertFromScreen(BRect r) const
{
	BPoint lt = ConvertFromScreen(r.LeftTop());
	return r.OffsetToCopy(lt.x, lt.y);
}

// #pragma mark - state

void BView::SetViewColor(rgb_color color)
{
	if (fViewColor == color)
		return;
	fViewColor = color;
	Invalidate();
}

void BView::SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetViewColor(make_color(r, g, b, a));
}
rgb_color BView::ViewColor() const
{
	return fViewColor;
}
// Affects later drawing calls only. Unlike SetViewColor() it does not invalidate, so it can be
// called freely inside Draw().
void BView::SetHighColor(rgb_color color)
{
	fHighColor = color;
}
void BView::SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	fHighColor = make_color(r, g, b, a);
}
rgb_color BView::HighColor() const
{
	return fHighColor;
}
void BView::SetLowColor(rgb_color color)
{
	fLowColor = color;
}
void BView::SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	fLowColor = make_color(r, g, b, a);
}
rgb_color BView::LowColor() const
{
	return fLowColor;
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == NULL)
		return;
	// The change is made on a copy, with the mask choosing which attributes are taken, so a call
	// that alters nothing causes no repaint.
	BFont changed(fFont);
	changed._Take(*font, mask);
	if (changed == fFont)
		return;
	fFont = changed;
	Invalidate();
}

void BView::GetFont(BFont* font) const
{
	if (font != NULL)
		*font = fFont;
}

void BView::SetFontSize(float points)
{
	// Written as a negation so that NaN is refused along with zero and negative sizes.
	if (!(points > 0) || points == fFont.Size())
		return;
	BFont font;
	font.SetSize(points);
	// The mask limits the change to the size; the other attributes of this fresh default font do
	// not replace the view's own.
	SetFont(&font, B_FONT_SIZE);
}

float BView::FontSize() const
{
	return fFont.Size();
}

void BView::GetFontHeight(font_height* height) const
{
	fFont.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
	return fFont.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
	return fFont.StringWidth(string, length);
}

void BView::SetDrawingMode(drawing_mode mode)
{
	fDrawingMode = mode;
}
drawing_mode BView::DrawingMode() const
{
	return fDrawingMode;
}

// #pragma mark - drawing

void BView::Invalidate()
{
	Invalidate(Bounds());
}

void BView::Invalidate(BRect rect)
{
	if (fWindow == NULL || fHidden)
		return;
	WindowPrivate::Of(fWindow)->InvalidateWindowRect(ConvertToWindowRect(rect));
}

// Looks at the first byte only, so a pattern is drawn as one solid colour: low if that byte is 0,
// high otherwise.
rgb_color BView::_PatternColor(const pattern& p) const
{
	return p.data[0] == 0 ? fLowColor : fHighColor;
}

void BView::FillRect(BRect rect, pattern p)
{
	if (fPainter != NULL)
		fPainter->FillRect(rect, _PatternColor(p));
}

void BView::StrokeRect(BRect rect, pattern p)
{
	if (fPainter != NULL)
		fPainter->StrokeRect(rect, _PatternColor(p));
}

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
	// The pen moves even with no painter, so a following StrokeLine(end) starts where this line
	// ended.
	fPen = end;
	if (fPainter != NULL)
		fPainter->StrokeLine(start, end, _PatternColor(p));
}

void BView::StrokeLine(BPoint end, pattern p)
{
	StrokeLine(fPen, end, p);
}

void BView::FillEllipse(BRect rect, pattern p)
{
	if (fPainter != NULL)
		fPainter->FillEllipse(rect, _PatternColor(p));
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
	if (fPainter != NULL)
		fPainter->StrokeEllipse(rect, _PatternColor(p));
}

void BView::MovePenTo(BPoint point)
{
	fPen = point;
}
void BView::MovePenTo(float x, float y)
{
	fPen.Set(x, y);
}
BPoint BView::PenLocation() const
{
	return fPen;
}

void BView::DrawString(const char* string)
{
	DrawString(string, fPen);
}

void BView::DrawString(const char* string, BPoint where)
{
	if (string == NULL)
		return;
	// Leaves the pen behind the text, so strings drawn one after another continue the line: 30
	// units of text at (5, 12) leave it at (35, 12).
	fPen = where;
	fPen.x += StringWidth(string);
	if (fPainter != NULL)
		fPainter->DrawString(string, where, fHighColor, fFont.Size(), kit::FaceOf(fFont));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
	if (fPainter == NULL || bitmap == NULL || !bitmap->IsValid())
		return;
	// Set after the checks, so a call outside Draw() or with an invalid bitmap does not make the
	// view count as an image in _DescribeSelf().
	fShowsBitmap = true;
	fPainter->DrawPixels(kit::PixelsOf(bitmap), source, destination);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect destination)
{
	// Checked here because Bounds() is called on the bitmap before the main overload gets to test
	// it.
	if (bitmap != NULL)
		DrawBitmap(bitmap, bitmap->Bounds(), destination);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	// Source and destination have the same size, so the picture is drawn unscaled with its corner
	// at `where`.
	if (bitmap != NULL)
		DrawBitmap(bitmap, bitmap->Bounds(), bitmap->Bounds().OffsetToCopy(where.x, where.y));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fPen);
}

// A plain view is known by what it shows: one that draws a picture and holds
// no views of its own is an image, any other holds what it holds.
void BView::_DescribeSelf(kit::ViewNode* node) const
{
	node->role = fShowsBitmap && fChildren.empty() ? kit::ViewRole::kImage : kit::ViewRole::kView;
}
