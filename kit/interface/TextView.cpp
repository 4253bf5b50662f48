// SPDX-License-Identifier: MIT
#include <TextView.h>

#include <AppDefs.h>
#include <Clipboard.h>
#include <Message.h>
#include <ScrollBar.h>
#include <TypeConstants.h>
#include <Window.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "interface/FontFace.h"
#include "look/Look.h"
#include "render/Font.h"
#include "render/Painter.h"
#include "render/Utf8.h"
#include "server/ViewNode.h"

namespace {

// Measured in the face the view draws with, so that the caret, a click and
// the selection fall between the glyphs on screen.
void ViewCharacterEdges(
	const BView* view, const char* utf8, size_t length, std::vector<float>* edges)
{
	// Without a face from FaceOf, measuring falls back to the overload that takes only a size.
	// ViewFontHeight makes the same choice, so widths and heights come from the same source.
	BFont font;
	view->GetFont(&font);
	if (kit::Font* face = kit::FaceOf(font)) {
		face->CharacterEdges(utf8, length, font.Size(), edges);
		return;
	}
	kit::CharacterEdges(utf8, length, font.Size(), edges);
}

// Takes ascent, descent and leading from the face ViewCharacterEdges measures with. LineHeight and
// the baseline in Draw both rest on it.
kit::FontHeight ViewFontHeight(const BView* view)
{
	BFont font;
	view->GetFont(&font);
	kit::Font* face = kit::FaceOf(font);
	return face != nullptr ? kit::GetFontHeight(font.Size(), face)
						   : kit::GetFontHeight(font.Size());
}

const char* const kTextType = "text/plain";
const char kHomeByte = 0x01;
const char kEndByte = 0x04;
const char kPageUpByte = 0x0b;
const char kPageDownByte = 0x0c;
// U+FFFD, in place of bytes that are not UTF-8.
const char kReplacement[] = "\xef\xbf\xbd";

// A UTF-8 continuation byte has the bit pattern 10xxxxxx. Offsets into the text are in bytes, so
// callers use this test to keep them off the middle of a character.
bool IsContinuation(unsigned char byte)
{
	return (byte & 0xc0) == 0x80;
}

// The length of a well-formed sequence at `text` (at most `left` bytes), 0
// for bytes that are not one: a stray continuation, a truncated sequence,
// an overlong form, a surrogate or a code point past U+10FFFF.
size_t WellFormedLength(const unsigned char* text, size_t left)
{
	// The lead byte only promises a length. It is checked against `left` before any later byte is
	// read, so a sequence cut off at the end of the input never reads past it.
	size_t length = kit::Utf8SequenceLength(text[0]);
	if (length == 0 || length > left)
		return 0;
	for (size_t i = 1; i < length; i++) {
		if (!IsContinuation(text[i]))
			return 0;
	}
	if (length == 1)
		return 1;
	// The mask leaves the payload bits of the lead byte: 0x1f for two bytes, 0x0f for three, 0x07
	// for four. E2 82 AC gives 2, then 0x82, then 0x20AC.
	uint32 codePoint = text[0] & (0x7f >> length);
	for (size_t i = 1; i < length; i++)
		codePoint = (codePoint << 6) | (text[i] & 0x3f);
	// Indexed by sequence length: the smallest code point that needs that many bytes. E0 80 AF
	// decodes to 0x2F in three bytes, which is below 0x800 and so overlong.
	static const uint32 kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
	if (codePoint < kSmallest[length] || codePoint > 0x10ffff
		|| (codePoint >= 0xd800 && codePoint <= 0xdfff))
		return 0;
	return length;
}

// Decodes without validating, for the disallowed test in _TypeChar. It stops at a NUL, so a
// terminated but shortened sequence is not read past its end; a byte that starts no longer
// sequence stands for itself.
uint32 CodePointAt(const char* bytes)
{
	const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes);
	size_t length = kit::Utf8SequenceLength(text[0]);
	if (length <= 1)
		return text[0];
	uint32 codePoint = text[0] & (0x7f >> length);
	for (size_t i = 1; i < length && text[i] != 0; i++)
		codePoint = (codePoint << 6) | (text[i] & 0x3f);
	return codePoint;
}

// Bytes from 0x80 up count as word bytes, so a word scan never stops inside a multi-byte
// character. The price is that non-ASCII punctuation and spaces count as parts of words too.
bool IsWordByte(unsigned char byte)
{
	return byte >= 0x80 || isalnum(byte) || byte == '_';
}

} // namespace

// The line table starts with one entry at 0, because code that looks up a line expects at least
// one even in an empty text. A caret x of -1 means no column is remembered, and an edges line of
// -1 means no line is measured yet.
BTextView::BTextView(
	BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW),
	  fLines(1, 0),
	  fTextRect(textRect),
	  fAnchor(0),
	  fCaret(0),
	  fCaretX(-1),
	  fAlignment(B_ALIGN_LEFT),
	  fMaxBytes(INT32_MAX),
	  fUndoing(0),
	  fDoesUndo(true),
	  fEditable(true),
	  fSelectable(true),
	  fWrap(true),
	  fTracking(false),
	  fTrackingClicks(1),
	  fEdgesLine(-1)
{
}

BTextView::~BTextView() {}

void BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Passing the whole text with equal old and new ends makes the shift zero and wraps all
	// paragraphs again. The setters that change the font, the wrapping or the text rectangle use
	// the same call.
	_Relayout(0, TextLength(), TextLength());
}

// #pragma mark - the text

void BTextView::SetText(const char* text, const text_run_array* runs)
{
	SetText(text, text != NULL ? (int32)strlen(text) : 0, runs);
}

void BTextView::SetText(const char* text, int32 length, const text_run_array* runs)
{
	// Text set by the program cannot be undone. The step is dropped here as well as in the hooks,
	// since neither hook runs when both the old and the new text are empty.
	fUndo = UndoStep();
	if (!fText.empty())
		DeleteText(0, TextLength());
	if (text != NULL && length > 0)
		InsertText(text, length, 0, runs);
	// InsertText has pushed both ends past the new text by now, so they are put back to the start
	// only after it.
	fAnchor = fCaret = 0;
	ScrollTo(BPoint(0, 0));
	fCaretX = -1;
	_InvalidateText();
}

const char* BTextView::Text() const
{
	// The pointer is into the view's own string, so it holds only until the text next changes.
	return fText.c_str();
}

int32 BTextView::TextLength() const
{
	return (int32)fText.size();
}

void BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
	if (buffer == NULL)
		return;
	// The buffer needs room for `length` + 1 bytes. An offset out of range is pulled in first, and
	// the length is then cut to what is left after it: from a text of 5 bytes, offset 3 and length
	// 10 copy 2 bytes and a NUL. Offsets are not rounded to characters here.
	offset = std::clamp(offset, (int32)0, TextLength());
	length = std::clamp(length, (int32)0, TextLength() - offset);
	memcpy(buffer, fText.data() + offset, (size_t)length);
	buffer[length] = '\0';
}

char BTextView::ByteAt(int32 offset) const
{
	if (offset < 0 || offset >= TextLength())
		return '\0';
	return fText[(size_t)offset];
}

void BTextView::Insert(const char* text, const text_run_array* runs)
{
	Insert(text, text != NULL ? (int32)strlen(text) : 0, runs);
}

void BTextView::Insert(const char* text, int32 length, const text_run_array* runs)
{
	int32 start, end;
	// The selection goes first, so its bytes count as free room under the byte limit when the new
	// text is measured. It goes even when `text` is null or empty.
	GetSelection(&start, &end);
	if (start != end)
		DeleteText(start, end);
	InsertText(text, length, start, runs);
}

void BTextView::Insert(int32 offset, const char* text, int32 length, const text_run_array* runs)
{
	InsertText(text, length, offset, runs);
}

void BTextView::Delete()
{
	int32 start, end;
	GetSelection(&start, &end);
	if (start != end)
		DeleteText(start, end);
}

void BTextView::Delete(int32 start, int32 finish)
{
	DeleteText(start, finish);
}

// The hooks do the work: the text is always what they made it.
void BTextView::InsertText(const char* text, int32 length, int32 offset, const text_run_array*)
{
	// An edit from outside _UserReplace and Undo shifts offsets the remembered step relies on, so
	// the step is dropped. Those two raise fUndoing around their calls to keep it.
	if (fUndoing == 0)
		fUndo = UndoStep();
	if (text == NULL || length <= 0)
		return;
	// A NUL inside the given length ends the text, so the string never holds one that Text() would
	// appear to stop at.
	length = (int32)strnlen(text, (size_t)length);
	offset = std::clamp(offset, (int32)0, TextLength());
	// An offset inside a character moves back to its start, which keeps the stored text
	// well-formed. At the end of the text the string yields a NUL, which is no continuation, so
	// the index is valid there.
	while (offset > 0 && IsContinuation((unsigned char)fText[(size_t)offset]))
		offset--;
	std::string accepted = _Accepted(text, length, TextLength());
	if (accepted.empty())
		return;
	_Replace(offset, offset, accepted.data(), (int32)accepted.size());
	const int32 added = (int32)accepted.size();
	// An end exactly at the insertion point moves along with the text. That is how the caret comes
	// to stand after a typed letter without the callers moving it.
	if (fAnchor >= offset)
		fAnchor += added;
	if (fCaret >= offset)
		fCaret += added;
}

void BTextView::DeleteText(int32 fromOffset, int32 toOffset)
{
	if (fUndoing == 0)
		fUndo = UndoStep();
	// The ends may come in either order and out of range; they are sorted and clamped before use.
	int32 from = std::clamp(std::min(fromOffset, toOffset), (int32)0, TextLength());
	int32 to = std::clamp(std::max(fromOffset, toOffset), (int32)0, TextLength());
	// Whole characters only: the ends move out to the characters they are in.
	while (from > 0 && IsContinuation((unsigned char)fText[(size_t)from]))
		from--;
	while (to < TextLength() && IsContinuation((unsigned char)fText[(size_t)to]))
		to++;
	if (from == to)
		return;
	_Replace(from, to, "", 0);
	// Maps an old offset to the shortened text. With [3, 7) deleted, 9 becomes 5, 5 falls back to
	// 3, and 2 stays.
	auto shifted = [&](int32 offset) {
		if (offset >= to)
			return offset - (to - from);
		return std::min(offset, from);
	};
	fAnchor = shifted(fAnchor);
	fCaret = shifted(fCaret);
}

// Builds the part of the input that may enter the text: each malformed byte becomes one U+FFFD,
// and the result stops at the byte limit. Everything inserted goes through here, so the rest of
// the class can step through the text by its continuation bytes.
std::string BTextView::_Accepted(const char* text, int32 length, int32 kept) const
{
	std::string accepted;
	accepted.reserve((size_t)length);
	const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
	// `kept` is how many bytes stay in the text beside the new ones. Working in 64 bits keeps the
	// sums from overflowing when the limit is INT32_MAX.
	const int64 room = std::max((int64)0, (int64)fMaxBytes - kept);
	for (int32 i = 0; i < length;) {
		size_t sequence = WellFormedLength(bytes + i, (size_t)(length - i));
		const char* piece = text + i;
		size_t pieceLength = sequence;
		// One bad byte grows to three, so the limit is tested against the replacement's size and
		// not the input's. With 2 bytes of room, an "a" followed by a two-byte letter yields only
		// "a".
		if (sequence == 0) {
			piece = kReplacement;
			pieceLength = 3;
			sequence = 1;
		}
		// A character that does not fit whole is not taken, nor what follows.
		if ((int64)(accepted.size() + pieceLength) > room)
			break;
		accepted.append(piece, pieceLength);
		i += (int32)sequence;
	}
	return accepted;
}

void BTextView::_Replace(int32 from, int32 to, const char* text, int32 length)
{
	// The string must change before the lines do, as _Relayout reads the new text and takes only
	// the offsets from the old one.
	fText.replace((size_t)from, (size_t)(to - from), text, (size_t)length);
	_Relayout(from, to, from + length);
	_InvalidateText();
}

// #pragma mark - layout

// Only the paragraphs the change touched are wrapped again; the lines after
// them move by the change's length. Typing in a long text costs its
// paragraph, not the text.
void BTextView::_Relayout(int32 from, int32 oldTo, int32 newTo)
{
	// The measured edges belong to a line number whose text may now differ, so they are dropped
	// before anything can ask for them.
	fEdgesLine = -1;
	const int32 delta = newTo - oldTo;
	const int32 length = TextLength();
	// Paragraphs start after a line break; the change's ends in the new text.
	int32 start = from;
	while (start > 0 && fText[(size_t)start - 1] != '\n')
		start--;
	// Takes in the rest of the paragraph the change ends in, with its line break. For "ab\ncd\nef"
	// with "x" put in at 4, the range to wrap is [3, 7) in the new text and `oldEnd` is 6.
	int32 end = newTo;
	while (end < length && fText[(size_t)end] != '\n')
		end++;
	if (end < length)
		end++;
	const int32 oldEnd = end - delta;

	std::vector<int32> starts;
	// The second condition gives an empty range one line start, as when the text is empty or the
	// change lies after a final line break.
	for (int32 paragraph = start; paragraph < end || starts.empty();) {
		int32 next = paragraph;
		while (next < end && fText[(size_t)next] != '\n')
			next++;
		if (next < end)
			next++;
		_WrapParagraph(paragraph, next, &starts);
		if (next == paragraph)
			break;
		paragraph = next;
	}

	std::vector<int32> lines;
	lines.reserve(fLines.size() + starts.size());
	// The new table has three parts: old lines before the range, the freshly wrapped ones, and old
	// lines after it shifted by `delta`. In the example above these are 0, then 3, then the old 6
	// as 7.
	for (int32 line : fLines) {
		if (line < start)
			lines.push_back(line);
	}
	for (int32 line : starts) {
		if (lines.empty() || line > lines.back())
			lines.push_back(line);
	}
	// Old starts inside the replaced range are below `oldEnd` and fall out here. Comparing with
	// the last entry keeps the table strictly rising, which the binary search in _LineAt needs.
	for (int32 line : fLines) {
		if (line >= oldEnd && line > start && line + delta > (lines.empty() ? -1 : lines.back()))
			lines.push_back(line + delta);
	}
	// A text that ends with a line break has an empty last line; the last
	// line is never past the end.
	while (lines.size() > 1 && lines.back() >= length)
		lines.pop_back();
	if (length > 0 && fText.back() == '\n')
		lines.push_back(length);
	if (lines.empty())
		lines.push_back(0);
	fLines.swap(lines);
	_UpdateScrollBars(Bounds().LeftTop());
}

void BTextView::_WrapParagraph(int32 start, int32 end, std::vector<int32>* starts) const
{
	// The paragraph's own start is a line whatever follows, so with wrapping off, or with a text
	// rectangle of no width, each paragraph is a single line.
	starts->push_back(start);
	const float width = fTextRect.Width();
	if (!fWrap || end - start < 2 || !(width > 0))
		return;
	int32 contentEnd = end;
	if (contentEnd > start && fText[(size_t)contentEnd - 1] == '\n')
		contentEnd--;
	std::vector<float> edges;
	// The whole paragraph is measured once, without its line break. Edges count characters while
	// offsets count bytes, so the loop below advances `index` and `offset` together.
	ViewCharacterEdges(this, fText.data() + start, (size_t)(contentEnd - start), &edges);
	// Greedy: a line ends after the last space that still fits; a word
	// longer than a line is cut where it leaves the line.
	float lineLeft = 0;
	int32 lineStart = start;
	int32 breakAt = -1; // the offset after the last space on the line
	size_t index = 0;
	for (int32 offset = start; offset < contentEnd; index++) {
		const int32 next = _NextChar(offset);
		const unsigned char byte = (unsigned char)fText[(size_t)offset];
		const float right = edges[std::min(index + 1, edges.size() - 1)] - lineLeft;
		// A space or tab never starts a new line itself: it may hang past the right edge, and the
		// next character that does not fit causes the cut.
		if (byte == ' ' || byte == '\t') {
			breakAt = next;
		} else if (right > width && offset > lineStart) {
			// With 10 units a character and a width of 50, "abc def" reaches 60 at "e". The cut
			// falls at offset 4, after the space, and "def" starts the next line. The test against
			// `lineStart` leaves at least one character on a line, however narrow the rectangle
			// is.
			int32 cut = breakAt > lineStart ? breakAt : offset;
			starts->push_back(cut);
			// The new line's left edge is where its first character starts.
			size_t cutIndex = index;
			// Counts back in characters from the current one to the cut, to find the edge the new
			// line is measured from. In the example `index` goes from 5 to 4, and 40 becomes the
			// new left.
			for (int32 o = offset; o > cut; o = _PreviousChar(o))
				cutIndex--;
			lineLeft = edges[cutIndex];
			lineStart = cut;
			breakAt = -1;
		}
		offset = next;
	}
}

int32 BTextView::_LineAt(int32 offset) const
{
	auto after = std::upper_bound(fLines.begin(), fLines.end(), offset);
	return std::max((int32)0, (int32)(after - fLines.begin()) - 1);
}

// Where the line's text ends: before its line break (or the space it was
// wrapped at) unless `withBreak`.
int32 BTextView::_LineEnd(int32 line, bool withBreak) const
{
	int32 end = line + 1 < (int32)fLines.size() ? fLines[(size_t)line + 1] : TextLength();
	if (!withBreak && end > fLines[(size_t)line] && line + 1 < (int32)fLines.size()
		&& (fText[(size_t)end - 1] == '\n' || fText[(size_t)end - 1] == ' '))
		end--;
	return end;
}

// Measures one line at a time and keeps only the last one asked for. The reference is to that
// shared buffer, so asking for another line overwrites what it shows.
const std::vector<float>& BTextView::_EdgesOf(int32 line) const
{
	if (fEdgesLine != line) {
		const int32 start = fLines[(size_t)line];
		int32 end = _LineEnd(line, true);
		// The line break gets no edge, but a space the line was wrapped at keeps its own. There is
		// one more edge than there are characters, so even an empty line has an edge to read.
		if (end > start && fText[(size_t)end - 1] == '\n')
			end--;
		ViewCharacterEdges(this, fText.data() + start, (size_t)(end - start), &fEdges);
		fEdgesLine = line;
	}
	return fEdges;
}

float BTextView::LineHeight(int32) const
{
	// All lines share one height, so the argument is ignored and a line's top is a plain
	// multiplication. Rounding up keeps line tops a whole number of units apart.
	kit::FontHeight height = ViewFontHeight(this);
	return std::ceil(height.ascent + height.descent + height.leading);
}

float BTextView::TextHeight(int32 startLine, int32 endLine) const
{
	// Lines out of range are pulled in, and an end before the start counts as the start, so the
	// result covers at least one line.
	startLine = std::clamp(startLine, (int32)0, CountLines() - 1);
	endLine = std::clamp(endLine, startLine, CountLines() - 1);
	return (endLine - startLine + 1) * LineHeight();
}

float BTextView::_LineTop(int32 line) const
{
	return fTextRect.top + line * LineHeight();
}

float BTextView::_LineLeft(int32 line) const
{
	float left = fTextRect.left;
	// Left-aligned lines need no measuring, which spares the common case a call to _EdgesOf.
	if (fAlignment == B_ALIGN_LEFT)
		return left;
	const std::vector<float>& edges = _EdgesOf(line);
	const int32 shown = _LineEnd(line, false) - fLines[(size_t)line];
	float width = edges.back();
	// A trailing space the line was wrapped at takes no room.
	if (shown < _LineEnd(line, true) - fLines[(size_t)line] && edges.size() >= 2)
		width = edges[edges.size() - 2];
	float room = fTextRect.Width() - width;
	return left + (fAlignment == B_ALIGN_RIGHT ? room : std::floor(room / 2));
}

int32 BTextView::_OffsetInLine(int32 line, float x) const
{
	const std::vector<float>& edges = _EdgesOf(line);
	const float local = x - _LineLeft(line);
	int32 offset = fLines[(size_t)line];
	const int32 end = _LineEnd(line, false);
	for (size_t i = 0; i + 1 < edges.size() && offset < end; i++) {
		// The nearer side of a character wins. With edges 0, 8 and 20, an x of 3 falls before the
		// first character and 5 after it, as the middle is at 4. Stopping at the line's end
		// without its break keeps a click far to the right on this line.
		if (local < (edges[i] + edges[i + 1]) / 2)
			break;
		offset = _NextChar(offset);
	}
	return offset;
}

int32 BTextView::CountLines() const
{
	return (int32)fLines.size();
}

int32 BTextView::CurrentLine() const
{
	return _LineAt(fCaret);
}

int32 BTextView::OffsetAt(BPoint point) const
{
	// A point above the text gives the start and one below it the end, so dragging out of the text
	// selects up to that end.
	int32 line = (int32)std::floor((point.y - _LineTop(0)) / LineHeight());
	if (line < 0)
		return 0;
	if (line >= CountLines())
		return TextLength();
	return _OffsetInLine(line, point.x);
}

BPoint BTextView::PointAt(int32 offset, float* height) const
{
	offset = std::clamp(offset, (int32)0, TextLength());
	int32 line = _LineAt(offset);
	// A caret after a wrapped line's last space shows at the next line's start.
	const std::vector<float>& edges = _EdgesOf(line);
	// Walks the line character by character to turn a byte offset into an index of an edge. The
	// bound on `index` matters at the line break, which has no edge of its own.
	size_t index = 0;
	for (int32 o = fLines[(size_t)line]; o < offset && index + 1 < edges.size(); o = _NextChar(o))
		index++;
	if (height != NULL)
		*height = LineHeight();
	return BPoint(_LineLeft(line) + edges[index], _LineTop(line));
}

// Steps back at least one byte and on to the start of the character, stopping at 0. _NextChar is
// its mirror and stops at the end of the text.
int32 BTextView::_PreviousChar(int32 offset) const
{
	if (offset <= 0)
		return 0;
	offset = std::min(offset, TextLength());
	do
		offset--;
	while (offset > 0 && IsContinuation((unsigned char)fText[(size_t)offset]));
	return offset;
}

int32 BTextView::_NextChar(int32 offset) const
{
	if (offset >= TextLength())
		return TextLength();
	offset = std::max(offset, (int32)0);
	do
		offset++;
	while (offset < TextLength() && IsContinuation((unsigned char)fText[(size_t)offset]));
	return offset;
}

// Skips what is not a word first, then the word itself. In "one two  ", starting from the end, it
// passes the two spaces and stops at 4, before "two".
int32 BTextView::_WordStart(int32 offset) const
{
	while (offset > 0 && !IsWordByte((unsigned char)fText[(size_t)offset - 1]))
		offset--;
	while (offset > 0 && IsWordByte((unsigned char)fText[(size_t)offset - 1]))
		offset--;
	return offset;
}

int32 BTextView::_WordEnd(int32 offset) const
{
	while (offset < TextLength() && !IsWordByte((unsigned char)fText[(size_t)offset]))
		offset++;
	while (offset < TextLength() && IsWordByte((unsigned char)fText[(size_t)offset]))
		offset++;
	return offset;
}

// #pragma mark - selection

void BTextView::Select(int32 startOffset, int32 endOffset)
{
	// The ends are sorted and then widened to whole characters, so the caret is always at the
	// later end after this call. It does not scroll; ScrollToSelection does that.
	int32 start = std::clamp(std::min(startOffset, endOffset), (int32)0, TextLength());
	int32 end = std::clamp(std::max(startOffset, endOffset), (int32)0, TextLength());
	while (start > 0 && IsContinuation((unsigned char)fText[(size_t)start]))
		start--;
	while (end < TextLength() && IsContinuation((unsigned char)fText[(size_t)end]))
		end++;
	if (start == std::min(fAnchor, fCaret) && end == std::max(fAnchor, fCaret))
		return;
	fAnchor = start;
	fCaret = end;
	fCaretX = -1;
	_InvalidateText();
}

void BTextView::GetSelection(int32* start, int32* end) const
{
	if (start != NULL)
		*start = std::min(fAnchor, fCaret);
	if (end != NULL)
		*end = std::max(fAnchor, fCaret);
}

void BTextView::SelectAll()
{
	Select(0, TextLength());
}

void BTextView::_MoveCaret(int32 offset, bool extend)
{
	// Without `extend` the anchor follows the caret and the selection closes. The caller must pass
	// a character's start, as the offset is clamped but not rounded.
	offset = std::clamp(offset, (int32)0, TextLength());
	if (!extend)
		fAnchor = offset;
	fCaret = offset;
	_InvalidateText();
	_KeepCaretVisible();
}

// #pragma mark - the clipboard

void BTextView::Cut(BClipboard* clipboard)
{
	// In a view that cannot be edited this only copies, since the removal below asks for
	// fEditable.
	Copy(clipboard);
	int32 start, end;
	GetSelection(&start, &end);
	if (fEditable && start != end)
		_UserReplace(B_UNDO_CUT, start, end, "", 0);
	_KeepCaretVisible();
}

void BTextView::Copy(BClipboard* clipboard)
{
	int32 start, end;
	// An empty selection returns before the clipboard is locked or cleared, so what was copied
	// earlier survives.
	GetSelection(&start, &end);
	if (clipboard == NULL || start == end || !clipboard->Lock())
		return;
	clipboard->Clear();
	BMessage* data = clipboard->Data();
	if (data != NULL)
		data->AddData(kTextType, B_MIME_TYPE, fText.data() + start, end - start);
	clipboard->Commit();
	clipboard->Unlock();
}

void BTextView::Paste(BClipboard* clipboard)
{
	if (clipboard == NULL || !fEditable || !clipboard->Lock())
		return;
	const void* text = NULL;
	ssize_t size = 0;
	BMessage* data = clipboard->Data();
	std::string pasted;
	// The data belongs to the clipboard's message, so it is copied while the lock is held and used
	// only after Unlock.
	if (data != NULL && data->FindData(kTextType, B_MIME_TYPE, &text, &size) == B_OK && size > 0)
		pasted.assign(static_cast<const char*>(text), (size_t)size);
	clipboard->Unlock();
	if (pasted.empty())
		return;
	// A line that cannot hold a line break takes a space for it.
	if (fDisallowed.count(B_ENTER) != 0)
		std::replace(pasted.begin(), pasted.end(), '\n', ' ');
	int32 start, end;
	GetSelection(&start, &end);
	// The selection and the pasted text go in as one edit, so a single undo takes out the paste
	// and brings the selection's text back.
	_UserReplace(B_UNDO_PASTE, start, end, pasted.data(), (int32)pasted.size());
	_KeepCaretVisible();
}

void BTextView::Clear()
{
	int32 start, end;
	GetSelection(&start, &end);
	if (fEditable && start != end)
		_UserReplace(B_UNDO_CLEAR, start, end, "", 0);
}

bool BTextView::AcceptsPaste(BClipboard* clipboard)
{
	if (!fEditable || clipboard == NULL || !clipboard->Lock())
		return false;
	BMessage* data = clipboard->Data();
	bool accepts = data != NULL && data->HasData(kTextType, B_MIME_TYPE);
	clipboard->Unlock();
	return accepts;
}

// #pragma mark - undo

void BTextView::Undo(BClipboard*)
{
	// Undo runs the remembered step backwards and then turns it round. For "ab" typed at 3, it
	// deletes [3, 5) and keeps "ab" as the removed text, so the next call puts it back. One step
	// is held, and calling again toggles it.
	if (fUndo.state == B_UNDO_UNAVAILABLE || !fEditable)
		return;
	const int32 offset = fUndo.offset;
	fUndoing++;
	DeleteText(offset, offset + (int32)fUndo.inserted.size());
	InsertText(fUndo.removed.data(), (int32)fUndo.removed.size(), offset, NULL);
	fUndoing--;
	// What came back is what the next undo takes away again.
	const size_t at = std::min((size_t)offset, fText.size());
	// Read back from the text and not taken from the step, because InsertText may accept less than
	// it is given, for instance at the byte limit.
	std::string cameBack = fText.substr(at, std::min(fUndo.removed.size(), fText.size() - at));
	fUndo.removed = std::move(fUndo.inserted);
	fUndo.inserted = std::move(cameBack);
	fUndo.redo = !fUndo.redo;
	fAnchor = offset;
	fCaret = offset + (int32)fUndo.inserted.size();
	fCaretX = -1;
	_InvalidateText();
	_KeepCaretVisible();
}

undo_state BTextView::UndoState(bool* isRedo) const
{
	if (isRedo != NULL)
		*isRedo = fUndo.redo;
	return fUndo.state;
}

void BTextView::SetDoesUndo(bool undo)
{
	fDoesUndo = undo;
	// A step remembered before undo was switched off must not stay available.
	if (!undo)
		fUndo = UndoStep();
}

bool BTextView::DoesUndo() const
{
	return fDoesUndo;
}

// The user's edit: [from, to) replaced by the text, remembered to be undone.
void BTextView::_UserReplace(undo_state state, int32 from, int32 to, const char* text, int32 length)
{
	// The removed text is saved before the hooks run, as it is gone afterwards.
	const std::string removed = fText.substr((size_t)from, (size_t)(to - from));
	fUndoing++;
	if (from != to)
		DeleteText(from, to);
	// Taken after the deletion, so the growth from here is exactly what was accepted. With a limit
	// of 10 and 8 bytes left, pasting "hello" records "he", and an undo will not delete more than
	// went in.
	const int32 before = TextLength();
	if (text != NULL && length > 0)
		InsertText(text, length, from, NULL);
	fUndoing--;
	const std::string inserted =
		fText.substr((size_t)from, (size_t)std::max(TextLength() - before, (int32)0));
	_Remember(state, from, removed, inserted);
}

// Typing runs on in one step while it goes on where it stopped: letters
// added at its end, Backspace from its end, Delete after it.
void BTextView::_Remember(
	undo_state state, int32 from, const std::string& removed, const std::string& inserted)
{
	// An edit that changed nothing, such as Backspace at the start of the text, leaves the earlier
	// step as it was.
	if (!fDoesUndo || (removed.empty() && inserted.empty()))
		return;
	UndoStep& step = fUndo;
	const int32 end = step.offset + (int32)step.inserted.size();
	// Only positions decide whether typing goes on: moving the caret away and back does not close
	// the step. A step that has been undone is never extended, as its text is no longer in the
	// view.
	if (state == B_UNDO_TYPING && step.state == B_UNDO_TYPING && !step.redo) {
		// With "a" typed at 5 the step ends at 6, so a "b" at 6 joins it as "ab". Typing over a
		// selection has removed text and opens a new step instead.
		if (removed.empty() && from == end) {
			step.inserted += inserted;
			return;
		}
		if (inserted.empty() && from + (int32)removed.size() == end) {
			// Backspace over letters typed in this step just shortens them: "ab" at 5 ends at 7,
			// and removing the "b" at 6 leaves "a".
			if (step.inserted.size() >= removed.size()) {
				step.inserted.resize(step.inserted.size() - removed.size());
				return;
			}
			// Once none of the typed letters are left, Backspace eats older text. It is added in
			// front and the offset moves back, so the removed text stays in reading order.
			if (step.inserted.empty()) {
				step.removed.insert(0, removed);
				step.offset = from;
				return;
			}
		}
		// Delete takes what follows the step's end, so its text is added behind what was removed
		// before.
		if (inserted.empty() && from == end) {
			step.removed += removed;
			return;
		}
	}
	step = UndoStep{state, false, from, removed, inserted};
}

// #pragma mark - settings

void BTextView::MakeEditable(bool editable)
{
	fEditable = editable;
	_InvalidateText();
}

bool BTextView::IsEditable() const
{
	return fEditable;
}

void BTextView::MakeSelectable(bool selectable)
{
	fSelectable = selectable;
	// A view without selection keeps only the caret, so an open selection closes onto it.
	if (!selectable)
		fAnchor = fCaret;
	_InvalidateText();
}

bool BTextView::IsSelectable() const
{
	return fSelectable;
}

void BTextView::SetWordWrap(bool wrap)
{
	if (wrap == fWrap)
		return;
	fWrap = wrap;
	// Line starts depend on wrapping, so old positions in the view mean little afterwards; it goes
	// back to the top once the new lines are known.
	_Relayout(0, TextLength(), TextLength());
	ScrollTo(BPoint(0, 0));
	_InvalidateText();
}

bool BTextView::DoesWordWrap() const
{
	return fWrap;
}

void BTextView::SetAlignment(alignment flag)
{
	// Alignment only shifts whole lines sideways. Line starts and measured edges stay valid, so a
	// redraw is enough.
	fAlignment = flag;
	_InvalidateText();
}

alignment BTextView::Alignment() const
{
	return fAlignment;
}

// The text is cut to fit, at a character's start.
void BTextView::SetMaxBytes(int32 max)
{
	fMaxBytes = std::max(max, (int32)0);
	if (TextLength() <= fMaxBytes)
		return;
	// The cut moves back out of a character. For an "a" followed by a two-byte letter and a limit
	// of 2, byte 2 is a continuation, so the cut goes to 1 and "a" is left.
	int32 cut = fMaxBytes;
	while (cut > 0 && IsContinuation((unsigned char)fText[(size_t)cut]))
		cut--;
	DeleteText(cut, TextLength());
}

int32 BTextView::MaxBytes() const
{
	return fMaxBytes;
}

void BTextView::DisallowChar(uint32 character)
{
	// Text already in the view is not touched. B_ENTER and B_TAB also steer _TakesKey, and B_ENTER
	// turns pasted line breaks into spaces.
	fDisallowed.insert(character);
}

void BTextView::AllowChar(uint32 character)
{
	fDisallowed.erase(character);
}

// #pragma mark - the font

void BTextView::SetFont(const BFont* font, uint32 mask)
{
	// The base class takes the font first, because the layout below measures with whatever GetFont
	// returns.
	BView::SetFont(font, mask);
	_Relayout(0, TextLength(), TextLength());
	_InvalidateText();
}

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	if (color != NULL) {
		SetHighColor(*color);
		_InvalidateText();
	}
	if (font != NULL)
		SetFont(font, mode);
}

void BTextView::GetFontAndColor(
	BFont* font, uint32* sameProperties, rgb_color* color, bool* sameColor) const
{
	// The view has one font and one colour for its whole text, so the answer is always that all of
	// it is the same.
	if (font != NULL)
		GetFont(font);
	if (sameProperties != NULL)
		*sameProperties = B_FONT_ALL;
	if (color != NULL)
		*color = HighColor();
	if (sameColor != NULL)
		*sameColor = true;
}

void BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	_Relayout(0, TextLength(), TextLength());
	_InvalidateText();
}

BRect BTextView::TextRect() const
{
	return fTextRect;
}

// #pragma mark - scrolling

void BTextView::ScrollToOffset(int32 offset)
{
	float height = 0;
	BPoint point = PointAt(offset, &height);
	BRect bounds = Bounds();
	BPoint scroll = bounds.LeftTop();
	// The caret's line wholly in sight; a line of its own's width at the
	// ends, so the caret is never drawn on the edge.
	if (point.y < bounds.top)
		scroll.y -= bounds.top - point.y;
	else if (point.y + height - 1 > bounds.bottom)
		scroll.y += point.y + height - 1 - bounds.bottom;
	// The caret's x is compared within the visible part, with the text's left inset kept free on
	// both sides. With an inset of 5 and bounds 199 wide the limit is 194, so a caret at 200
	// scrolls by 7.
	const float x = point.x - bounds.left;
	const float left = fTextRect.left;
	const float right = std::min(fTextRect.right, bounds.Width() - fTextRect.left);
	if (x < left)
		scroll.x -= left - x;
	else if (x + 1 > right)
		scroll.x += x + 1 - right;
	ScrollTo(scroll);
}

// The view's own origin is how far the text is scrolled, so a bar that moves
// it and the caret that asks for it agree; a bar's range always holds where
// the view is, or the bar would pull the caret's scroll back.
void BTextView::ScrollTo(BPoint where)
{
	where.x = std::max(where.x, 0.0f);
	where.y = std::max(where.y, 0.0f);
	_UpdateScrollBars(where);
	BView::ScrollTo(where);
}

void BTextView::_UpdateScrollBars(BPoint origin)
{
	const BRect bounds = Bounds();
	const float lineHeight = LineHeight();
	if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
		const float visible = bounds.Height() + 1;
		// The caret's scroll puts the last line on the bottom edge: the end.
		const float data = fTextRect.top + CountLines() * lineHeight;
		bar->SetProportion(data > visible ? visible / data : 1);
		bar->SetSteps(lineHeight > 0 ? lineHeight : 1, std::max(visible - lineHeight, 1.0f));
		bar->SetRange(0, std::max({0.0f, data - visible, origin.y}));
	}
	if (BScrollBar* bar = ScrollBar(B_HORIZONTAL)) {
		const float visible = bounds.Width() + 1;
		float widest = fTextRect.Width() + 1;
		// Unwrapped lines can be wider than the text rectangle, so each one is measured to find
		// the widest. This runs through the whole text whenever a horizontal bar is attached.
		if (!fWrap) {
			for (int32 line = 0; line < CountLines(); line++)
				widest = std::max(widest, _EdgesOf(line).back() + 1);
		}
		const float data = fTextRect.left * 2 + widest;
		bar->SetProportion(data > visible ? visible / data : 1);
		bar->SetSteps(lineHeight > 0 ? lineHeight : 1, visible);
		bar->SetRange(0, std::max({0.0f, data - visible, origin.x}));
	}
}

void BTextView::ScrollToSelection()
{
	ScrollToOffset(fCaret);
}

void BTextView::_KeepCaretVisible()
{
	ScrollToOffset(fCaret);
}

void BTextView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	// The text rectangle does not follow the frame, so the lines stay as they are; only the bars'
	// ranges and the caret's place in sight change.
	_UpdateScrollBars(Bounds().LeftTop());
	_KeepCaretVisible();
	_InvalidateText();
}

void BTextView::_InvalidateText()
{
	// The text can be set and laid out before the view is in a window, when there is nothing to
	// redraw.
	if (Window() != NULL)
		Invalidate();
}

// #pragma mark - drawing

void BTextView::Draw(BRect updateRect)
{
	const float lineHeight = LineHeight();
	// Written so that a height that is not a number stops here too, before it divides below.
	if (!(lineHeight > 0))
		return;
	kit::FontHeight metrics = ViewFontHeight(this);
	int32 first =
		std::max((int32)0, (int32)std::floor((updateRect.top - _LineTop(0)) / lineHeight));
	int32 last = std::min(
		CountLines() - 1, (int32)std::floor((updateRect.bottom - _LineTop(0)) / lineHeight));
	int32 selStart, selEnd;
	GetSelection(&selStart, &selEnd);
	const bool focused = IsFocus() && Window() != NULL && Window()->IsActive();
	const rgb_color highlight = kit::look::TextHighlightColor(ViewColor());
	const rgb_color text = HighColor();
	for (int32 line = first; line <= last; line++) {
		const int32 start = fLines[(size_t)line];
		const int32 end = _LineEnd(line, false);
		const std::vector<float>& edges = _EdgesOf(line);
		const float left = _LineLeft(line);
		const float top = _LineTop(line);
		// Only what the update needs of a long line is laid out and drawn.
		size_t from = 0;
		while (from + 1 < edges.size() && left + edges[from + 1] < updateRect.left)
			from++;
		size_t to = from;
		while (to + 1 < edges.size() && left + edges[to] <= updateRect.right)
			to++;
		int32 fromOffset = start;
		// `from` and `to` count characters, so the matching byte offsets are found by stepping
		// from the line's start.
		for (size_t i = 0; i < from; i++)
			fromOffset = _NextChar(fromOffset);
		int32 toOffset = fromOffset;
		for (size_t i = from; i < to; i++)
			toOffset = _NextChar(toOffset);
		// The space a line was wrapped at has an edge but is not drawn.
		toOffset = std::min(toOffset, end);

		if (selStart < selEnd && fSelectable) {
			int32 a = std::max(selStart, start);
			int32 b = std::min(selEnd, _LineEnd(line, true));
			if (a < b || (selStart < start && selEnd > start)) {
				BPoint pa = PointAt(a);
				float right = b >= _LineEnd(line, true) && b > end ? left + edges.back() + 4
																   : PointAt(b).x - 1;
				if (line != _LineAt(a))
					pa.x = left;
				SetHighColor(highlight);
				FillRect(BRect(pa.x, top, std::max(pa.x, right), top + lineHeight - 1));
				// The drawing colour is shared view state, so the text's own colour is put back
				// before the string is drawn.
				SetHighColor(text);
			}
		}
		if (toOffset > fromOffset) {
			std::string piece = fText.substr((size_t)fromOffset, (size_t)(toOffset - fromOffset));
			DrawString(piece.c_str(), BPoint(left + edges[from], top + std::ceil(metrics.ascent)));
		}
	}
	// A steady caret: it shows where typing goes, and costs nothing idle.
	if (focused && fEditable && selStart == selEnd) {
		float height = 0;
		BPoint caret = PointAt(fCaret, &height);
		StrokeLine(caret, BPoint(caret.x, caret.y + height - 1));
	}
}

// #pragma mark - input

uint32 BTextView::_Modifiers() const
{
	int32 modifiers = 0;
	// Modifiers come from the message the window is handling. Outside of one, as when the program
	// calls KeyDown itself, they read as none.
	BMessage* message = Window() != NULL ? Window()->CurrentMessage() : NULL;
	if (message != NULL)
		message->FindInt32("modifiers", &modifiers);
	return (uint32)modifiers;
}

void BTextView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	// The caret shows only in the focused view, so gaining or losing focus needs a redraw.
	_InvalidateText();
}

void BTextView::MouseDown(BPoint where)
{
	if (!fSelectable && !fEditable)
		return;
	if (!IsFocus())
		MakeFocus(true);
	int32 clicks = 1;
	BMessage* message = Window() != NULL ? Window()->CurrentMessage() : NULL;
	if (message != NULL)
		message->FindInt32("clicks", &clicks);
	const int32 offset = OffsetAt(where);
	fTracking = true;
	// Without selection each click counts as a single one, and shift is ignored below, so the
	// anchor stays with the caret.
	fTrackingClicks = fSelectable ? clicks : 1;
	fCaretX = -1;
	if (fTrackingClicks == 2) {
		fAnchor = _WordStart(offset);
		fCaret = _WordEnd(offset);
		_InvalidateText();
		return;
	}
	if (fTrackingClicks >= 3) {
		const int32 line = _LineAt(offset);
		fAnchor = fLines[(size_t)line];
		fCaret = _LineEnd(line, true);
		_InvalidateText();
		return;
	}
	_MoveCaret(offset, fSelectable && (_Modifiers() & B_SHIFT_KEY) != 0);
}

void BTextView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!fTracking || !fSelectable)
		return;
	const int32 offset = OffsetAt(where);
	if (fTrackingClicks == 2) {
		if (offset < fAnchor)
			fCaret = _WordStart(offset);
		else
			fCaret = std::max(_WordEnd(offset), fCaret);
		_InvalidateText();
		_KeepCaretVisible();
		return;
	}
	if (offset != fCaret)
		_MoveCaret(offset, true);
}

void BTextView::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	// The last position is applied while tracking is still on; with the flag cleared first,
	// MouseMoved would return at once.
	MouseMoved(where, B_INSIDE_VIEW, NULL);
	fTracking = false;
}

bool BTextView::_Command(const char* bytes, uint32 modifiers)
{
	if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0)
		return false;
	unsigned char key = (unsigned char)bytes[0];
	// With control, the host may have made the letter a control character.
	if (key >= 1 && key <= 26)
		key = (unsigned char)('a' + key - 1);
	switch (tolower(key)) {
		case 'c':
			Copy(be_clipboard);
			return true;
		case 'x':
			Cut(be_clipboard);
			return true;
		case 'v':
			Paste(be_clipboard);
			return true;
		case 'a':
			SelectAll();
			return true;
		case 'z':
			Undo(be_clipboard);
			return true;
	}
	return false;
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (bytes == NULL || numBytes <= 0)
		return;
	const uint32 modifiers = _Modifiers();
	const bool shift = fSelectable && (modifiers & B_SHIFT_KEY) != 0;
	const bool wide = (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) != 0;
	int32 start, end;
	GetSelection(&start, &end);
	// Only single bytes can be keys. For a longer sequence this is NUL, which matches no case, so
	// the bytes reach _TypeChar.
	const char key = numBytes == 1 ? bytes[0] : '\0';
	// Keys that only move: the caret, or the selection's moving end with shift.
	auto keepX = [&]() {
		// The column is taken at the first vertical move and kept for the next ones. A caret at x
		// 120 that passes a line ending at 40 returns to 120 on a longer line; keys that move
		// sideways or edit reset it.
		if (fCaretX < 0)
			fCaretX = PointAt(fCaret).x;
	};
	switch (key) {
		case B_LEFT_ARROW:
			fCaretX = -1;
			// With a selection open, an arrow without shift only closes it onto the side it points
			// to and moves no further.
			if (start != end && !shift)
				_MoveCaret(start, false);
			else
				_MoveCaret(wide ? _WordStart(fCaret) : _PreviousChar(fCaret), shift);
			return;
		case B_RIGHT_ARROW:
			fCaretX = -1;
			if (start != end && !shift)
				_MoveCaret(end, false);
			else
				_MoveCaret(wide ? _WordEnd(fCaret) : _NextChar(fCaret), shift);
			return;
		case B_UP_ARROW:
		case B_DOWN_ARROW:
		case kPageUpByte:
		case kPageDownByte:
		{
			keepX();
			int32 line = _LineAt(fCaret);
			int32 step = key == B_UP_ARROW || key == B_DOWN_ARROW
				? 1
				: std::max((int32)1, (int32)(Bounds().Height() / LineHeight()) - 1);
			bool up = key == B_UP_ARROW || key == kPageUpByte;
			int32 target = up ? line - step : line + step;
			float x = fCaretX;
			int32 offset;
			// Moving past the first or last line goes to the start or end of the text, so Up on
			// the first line acts as a jump to offset 0.
			if (target < 0)
				offset = 0;
			else if (target >= CountLines())
				offset = TextLength();
			else
				offset = _OffsetInLine(target, x);
			_MoveCaret(offset, shift);
			fCaretX = x;
			return;
		}
		case kHomeByte:
			fCaretX = -1;
			_MoveCaret(wide ? 0 : fLines[(size_t)_LineAt(fCaret)], shift);
			return;
		case kEndByte:
			fCaretX = -1;
			_MoveCaret(wide ? TextLength() : _LineEnd(_LineAt(fCaret), false), shift);
			return;
	}
	// Commands come before the test for editing, so that copying and selecting all work in a view
	// that is read-only.
	if (_Command(bytes, modifiers))
		return;
	if (!fEditable)
		return;
	fCaretX = -1;
	switch (key) {
		case B_BACKSPACE:
			if (start != end)
				_UserReplace(B_UNDO_CLEAR, start, end, "", 0);
			else
				_UserReplace(B_UNDO_TYPING, _PreviousChar(fCaret), fCaret, "", 0);
			_KeepCaretVisible();
			return;
		case B_DELETE:
			if (start != end)
				_UserReplace(B_UNDO_CLEAR, start, end, "", 0);
			else
				_UserReplace(B_UNDO_TYPING, fCaret, _NextChar(fCaret), "", 0);
			_KeepCaretVisible();
			return;
		case B_ESCAPE:
			return;
	}
	_TypeChar(bytes, numBytes);
}

void BTextView::_TypeChar(const char* bytes, int32 numBytes)
{
	const unsigned char first = (unsigned char)bytes[0];
	// Of the control characters only Enter and Tab are text; the others would enter the string as
	// bytes without a glyph.
	if ((first < 0x20 && first != B_ENTER && first != B_TAB) || first == 0x7f)
		return;
	if (fDisallowed.count(CodePointAt(bytes)) != 0)
		return;
	int32 start, end;
	GetSelection(&start, &end);
	_UserReplace(B_UNDO_TYPING, start, end, bytes, numBytes);
	_KeepCaretVisible();
}

void BTextView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_CUT:
			Cut(be_clipboard);
			return;
		case B_COPY:
			Copy(be_clipboard);
			return;
		case B_PASTE:
			Paste(be_clipboard);
			return;
		case B_SELECT_ALL:
			SelectAll();
			return;
		case B_UNDO:
			Undo(be_clipboard);
			return;
	}
	BView::MessageReceived(message);
}

// Tab is a character where it can be typed, with no modifier that asks for
// the next view instead; Enter a line break where lines can break.
bool BTextView::_TakesKey(const char* bytes, int32 numBytes, uint32 modifiers) const
{
	// Bytes that are not handled here return false, as does any key in a view that cannot be
	// edited.
	if (numBytes != 1 || !fEditable)
		return false;
	const uint32 asking = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;
	if (bytes[0] == B_TAB)
		return (modifiers & asking) == 0 && fDisallowed.count(B_TAB) == 0;
	if (bytes[0] == B_ENTER)
		return fDisallowed.count(B_ENTER) == 0;
	return false;
}

void BTextView::_DescribeSelf(kit::ViewNode* node) const
{
	BView::_DescribeSelf(node);
	node->role = kit::ViewRole::kText;
	node->Set(kit::kViewEditable, fEditable);
	node->Set(kit::kViewSelectable, fSelectable);
	node->Set(kit::kViewMultiLine, fDisallowed.count(B_ENTER) == 0);
	// The base description may already mark the view focusable; that is kept and only added to.
	node->Set(kit::kViewFocusable, node->Has(kit::kViewFocusable) || fEditable || fSelectable);
	node->hasText = true;
	node->text = fText;
	// The caret may be at either end of the selection, while the two ends that follow are given in
	// text order. All three are byte offsets.
	node->caret = fCaret;
	GetSelection(&node->selectionStart, &node->selectionEnd);
}
