#include <Window.h>

#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <Message.h>
#include <View.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "interface/ServerConnection.h"
#include "interface/WindowPolicy.h"
#include "interface/WindowPrivate.h"
#include "render/Painter.h"
#include "render/Units.h"

using kit::InputEvent;
using kit::WindowPrivate;

namespace {

// The root of a window's views; the program only sees its children.
class TopView : public BView {
public:
	explicit TopView(BRect frame)
		: BView(frame, NULL, B_FOLLOW_ALL_SIDES, 0)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	void DescribeForAutomation(kit::ViewNode* node) const override
	{
		BView::DescribeForAutomation(node);
		node->className = "BWindow";
	}
};

// A dialog belongs to the window whose thread brings it up (an alert's Go
// runs there): that window's server id, or 0 from any other thread.
int32
OwnerOfCallingThread()
{
	BWindow* owner = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(NULL)));
	return owner != NULL ? WindowPrivate::Of(owner)->serverId : 0;
}

} // namespace

// #pragma mark - WindowPrivate

WindowPrivate::WindowPrivate(BWindow* window, BRect frame, const char* title,
	window_type type, uint32 flags, uint32 workspaces)
	:
	window(window),
	top(NULL),
	server(kit::ConnectToServer()),
	title(title != NULL ? title : ""),
	frame(frame),
	type(type),
	flags(flags),
	workspaces(workspaces)
{
	top = new TopView(BRect(0, 0, frame.Width(), frame.Height()));
	WindowSpec spec;
	spec.title = this->title;
	spec.frame = frame;
	spec.policy = kit::PolicyFor(type, flags);
	spec.parent = spec.policy.modal ? OwnerOfCallingThread() : 0;
	spec.type = type;
	spec.flags = flags;
	serverId = server->AddWindow(spec, this);
}

WindowPrivate::~WindowPrivate()
{
}

void
WindowPrivate::ServerEvent(const InputEvent& event)
{
	BMessage message;
	switch (event.kind) {
		case InputEvent::kMouseDown:
		case InputEvent::kMouseUp:
		case InputEvent::kMouseMoved:
			message.what = event.kind == InputEvent::kMouseDown ? B_MOUSE_DOWN
				: event.kind == InputEvent::kMouseUp ? B_MOUSE_UP : B_MOUSE_MOVED;
			message.AddPoint("where", event.where);
			message.AddInt32("buttons", (int32)event.buttons);
			message.AddInt32("modifiers", (int32)event.modifiers);
			if (event.kind == InputEvent::kMouseDown)
				message.AddInt32("clicks", event.clicks);
			break;
		case InputEvent::kKeyDown:
		case InputEvent::kKeyUp:
			message.what = event.kind == InputEvent::kKeyDown ? B_KEY_DOWN : B_KEY_UP;
			message.AddString("bytes", event.bytes.c_str());
			message.AddInt32("key", event.key);
			message.AddInt32("modifiers", (int32)event.modifiers);
			if (!event.bytes.empty())
				message.AddInt8("byte", (int8)event.bytes[0]);
			break;
		case InputEvent::kResized:
			message.what = B_WINDOW_RESIZED;
			message.AddFloat("width", event.width);
			message.AddFloat("height", event.height);
			break;
		case InputEvent::kMoved:
			message.what = B_WINDOW_MOVED;
			message.AddPoint("where", event.position);
			break;
		case InputEvent::kCloseRequested:
			message.what = B_QUIT_REQUESTED;
			break;
		case InputEvent::kActivated:
			message.what = B_WINDOW_ACTIVATED;
			message.AddBool("active", event.active);
			break;
		case InputEvent::kExposed:
			return;
		case InputEvent::kMessage:
			message.what = event.what;
			window->PostMessage(&message);
			return;
	}
	message.AddInt64("when", system_time());
	window->PostMessage(&message);
}

void
WindowPrivate::InvalidateWindowRect(BRect rect)
{
	if (!rect.IsValid())
		return;
	dirty = dirty.IsValid() ? (dirty | rect) : rect;
}

void
WindowPrivate::InvalidateAll()
{
	InvalidateWindowRect(top->Bounds());
}

void
WindowPrivate::Update()
{
	if (quitting || hidden || !dirty.IsValid())
		return;
	float scale = server->Scale();
	int32 width = kit::ExtentToPixels(frame.Width(), scale);
	int32 height = kit::ExtentToPixels(frame.Height(), scale);
	if (width != pixelWidth || height != pixelHeight) {
		pixels.assign((size_t)width * height, 0xffd8d8d8);
		pixelWidth = width;
		pixelHeight = height;
		dirty = top->Bounds();
	}
	PixelBuffer buffer;
	buffer.pixels = pixels.data();
	buffer.width = width;
	buffer.height = height;
	buffer.stride = width;
	Painter painter(buffer, scale);
	BRect clip = dirty & top->Bounds();
	dirty = BRect();
	if (clip.IsValid())
		DrawView(top, BPoint(0, 0), clip, painter);
	// The tree goes first: whoever sees the new frame can find its views.
	if (server->PublishesTrees())
		PublishTree();
	server->Present(serverId, pixels.data(), width, height, width);
}

// Parents before children, each clipped to itself and to its parent.
void
WindowPrivate::DrawView(BView* view, BPoint parentOrigin, BRect parentClip, Painter& painter)
{
	if (view->fHidden)
		return;
	BRect frameInWindow = view->fFrame.OffsetByCopy(parentOrigin.x, parentOrigin.y);
	BRect clip = frameInWindow & parentClip;
	if (!clip.IsValid())
		return;
	BPoint origin = frameInWindow.LeftTop();
	BRect update = clip.OffsetByCopy(-origin.x, -origin.y);
	painter.SetOrigin(origin);
	painter.SetClip(clip);
	if (view->fViewColor != B_TRANSPARENT_COLOR)
		painter.FillRect(update, view->fViewColor);
	if (view->fFlags & B_WILL_DRAW) {
		view->fPainter = &painter;
		view->Draw(update);
		view->fPainter = NULL;
	}
	for (BView* child : view->fChildren)
		DrawView(child, origin, clip, painter);
}

void
WindowPrivate::DoShow()
{
	if (!hidden)
		return;
	hidden = false;
	server->ShowWindow(serverId);
	InvalidateAll();
	Update();
}

void
WindowPrivate::DoHide()
{
	if (hidden)
		return;
	hidden = true;
	server->HideWindow(serverId);
}

BView*
WindowPrivate::ViewAt(BPoint where) const
{
	BView* found = NULL;
	BView* view = top;
	BPoint local = where;
	while (view != NULL) {
		found = view;
		BView* next = NULL;
		for (auto it = view->fChildren.rbegin(); it != view->fChildren.rend(); ++it) {
			BView* child = *it;
			if (!child->fHidden && child->fFrame.Contains(local)) {
				next = child;
				break;
			}
		}
		if (next != NULL)
			local -= next->fFrame.LeftTop();
		view = next;
	}
	return found;
}

void
WindowPrivate::HandleMouse(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	BView* view = mouseView != NULL ? mouseView : ViewAt(where);
	if (message->what == B_MOUSE_DOWN) {
		view = ViewAt(where);
		mouseView = view;
	} else if (message->what == B_MOUSE_UP) {
		mouseView = NULL;
	}
	if (view == NULL)
		return;
	BPoint local = where - view->_WindowOrigin();
	switch (message->what) {
		case B_MOUSE_DOWN:
			view->MouseDown(local);
			break;
		case B_MOUSE_UP:
			view->MouseUp(local);
			break;
		default:
			view->MouseMoved(local,
				view->Bounds().Contains(local) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, NULL);
			break;
	}
}

void
WindowPrivate::CollectNavigable(BView* view, std::vector<BView*>& out) const
{
	if (view->fHidden)
		return;
	if (view != top && (view->fFlags & B_NAVIGABLE))
		out.push_back(view);
	for (BView* child : view->fChildren)
		CollectNavigable(child, out);
}

void
WindowPrivate::HandleKeyDown(BMessage* message)
{
	const char* bytes = NULL;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == NULL || bytes[0] == '\0')
		return;
	int32 modifiers = 0;
	message->FindInt32("modifiers", &modifiers);
	int32 length = (int32)strlen(bytes);

	if (bytes[0] == B_TAB && length == 1) {
		std::vector<BView*> navigable;
		CollectNavigable(top, navigable);
		if (navigable.empty())
			return;
		int32 count = (int32)navigable.size();
		int32 index = -1;
		for (int32 i = 0; i < count; i++) {
			if (navigable[i] == focus)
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
	if (bytes[0] == B_ENTER && length == 1 && defaultButton != NULL && defaultButton->IsEnabled()) {
		defaultButton->KeyDown(bytes, length);
		return;
	}
	if (focus != NULL)
		focus->KeyDown(bytes, length);
}

void
WindowPrivate::HandleKeyUp(BMessage* message)
{
	const char* bytes = NULL;
	if (focus == NULL || message->FindString("bytes", &bytes) != B_OK || bytes == NULL)
		return;
	focus->KeyUp(bytes, (int32)strlen(bytes));
}

void
WindowPrivate::HandleResized(float width, float height)
{
	if (width == frame.Width() && height == frame.Height())
		return;
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	top->ResizeTo(width, height);
	InvalidateAll();
	window->FrameResized(width, height);
}

void
WindowPrivate::SetFocus(BView* view, BView* requester)
{
	BView* next = view;
	if (view == NULL && requester != focus)
		return;
	if (next == focus)
		return;
	BView* previous = focus;
	focus = next;
	if (previous != NULL)
		previous->Invalidate();
	if (next != NULL)
		next->Invalidate();
}

void
WindowPrivate::ViewGoing(BView* view)
{
	if (focus == view)
		focus = NULL;
	if (mouseView == view)
		mouseView = NULL;
	if ((BView*)defaultButton == view)
		defaultButton = NULL;
}

void
WindowPrivate::Describe(const BView* view, ViewNode* node) const
{
	view->DescribeForAutomation(node);
	for (const BView* child : view->fChildren) {
		node->children.emplace_back();
		Describe(child, &node->children.back());
	}
}

void
WindowPrivate::PublishTree()
{
	ViewNode root;
	Describe(top, &root);
	server->PublishTree(serverId, root);
}

// #pragma mark - BWindow

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	:
	BLooper(title),
	fPrivate(new WindowPrivate(this, frame, title, type, flags, workspace))
{
	fPrivate->top->_Attach(this);
	if (be_app != NULL)
		be_app->RegisterWindow(this);
}

BWindow::~BWindow()
{
	if (be_app != NULL)
		be_app->UnregisterWindow(this);
	// From here on the server sends nothing more to this window.
	fPrivate->server->RemoveWindow(fPrivate->serverId);
	fPrivate->quitting = true;
	delete fPrivate->top;
	delete fPrivate;
}

void
BWindow::Show()
{
	if (!fPrivate->running) {
		fPrivate->running = true;
		Run();
	}
	PostMessage(kit::kMsgShowWindow);
}

void
BWindow::Hide()
{
	PostMessage(kit::kMsgHideWindow);
}

bool BWindow::IsHidden() const { return fPrivate->hidden; }

void
BWindow::Quit()
{
	if (!fPrivate->quitting) {
		fPrivate->quitting = true;
		fPrivate->server->HideWindow(fPrivate->serverId);
		if (be_app != NULL)
			be_app->UnregisterWindow(this);
	}
	BLooper::Quit();
}

bool BWindow::QuitRequested() { return true; }

void
BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	fPrivate->server->SetBusy(fPrivate->serverId, true);
	switch (message->what) {
		case kit::kMsgShowWindow:
			fPrivate->DoShow();
			break;
		case kit::kMsgHideWindow:
			fPrivate->DoHide();
			break;
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			fPrivate->HandleMouse(message);
			break;
		case B_KEY_DOWN:
			fPrivate->HandleKeyDown(message);
			break;
		case B_KEY_UP:
			fPrivate->HandleKeyUp(message);
			break;
		case B_WINDOW_RESIZED:
		{
			float width, height;
			if (message->FindFloat("width", &width) == B_OK
				&& message->FindFloat("height", &height) == B_OK)
				fPrivate->HandleResized(width, height);
			break;
		}
		case B_WINDOW_MOVED:
		{
			BPoint where;
			if (message->FindPoint("where", &where) == B_OK) {
				fPrivate->frame.OffsetTo(where);
				FrameMoved(where);
			}
			break;
		}
		case B_WINDOW_ACTIVATED:
		{
			bool active = false;
			message->FindBool("active", &active);
			fPrivate->active = active;
			WindowActivated(active);
			break;
		}
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
	if (fPrivate->quitting)
		return;
	fPrivate->Update();
	fPrivate->server->SetBusy(fPrivate->serverId, false);
}

void
BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}

void BWindow::AddChild(BView* child, BView* before) { fPrivate->top->AddChild(child, before); }
bool BWindow::RemoveChild(BView* child) { return fPrivate->top->RemoveChild(child); }
int32 BWindow::CountChildren() const { return fPrivate->top->CountChildren(); }
BView* BWindow::ChildAt(int32 index) const { return fPrivate->top->ChildAt(index); }
BView* BWindow::FindView(const char* name) const { return fPrivate->top->FindView(name); }

BView*
BWindow::FindView(BPoint point) const
{
	BView* view = fPrivate->ViewAt(point);
	return view == fPrivate->top ? NULL : view;
}

BView* BWindow::CurrentFocus() const { return fPrivate->focus; }

BRect BWindow::Bounds() const { return BRect(0, 0, fPrivate->frame.Width(), fPrivate->frame.Height()); }
BRect BWindow::Frame() const { return fPrivate->frame; }
const char* BWindow::Title() const { return fPrivate->title.c_str(); }

void
BWindow::SetTitle(const char* title)
{
	fPrivate->title = title != NULL ? title : "";
	SetName(fPrivate->title.c_str());
	fPrivate->server->SetTitle(fPrivate->serverId, fPrivate->title);
}

window_type BWindow::Type() const { return fPrivate->type; }
uint32 BWindow::Flags() const { return fPrivate->flags; }
uint32 BWindow::Workspaces() const { return fPrivate->workspaces; }

void BWindow::MoveBy(float dx, float dy) { MoveTo(fPrivate->frame.left + dx, fPrivate->frame.top + dy); }
void BWindow::MoveTo(BPoint where) { MoveTo(where.x, where.y); }

void
BWindow::MoveTo(float x, float y)
{
	fPrivate->frame.OffsetTo(x, y);
	fPrivate->server->MoveWindow(fPrivate->serverId, BPoint(x, y));
}

void BWindow::ResizeBy(float dw, float dh)
	{ ResizeTo(fPrivate->frame.Width() + dw, fPrivate->frame.Height() + dh); }

void
BWindow::ResizeTo(float width, float height)
{
	fPrivate->HandleResized(width, height);
	fPrivate->server->ResizeWindow(fPrivate->serverId, width, height);
}

void
BWindow::CenterOnScreen()
{
	BRect screen = fPrivate->server->ScreenFrame();
	BRect frame = fPrivate->frame;
	MoveTo(std::floor((screen.Width() - frame.Width()) / 2),
		std::floor((screen.Height() - frame.Height()) / 2));
}

void
BWindow::Activate(bool active)
{
	if (active)
		fPrivate->server->ActivateWindow(fPrivate->serverId);
}

bool BWindow::IsActive() const { return fPrivate->active; }

void
BWindow::SetDefaultButton(BButton* button)
{
	if (fPrivate->defaultButton == button)
		return;
	BButton* previous = fPrivate->defaultButton;
	fPrivate->defaultButton = button;
	if (previous != NULL)
		previous->MakeDefault(false);
	if (button != NULL)
		button->MakeDefault(true);
}

BButton* BWindow::DefaultButton() const { return fPrivate->defaultButton; }

BPoint BWindow::ConvertToScreen(BPoint p) const { return p + fPrivate->frame.LeftTop(); }
BRect BWindow::ConvertToScreen(BRect r) const { return r.OffsetByCopy(fPrivate->frame.left, fPrivate->frame.top); }
BPoint BWindow::ConvertFromScreen(BPoint p) const { return p - fPrivate->frame.LeftTop(); }
BRect BWindow::ConvertFromScreen(BRect r) const { return r.OffsetByCopy(-fPrivate->frame.left, -fPrivate->frame.top); }

void
BWindow::UpdateIfNeeded()
{
	if (find_thread(NULL) == Thread())
		fPrivate->Update();
}
