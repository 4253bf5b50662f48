#include <Alert.h>

#include <Button.h>
#include <Message.h>
#include <View.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "look/Look.h"
#include "server/DisplayServer.h"

namespace {

// The alert's face: its width, margins and button sizes, in units.
const float kAlertWidth = 310;
const float kMargin = 10;
const float kTextTop = 10;
const float kButtonHeight = 24;
const float kButtonSpacing = 10;
const float kUsualButtonWidth = 75;
const float kButtonLabelPadding = 20;
const float kIconBottom = 6 + 32;

const uint32 kMsgAlertButton = '_ALB';

std::vector<std::string>
WrapText(const char* text, float width, float fontSize)
{
	std::vector<std::string> lines;
	std::string paragraph;
	auto flushParagraph = [&](const std::string& words) {
		std::string line;
		size_t start = 0;
		while (start <= words.size()) {
			size_t end = words.find(' ', start);
			if (end == std::string::npos)
				end = words.size();
			std::string word = words.substr(start, end - start);
			std::string candidate = line.empty() ? word : line + " " + word;
			if (!line.empty() && kit::StringWidth(candidate.c_str(), fontSize) > width) {
				lines.push_back(line);
				line = word;
			} else {
				line = candidate;
			}
			start = end + 1;
		}
		lines.push_back(line);
	};
	const char* cursor = text != NULL ? text : "";
	while (true) {
		const char* newline = strchr(cursor, '\n');
		if (newline == NULL) {
			flushParagraph(cursor);
			break;
		}
		flushParagraph(std::string(cursor, newline - cursor));
		cursor = newline + 1;
	}
	return lines;
}

float
LineHeight(float fontSize)
{
	kit::FontHeight height = kit::GetFontHeight(fontSize);
	return std::ceil(height.ascent + height.descent + height.leading);
}

class AlertBackground : public BView {
public:
	AlertBackground(BRect frame, alert_type type)
		: BView(frame, NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fType(type)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	void Draw(BRect) override
	{
		kit::look::DrawAlertBackground(*CurrentPainter(), Bounds(), fType);
	}

private:
	alert_type fType;
};

// The alert's text, wrapped to its width. Automation knows it as a text view.
class AlertText : public BView {
public:
	AlertText(BRect frame, const char* text, std::vector<std::string> lines)
		: BView(frame, NULL, B_FOLLOW_NONE, B_WILL_DRAW),
		  fText(text != NULL ? text : ""), fLines(std::move(lines))
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	}

	void Draw(BRect) override
	{
		font_height height;
		GetFontHeight(&height);
		float lineHeight = LineHeight(FontSize());
		float y = std::ceil(height.ascent);
		for (const std::string& line : fLines) {
			DrawString(line.c_str(), BPoint(0, y));
			y += lineHeight;
		}
	}

	void DescribeForAutomation(kit::ViewNode* node) const override
	{
		BView::DescribeForAutomation(node);
		node->className = "BTextView";
		node->text = fText;
	}

	const char* Text() const { return fText.c_str(); }

private:
	std::string fText;
	std::vector<std::string> fLines;
};

} // namespace

struct BAlert::Waiter {
	std::mutex lock;
	std::condition_variable changed;
	bool done = false;
	int32 index = -1;
};

BAlert::BAlert(const char* title, const char* text, const char* button0Label,
	const char* button1Label, const char* button2Label, button_width width,
	alert_type type)
	:
	BWindow(BRect(0, 0, kAlertWidth - 1, 99), title, B_MODAL_WINDOW,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
	fWaiter(NULL),
	fButtonCount(0),
	fButtons{NULL, NULL, NULL}
{
	const float fontSize = kit::look::kPlainFontSize;
	const float inset = kit::look::kDefaultButtonInset;
	float textLeft = kit::look::kAlertTextLeft;
	float textWidth = kAlertWidth - textLeft - kMargin;
	std::vector<std::string> lines = WrapText(text, textWidth, fontSize);
	float textHeight = lines.size() * LineHeight(fontSize);

	float buttonsTop = std::max(kTextTop + textHeight, kIconBottom) + kMargin + inset;
	float height = buttonsTop + kButtonHeight + inset + kMargin;
	ResizeTo(kAlertWidth - 1, height - 1);

	BView* background = new AlertBackground(Bounds(), type);
	AddChild(background);
	background->AddChild(new AlertText(
		BRect(textLeft, kTextTop, textLeft + textWidth - 1, kTextTop + textHeight - 1), text,
		std::move(lines)));

	const char* labels[3] = {button0Label, button1Label, button2Label};
	float widths[3] = {0, 0, 0};
	float widest = 0;
	for (int32 i = 0; i < 3 && labels[i] != NULL; i++) {
		fButtonCount = i + 1;
		widths[i] = std::ceil(kit::StringWidth(labels[i], fontSize)) + kButtonLabelPadding;
		if (width == B_WIDTH_AS_USUAL)
			widths[i] = std::max(widths[i], kUsualButtonWidth);
		widest = std::max(widest, widths[i]);
	}
	if (width == B_WIDTH_FROM_WIDEST) {
		for (int32 i = 0; i < fButtonCount; i++)
			widths[i] = widest;
	}

	// Right to left from the bottom-right corner; the last button is the default
	// and wears the heavy frame around its face.
	float right = kAlertWidth - 1 - kMargin;
	for (int32 i = fButtonCount - 1; i >= 0; i--) {
		bool isDefault = i == fButtonCount - 1;
		BRect frame(right - widths[i] + 1, buttonsTop, right, buttonsTop + kButtonHeight - 1);
		if (isDefault) {
			frame.OffsetBy(-inset, 0);
			frame.InsetBy(-inset, -inset);
		}
		BMessage* message = new BMessage(kMsgAlertButton);
		message->AddInt32("which", i);
		fButtons[i] = new BButton(frame, NULL, labels[i], message, B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		fButtons[i]->SetTarget(this);
		background->AddChild(fButtons[i]);
		right = frame.left - kButtonSpacing;
	}
	if (fButtonCount > 0)
		SetDefaultButton(fButtons[fButtonCount - 1]);
	CenterOnScreen();
}

BAlert::~BAlert()
{
	if (fWaiter == NULL)
		return;
	std::lock_guard<std::mutex> guard(fWaiter->lock);
	fWaiter->done = true;
	fWaiter->changed.notify_all();
}

int32
BAlert::Go()
{
	Waiter waiter;
	fWaiter = &waiter;
	Show();
	std::unique_lock<std::mutex> guard(waiter.lock);
	waiter.changed.wait(guard, [&] { return waiter.done; });
	return waiter.index;
}

void
BAlert::MessageReceived(BMessage* message)
{
	if (message->what != kMsgAlertButton) {
		BWindow::MessageReceived(message);
		return;
	}
	int32 which = -1;
	message->FindInt32("which", &which);
	if (fWaiter != NULL) {
		std::lock_guard<std::mutex> guard(fWaiter->lock);
		fWaiter->index = which;
	}
	Quit();
}

// An alert goes away through its buttons only.
bool
BAlert::QuitRequested()
{
	return false;
}

BButton*
BAlert::ButtonAt(int32 index) const
{
	if (index < 0 || index >= fButtonCount)
		return NULL;
	return fButtons[index];
}

const char*
BAlert::Text() const
{
	BView* background = ChildAt(0);
	AlertText* text = background != NULL ? dynamic_cast<AlertText*>(background->ChildAt(0)) : NULL;
	return text != NULL ? text->Text() : NULL;
}
