// SPDX-License-Identifier: MIT
// An alert's text, wrapped to its width: the text that says what the alert
// is about.
#ifndef KIT_INTERFACE_ALERT_TEXT_H
#define KIT_INTERFACE_ALERT_TEXT_H

#include <View.h>

#include <string>
#include <vector>

#include "server/ViewNode.h"

namespace kit {

class Font;

class AlertText : public BView {
public:
	AlertText(BRect frame, const char* text, std::vector<std::string> lines);

	// The text's lines at most `width` units wide, breaking at blanks.
	static std::vector<std::string> Wrap(const char* text, float width, float fontSize);
	static float LineHeight(float fontSize);

	// What drawing the text needs of the font, taken while the window is
	// still the caller's: its glyphs can then be made on the caller's
	// thread while the window's own starts.
	struct Glyphs {
		std::vector<std::string> lines;
		BPoint origin; // of the text in the window
		float size = 0;
		Font* font = nullptr;
		void Prepare(float scale) const;
	};
	Glyphs GlyphsAhead() const;

	void Draw(BRect update) override;
	const char* Text() const { return fText.c_str(); }

protected:
	void _DescribeSelf(ViewNode* node) const override;

private:
	std::string fText;
	std::vector<std::string> fLines;
};

} // namespace kit

#endif
