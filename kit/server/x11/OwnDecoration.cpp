// SPDX-License-Identifier: MIT
#include "server/x11/OwnDecoration.h"

#include "look/Look.h"
#include "render/Painter.h"

namespace kit {
namespace x11 {

namespace {

// _NET_WM_MOVERESIZE's directions.
enum : int32 {
	kSizeTopLeft = 0,
	kSizeTop = 1,
	kSizeTopRight = 2,
	kSizeRight = 3,
	kSizeBottomRight = 4,
	kSizeBottom = 5,
	kSizeBottomLeft = 6,
	kSizeLeft = 7,
	kMove = 8
};

} // namespace

// The layout works in units, so the content's pixel size is turned into units for it and its
// rectangles are turned back into pixels here.
OwnDecoration::OwnDecoration(Decoration decoration, const std::string& title, int32 contentWidth,
	int32 contentHeight, float scale)
	: fLayout(PixelsToExtent(contentWidth, scale), PixelsToExtent(contentHeight, scale), decoration,
		title),
	  fDecoration(decoration),
	  fTitle(title),
	  fScale(scale)
{
	fWindow = ToPixels(fLayout.Surface(), scale);
	fContent = ToPixels(fLayout.Content(), scale);
	// The trip through units and back can round, so the content gets the exact pixel size asked
	// for, and the borders below are measured from that.
	fContent.width = contentWidth;
	fContent.height = contentHeight;
	const PixelRect frame = ToPixels(fLayout.Frame(), scale);
	// What the frame has beyond the content: with the content at x 5, 300 wide, and a frame from 0
	// to 310, this is 310 - 305 = 5.
	fRight = frame.x + frame.width - (fContent.x + fContent.width);
	fBottom = frame.y + frame.height - (fContent.y + fContent.height);
	fWindow.width = fContent.x + fContent.width + fRight;
	fWindow.height = fContent.y + fContent.height + fBottom;
}

PixelRect OwnDecoration::WindowFor(const PixelRect& content) const
{
	// Only the border widths enter here, not the size given to the constructor, so this holds for
	// a content of another size too.
	return {content.x - fContent.x, content.y - fContent.y, content.width + fContent.x + fRight,
		content.height + fContent.y + fBottom};
}

PixelRect OwnDecoration::ContentFor(const PixelRect& window) const
{
	// A window narrower than its borders still gives one pixel of content: 8 wide with borders of
	// 5 and 5 would be -2. WindowFor does not lead back to such a window.
	return {window.x + fContent.x, window.y + fContent.y,
		std::max(1, window.width - fContent.x - fRight),
		std::max(1, window.height - fContent.y - fBottom)};
}

void OwnDecoration::Draw(Frame* frame, bool active) const
{
	frame->width = fWindow.width;
	frame->height = fWindow.height;
	// The picture goes into the frame's own pixels, so a store left from earlier use must not stay
	// with it.
	frame->store = nullptr;
	// Beside the tab the shape lets the desktop show; the colour is the
	// desktop's, for a server without the shape extension.
	const rgb_color desktop = look::DesktopColor();
	frame->pixels.assign(size_t(fWindow.width) * size_t(fWindow.height),
		0xff000000u | uint32(desktop.red) << 16 | uint32(desktop.green) << 8 | desktop.blue);
	Painter painter(
		PixelBuffer{frame->pixels.data(), fWindow.width, fWindow.height, fWindow.width}, fScale);
	look::DrawWindowDecoration(painter, fLayout.Content(), fTitle.c_str(), fDecoration, active);
	frame->damage = kWholeFrame;
}

std::vector<PixelRect> OwnDecoration::Around() const
{
	const PixelRect& c = fContent;
	// The four parts do not overlap: those above and below take the corners, the sides only the
	// content's height. Content of 300 × 200 at (5, 25) in a window of 310 × 230 leaves 5 × 200 on
	// the left and 310 × 5 below.
	return {
		{0, 0, fWindow.width, c.y}, // the tab and the border above
		{0, c.y, c.x, c.height}, // left
		{c.x + c.width, c.y, fWindow.width - c.x - c.width, c.height}, // right
		{0, c.y + c.height, fWindow.width, fWindow.height - c.y - c.height}, // below
	};
}

std::vector<PixelRect> OwnDecoration::Shape() const
{
	std::vector<PixelRect> shape;
	const PixelRect frame = ToPixels(fLayout.Frame(), fScale);
	shape.push_back({frame.x, frame.y, fWindow.width - frame.x, fWindow.height - frame.y});
	if (fLayout.Tab().IsValid())
		shape.push_back(ToPixels(fLayout.Tab(), fScale));
	return shape;
}

DecorationHit OwnDecoration::Hit(int32 x, int32 y, bool resizableH, bool resizableV) const
{
	// The point counts from the X window's left-top, the origin the layout uses, and only needs
	// turning into units.
	return fLayout.Hit(
		BPoint(PixelToUnit(x, fScale), PixelToUnit(y, fScale)), resizableH, resizableV);
}

int32 MoveResizeDirection(const DecorationHit& hit, bool movable)
{
	switch (hit.part) {
		case DecorationPart::kTab:
			return movable ? kMove : -1;
		case DecorationPart::kBorder:
			break;
		default:
			return -1;
	}
	// The edges are bits, so a corner is the two edges that meet there.
	switch (hit.edges) {
		case kEdgeTop | kEdgeLeft:
			return kSizeTopLeft;
		case kEdgeTop:
			return kSizeTop;
		case kEdgeTop | kEdgeRight:
			return kSizeTopRight;
		case kEdgeRight:
			return kSizeRight;
		case kEdgeBottom | kEdgeRight:
			return kSizeBottomRight;
		case kEdgeBottom:
			return kSizeBottom;
		case kEdgeBottom | kEdgeLeft:
			return kSizeBottomLeft;
		case kEdgeLeft:
			return kSizeLeft;
		// With no edge to pull, the border moves the window as the tab does.
		default:
			return movable ? kMove : -1;
	}
}

} // namespace x11
} // namespace kit
