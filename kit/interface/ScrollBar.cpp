// SPDX-License-Identifier: MIT
#include <ScrollBar.h>

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>

#include "interface/RepeatTimer.h"
#include "interface/WindowPrivate.h"
#include "look/Look.h"
#include "server/ViewNode.h"

namespace {

// Held arrows and track repeat after a pause, then at this pace.
const int32 kRepeatDelayMs = 300;
// Twenty steps a second while held.
const int32 kRepeatEveryMs = 50;
const uint32 kMsgRepeat = '_sbR';
// One notch of the wheel scrolls three small steps.
const float kWheelSteps = 3;

} // namespace

// The bar starts at `min`, and a `max` below `min` is raised to it, so the clamp in SetValue has a
// valid range. fTarget begins as NULL, which tells SetTarget there is no earlier view to let go
// of.
BScrollBar::BScrollBar(
	BRect frame, const char* name, BView* target, float min, float max, orientation direction)
	: BView(frame, name,
		direction == B_VERTICAL ? B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT
								: B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(NULL),
	  fMin(min),
	  fMax(std::max(min, max)),
	  fValue(min),
	  fProportion(0),
	  fSmallStep(1),
	  fLargeStep(10),
	  fOrientation(direction),
	  fPressed(kNone),
	  fGrabOffset(0),
	  fRepeat(new kit::RepeatTimer)
{
	SetViewColor(B_TRANSPARENT_COLOR);
	SetTarget(target);
}

BScrollBar::~BScrollBar()
{
	// Deleting the timer waits for its thread, so no further repeat is posted to this handler
	// while it is being destroyed.
	delete fRepeat;
	// The cast chooses between the view and the name overloads. The call clears the target's
	// pointer to this bar.
	SetTarget((BView*)NULL);
}

void BScrollBar::Draw(BRect)
{
	const bool vertical = fOrientation == B_VERTICAL;
	BRect bounds = Bounds();
	// The parts are worked out afresh from the current values here, in _PartAt and during a drag,
	// so clicks land on what is drawn.
	kit::look::ScrollBarParts parts =
		kit::look::LayOutScrollBar(bounds, vertical, fMin, fMax, fValue, fProportion);
	uint32 state = 0;
	if (fPressed == kDecrement)
		state |= kit::look::kScrollBarDecrementPressed;
	if (fPressed == kIncrement)
		state |= kit::look::kScrollBarIncrementPressed;
	if (fPressed == kKnob)
		state |= kit::look::kScrollBarKnobPressed;
	if (!(fMax > fMin))
		state |= kit::look::kScrollBarDisabled;
	kit::look::DrawScrollBar(*CurrentPainter(), bounds, vertical, parts, state);
}

BScrollBar::Part BScrollBar::_PartAt(BPoint where) const
{
	const bool vertical = fOrientation == B_VERTICAL;
	kit::look::ScrollBarParts parts =
		kit::look::LayOutScrollBar(Bounds(), vertical, fMin, fMax, fValue, fProportion);
	if (parts.decrement.Contains(where))
		return kDecrement;
	if (parts.increment.Contains(where))
		return kIncrement;
	// Without a valid knob the track does not respond, as there is no before or after.
	if (!parts.knob.IsValid() || !parts.track.Contains(where))
		return kNone;
	if (parts.knob.Contains(where))
		return kKnob;
	const float along = vertical ? where.y : where.x;
	// Hits on the knob have returned already, so comparing with its near edge is enough.
	return along < (vertical ? parts.knob.top : parts.knob.left) ? kTrackBefore : kTrackAfter;
}

void BScrollBar::_Step(Part part)
{
	switch (part) {
		case kDecrement:
			// SetValue clamps, so a step may overshoot: from 3 with a minimum of 0, a large step
			// back of 10 ends at 0.
			SetValue(fValue - fSmallStep);
			break;
		case kIncrement:
			SetValue(fValue + fSmallStep);
			break;
		case kTrackBefore:
			SetValue(fValue - fLargeStep);
			break;
		case kTrackAfter:
			SetValue(fValue + fLargeStep);
			break;
		// The knob and kNone do not step. A repeat still queued when the press ends therefore does
		// nothing.
		default:
			break;
	}
}

void BScrollBar::MouseDown(BPoint where)
{
	Part part = _PartAt(where);
	if (part == kNone || !(fMax > fMin))
		return;
	fPressed = part;
	Invalidate();
	if (part == kKnob) {
		kit::look::ScrollBarParts parts = kit::look::LayOutScrollBar(
			Bounds(), fOrientation == B_VERTICAL, fMin, fMax, fValue, fProportion);
		// Where in the knob it was taken, so it does not jump to the pointer. Pressed at 12 with
		// the knob at 8, this is 4; a move to 20 then puts the knob's start at 16.
		fGrabOffset =
			fOrientation == B_VERTICAL ? where.y - parts.knob.top : where.x - parts.knob.left;
		return;
	}
	// The first step comes at once; the timer only adds the later ones, and needs a window to post
	// to.
	_Step(part);
	if (Window() != NULL)
		fRepeat->Start(Window(), this, kMsgRepeat, kRepeatDelayMs, kRepeatEveryMs);
}

void BScrollBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fPressed != kKnob)
		return;
	const bool vertical = fOrientation == B_VERTICAL;
	kit::look::ScrollBarParts parts =
		kit::look::LayOutScrollBar(Bounds(), vertical, fMin, fMax, fValue, fProportion);
	const float start = (vertical ? where.y : where.x) - fGrabOffset;
	SetValue(kit::look::ScrollBarValueAt(parts, vertical, fMin, fMax, start));
}

void BScrollBar::MouseUp(BPoint)
{
	_StopRepeating();
}

void BScrollBar::_StopRepeating()
{
	// The timer stops first, so no new repeat is posted once the pressed part is cleared.
	fRepeat->Stop();
	if (fPressed == kNone)
		return;
	fPressed = kNone;
	Invalidate();
}

void BScrollBar::DetachedFromWindow()
{
	// The timer posts to the window the bar is leaving, so it must end here; a press cut short is
	// cleared as well.
	_StopRepeating();
}

void BScrollBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgRepeat:
			// A release already on its way ends the repeat here: a slow
			// window does not take a click for a held press.
			if (Window() == NULL
				|| (kit::WindowPrivate::Of(Window())->HeldButtons() & B_PRIMARY_MOUSE_BUTTON)
					== 0) {
				// Only the timer ends here; fPressed stays set until MouseUp or detaching clears
				// it.
				fRepeat->Stop();
				return;
			}
			_Step(fPressed);
			return;
		case B_MOUSE_WHEEL_CHANGED:
		{
			float dx = 0, dy = 0;
			message->FindFloat("be:wheel_delta_x", &dx);
			message->FindFloat("be:wheel_delta_y", &dy);
			// A horizontal bar prefers sideways movement but also follows an ordinary vertical
			// wheel.
			float delta = fOrientation == B_VERTICAL ? dy : (dx != 0 ? dx : dy);
			// With the default small step of 1, a delta of -2 moves the value by -6.
			if (delta != 0)
				SetValue(fValue + delta * fSmallStep * kWheelSteps);
			return;
		}
	}
	BView::MessageReceived(message);
}

void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == NULL)
		return;
	// Starts from the current origin so that the other axis keeps its position.
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_VERTICAL)
		origin.y = newValue;
	else
		origin.x = newValue;
	fTarget->ScrollTo(origin);
}

void BScrollBar::SetValue(float value)
{
	value = std::clamp(value, fMin, fMax);
	// An unchanged value neither redraws nor calls the hook, so a hook that sets the same value
	// again does not recurse.
	if (value == fValue)
		return;
	// Stored before ValueChanged, so Value() called from the hook gives the new value.
	fValue = value;
	Invalidate();
	ValueChanged(fValue);
}

float BScrollBar::Value() const
{
	return fValue;
}

void BScrollBar::SetProportion(float proportion)
{
	proportion = std::clamp(proportion, 0.0f, 1.0f);
	if (proportion == fProportion)
		return;
	fProportion = proportion;
	Invalidate();
}

float BScrollBar::Proportion() const
{
	return fProportion;
}

void BScrollBar::SetRange(float min, float max)
{
	// A reversed range collapses to the single value `min`, which leaves the bar disabled.
	if (max < min)
		max = min;
	fMin = min;
	fMax = max;
	Invalidate();
	// Pulls the value into the new range: 80 in a range now 0 to 50 becomes 50 and the target
	// scrolls. A value still inside changes nothing.
	SetValue(fValue);
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != NULL)
		*min = fMin;
	if (max != NULL)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	// Negative steps become 0, which would make that part do nothing rather than scroll backwards.
	fSmallStep = std::max(0.0f, smallStep);
	fLargeStep = std::max(0.0f, largeStep);
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != NULL)
		*smallStep = fSmallStep;
	if (largeStep != NULL)
		*largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
	if (fTarget != NULL) {
		// A reference to the view's own pointer for this orientation, so assigning to it changes
		// the view.
		BScrollBar*& slot =
			fOrientation == B_VERTICAL ? fTarget->fVerticalBar : fTarget->fHorizontalBar;
		// Cleared only if it still names this bar; the view may have another by now.
		if (slot == this)
			slot = NULL;
	}
	fTarget = target;
	if (target == NULL)
		return;
	BScrollBar*& slot = fOrientation == B_VERTICAL ? target->fVerticalBar : target->fHorizontalBar;
	// A view keeps one bar for each orientation. The one being replaced loses its target, so it no
	// longer scrolls this view.
	if (slot != NULL && slot != this)
		slot->fTarget = NULL;
	slot = this;
}

void BScrollBar::SetTarget(const char* targetName)
{
	if (targetName == NULL || Window() == NULL)
		return;
	// A name that is not found gives NULL, which detaches the bar from its present target.
	SetTarget(Window()->FindView(targetName));
}

BView* BScrollBar::Target() const
{
	return fTarget;
}

orientation BScrollBar::Orientation() const
{
	return fOrientation;
}

void BScrollBar::_DescribeSelf(kit::ViewNode* node) const
{
	BView::_DescribeSelf(node);
	node->role = kit::ViewRole::kScrollBar;
	// The same test that makes Draw show the bar disabled and MouseDown ignore it.
	node->Set(kit::kViewEnabled, fMax > fMin);
	node->Set(kit::kViewVertical, fOrientation == B_VERTICAL);
	node->Set(kit::kViewHorizontal, fOrientation == B_HORIZONTAL);
	node->value.present = true;
	node->value.current = fValue;
	node->value.minimum = fMin;
	node->value.maximum = fMax;
	node->value.increment = fSmallStep;
}
