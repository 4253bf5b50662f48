// SPDX-License-Identifier: MIT
#include <TextControl.h>

#include <Button.h>
#include <Message.h>
#include <TextView.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

#include "look/Look.h"
#include "render/Painter.h"
#include "server/ViewNode.h"

namespace {

// Room between the label and the field, and of the field around its text.
const float kLabelGap = 4.0f;
const float kTextPadding = 2.0f;

} // namespace

namespace kit {

// The one line inside a text control: it tells the control of changes, of
// Enter and of the focus, and says it is the control's entry.
class TextControlField : public BTextView {
public:
	TextControlField(BRect frame, BTextControl* control, uint32 flags)
		: BTextView(frame, "_input_", BRect(), B_FOLLOW_NONE, flags),
		  fControl(control),
		  fFocused(false),
		  fNavigable((flags & B_NAVIGABLE) != 0)
	{
		DisallowChar(B_ENTER);
		DisallowChar(B_TAB);
		SetWordWrap(false);
	}

	// Keyboard navigation reaches the line while the control is enabled,
	// when the control was made navigable.
	void SetReachable(bool reachable)
	{
		SetFlags(reachable && fNavigable ? Flags() | B_NAVIGABLE : Flags() & ~B_NAVIGABLE);
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		// Enter sends the control's message, then presses the window's
		// default button: a dialog takes the field's text, then is done.
		if (numBytes == 1 && bytes[0] == B_ENTER) {
			if (fControl->IsEnabled())
				fControl->Invoke();
			BButton* button = Window() != NULL ? Window()->DefaultButton() : NULL;
			if (button != NULL && button->IsEnabled())
				button->KeyDown(bytes, numBytes);
			return;
		}
		BTextView::KeyDown(bytes, numBytes);
	}

	void MakeFocus(bool focus) override
	{
		BTextView::MakeFocus(focus);
		if (IsFocus() == fFocused)
			return;
		fFocused = IsFocus();
		fControl->_FocusChanged(fFocused);
	}

protected:
	bool _TakesKey(const char* bytes, int32 numBytes, uint32 modifiers) const override
	{
		if (numBytes == 1 && bytes[0] == B_ENTER)
			return fControl->IsEnabled();
		return BTextView::_TakesKey(bytes, numBytes, modifiers);
	}

	void InsertText(
		const char* text, int32 length, int32 offset, const text_run_array* runs) override
	{
		const int32 before = TextLength();
		BTextView::InsertText(text, length, offset, runs);
		if (TextLength() != before)
			fControl->_Modified();
	}

	void DeleteText(int32 from, int32 to) override
	{
		const int32 before = TextLength();
		BTextView::DeleteText(from, to);
		if (TextLength() != before)
			fControl->_Modified();
	}

	void _DescribeSelf(ViewNode* node) const override
	{
		BTextView::_DescribeSelf(node);
		node->role = ViewRole::kEntry;
		node->label = fControl->Label() != NULL ? fControl->Label() : "";
		node->Set(kViewEnabled, fControl->IsEnabled());
		node->Set(kViewMultiLine, false);
		node->Set(kViewFocusable, fControl->IsEnabled());
	}

private:
	BTextControl* fControl;
	bool fFocused; // as the control last heard
	bool fNavigable;
};

} // namespace kit

BTextControl::BTextControl(BRect frame, const char* name, const char* label,
	const char* initialText, BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags & ~B_NAVIGABLE),
	  fField(NULL),
	  fModificationMessage(NULL),
	  fLabelAlignment(B_ALIGN_LEFT),
	  fDivider(0),
	  fChanged(false),
	  fSettingText(false)
{
	if (label != NULL && label[0] != '\0')
		fDivider = std::ceil(kit::StringWidth(label, kit::look::kPlainFontSize) + kLabelGap);
	fField = new kit::TextControlField(BRect(0, 0, 10, 10), this, flags & B_NAVIGABLE);
	SetText(initialText);
	_LayoutField();
	AddChild(fField);
}

BTextControl::~BTextControl()
{
	delete fModificationMessage;
}

void BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	_LayoutField();
}

// The field's outer edge: from the divider to the right, one line of text
// high, centred.
BRect BTextControl::_FieldFrame() const
{
	BRect bounds = Bounds();
	float height = fField->LineHeight() + 2 * (kit::look::kTextFieldInset + 1);
	float top = std::floor((bounds.Height() - height) / 2);
	top = std::max(top, 0.0f);
	return BRect(bounds.left + fDivider, top, bounds.right, std::min(bounds.bottom, top + height));
}

void BTextControl::_LayoutField()
{
	BRect field = _FieldFrame().InsetByCopy(kit::look::kTextFieldInset, kit::look::kTextFieldInset);
	fField->MoveTo(field.LeftTop());
	fField->ResizeTo(std::max(field.Width(), 0.0f), std::max(field.Height(), 0.0f));
	BRect text = fField->Bounds();
	text.InsetBy(kTextPadding, 1);
	fField->SetTextRect(text);
	const uint32 state = IsEnabled() ? 0u : (uint32)kit::look::kTextFieldDisabled;
	fField->SetViewColor(kit::look::TextFieldBackground(state));
	fField->SetLowColor(kit::look::TextFieldBackground(state));
	fField->SetHighColor(kit::look::TextFieldText(state));
}

void BTextControl::Draw(BRect)
{
	uint32 state = 0;
	if (!IsEnabled())
		state |= kit::look::kTextFieldDisabled;
	if (fField->IsFocus() && Window() != NULL && Window()->IsActive())
		state |= kit::look::kTextFieldFocused;
	BRect field = _FieldFrame();
	kit::look::DrawTextField(*CurrentPainter(), field, state);
	const char* label = Label();
	if (label == NULL || label[0] == '\0')
		return;
	// The label stands on the text's baseline.
	kit::FontHeight metrics = kit::GetFontHeight(kit::look::kPlainFontSize);
	float baseline = field.top + kit::look::kTextFieldInset + 1 + std::ceil(metrics.ascent);
	float width = kit::StringWidth(label, kit::look::kPlainFontSize);
	float room = std::max(fDivider - kLabelGap, 0.0f);
	float x = 0;
	if (fLabelAlignment == B_ALIGN_RIGHT)
		x = room - width;
	else if (fLabelAlignment == B_ALIGN_CENTER)
		x = std::floor((room - width) / 2);
	kit::look::DrawControlLabel(*CurrentPainter(), label, BPoint(x, baseline), !IsEnabled());
}

void BTextControl::MouseDown(BPoint)
{
	if (IsEnabled())
		fField->MakeFocus(true);
}

void BTextControl::MakeFocus(bool focus)
{
	fField->MakeFocus(focus);
}

void BTextControl::FrameResized(float width, float height)
{
	BControl::FrameResized(width, height);
	_LayoutField();
	Invalidate();
}

void BTextControl::SetEnabled(bool enabled)
{
	if (enabled == IsEnabled())
		return;
	BControl::SetEnabled(enabled);
	if (!enabled && fField->IsFocus())
		fField->MakeFocus(false);
	fField->MakeEditable(enabled);
	fField->MakeSelectable(enabled);
	fField->SetReachable(enabled);
	_LayoutField();
	Invalidate();
}

void BTextControl::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	Invalidate();
}

status_t BTextControl::Invoke(BMessage* message)
{
	fChanged = false;
	return BControl::Invoke(message);
}

void BTextControl::SetText(const char* text)
{
	fSettingText = true;
	fField->SetText(text);
	fSettingText = false;
}

const char* BTextControl::Text() const
{
	return fField->Text();
}

BTextView* BTextControl::TextView() const
{
	return fField;
}

void BTextControl::SetModificationMessage(BMessage* message)
{
	delete fModificationMessage;
	fModificationMessage = message;
}

BMessage* BTextControl::ModificationMessage() const
{
	return fModificationMessage;
}

void BTextControl::SetAlignment(alignment label, alignment text)
{
	fLabelAlignment = label;
	fField->SetAlignment(text);
	Invalidate();
}

void BTextControl::GetAlignment(alignment* label, alignment* text) const
{
	if (label != NULL)
		*label = fLabelAlignment;
	if (text != NULL)
		*text = fField->Alignment();
}

void BTextControl::SetDivider(float dividingLine)
{
	fDivider = std::clamp(dividingLine, 0.0f, std::max(Bounds().Width(), 0.0f));
	_LayoutField();
	Invalidate();
}

float BTextControl::Divider() const
{
	return fDivider;
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	const float field = fField->LineHeight() + 2 * (kit::look::kTextFieldInset + 1);
	if (width != NULL) {
		const char* label = Label();
		float labelWidth = label != NULL && label[0] != '\0'
			? std::ceil(kit::StringWidth(label, kit::look::kPlainFontSize) + kLabelGap)
			: 0;
		*width = std::max(Bounds().Width(), labelWidth + 20);
	}
	if (height != NULL)
		*height = field - 1;
}

void BTextControl::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
	_LayoutField();
}

void BTextControl::_Modified()
{
	if (fSettingText)
		return;
	fChanged = true;
	Invalidate();
	if (fModificationMessage != NULL)
		BControl::Invoke(fModificationMessage);
}

void BTextControl::_FocusChanged(bool focused)
{
	Invalidate();
	if (focused) {
		fField->SelectAll();
		return;
	}
	if (fChanged && IsEnabled())
		Invoke();
}

void BTextControl::_DescribeSelf(kit::ViewNode* node) const
{
	BControl::_DescribeSelf(node);
	// The entry inside says what the control is, under the control's label.
	node->role = kit::ViewRole::kPanel;
	node->label.clear();
}
