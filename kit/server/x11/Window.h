// SPDX-License-Identifier: MIT
// One kit window as an X window: what it tells the window manager, the
// geometry the server reports, and its latest frame, sent once and again
// for every exposure. The X window is made when the window is first shown.
// Lives on the server thread.
#ifndef KIT_SERVER_X11_WINDOW_H
#define KIT_SERVER_X11_WINDOW_H

#include "render/Units.h"
#include "server/Frame.h"
#include "server/WindowDescription.h"
#include "server/x11/Globals.h"
#include "server/x11/OwnDecoration.h"
#include "server/x11/ResizeSync.h"
#include "server/x11/Upload.h"

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace kit {

struct InputEvent;

namespace x11 {

class Window {
public:
	Window(const Globals& globals, Upload& upload, int32 id, const WindowSpec& spec);
	~Window();
	Window(const Window&) = delete;
	Window& operator=(const Window&) = delete;

	int32 Id() const { return fId; }
	// 0 until the window is first shown, and after another client destroyed it.
	xcb_window_t XWindow() const { return fWindow; }
	const WindowPolicy& Policy() const { return fPolicy; }
	int32 Parent() const { return fParent; }
	FramePool* Pool() const { return fPool.get(); }

	// Maps the window, made first where it is not yet; `transientFor` is the
	// X window of the window a dialog belongs to, or 0. `heldForFrame`: a
	// window made now is mapped with its first frame rather than at once
	// (none frames it meanwhile), or at the latest once HeldMapDue.
	void Show(xcb_window_t transientFor, bool heldForFrame);
	// Makes the shared memory the window's first frame is drawn into, ahead
	// of the window's showing, as large as the window is now.
	void PreparePool();
	void DropUnshownPool();
	// When the map held back for the first frame is to go without it.
	std::optional<std::chrono::steady_clock::time_point> HeldMapDue() const;
	void MapHeld();
	void Hide();
	void Activate();
	void SetTitle(const std::string& title);
	void SetFrame(const PixelRect& r);
	void UserResize(int32 width, int32 height);
	void UserMove(int32 x, int32 y);
	void SetBackdrop(uint32 colour);
	void Present(std::shared_ptr<const Frame> frame);
	void SetBusyCursor(bool busy);

	// The pointer or the keyboard reached the window, before the window's
	// thread hears of it: memory for the frames that may answer at once.
	void Touched();

	// The kit's own decoration (KIT_DECORATIONS=beos): where the content
	// lies in the X window, and what a press does.
	bool OwnDecoration() const { return fOwnDecoration; }
	int32 ContentLeft() const { return Decoration().Left(); }
	int32 ContentTop() const { return Decoration().Top(); }
	bool OnContent(int32 x, int32 y) const;
	enum class Press { kContent, kDecoration, kHandedOver };
	// A press at the X window's point: on the content, or the decoration's
	// own (its boxes), or handed to the window manager (a move or resize).
	Press PressAt(const xcb_button_press_event_t* event);
	// Whether the buttons down now went down on the decoration; `held`
	// says whether any still are.
	bool DecorationPressed(bool held);
	void Focused(bool active);

	// What the X server and the window manager report of it.
	// `sequence` is the (widened) number of the request the server had
	// reached when it lost the area.
	void Exposed(const PixelRect& area, uint32 sequence);
	// Whether the window got a new size, which its thread then draws.
	bool Configured(const xcb_configure_notify_event_t* event);
	// Where the window is, once the X server has answered the question a
	// configure asked; nothing before. Each time the events are drained.
	void TakePositionAnswer();
	void Reparented(bool intoFrame) { fReparented = intoFrame; }
	void SyncRequested(int64 value) { fResizeSync.Requested(value); }
	// Another client destroyed the X window: nothing more goes to it. Whether
	// the window was shown, and so is to be shown anew.
	bool Destroyed();

private:
	void Realise(xcb_window_t transientFor);
	void Map();
	void SetIdentity(xcb_window_t window);
	void SetManagerHints(xcb_window_t window, xcb_window_t transientFor);
	void SetProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8 format,
		uint32 count, const void* data) const;
	void SetTitleOf(xcb_window_t window) const;
	void SetNormalHints(xcb_window_t window, const PixelRect& r) const;
	void ConfigureWindow(uint16 mask, const uint32* values) const;
	bool ConfiguredSize(const PixelRect& now);
	void MovedTo(int32 x, int32 y);
	void AskPosition();
	void ForgetPositionQuestion();
	void SetCounter(std::optional<int64> value) const;
	// What the latest frame changed, to the server.
	void SendLatest();
	void Send(const InputEvent& event) const;
	x11::OwnDecoration Decoration() const;
	void DrawDecoration(bool reshape);
	void PaintDecoration();
	void ToggleMaximized();
	void ShowCursor();

	const Globals& fGlobals;
	Upload& fUpload;
	const int32 fId;
	xcb_window_t fWindow = 0;
	WindowPolicy fPolicy;
	// What the X window is made with.
	std::string fTitle;
	int32 fParent = 0;
	bool fShown = false;
	// Shown, and mapped with the first frame, or at fMapDue without it.
	bool fMapHeld = false;
	std::chrono::steady_clock::time_point fMapDue;
	// The last map request's number, and whether a put of the whole frame
	// followed it at once: the exposure the map itself brings is then
	// painted already.
	uint32 fMapSequence = 0;
	bool fMapExposurePainted = false;
	bool fReparented = false;
	// A TranslateCoordinates whose answer has not been taken yet.
	bool fAskingPosition = false;
	unsigned int fPositionQuestion = 0;
	// As the X server last reported it; before the X window is made,
	// where it is to be made.
	PixelRect fGeometry;
	uint32 fBackdrop = 0xffffffff; // the window's background, 0xAARRGGBB
	// The latest frame: the X server has it, or will with the next upload.
	std::shared_ptr<const Frame> fFrame;
	// Where the window's frames are copied to, when the server shares
	// memory with us.
	std::shared_ptr<FramePool> fPool;
	// What of `fFrame` the server has not been sent yet, and the size of
	// the frame it was sent last.
	PixelRect fUnsent;
	int32 fSentWidth = 0;
	int32 fSentHeight = 0;
	// Told when a resize's frame is on the server (0: no counter).
	xcb_sync_counter_t fCounter = 0;
	ResizeSync fResizeSync;
	bool fSparesMade = false;
	bool fBusyCursor = false;
	bool fOwnDecoration = false;
	bool fActive = false;
	bool fDecorationPress = false;
	Frame fDecoration; // the X window's pixels around the content, as last drawn
};

} // namespace x11
} // namespace kit

#endif
