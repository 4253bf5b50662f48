// SPDX-License-Identifier: MIT
#include <StatusBar.h>

#include <AppDefs.h>
#include <Message.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "look/Look.h"
#include "server/ViewNode.h"

BStatusBar::BStatusBar(BRect frame, const char* name, const char* label, const char* trailingLabel)
	: BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	  fLabel(NULL),
	  fTrailingLabel(NULL),
	  fText(NULL),
	  fTrailingText(NULL),
	  fValue(0),
	  fMax(100),
	  fBarColor(kit::look::kStatusBarColor),
	  fBarHeight(kit::look::kStatusBarHeight)
{
	_Set(&fLabel, label);
	_Set(&fTrailingLabel, trailingLabel);
}

BStatusBar::~BStatusBar()
{
	free(fLabel);
	free(fTrailingLabel);
	free(fText);
	free(fTrailingText);
}

void BStatusBar::AttachedToWindow()
{
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

void BStatusBar::Draw(BRect)
{
	float fraction = fMax > 0 ? fValue / fMax : 0;
	kit::look::DrawStatusBar(*CurrentPainter(), Bounds(),
		{fLabel, fText, fTrailingText, fTrailingLabel, fraction, fBarColor, fBarHeight});
}

void BStatusBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_UPDATE_STATUS_BAR:
		{
			float delta = 0;
			message->FindFloat("delta", &delta);
			const char* text = NULL;
			const char* trailing = NULL;
			message->FindString("text", &text);
			message->FindString("trailing_text", &trailing);
			Update(delta, text, trailing);
			return;
		}
		case B_RESET_STATUS_BAR:
		{
			const char* label = NULL;
			const char* trailing = NULL;
			message->FindString("label", &label);
			message->FindString("trailing_label", &trailing);
			Reset(label, trailing);
			return;
		}
	}
	BView::MessageReceived(message);
}

void BStatusBar::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = Bounds().Width();
	if (height != NULL)
		kit::look::PreferredStatusBarSize(fBarHeight, height);
}

void BStatusBar::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Invalidate();
}

rgb_color BStatusBar::BarColor() const
{
	return fBarColor;
}

void BStatusBar::SetBarHeight(float height)
{
	fBarHeight = std::max(height, 1.0f);
	Invalidate();
}

float BStatusBar::BarHeight() const
{
	return fBarHeight;
}

void BStatusBar::SetText(const char* string)
{
	_Set(&fText, string);
	Invalidate();
}

void BStatusBar::SetTrailingText(const char* string)
{
	_Set(&fTrailingText, string);
	Invalidate();
}

void BStatusBar::SetMaxValue(float max)
{
	if (!(max > 0))
		return;
	fMax = max;
	fValue = std::min(fValue, fMax);
	Invalidate();
}

// The value stays between 0 and the maximum, whatever the deltas add up to.
void BStatusBar::Update(float delta, const char* text, const char* trailingText)
{
	if (std::isfinite(delta))
		fValue = std::clamp(fValue + delta, 0.0f, fMax);
	if (text != NULL)
		_Set(&fText, text);
	if (trailingText != NULL)
		_Set(&fTrailingText, trailingText);
	Invalidate();
}

void BStatusBar::Reset(const char* label, const char* trailingLabel)
{
	fValue = 0;
	fMax = 100;
	_Set(&fText, NULL);
	_Set(&fTrailingText, NULL);
	_Set(&fLabel, label);
	_Set(&fTrailingLabel, trailingLabel);
	Invalidate();
}

float BStatusBar::CurrentValue() const
{
	return fValue;
}

float BStatusBar::MaxValue() const
{
	return fMax;
}

const char* BStatusBar::Label() const
{
	return fLabel;
}

const char* BStatusBar::TrailingLabel() const
{
	return fTrailingLabel;
}

const char* BStatusBar::Text() const
{
	return fText;
}

const char* BStatusBar::TrailingText() const
{
	return fTrailingText;
}

void BStatusBar::_Set(char** field, const char* string)
{
	free(*field);
	*field = string != NULL ? strdup(string) : NULL;
}

void BStatusBar::_DescribeSelf(kit::ViewNode* node) const
{
	BView::_DescribeSelf(node);
	node->role = kit::ViewRole::kProgressBar;
	node->label = fLabel != NULL ? fLabel : "";
	node->value = {true, double(fValue), 0, double(fMax), 0};
	// What it says beside the bar, as one line: "Scanning: /boot/home 42 of 100".
	std::string text;
	for (const char* part : {fText, fTrailingText, fTrailingLabel}) {
		if (part == NULL || part[0] == '\0')
			continue;
		if (!text.empty())
			text += ' ';
		text += part;
	}
	if (!text.empty()) {
		node->hasText = true;
		node->text = text;
	}
}
