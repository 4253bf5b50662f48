// SPDX-License-Identifier: MIT
#include "interface/AlertText.h"

#include <cmath>
#include <cstring>

#include "interface/FontFace.h"
#include "render/Painter.h"

namespace kit {

// The lines must be the wrapped form of text: Draw uses only them, while Text() and the
// description use the unbroken string. They are not wrapped again if the view is resized.
AlertText::AlertText(BRect frame, const char* text, std::vector<std::string> lines)
	: BView(frame, NULL, B_FOLLOW_NONE, B_WILL_DRAW),
	  fText(text != NULL ? text : ""),
	  fLines(std::move(lines))
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
}

// Fills each line with as many words as fit. If "aa bb" fits but "aa bb cc" does not, "aa bb
// cc\ndd" gives "aa bb", "cc" and "dd". The result has at least one line, even for NULL.
std::vector<std::string> AlertText::Wrap(const char* text, float width, float fontSize)
{
	std::vector<std::string> lines;
	std::string paragraph;
	auto flushParagraph = [&](const std::string& words) {
		std::string line;
		size_t start = 0;
		// With <=, an empty paragraph still passes once and yields an empty line, so "a\n\nb"
		// keeps its blank middle line.
		while (start <= words.size()) {
			size_t end = words.find(' ', start);
			if (end == std::string::npos)
				end = words.size();
			std::string word = words.substr(start, end - start);
			std::string candidate = line.empty() ? word : line + " " + word;
			// A word too wide by itself is not split: on an empty line it is taken whole and runs
			// past the width.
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

// Rounded up to whole units. The alert's height and Draw both rely on it, so they agree as long as
// the view's font size is the one the alert measured with.
float AlertText::LineHeight(float fontSize)
{
	FontHeight height = kit::GetFontHeight(fontSize);
	return std::ceil(height.ascent + height.descent + height.leading);
}

AlertText::Glyphs AlertText::GlyphsAhead() const
{
	Glyphs glyphs;
	glyphs.lines = fLines;
	glyphs.origin = Frame().LeftTop();
	// Up to the window's own top view, which lies at its origin.
	for (BView* parent = Parent(); parent != NULL && parent->Parent() != NULL;
		 parent = parent->Parent())
		glyphs.origin += parent->Frame().LeftTop();
	BFont font;
	GetFont(&font);
	glyphs.size = font.Size();
	glyphs.font = FaceOf(font);
	return glyphs;
}

// Works from the copied lines and not from the view, which the window's thread may be drawing or
// deleting by now.
void AlertText::Glyphs::Prepare(float scale) const
{
	for (const std::string& line : lines)
		PrepareString(line.c_str(), origin, size, scale, font);
}

void AlertText::Draw(BRect)
{
	font_height height;
	GetFontHeight(&height);
	float lineHeight = LineHeight(FontSize());
	// DrawString places text by its baseline, so the first line sits one ascent down. An ascent of
	// 9.3 and a line height of 13 give baselines at 10, 23 and 36.
	float y = std::ceil(height.ascent);
	for (const std::string& line : fLines) {
		DrawString(line.c_str(), BPoint(0, y));
		y += lineHeight;
	}
}

void AlertText::_DescribeSelf(ViewNode* node) const
{
	BView::_DescribeSelf(node);
	node->role = ViewRole::kLabel;
	node->Set(kViewMultiLine, true);
	// The unwrapped text, so line breaks made only to fit the width do not show up in the
	// description.
	node->label = fText;
	node->hasText = true;
	node->text = fText;
	node->describesWindow = true;
}

} // namespace kit
