// SPDX-License-Identifier: MIT
#include <ScrollView.h>

#include <AppDefs.h>
#include <Message.h>

#include "look/Look.h"

namespace {

BRect FrameAround(BView* target, bool horizontal, bool vertical, border_style border)
{
	const float b = kit::look::ScrollViewBorderWidth(border);
	BRect frame = target != NULL ? target->Frame() : BRect(0, 0, 0, 0);
	frame.InsetBy(-b, -b);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH + 1;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT + 1;
	return frame;
}

} // namespace

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, border_style border)
	: BView(FrameAround(target, horizontal, vertical, border), name, resizingMode,
		flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(target),
	  fHorizontal(NULL),
	  fVertical(NULL),
	  fBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	const float b = kit::look::ScrollViewBorderWidth(border);
	if (target == NULL)
		return;
	target->MoveTo(b, b);
	AddChild(target);
	const BRect t = target->Frame();
	if (vertical) {
		fVertical =
			new BScrollBar(BRect(t.right + 1, t.top, t.right + 1 + B_V_SCROLL_BAR_WIDTH, t.bottom),
				"_VSB_", target, 0, 0, B_VERTICAL);
		AddChild(fVertical);
	}
	if (horizontal) {
		fHorizontal = new BScrollBar(
			BRect(t.left, t.bottom + 1, t.right, t.bottom + 1 + B_H_SCROLL_BAR_HEIGHT), "_HSB_",
			target, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontal);
	}
}

BScrollView::~BScrollView() {}

void BScrollView::Draw(BRect)
{
	const bool focused = fTarget != NULL && fTarget->IsFocus();
	kit::look::DrawScrollViewBorder(*CurrentPainter(), Bounds(), fBorder, focused);
}

// The wheel over the border or the corner scrolls what the bars scroll.
void BScrollView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED && (fVertical != NULL || fHorizontal != NULL)) {
		float dx = 0, dy = 0;
		message->FindFloat("be:wheel_delta_x", &dx);
		message->FindFloat("be:wheel_delta_y", &dy);
		BScrollBar* bar = dx != 0 && dy == 0 && fHorizontal != NULL ? fHorizontal : fVertical;
		(bar != NULL ? bar : fHorizontal)->MessageReceived(message);
		return;
	}
	BView::MessageReceived(message);
}

BScrollBar* BScrollView::ScrollBar(orientation posture) const
{
	return posture == B_VERTICAL ? fVertical : fHorizontal;
}
