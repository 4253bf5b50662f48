// SPDX-License-Identifier: MIT
#ifndef _TEXT_VIEW_H
#define _TEXT_VIEW_H

#include <View.h>

#include <set>
#include <string>
#include <vector>

class BClipboard;

struct text_run_array;

// What Undo would take back (or, after an undo, do again).
enum undo_state {
	B_UNDO_UNAVAILABLE,
	B_UNDO_TYPING,
	B_UNDO_CUT,
	B_UNDO_PASTE,
	B_UNDO_CLEAR,
	B_UNDO_DROP
};

// Plain text to read, select and edit: UTF-8, offsets in bytes, never in
// the middle of a character. Lines wrap at the text rectangle's width when
// word wrap is on; the view scrolls its own text to keep the caret in sight.
class BTextView : public BView {
public:
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
	virtual ~BTextView();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focus = true);
	virtual void MessageReceived(BMessage* message);
	virtual void FrameResized(float width, float height);
	// The text is measured and drawn in the view's font: changing it lays
	// the text out again.
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);

	void SetText(const char* text, const text_run_array* runs = NULL);
	void SetText(const char* text, int32 length, const text_run_array* runs = NULL);
	const char* Text() const;
	int32 TextLength() const;
	void GetText(int32 offset, int32 length, char* buffer) const;
	char ByteAt(int32 offset) const;

	// At the selection (replacing it), or at `offset`.
	void Insert(const char* text, const text_run_array* runs = NULL);
	void Insert(const char* text, int32 length, const text_run_array* runs = NULL);
	void Insert(int32 offset, const char* text, int32 length, const text_run_array* runs = NULL);
	// The selection, or the bytes from `start` up to `finish`.
	void Delete();
	void Delete(int32 start, int32 finish);

	virtual void Select(int32 startOffset, int32 endOffset);
	void GetSelection(int32* start, int32* end) const;
	virtual void SelectAll();

	virtual void Cut(BClipboard* clipboard);
	virtual void Copy(BClipboard* clipboard);
	virtual void Paste(BClipboard* clipboard);
	void Clear();
	virtual bool AcceptsPaste(BClipboard* clipboard);

	// The user's last edit (typing, a cut, a paste, a deletion) taken back;
	// Undo again does it again. A change the program makes itself (SetText,
	// Insert, Delete) leaves nothing to undo.
	virtual void Undo(BClipboard* clipboard);
	undo_state UndoState(bool* isRedo) const;
	void SetDoesUndo(bool undo);
	bool DoesUndo() const;

	void MakeEditable(bool editable = true);
	bool IsEditable() const;
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const;
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const;
	void SetAlignment(alignment flag);
	alignment Alignment() const;
	void SetMaxBytes(int32 max);
	int32 MaxBytes() const;
	// Characters that typing does not insert (by code point, B_ENTER among them).
	void DisallowChar(uint32 character);
	void AllowChar(uint32 character);

	// One font and one colour for the whole text: the kit keeps no runs of
	// styles, so these act on every character whatever the selection, and
	// the runs given to SetText and Insert are ignored. `mode` takes the
	// B_FONT_* parts of `font` (B_FONT_ALL for all of it); a null font or
	// colour leaves that unchanged. GetFontAndColor reports the one style
	// (sameProperties B_FONT_ALL, sameColor true).
	void SetFontAndColor(
		const BFont* font, uint32 mode = B_FONT_ALL, const rgb_color* color = NULL);
	void GetFontAndColor(
		BFont* font, uint32* sameProperties, rgb_color* color = NULL, bool* sameColor = NULL) const;

	void SetTextRect(BRect rect);
	BRect TextRect() const;
	int32 CountLines() const;
	int32 CurrentLine() const;
	float LineHeight(int32 lineNumber = 0) const;
	float TextHeight(int32 startLine, int32 endLine) const;
	int32 OffsetAt(BPoint point) const;
	BPoint PointAt(int32 offset, float* height = NULL) const;
	void ScrollToOffset(int32 offset);
	void ScrollToSelection();
	virtual void ScrollTo(BPoint where);
	using BView::ScrollTo;

protected:
	// Every change of the text goes through these two; a class that
	// watches changes overrides them and calls them here.
	virtual void InsertText(
		const char* text, int32 length, int32 offset, const text_run_array* runs);
	virtual void DeleteText(int32 fromOffset, int32 toOffset);

	virtual void _DescribeSelf(kit::ViewNode* node) const;
	virtual bool _TakesKey(const char* bytes, int32 numBytes, uint32 modifiers) const;

private:
	// How to take back the last edit: the bytes at `offset` are `inserted`,
	// which replaced `removed`.
	struct UndoStep {
		undo_state state = B_UNDO_UNAVAILABLE;
		bool redo = false;
		int32 offset = 0;
		std::string removed;
		std::string inserted;
	};

	// The text of `length` bytes as the view keeps it: valid UTF-8 without
	// zeros, cut to what SetMaxBytes leaves room for beside `kept` bytes.
	std::string _Accepted(const char* text, int32 length, int32 kept) const;
	void _Replace(int32 from, int32 to, const char* text, int32 length);
	void _Relayout(int32 from, int32 oldTo, int32 newTo);
	void _WrapParagraph(int32 start, int32 end, std::vector<int32>* starts) const;
	int32 _LineAt(int32 offset) const;
	int32 _LineEnd(int32 line, bool withBreak) const;
	const std::vector<float>& _EdgesOf(int32 line) const;
	float _LineLeft(int32 line) const;
	float _LineTop(int32 line) const;
	int32 _OffsetInLine(int32 line, float x) const;
	int32 _PreviousChar(int32 offset) const;
	int32 _NextChar(int32 offset) const;
	int32 _WordStart(int32 offset) const;
	int32 _WordEnd(int32 offset) const;
	void _MoveCaret(int32 offset, bool extend);
	void _TypeChar(const char* bytes, int32 numBytes);
	void _UserReplace(undo_state state, int32 from, int32 to, const char* text, int32 length);
	void _Remember(
		undo_state state, int32 from, const std::string& removed, const std::string& inserted);
	bool _Command(const char* bytes, uint32 modifiers);
	void _KeepCaretVisible();
	void _UpdateScrollBars(BPoint origin);
	void _InvalidateText();
	uint32 _Modifiers() const;

	std::string fText;
	std::vector<int32> fLines; // where each shown line starts; the first at 0
	BRect fTextRect;
	int32 fAnchor; // the end of the selection that stays where the user began it
	int32 fCaret; // the end that moves
	float fCaretX; // where up and down keep the caret, -1 for where it is
	alignment fAlignment;
	int32 fMaxBytes;
	std::set<uint32> fDisallowed;
	UndoStep fUndo;
	int32 fUndoing; // above 0 while the view makes an edit it remembers
	bool fDoesUndo;
	bool fEditable;
	bool fSelectable;
	bool fWrap;
	bool fTracking;
	int32 fTrackingClicks;
	mutable int32 fEdgesLine; // the line fEdges measures, -1 for none
	mutable std::vector<float> fEdges;
};

#endif
