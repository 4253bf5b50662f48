// SPDX-License-Identifier: MIT
#include <Window.h>

#include <Application.h>
#include <Button.h>
#include <View.h>

#include "interface/WindowPrivate.h"

using kit::WindowPrivate;

// Passes the public window calls on to a WindowPrivate, which holds the frame, title, focus,
// shortcuts and other state. Views added to the window become children of its top view, so child
// calls and lookup by name go there. Each message is offered to WindowPrivate first and goes to
// BLooper only if not taken. The window registers with the application when built and is taken off
// its list on quitting or, at the latest, on destruction.
BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
	: BLooper(title),
	  fPrivate(new WindowPrivate(this, frame, title, type, flags, workspace))
{
	if (be_app != NULL)
		be_app->RegisterWindow(this);
}

BWindow::~BWindow()
{
	if (be_app != NULL)
		be_app->UnregisterWindow(this);
	// Runs before the delete, while both the private part and this window can still be used.
	fPrivate->Detach();
	delete fPrivate;
}

void BWindow::Show()
{
	fPrivate->Show();
}
void BWindow::Hide()
{
	fPrivate->Hide();
}
bool BWindow::IsHidden() const
{
	return fPrivate->IsHidden();
}

void BWindow::Quit()
{
	// The guard makes the shutdown work run once, even if Quit() is called again while the window
	// is closing.
	if (!fPrivate->Quitting()) {
		fPrivate->Quit();
		if (be_app != NULL)
			be_app->UnregisterWindow(this);
	}
	// Must stay last: called from the looper's own thread, it deletes the window and does not
	// return.
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	return true;
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	// WillDispatch() and DidDispatch() enclose the handling of every message, whichever of the two
	// dispatchers takes it.
	fPrivate->WillDispatch();
	if (!fPrivate->Dispatch(message))
		BLooper::DispatchMessage(message, handler);
	fPrivate->DidDispatch();
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}

void BWindow::AddChild(BView* child, BView* before)
{
	fPrivate->Top()->AddChild(child, before);
}
bool BWindow::RemoveChild(BView* child)
{
	return fPrivate->Top()->RemoveChild(child);
}
int32 BWindow::CountChildren() const
{
	return fPrivate->Top()->CountChildren();
}
BView* BWindow::ChildAt(int32 index) const
{
	return fPrivate->Top()->ChildAt(index);
}
BView* BWindow::FindView(const char* name) const
{
	return fPrivate->Top()->FindView(name);
}
BView* BWindow::FindView(BPoint point) const
{
	return fPrivate->ViewAt(point);
}
BView* BWindow::CurrentFocus() const
{
	return fPrivate->Focus();
}

BRect BWindow::Bounds() const
{
	// Keeps the size and moves the corner to the origin: a frame of (100, 50, 500, 350) gives (0,
	// 0, 400, 300).
	return fPrivate->Frame().OffsetToCopy(0, 0);
}
BRect BWindow::Frame() const
{
	return fPrivate->Frame();
}
const char* BWindow::Title() const
{
	return fPrivate->Title().c_str();
}

void BWindow::SetTitle(const char* title)
{
	fPrivate->SetTitle(title);
	// Uses the stored title and not the argument, so the looper's name agrees with what Title()
	// returns.
	SetName(fPrivate->Title().c_str());
}

window_type BWindow::Type() const
{
	return fPrivate->Type();
}
uint32 BWindow::Flags() const
{
	return fPrivate->Flags();
}
uint32 BWindow::Workspaces() const
{
	return fPrivate->Workspaces();
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(Frame().LeftTop() + BPoint(dx, dy));
}
void BWindow::MoveTo(BPoint where)
{
	fPrivate->MoveTo(where);
}
void BWindow::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}
void BWindow::ResizeBy(float dw, float dh)
{
	ResizeTo(Frame().Width() + dw, Frame().Height() + dh);
}
void BWindow::ResizeTo(float width, float height)
{
	fPrivate->ResizeTo(width, height);
}
void BWindow::CenterOnScreen()
{
	fPrivate->CenterOnScreen();
}

void BWindow::Activate(bool active)
{
	// Passing false does nothing; a window is not deactivated through this call.
	if (active)
		fPrivate->Activate();
}

bool BWindow::IsActive() const
{
	return fPrivate->IsActive();
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
	AddShortcut(key, modifiers, message, this);
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	// The command key is always added, so a shortcut given with just B_SHIFT_KEY is stored as
	// command and shift. RemoveShortcut() adds it too, or it would not find the same entry.
	fPrivate->Shortcuts().Add(key, modifiers | B_COMMAND_KEY, message, target);
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	fPrivate->Shortcuts().Remove(key, modifiers | B_COMMAND_KEY);
}

void BWindow::SetDefaultButton(BButton* button)
{
	if (fPrivate->DefaultButton() == button)
		return;
	// The new button is recorded before either button is told, so a MakeDefault() that calls back
	// here with it returns at the check above.
	BButton* previous = fPrivate->SetDefaultButton(button);
	if (previous != NULL)
		previous->MakeDefault(false);
	if (button != NULL)
		button->MakeDefault(true);
}

BButton* BWindow::DefaultButton() const
{
	return fPrivate->DefaultButton();
}

void BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	fPrivate->SetKeyMenuBar(bar);
}

BMenuBar* BWindow::KeyMenuBar() const
{
	return fPrivate->KeyMenuBar();
}

BPoint BWindow::ConvertToScreen(BPoint p) const
{
	return p + Frame().LeftTop();
}
BRect BWindow::ConvertToScreen(BRect r) const
{
	// Window and screen coordinates differ only by the frame's corner, so the rectangle is shifted
	// and keeps its size.
	return r.OffsetByCopy(Frame().left, Frame().top);
}
BPoint BWindow::ConvertFromScreen(BPoint p) const
{
	return p - Frame().LeftTop();
}
BRect BWindow::ConvertFromScreen(BRect r) const
{
	return r.OffsetByCopy(-Frame().left, -Frame().top);
}

void BWindow::UpdateIfNeeded()
{
	// Updates only when called from the window's own thread; from another thread the call does
	// nothing.
	if (find_thread(NULL) == Thread())
		fPrivate->Update();
}
