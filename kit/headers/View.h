// SPDX-License-Identifier: MIT
#ifndef _VIEW_H
#define _VIEW_H

#include <Font.h>
#include <Handler.h>
#include <InterfaceDefs.h>

#include <vector>

class BBitmap;
class BMessage;
class BScrollBar;
class BWindow;

namespace kit {
class Painter;
class ViewTree;
struct ViewNode;
} // namespace kit

// View flags.
enum {
	// Each flag is a single bit, so flags combine with | in one uint32. This one needs the top
	// bit, which does not fit a signed 32-bit int; keep flag words unsigned.
	B_FULL_UPDATE_ON_RESIZE = 0x80000000UL,
	B_WILL_DRAW = 0x20000000UL,
	B_PULSE_NEEDED = 0x10000000UL,
	B_NAVIGABLE_JUMP = 0x04000000UL,
	B_FRAME_EVENTS = 0x08000000UL,
	B_NAVIGABLE = 0x02000000UL,
	B_SUBPIXEL_PRECISE = 0x01000000UL,
	B_DRAW_ON_CHILDREN = 0x00800000UL
};

// Mouse transits for MouseMoved.
enum { B_ENTERED_VIEW = 0, B_INSIDE_VIEW, B_EXITED_VIEW, B_OUTSIDE_VIEW };

// Eight rows of eight pixels, one bit a pixel: a set bit stands for the high colour, a clear one
// for the low colour.
struct pattern {
	uint8 data[8];
};
extern const pattern B_SOLID_HIGH;
extern const pattern B_SOLID_LOW;

// A marker rather than a colour to paint. Its alpha of 0 sets it apart from an opaque grey with
// the same red, green and blue, so compare all four components.
const rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	virtual ~BView();

	// Hooks.
	virtual void AttachedToWindow();
	// Comes after AttachedToWindow() has run for the whole added subtree, so work that depends on
	// attached children belongs here.
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	// dragMessage is NULL unless something is being dragged over the view, so test it before use.
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	// One character can take several UTF-8 bytes; go by numBytes rather than assume a single byte.
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MakeFocus(bool focus = true);
	virtual void MessageReceived(BMessage* message);

	// The tree. A parent owns its children and deletes them with itself.
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* Parent() const;
	BWindow* Window() const;
	BView* FindView(const char* name) const;

	// Geometry.
	BRect Bounds() const;
	BRect Frame() const;
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dw, float dh);
	void ResizeTo(float width, float height);
	// The size the view would like, as its width and height (one less than
	// the units it covers, as Bounds() has them); by default its current one.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();
	uint32 ResizingMode() const;
	void SetResizingMode(uint32 mode);
	uint32 Flags() const;
	void SetFlags(uint32 flags);
	bool IsFocus() const;
	bool IsHidden() const;
	void Hide();
	void Show();

	// Scrolling moves the view's coordinate system under its frame: Bounds()
	// then starts at the scrolled-to point, and drawing, the mouse and the
	// children follow.
	void ScrollBy(float dx, float dy);
	void ScrollTo(float x, float y);
	virtual void ScrollTo(BPoint where);
	// The bar that scrolls this view that way, if a BScrollBar targets it.
	BScrollBar* ScrollBar(orientation posture) const;

	BPoint ConvertToParent(BPoint point) const;
	BRect ConvertToParent(BRect rect) const;
	BPoint ConvertFromParent(BPoint point) const;
	BRect ConvertFromParent(BRect rect) const;
	BPoint ConvertToScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertFromScreen(BRect rect) const;

	// State. A new view's view colour is white.
	void SetViewColor(rgb_color color);
	void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color ViewColor() const;
	void SetHighColor(rgb_color color);
	void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color HighColor() const;
	void SetLowColor(rgb_color color);
	void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color LowColor() const;
	// The font text is drawn and measured in; a new view's is be_plain_font.
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float points);
	float FontSize() const;
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;

	// Drawing, in the view's coordinates; effective while the view draws.
	void Invalidate();
	void Invalidate(BRect rect);
	void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
	// Starts at the pen location, so consecutive calls draw a connected line.
	void StrokeLine(BPoint end, pattern p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void MovePenTo(BPoint point);
	void MovePenTo(float x, float y);
	BPoint PenLocation() const;
	void DrawString(const char* string);
	void DrawString(const char* string, BPoint where);
	void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
	void DrawBitmap(const BBitmap* bitmap, BRect destination);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap);

protected:
	// The painter while this view draws, null otherwise (for the look).
	kit::Painter* CurrentPainter() const { return fPainter; }
	// What the view is to those who inspect its window (its role, states,
	// value, text and actions), filled over what every view has; the kit's
	// own views and controls each say theirs, calling their parent class's
	// first. Parts that are no views (a list's items, a menu's) are nodes it
	// adds to node->children, their frames in its own coordinates; its child
	// views follow them.
	virtual void _DescribeSelf(kit::ViewNode* node) const;
	// Whether the view, with the focus, takes a key its window otherwise
	// keeps for itself: Tab (the next view) and Enter (the default button).
	virtual bool _TakesKey(const char* bytes, int32 numBytes, uint32 modifiers) const;

private:
	friend class kit::ViewTree;
	friend class BScrollBar;

	BRect ConvertToWindowRect(BRect rect) const;
	void _Attach(BWindow* window);
	void _Detach();
	// Takes the change in the parent's size, not its new size.
	void _ParentResized(float dw, float dh);
	BPoint _WindowOrigin() const;
	rgb_color _PatternColor(const pattern& p) const;

	BWindow* fWindow;
	BView* fParent;
	std::vector<BView*> fChildren;
	BRect fFrame;
	BPoint fScrolled; // where Bounds() starts
	BScrollBar* fHorizontalBar;
	BScrollBar* fVerticalBar;
	uint32 fResizingMode;
	uint32 fFlags;
	rgb_color fViewColor;
	rgb_color fHighColor;
	rgb_color fLowColor;
	BFont fFont;
	drawing_mode fDrawingMode;
	BPoint fPen;
	bool fHidden;
	bool fShowsBitmap; // has drawn a bitmap: a view that shows an image
	kit::Painter* fPainter;
};

#endif
