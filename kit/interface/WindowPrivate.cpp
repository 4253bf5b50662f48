// SPDX-License-Identifier: MIT
#include "interface/WindowPrivate.h"

#include <AppDefs.h>
#include <Button.h>
#include <MenuBar.h>
#include <Message.h>
#include <View.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/ApplicationStart.h"
#include "app/InputSerials.h"
#include "interface/EventMessage.h"
#include "interface/ServerConnection.h"
#include "interface/TopView.h"
#include "interface/ViewTree.h"
#include "interface/WindowPolicy.h"
#include "render/Painter.h"
#include "render/Units.h"
#include "server/Frame.h"

namespace kit {

namespace {

// The kit's own messages to a window. kMsgNoInput stands for input that
// makes no message, to be handled in its turn all the same.
enum { kMsgShowWindow = '_SHW', kMsgHideWindow = '_HDW', kMsgNoInput = '_NIN' };

// The largest a window's content may be, in units a side, whoever asks for
// more (the program, the user, or the window manager; automation or any
// other X client): wider than any monitor at the scale the kit picks for it
// (an 8K monitor is 7680 pixels wide at 1), and at scale 1 its pixels take
// 256 MiB, in the window and once more in the display server. A window
// asked to be larger takes this size and says so to the display.
const float kLargestSide = 8192;

// How far outside a view the look may draw its focus mark, in units.
const float kFocusMarkReach = 3;

// An extent as BRect::Width() gives it, within kLargestSide.
float Bounded(float extent)
{
	return extent < kLargestSide - 1 ? extent : kLargestSide - 1;
}

BRect Bounded(BRect frame)
{
	frame.right = frame.left + Bounded(frame.Width());
	frame.bottom = frame.top + Bounded(frame.Height());
	return frame;
}

// A dialog belongs to the window whose thread brings it up (an alert's Go
// runs there), as a menu does to the window it opens from: that window's server id, or 0 from any other thread.
int32 OwnerOfCallingThread()
{
	BWindow* owner = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(NULL)));
	return owner != NULL ? WindowPrivate::Of(owner)->ServerId() : 0;
}

} // namespace

WindowPrivate::WindowPrivate(BWindow* window, BRect frame, const char* title, window_type type,
	uint32 flags, uint32 workspaces)
	: fWindow(window),
	  fTop(new TopView(BRect(0, 0, Bounded(frame.Width()), Bounded(frame.Height())))),
	  fServer(ConnectToServer()),
	  fTitle(title != NULL ? title : ""),
	  fFrame(Bounded(frame)),
	  fType(type),
	  fFlags(flags),
	  fWorkspaces(workspaces)
{
	WindowSpec spec;
	spec.title = fTitle;
	spec.frame = fFrame;
	spec.policy = PolicyFor(type, flags);
	spec.parent = spec.policy.modal || spec.policy.popup ? OwnerOfCallingThread() : 0;
	spec.type = type;
	spec.flags = flags;
	fServerId = fServer->AddWindow(spec, this);
	// Told once the whole message has been dispatched and drawn, whatever
	// the program's own DispatchMessage did around the kit's.
	InputSerials::Listen(window, [this](uint64 serial) {
		if (!fQuitting)
			fServer->HandledInput(fServerId, serial);
	});
	ViewTree::Attach(fTop, window);
	// The platform's own: Command+W closes what may be closed, Command+Q
	// asks the whole application.
	fShortcuts.Add('q', B_COMMAND_KEY, new BMessage(B_QUIT_REQUESTED), nullptr);
	if (spec.policy.closable)
		fShortcuts.Add('w', B_COMMAND_KEY, new BMessage(B_QUIT_REQUESTED), window);
}

WindowPrivate::~WindowPrivate()
{
	delete fTop;
}

void WindowPrivate::Detach()
{
	// From here on the server sends nothing more to this window.
	fServer->RemoveWindow(fServerId);
	fQuitting = true;
}

void WindowPrivate::ServerEvent(const InputEvent& event)
{
	BMessage message;
	if (!MessageForEvent(event, &message)) {
		if (event.serial == 0)
			return;
		message.what = kMsgNoInput;
	}
	InputSerials::Post(fWindow, &message, event.serial);
}

float WindowPrivate::Scale() const
{
	return fServer->Scale();
}

void WindowPrivate::Show()
{
	if (!fRunning) {
		fRunning = true;
		// The first showing goes to the server from here, not once the new
		// thread has started: the display (and a window manager, which
		// frames the window first) then brings the window up while the
		// thread starts and draws. The thread's DoShow finds it shown.
		SendBackdrop();
		fServer->ShowWindow(fServerId);
		// Posted ahead of Run, the show is the first thing the new thread
		// finds, with no hand-over between the two threads in between.
		fWindow->PostMessage(kMsgShowWindow);
		fWindow->Run();
		return;
	}
	fWindow->PostMessage(kMsgShowWindow);
}

void WindowPrivate::Hide()
{
	fWindow->PostMessage(kMsgHideWindow);
}

BView* WindowPrivate::ViewAt(BPoint where) const
{
	BView* view = ViewTree::ViewAt(fTop, where);
	return view == fTop ? NULL : view;
}

void WindowPrivate::Quit()
{
	if (fQuitting)
		return;
	fQuitting = true;
	fServer->HideWindow(fServerId);
}

void WindowPrivate::WillDispatch()
{
	fServer->SetBusy(fServerId, true);
}

void WindowPrivate::DidDispatch()
{
	if (fQuitting)
		return;
	Update();
	fServer->SetBusy(fServerId, false);
}

bool WindowPrivate::Dispatch(BMessage* message)
{
	switch (message->what) {
		case kMsgShowWindow:
			DoShow();
			return true;
		case kMsgHideWindow:
			DoHide();
			return true;
		case kMsgNoInput:
			return true;
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			HandleMouse(message);
			return true;
		case B_MOUSE_WHEEL_CHANGED:
			HandleWheel(message);
			return true;
		case B_KEY_DOWN:
			HandleKeyDown(message);
			return true;
		case B_KEY_UP:
			HandleKeyUp(message);
			return true;
		case B_WINDOW_RESIZED:
		{
			float width, height;
			if (message->FindFloat("width", &width) == B_OK
				&& message->FindFloat("height", &height) == B_OK)
				HandleResized(width, height);
			return true;
		}
		case B_WINDOW_MOVED:
		{
			BPoint where;
			if (message->FindPoint("where", &where) == B_OK) {
				fFrame.OffsetTo(where);
				fWindow->FrameMoved(where);
			}
			return true;
		}
		case B_WINDOW_ACTIVATED:
		{
			bool active = false;
			message->FindBool("active", &active);
			fActive = active;
			fWindow->WindowActivated(active);
			return true;
		}
	}
	return false;
}

void WindowPrivate::SetTitle(const char* title)
{
	fTitle = title != NULL ? title : "";
	fServer->SetTitle(fServerId, fTitle);
}

BRect WindowPrivate::Frame()
{
	if (fCentring) {
		fCentring = false;
		fFrame.OffsetTo(fServer->SettledFrame(fServerId).LeftTop());
	}
	return fFrame;
}

void WindowPrivate::MoveTo(BPoint leftTop)
{
	fCentring = false;
	fFrame.OffsetTo(leftTop);
	fServer->MoveWindow(fServerId, leftTop);
}

void WindowPrivate::ResizeTo(float width, float height)
{
	TakeSize(width, height);
	fServer->ResizeWindow(fServerId, fFrame.Width(), fFrame.Height());
}

void WindowPrivate::CenterOnScreen()
{
	// Where the display has several monitors, on the one the user is at.
	// The server thread does it before it shows the window, and nobody
	// waits for it (an alert centres itself between its layout and its
	// showing); where the window went is asked for when somebody wants to
	// know.
	fServer->CentreWindow(fServerId);
	fCentring = true;
}

void WindowPrivate::Activate()
{
	fServer->ActivateWindow(fServerId);
}

BButton* WindowPrivate::SetDefaultButton(BButton* button)
{
	BButton* previous = fDefaultButton;
	fDefaultButton = button;
	return previous;
}

void WindowPrivate::InvalidateWindowRect(BRect rect)
{
	if (!rect.IsValid())
		return;
	fDirty = fDirty.IsValid() ? (fDirty | rect) : rect;
}

void WindowPrivate::InvalidateAll()
{
	InvalidateWindowRect(fTop->Bounds());
}

void WindowPrivate::Update()
{
	if (fQuitting || fHidden || !fDirty.IsValid())
		return;
	float scale = fServer->Scale();
	int32 width = ExtentToPixels(fFrame.Width(), scale);
	int32 height = ExtentToPixels(fFrame.Height(), scale);
	if (fNext == nullptr || fNext->width != width || fNext->height != height) {
		fNext = nullptr;
		fNext = fServer->NewFrame(fServerId, width, height);
	}
	if (fNext == nullptr) {
		fprintf(stderr,
			"window \"%s\": no memory for a frame of %d × %d pixels; the one before stays\n",
			fTitle.c_str(), int(width), int(height));
		return;
	}
	std::shared_ptr<kit::Frame> frame = std::move(fNext);
	uint32* pixels = frame->Pixels();
	const size_t count = size_t(width) * size_t(height);
	// What is not drawn anew is what the frame before showed.
	if (fLast != nullptr && fLast->width == width && fLast->height == height) {
		memcpy(pixels, fLast->Data(), count * sizeof(uint32));
	} else {
		std::fill(pixels, pixels + count, 0xffd8d8d8);
		fDirty = fTop->Bounds();
	}
	PixelBuffer buffer;
	buffer.pixels = pixels;
	buffer.width = width;
	buffer.height = height;
	buffer.stride = width;
	Painter painter(buffer, scale);
	BRect clip = fDirty & fTop->Bounds();
	fDirty = BRect();
	// Every pixel the painter may have written: what the server sends on.
	PixelRect damage{0, 0, 0, 0};
	if (clip.IsValid()) {
		ViewTree::Draw(fTop, clip, painter);
		damage = ClampedTo(CoveredPixels(clip, scale), width, height);
	}
	// The tree goes first: whoever sees the new frame can find its views.
	if (fServer->PublishesTrees())
		PublishTree();
	SendBackdrop();
	fLast = frame;
	fServer->Present(fServerId, std::move(frame), damage);
}

// The screen fills what the window has not drawn yet (all of it when it is
// first shown, the new part when it grows) with this colour until the next
// frame: the view colour of the view in the bottom-right corner, where a
// grown window gains its pixels, or of the first parent of it that has one.
void WindowPrivate::SendBackdrop()
{
	BRect bounds = fTop->Bounds();
	BView* view = ViewTree::ViewAt(fTop, BPoint(bounds.right, bounds.bottom));
	while (view != NULL && view->ViewColor() == B_TRANSPARENT_COLOR)
		view = view->Parent();
	if (view == NULL)
		return;
	uint32 colour = PackColor(view->ViewColor());
	if (colour == fBackdrop)
		return;
	fBackdrop = colour;
	fServer->SetBackdrop(fServerId, colour);
}

void WindowPrivate::DoShow()
{
	if (!fHidden)
		return;
	fHidden = false;
	fServer->ShowWindow(fServerId);
	InvalidateAll();
	Update();
	// What the kit starts ahead for later (a translator) waits for this.
	RunFirstFrame();
}

void WindowPrivate::DoHide()
{
	if (fHidden)
		return;
	fHidden = true;
	fServer->HideWindow(fServerId);
}

void WindowPrivate::HandleMouse(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	BView* view = fMouseView != NULL ? fMouseView : ViewTree::ViewAt(fTop, where);
	if (message->what == B_MOUSE_DOWN) {
		view = ViewTree::ViewAt(fTop, where);
		fMouseView = view;
	} else if (message->what == B_MOUSE_UP) {
		fMouseView = NULL;
	}
	if (view == NULL)
		return;
	BPoint local = ViewTree::FromWindow(view, where);
	switch (message->what) {
		case B_MOUSE_DOWN:
			view->MouseDown(local);
			break;
		case B_MOUSE_UP:
			view->MouseUp(local);
			break;
		default:
			view->MouseMoved(
				local, view->Bounds().Contains(local) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, NULL);
			break;
	}
}

void WindowPrivate::HandleWheel(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	if (BView* view = ViewAt(where))
		view->MessageReceived(message);
}

void WindowPrivate::HandleKeyDown(BMessage* message)
{
	const char* bytes = NULL;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == NULL || bytes[0] == '\0')
		return;
	int32 modifiers = 0;
	message->FindInt32("modifiers", &modifiers);
	int32 key = 0;
	message->FindInt32("key", &key);
	// The menus' shortcuts before the window's: a program's own Command+Q
	// item wins over the one every window has.
	if (fKeyMenuBar != NULL && fKeyMenuBar->_KeyDown(bytes, (uint32)modifiers, key))
		return;
	if (fShortcuts.Fire(bytes, (uint32)modifiers))
		return;
	int32 length = (int32)strlen(bytes);
	// The focus has Tab and Enter first where it has a use for them: a
	// text view types them, a text control's line sends its message.
	if (fFocus != NULL && ViewTree::TakesKey(fFocus, bytes, length, (uint32)modifiers)) {
		fFocus->KeyDown(bytes, length);
		return;
	}

	if (bytes[0] == B_TAB && length == 1) {
		std::vector<BView*> navigable = ViewTree::Navigable(fTop);
		if (navigable.empty())
			return;
		int32 count = (int32)navigable.size();
		int32 index = -1;
		for (int32 i = 0; i < count; i++) {
			if (navigable[i] == fFocus)
				index = i;
		}
		bool backwards = (modifiers & B_SHIFT_KEY) != 0;
		if (index < 0)
			index = backwards ? count - 1 : 0;
		else
			index = (index + (backwards ? count - 1 : 1)) % count;
		navigable[index]->MakeFocus(true);
		return;
	}
	if (bytes[0] == B_ENTER && length == 1 && fDefaultButton != NULL
		&& fDefaultButton->IsEnabled()) {
		fDefaultButton->KeyDown(bytes, length);
		return;
	}
	if (fFocus != NULL)
		fFocus->KeyDown(bytes, length);
}

void WindowPrivate::HandleKeyUp(BMessage* message)
{
	const char* bytes = NULL;
	if (fFocus == NULL || message->FindString("bytes", &bytes) != B_OK || bytes == NULL)
		return;
	fFocus->KeyUp(bytes, (int32)strlen(bytes));
}

// The display's size for the window: the display is told the size the
// window keeps where that is another.
void WindowPrivate::HandleResized(float width, float height)
{
	TakeSize(width, height);
	if (width != fFrame.Width() || height != fFrame.Height())
		fServer->ResizeWindow(fServerId, fFrame.Width(), fFrame.Height());
}

void WindowPrivate::TakeSize(float width, float height)
{
	width = Bounded(width);
	height = Bounded(height);
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	const float scale = fServer->Scale();
	if (!MakeRoom(ExtentToPixels(width, scale), ExtentToPixels(height, scale)))
		return;
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	fTop->ResizeTo(width, height);
	InvalidateAll();
	fWindow->FrameResized(width, height);
}

// Memory for the window's next frame at that size, taken before the window
// takes the size: where there is none, it keeps the size it has. A window
// not shown yet takes it with its first frame, from the memory the display
// makes for that as the window shows.
bool WindowPrivate::MakeRoom(int32 width, int32 height)
{
	if (fNext != nullptr && fNext->width == width && fNext->height == height)
		return true;
	// A frame of the size before gives its memory back first.
	fNext = nullptr;
	if (fHidden)
		return true;
	fNext = fServer->NewFrame(fServerId, width, height);
	if (fNext != nullptr)
		return true;
	fprintf(stderr, "window \"%s\" keeps its size: no memory for %d × %d pixels\n", fTitle.c_str(),
		int(width), int(height));
	return false;
}

void WindowPrivate::SetFocus(BView* view, BView* requester)
{
	if (view == NULL && requester != fFocus)
		return;
	if (view == fFocus)
		return;
	BView* previous = fFocus;
	fFocus = view;
	// Commands posted to the window without a handler (an Edit menu's Cut,
	// Copy, Paste) go to the focused view.
	fWindow->SetPreferredHandler(view);
	// The view that had the focus hears that it lost it (its own call then
	// changes nothing: it no longer has the focus).
	if (previous != NULL)
		previous->MakeFocus(false);
	for (BView* changed : {previous, view}) {
		if (changed == NULL)
			continue;
		changed->Invalidate();
		// A focus mark may lie just outside the view (a scroll view's
		// frame around its target).
		if (BView* parent = changed->Parent())
			parent->Invalidate(changed->Frame().InsetByCopy(-kFocusMarkReach, -kFocusMarkReach));
	}
}

void WindowPrivate::ViewGoing(BView* view)
{
	if (fFocus == view) {
		fFocus = NULL;
		fWindow->SetPreferredHandler(NULL);
	}
	if (fMouseView == view)
		fMouseView = NULL;
	if ((BView*)fDefaultButton == view)
		fDefaultButton = NULL;
	if ((BView*)fKeyMenuBar == view)
		fKeyMenuBar = NULL;
}

void WindowPrivate::PublishTree()
{
	ViewNode root;
	ViewTree::Describe(fTop, &root);
	fServer->PublishTree(fServerId, root);
}

} // namespace kit
