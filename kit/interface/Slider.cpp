// SPDX-License-Identifier: MIT
#include <Slider.h>

#include <Message.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "look/Look.h"
#include "server/ViewNode.h"

namespace {

// What the look needs to paint the slider, as it stands; the fill colour
// points into `fill`.
kit::look::SliderFace FaceOf(const BSlider& slider, rgb_color* fill)
{
	kit::look::SliderFace face{};
	face.label = slider.Label();
	face.valueText = slider.UpdateText();
	face.minLabel = slider.MinLimitLabel();
	face.maxLabel = slider.MaxLimitLabel();
	face.position = slider.Position();
	face.marks = 0;
	if ((slider.HashMarks() & B_HASH_MARKS_TOP) != 0)
		face.marks |= kit::look::kMarksAbove;
	if ((slider.HashMarks() & B_HASH_MARKS_BOTTOM) != 0)
		face.marks |= kit::look::kMarksBelow;
	face.markCount = slider.HashMarkCount();
	face.triangleThumb = slider.Style() == B_TRIANGLE_THUMB;
	face.barColor = slider.BarColor();
	face.fillColor = slider.FillColor(fill) ? fill : nullptr;
	face.barThickness = slider.BarThickness();
	face.state = 0;
	if (slider.IsFocus())
		face.state |= kit::look::kSliderFocused;
	if (!slider.IsEnabled())
		face.state |= kit::look::kSliderDisabled;
	return face;
}

char* Copy(const char* string)
{
	return string != NULL ? strdup(string) : NULL;
}

} // namespace

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
	int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags),
	  fMin(std::min(minValue, maxValue)),
	  fMax(std::max(minValue, maxValue)),
	  fKeyIncrement(1),
	  fModificationMessage(NULL),
	  fMinLabel(NULL),
	  fMaxLabel(NULL),
	  fHashMarks(B_HASH_MARKS_NONE),
	  fHashMarkCount(0),
	  fStyle(thumbType),
	  fBarColor(kit::look::kSliderBarColor),
	  fFillColor(kit::look::kSliderBarColor),
	  fUseFill(false),
	  fBarThickness(kit::look::kSliderBarThickness),
	  fTracking(false),
	  fGrabOffset(0)
{
	BControl::SetValue(fMin);
}

BSlider::~BSlider()
{
	delete fModificationMessage;
	free(fMinLabel);
	free(fMaxLabel);
}

void BSlider::Draw(BRect)
{
	rgb_color fill;
	kit::look::DrawSlider(*CurrentPainter(), Bounds(), FaceOf(*this, &fill));
}

// A press on the thumb takes it where it is held; a press on the bar beside
// it brings the thumb's centre there first.
void BSlider::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	rgb_color fill;
	kit::look::SliderFace face = FaceOf(*this, &fill);
	kit::look::SliderLayout layout = kit::look::LayoutSlider(Bounds(), face);
	BRect thumb = kit::look::SliderThumbFrame(layout, face);
	fGrabOffset = 0;
	if (thumb.Contains(where))
		fGrabOffset = where.x - std::floor((thumb.left + thumb.right) / 2);
	else if (!layout.thumbRow.Contains(where))
		return;
	fTracking = true;
	_SetValueAndTell(_ValueAt(where), ModificationMessage());
}

void BSlider::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fTracking)
		_SetValueAndTell(_ValueAt(where), ModificationMessage());
}

void BSlider::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	_SetValueAndTell(_ValueAt(where), ModificationMessage());
	fTracking = false;
	Invoke();
}

void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1 || !IsEnabled()) {
		BControl::KeyDown(bytes, numBytes);
		return;
	}
	int64 value = Value();
	switch (bytes[0]) {
		case B_LEFT_ARROW:
		case B_DOWN_ARROW:
			value -= fKeyIncrement;
			break;
		case B_RIGHT_ARROW:
		case B_UP_ARROW:
			value += fKeyIncrement;
			break;
		case B_HOME:
			value = fMin;
			break;
		case B_END:
			value = fMax;
			break;
		default:
			BControl::KeyDown(bytes, numBytes);
			return;
	}
	value = std::clamp<int64>(value, fMin, fMax);
	if (value == Value())
		return;
	SetValue(int32(value));
	Invoke();
}

void BSlider::GetPreferredSize(float* width, float* height)
{
	rgb_color fill;
	kit::look::PreferredSliderSize(FaceOf(*this, &fill), width, height);
	// A slider keeps the width it was given if that is more.
	if (width != NULL)
		*width = std::max(*width, Bounds().Width());
}

void BSlider::SetValue(int32 value)
{
	BControl::SetValue(std::clamp(value, fMin, fMax));
}

void BSlider::SetPosition(float position)
{
	if (std::isnan(position))
		return;
	position = std::clamp(position, 0.0f, 1.0f);
	SetValue(int32(std::lround(fMin + double(position) * (double(fMax) - fMin))));
}

float BSlider::Position() const
{
	if (fMax == fMin)
		return 0;
	return float((double(Value()) - fMin) / (double(fMax) - fMin));
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
	if (minimum != NULL)
		*minimum = fMin;
	if (maximum != NULL)
		*maximum = fMax;
}

void BSlider::SetModificationMessage(BMessage* message)
{
	delete fModificationMessage;
	fModificationMessage = message;
}

BMessage* BSlider::ModificationMessage() const
{
	return fModificationMessage;
}

const char* BSlider::UpdateText() const
{
	return NULL;
}

void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
	free(fMinLabel);
	free(fMaxLabel);
	fMinLabel = Copy(minLabel);
	fMaxLabel = Copy(maxLabel);
	Invalidate();
}

const char* BSlider::MinLimitLabel() const
{
	return fMinLabel;
}

const char* BSlider::MaxLimitLabel() const
{
	return fMaxLabel;
}

void BSlider::SetHashMarks(hash_mark_location where)
{
	fHashMarks = where;
	Invalidate();
}

hash_mark_location BSlider::HashMarks() const
{
	return fHashMarks;
}

void BSlider::SetHashMarkCount(int32 count)
{
	fHashMarkCount = std::max(count, int32(0));
	Invalidate();
}

int32 BSlider::HashMarkCount() const
{
	return fHashMarkCount;
}

void BSlider::SetKeyIncrementValue(int32 value)
{
	fKeyIncrement = std::max(value, int32(1));
}

int32 BSlider::KeyIncrementValue() const
{
	return fKeyIncrement;
}

void BSlider::SetStyle(thumb_style style)
{
	fStyle = style;
	Invalidate();
}

thumb_style BSlider::Style() const
{
	return fStyle;
}

void BSlider::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Invalidate();
}

rgb_color BSlider::BarColor() const
{
	return fBarColor;
}

void BSlider::UseFillColor(bool useFill, const rgb_color* color)
{
	fUseFill = useFill;
	if (color != NULL)
		fFillColor = *color;
	Invalidate();
}

bool BSlider::FillColor(rgb_color* color) const
{
	if (color != NULL)
		*color = fFillColor;
	return fUseFill;
}

void BSlider::SetBarThickness(float thickness)
{
	if (std::isnan(thickness))
		return;
	fBarThickness = std::clamp(thickness, 3.0f, 32.0f);
	Invalidate();
}

float BSlider::BarThickness() const
{
	return fBarThickness;
}

int32 BSlider::_ValueAt(BPoint where) const
{
	rgb_color fill;
	kit::look::SliderLayout layout = kit::look::LayoutSlider(Bounds(), FaceOf(*this, &fill));
	float span = layout.lastCentre - layout.firstCentre;
	if (span <= 0)
		return fMin;
	float position = (where.x - fGrabOffset - layout.firstCentre) / span;
	position = std::clamp(position, 0.0f, 1.0f);
	return int32(std::lround(fMin + double(position) * (double(fMax) - fMin)));
}

// The modification message goes out only when the value really changed.
void BSlider::_SetValueAndTell(int32 value, BMessage* message)
{
	if (value == Value())
		return;
	SetValue(value);
	if (message != NULL)
		Invoke(message);
}

void BSlider::_DescribeSelf(kit::ViewNode* node) const
{
	BControl::_DescribeSelf(node);
	node->role = kit::ViewRole::kSlider;
	node->Set(kit::kViewHorizontal, true);
	node->value = {true, double(Value()), double(fMin), double(fMax), double(fKeyIncrement)};
	const char* text = UpdateText();
	if (text != NULL) {
		node->hasText = true;
		node->text = text;
	}
}
