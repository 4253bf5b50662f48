// SPDX-License-Identifier: MIT
// How the system tools write a name or a path a user reads: in a report, in
// a notification. Shared by CheckBFS and the report watcher.
#ifndef TVK_SYSTEM_ESCAPER_H
#define TVK_SYSTEM_ESCAPER_H

#include <cstdio>
#include <string>
#include <string_view>

namespace tvk {

// Renders a name so that the report stays valid UTF-8 and one line per entry:
// bytes that are not part of a valid UTF-8 sequence and control characters
// become \xHH, and the backslash doubles so that the escapes stay unambiguous.
// A character that a terminal or a text view acts on rather than shows is
// written as the \xHH of each of its bytes too, so that a name cannot move
// the cursor, clear the screen or turn the rest of a line around.
class Escaper {
public:
	static std::string Escape(std::string_view text)
	{
		std::string out;
		out.reserve(text.size());
		size_t i = 0;
		while (i < text.size()) {
			size_t length = SequenceLength(text, i);
			if (length == 0) {
				AppendHex(out, static_cast<unsigned char>(text[i]));
				++i;
				continue;
			}
			AppendSequence(out, text.substr(i, length));
			i += length;
		}
		return out;
	}

	static bool IsValidUtf8(std::string_view text)
	{
		for (size_t i = 0; i < text.size();) {
			size_t length = SequenceLength(text, i);
			if (length == 0)
				return false;
			i += length;
		}
		return true;
	}

private:
	// Length of the well-formed UTF-8 sequence at text[at], or 0: rejects
	// stray continuation bytes, overlong forms, surrogates and code points
	// above U+10FFFF.
	static size_t SequenceLength(std::string_view text, size_t at)
	{
		auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
		unsigned char lead = byte(0);
		if (lead < 0x80)
			return 1;
		size_t length;
		unsigned char low = 0x80, high = 0xBF;
		if (lead >= 0xC2 && lead <= 0xDF) {
			length = 2;
		} else if (lead >= 0xE0 && lead <= 0xEF) {
			length = 3;
			if (lead == 0xE0)
				low = 0xA0;
			if (lead == 0xED)
				high = 0x9F;
		} else if (lead >= 0xF0 && lead <= 0xF4) {
			length = 4;
			if (lead == 0xF0)
				low = 0x90;
			if (lead == 0xF4)
				high = 0x8F;
		} else {
			return 0;
		}
		if (at + length > text.size())
			return 0;
		if (byte(1) < low || byte(1) > high)
			return 0;
		for (size_t k = 2; k < length; ++k) {
			if (byte(k) < 0x80 || byte(k) > 0xBF)
				return 0;
		}
		return length;
	}

	// C0 and C1 controls and DEL; the line and paragraph separators and
	// NEL, which end a line; the bidirectional embeddings, overrides and
	// isolates, which reorder what follows them.
	static bool ActsOnTheTerminal(char32_t c)
	{
		return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029
			|| (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
	}

	// The code point of a well-formed sequence.
	static char32_t Decode(std::string_view sequence)
	{
		const unsigned char lead = static_cast<unsigned char>(sequence[0]);
		if (sequence.size() == 1)
			return lead;
		char32_t c = lead & (0x7F >> sequence.size());
		for (size_t k = 1; k < sequence.size(); ++k)
			c = (c << 6) | (static_cast<unsigned char>(sequence[k]) & 0x3F);
		return c;
	}

	static void AppendSequence(std::string& out, std::string_view sequence)
	{
		if (ActsOnTheTerminal(Decode(sequence))) {
			for (char byte : sequence)
				AppendHex(out, static_cast<unsigned char>(byte));
			return;
		}
		if (sequence != "\\") {
			out.append(sequence);
			return;
		}
		out.append("\\\\");
	}

	static void AppendHex(std::string& out, unsigned char c)
	{
		char buffer[5];
		std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
		out.append(buffer);
	}
};

} // namespace tvk

#endif
