// SPDX-License-Identifier: MIT
#ifndef _STATUS_BAR_H
#define _STATUS_BAR_H

#include <View.h>

// A progress bar under one line of text: the label and the text on the left,
// the trailing text and the trailing label on the right. Update adds to the
// current value, which runs from 0 to the maximum value (100 unless set).
// B_UPDATE_STATUS_BAR ("delta", "text", "trailing_text") and
// B_RESET_STATUS_BAR ("label", "trailing_label") messages do the same.
class BStatusBar : public BView {
public:
	BStatusBar(
		BRect frame, const char* name, const char* label = NULL, const char* trailingLabel = NULL);
	virtual ~BStatusBar();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MessageReceived(BMessage* message);
	virtual void GetPreferredSize(float* width, float* height);

	virtual void SetBarColor(rgb_color color);
	rgb_color BarColor() const;
	virtual void SetBarHeight(float height);
	float BarHeight() const;

	virtual void SetText(const char* string);
	virtual void SetTrailingText(const char* string);
	virtual void SetMaxValue(float max);
	virtual void Update(float delta, const char* text = NULL, const char* trailingText = NULL);
	virtual void Reset(const char* label = NULL, const char* trailingLabel = NULL);

	float CurrentValue() const;
	float MaxValue() const;
	const char* Label() const;
	const char* TrailingLabel() const;
	const char* Text() const;
	const char* TrailingText() const;

protected:
	virtual void _DescribeSelf(kit::ViewNode* node) const;

private:
	static void _Set(char** field, const char* string);

	char* fLabel;
	char* fTrailingLabel;
	char* fText;
	char* fTrailingText;
	float fValue;
	float fMax;
	rgb_color fBarColor;
	float fBarHeight;
};

#endif
