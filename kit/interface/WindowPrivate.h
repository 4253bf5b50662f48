// SPDX-License-Identifier: MIT
// What a BWindow keeps beside its looper: its place on the screen, its views'
// root, focus and mouse tracking, the back buffer its views are drawn into,
// and its link to the display server. Its state is its own: the window and
// its views ask it, and it reaches views only through ViewTree.
#ifndef KIT_WINDOW_PRIVATE_H
#define KIT_WINDOW_PRIVATE_H

#include <Window.h>

#include <memory>
#include <string>
#include <vector>

#include "interface/Shortcuts.h"
#include "server/DisplayServer.h"

class BButton;
class BMenuBar;
class BMessage;
class BView;

namespace kit {

class WindowPrivate : public WindowClient {
public:
	WindowPrivate(BWindow* window, BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspaces);
	~WindowPrivate() override;

	static WindowPrivate* Of(const BWindow* window) { return window->fPrivate; }

	// On the server thread: turns the event into a message for the window.
	void ServerEvent(const InputEvent& event) override;

	// The window's side of BWindow's calls.
	void Show();
	void Hide();
	void Quit();
	bool Quitting() const { return fQuitting; }
	// Before and after the window's thread handles a message; the update
	// after it draws what the message made invalid.
	void WillDispatch();
	void DidDispatch();
	bool Dispatch(BMessage* message); // false for a message the looper handles
	void Detach(); // the window is going: nothing more comes from the server

	BView* Top() const { return fTop; }
	// Pixels per unit on the display the window is on.
	float Scale() const;
	// The program's view at `where` (window units), null for none.
	BView* ViewAt(BPoint where) const;
	BRect Frame();
	const std::string& Title() const { return fTitle; }
	window_type Type() const { return fType; }
	uint32 Flags() const { return fFlags; }
	uint32 Workspaces() const { return fWorkspaces; }
	bool IsHidden() const { return fHidden; }
	bool IsActive() const { return fActive; }
	BView* Focus() const { return fFocus; }
	BButton* DefaultButton() const { return fDefaultButton; }
	BMenuBar* KeyMenuBar() const { return fKeyMenuBar; }
	void SetKeyMenuBar(BMenuBar* bar) { fKeyMenuBar = bar; }
	kit::Shortcuts& Shortcuts() { return fShortcuts; }
	int32 ServerId() const { return fServerId; }
	// The buttons held now, ahead of the mouse messages still queued.
	uint32 HeldButtons() const { return fServer->HeldButtons(fServerId); }

	void SetTitle(const char* title);
	void MoveTo(BPoint leftTop);
	void ResizeTo(float width, float height);
	void CenterOnScreen();
	void Activate();
	// The previous default button, if it changed.
	BButton* SetDefaultButton(BButton* button);

	void InvalidateWindowRect(BRect rect);
	// Draws what is invalid and hands the frame to the server.
	void Update();

	void SetFocus(BView* view, BView* requester);
	void ViewGoing(BView* view);

private:
	void InvalidateAll();
	void DoShow();
	void DoHide();
	void HandleMouse(BMessage* message);
	void HandleWheel(BMessage* message);
	void HandleKeyDown(BMessage* message);
	void HandleKeyUp(BMessage* message);
	void HandleResized(float width, float height);
	void TakeSize(float width, float height);
	bool MakeRoom(int32 width, int32 height);
	void PublishTree();
	void SendBackdrop();

	BWindow* fWindow;
	BView* fTop;
	DisplayServer* fServer;
	int32 fServerId = -1;
	std::string fTitle;
	BRect fFrame;
	window_type fType;
	uint32 fFlags;
	uint32 fWorkspaces;

	bool fRunning = false;
	bool fHidden = true;
	bool fActive = false;
	bool fQuitting = false;
	// Centred by the server thread, which has not said where yet.
	bool fCentring = false;

	BView* fFocus = nullptr;
	BView* fMouseView = nullptr;
	BButton* fDefaultButton = nullptr;
	BMenuBar* fKeyMenuBar = nullptr;
	kit::Shortcuts fShortcuts;

	BRect fDirty;
	// The frame presented last, whose pixels the next one starts from, and
	// the next one, its room taken before the window takes a new size. Both
	// are in memory the display reads from where it offers some, so that a
	// frame is drawn where the display takes it from.
	std::shared_ptr<const kit::Frame> fLast;
	std::shared_ptr<kit::Frame> fNext;
	uint32 fBackdrop = 0; // as last sent; 0 before
};

} // namespace kit

#endif
