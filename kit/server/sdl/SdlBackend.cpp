// SPDX-License-Identifier: MIT
// Real windows through SDL2, one SDL window per kit window, each painted by
// copying its latest frame into the window's software surface. SDL is used
// from the server thread only; other threads wake it with a user event.
#include "render/Units.h"
#include "server/Backend.h"
#include "server/Compositor.h"
#include "server/Keys.h"
#include "server/ProgramName.h"
#include "server/sdl/GoneWindows.h"
#include "server/sdl/MenuGrab.h"

#include <InterfaceDefs.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace kit {

namespace {

const int kLargestWindow = 16384;

// SDL's keycodes are X keysyms for characters (unshifted); the other keys
// are named here by their keysyms, so the kit's one key table applies.
uint32 Keysym(const SDL_Keysym& key)
{
	switch (key.sym) {
		case SDLK_TAB:
			return keys::kXkTab;
		case SDLK_RETURN:
			return keys::kXkReturn;
		case SDLK_KP_ENTER:
			return keys::kXkKeypadEnter;
		case SDLK_ESCAPE:
			return keys::kXkEscape;
		case SDLK_BACKSPACE:
			return keys::kXkBackSpace;
		case SDLK_DELETE:
			return keys::kXkDelete;
		case SDLK_LEFT:
			return keys::kXkLeft;
		case SDLK_RIGHT:
			return keys::kXkRight;
		case SDLK_UP:
			return keys::kXkUp;
		case SDLK_DOWN:
			return keys::kXkDown;
		case SDLK_HOME:
			return keys::kXkHome;
		case SDLK_END:
			return keys::kXkEnd;
		case SDLK_INSERT:
			return keys::kXkInsert;
		case SDLK_PAGEUP:
			return keys::kXkPageUp;
		case SDLK_PAGEDOWN:
			return keys::kXkPageDown;
		default:
			break;
	}
	if (key.sym >= SDLK_F1 && key.sym <= SDLK_F12)
		return keys::kXkF1 + uint32(key.sym - SDLK_F1);
	if (key.sym < 0x20 || key.sym > 0x7e)
		return 0;
	const uint32 sym = uint32(key.sym);
	bool shift = (key.mod & KMOD_SHIFT) != 0;
	if (sym >= 'a' && sym <= 'z' && (key.mod & KMOD_CAPS) != 0)
		shift = !shift;
	return shift ? keys::Shifted(sym) : sym;
}

uint32 Modifiers(Uint16 mod)
{
	uint32 state = 0;
	if (mod & KMOD_SHIFT)
		state |= keys::kXShiftMask;
	if (mod & KMOD_CTRL)
		state |= keys::kXControlMask;
	if (mod & KMOD_ALT)
		state |= keys::kXMod1Mask;
	if (mod & KMOD_GUI)
		state |= keys::kXMod4Mask;
	if (mod & KMOD_CAPS)
		state |= keys::kXLockMask;
	return keys::ModifiersFor(state);
}

uint32 ButtonOf(Uint8 button)
{
	switch (button) {
		case SDL_BUTTON_LEFT:
			return B_PRIMARY_MOUSE_BUTTON;
		case SDL_BUTTON_RIGHT:
			return B_SECONDARY_MOUSE_BUTTON;
		case SDL_BUTTON_MIDDLE:
			return B_TERTIARY_MOUSE_BUTTON;
		default:
			return 0;
	}
}

uint32 Buttons(Uint32 state)
{
	uint32 buttons = 0;
	if (state & SDL_BUTTON_LMASK)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if (state & SDL_BUTTON_RMASK)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	if (state & SDL_BUTTON_MMASK)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}

// Whether SDL will open its video on X11: the first driver SDL_VIDEODRIVER
// names, else X11 wherever DISPLAY is set, as SDL 2 picks.
bool OpensOnX11()
{
	const char* driver = std::getenv("SDL_VIDEODRIVER");
	if (driver != nullptr && driver[0] != '\0')
		return std::strncmp(driver, "x11", 3) == 0 && (driver[3] == '\0' || driver[3] == ',');
	const char* display = std::getenv("DISPLAY");
	return display != nullptr && display[0] != '\0';
}

class SdlBackend : public Backend {
public:
	const char* Name() const override { return "sdl"; }

	// Keys are read as keysyms, never through an input method, yet SDL's X11
	// start-up opens one, and Xlib's local input method parses the locale's
	// whole compose table for it: thousands of lines parsed before the first
	// window (docs/PERFORMANCE.md has the cost). An empty table costs nothing.
	// On Wayland SDL reads the compose table with xkbcommon, which cannot
	// read /dev/null and says so on standard error: there it is left alone.
	std::vector<std::pair<std::string, std::string>> OpeningEnvironment() const override
	{
		if (!OpensOnX11())
			return {};
		return {{"XCOMPOSEFILE", "/dev/null"}};
	}

	bool Open(BackendHost* host, float scale, std::string* error) override;
	void Close() override;
	float Scale() const override { return fScale; }
	BRect ScreenFrame() const override { return fScreen; }

	void WaitEvents(int timeoutMs) override;
	void Wakeup() override;

	void CreateWindow(int32 id, const WindowSpec& spec) override;
	void DestroyWindow(int32 id) override;
	void ShowWindow(int32 id) override;
	void HideWindow(int32 id) override;
	void ActivateWindow(int32 id) override;
	void SetTitle(int32 id, const std::string& title) override;
	void SetFrame(int32 id, BRect frame) override;
	void UserResize(int32 id, float width, float height) override;
	void UserMove(int32 id, BPoint leftTop) override;
	void Present(int32 id, std::shared_ptr<const Frame> frame) override;
	void SetBusyCursor(int32 id, bool busy) override;

	Frame ComposeScreen(const std::vector<SceneWindow>& scene) const override
	{
		return kit::ComposeScreen(fScreen, fScale, scene, false);
	}

	// SDL speaks for the desktop's clipboard (X11's selection or Wayland's).
	void OwnClipboard(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
	void RequestClipboard(ClipboardReply reply) override
	{
		char* text = SDL_HasClipboardText() ? SDL_GetClipboardText() : nullptr;
		if (text == nullptr || text[0] == '\0') {
			SDL_free(text);
			reply(ClipboardAnswer::kNone, {});
			return;
		}
		std::string copy(text);
		SDL_free(text);
		reply(ClipboardAnswer::kText, std::move(copy));
	}

private:
	struct Window {
		SDL_Window* window = nullptr;
		bool closable = true;
		std::shared_ptr<const Frame> frame;
		bool busy = false; // shows the busy cursor
		bool popup = false;
		bool shown = false;
	};

	Window* Find(int32 id);
	int32 IdOf(Uint32 windowID) const;
	void Handle(const SDL_Event& event);
	void HandleWindowEvent(int32 id, const SDL_WindowEvent& event);
	void HandleButton(const SDL_MouseButtonEvent& event);
	void HandleKey(const SDL_KeyboardEvent& event);
	void Send(int32 id, const InputEvent& event) { fHost->HostEvent(id, event); }
	void Blit(Window& window);
	// SDL has one cursor for all windows: the busy one while the pointer is
	// over a busy window.
	void ShowCursor();
	void Shown(int32 id, Window& window, bool shown);
	static void Complain(const char* what);

	BackendHost* fHost = nullptr;
	float fScale = 1;
	BRect fScreen;
	Uint32 fWakeupEvent = 0;
	// SDL waits for events without polling only while some window exists;
	// this one, never shown, makes sure one does.
	SDL_Window* fAnchor = nullptr;
	std::map<int32, Window> fWindows;
	std::map<Uint32, int32> fIds; // SDL window id → kit window id
	sdl::MenuGrab fMenuGrab;
	uint32 fButtons = 0;
	SDL_Cursor* fBusyCursor = nullptr;
};

bool SdlBackend::Open(BackendHost* host, float scale, std::string* error)
{
	fHost = host;
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
	// The server thread runs no application code, so it always answers the
	// window manager's pings, even while a window's thread is busy.
	SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_PING, "1");
	SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
	SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	// Debian's SDL 2.26 crashes in libdecor's callbacks soon after a window
	// shows; without it the compositor's own decorations are used where it
	// has them. SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=1 in the environment wins.
	SDL_SetHintWithPriority(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0", SDL_HINT_DEFAULT);
	const std::string program = ProgramName();
	SDL_SetHint(SDL_HINT_APP_NAME, program.c_str());

	TolerateGoneSdlWindows();
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		*error = std::string("cannot open the display through SDL: ") + SDL_GetError();
		SDL_Quit();
		return false;
	}
	// Without a display SDL falls back to drivers that show nothing; only
	// asking for one by SDL_VIDEODRIVER gets it.
	const char* driver = SDL_GetCurrentVideoDriver();
	const std::string name = driver != nullptr ? driver : "none";
	if (name != "x11" && name != "wayland" && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
		*error = "cannot open the display through SDL: neither X11 nor Wayland answered"
				 " (SDL would use \""
			+ name + "\")";
		SDL_Quit();
		return false;
	}
	// A software framebuffer on X11: the frames come ready-made, and an
	// OpenGL context would cost dozens of threads and much memory. Wayland
	// has no framebuffer of its own: SDL gives a window a surface there only
	// through a renderer, which this hint would forbid. SDL reads it when the
	// first window surface is made, so setting it here is in time.
	if (name == "x11")
		SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	// Keys come as keysyms; no input method in between.
	SDL_StopTextInput();
	fWakeupEvent = SDL_RegisterEvents(1);
	fAnchor = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
	if (fWakeupEvent == Uint32(-1) || fAnchor == nullptr) {
		*error = std::string("cannot set up the SDL event loop: ") + SDL_GetError();
		Close();
		return false;
	}

	fScale = scale;
	float dpi = 0;
	if (fScale <= 0)
		fScale = SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0
			? std::max(1.0f, std::round(dpi / 96.0f))
			: 1.0f;
	SDL_Rect bounds = {0, 0, 1024, 768};
	SDL_GetDisplayBounds(0, &bounds);
	fScreen = BRect(0, 0, PixelsToExtent(bounds.w, fScale), PixelsToExtent(bounds.h, fScale));
	return true;
}

void SdlBackend::Close()
{
	for (auto& [id, window] : fWindows)
		SDL_DestroyWindow(window.window);
	fWindows.clear();
	fIds.clear();
	if (fAnchor != nullptr)
		SDL_DestroyWindow(fAnchor);
	fAnchor = nullptr;
	if (fBusyCursor != nullptr)
		SDL_FreeCursor(fBusyCursor);
	fBusyCursor = nullptr;
	SDL_Quit();
}

void SdlBackend::WaitEvents(int timeoutMs)
{
	SDL_Event event;
	if (timeoutMs >= 0) {
		// Nothing tells a timeout from a failure here: both end the wait.
		if (SDL_WaitEventTimeout(&event, timeoutMs) == 0)
			return;
	} else if (SDL_WaitEvent(&event) == 0) {
		Complain("waiting for events");
		return;
	}
	Handle(event);
	while (SDL_PollEvent(&event) != 0)
		Handle(event);
	fMenuGrab.Retry();
}

void SdlBackend::Wakeup()
{
	SDL_Event event;
	SDL_zero(event);
	event.type = fWakeupEvent;
	if (SDL_PushEvent(&event) < 0)
		Complain("waking the display server");
}

void SdlBackend::Complain(const char* what)
{
	fprintf(stderr, "display server: SDL failed %s: %s\n", what, SDL_GetError());
}

SdlBackend::Window* SdlBackend::Find(int32 id)
{
	auto it = fWindows.find(id);
	return it == fWindows.end() ? nullptr : &it->second;
}

int32 SdlBackend::IdOf(Uint32 windowID) const
{
	auto it = fIds.find(windowID);
	return it == fIds.end() ? 0 : it->second;
}

void SdlBackend::CreateWindow(int32 id, const WindowSpec& spec)
{
	const PixelRect r = ToPixels(spec.frame, fScale);
	const WindowPolicy& policy = spec.policy;
	Uint32 flags = SDL_WINDOW_HIDDEN;
	if (policy.Resizable())
		flags |= SDL_WINDOW_RESIZABLE;
	// SDL cannot say what a dialog is nor whose it is; on top is the nearest.
	if (policy.level == WindowLevel::kModal)
		flags |= SDL_WINDOW_ALWAYS_ON_TOP;
	// A menu: a borderless window above the others (on X11 SDL makes it an
	// override-redirect pop-up menu), holding the pointer while shown
	// (MenuGrab.h).
	if (policy.popup) {
		flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_POPUP_MENU
			| SDL_WINDOW_SKIP_TASKBAR;
	}
	SDL_Window* window = SDL_CreateWindow(spec.title.c_str(), r.x, r.y, r.width, r.height, flags);
	if (window == nullptr) {
		Complain("creating a window");
		return;
	}
	// One axis fixed: the window manager keeps it through the size limits.
	if (policy.Resizable() && !(policy.resizableH && policy.resizableV)) {
		const int minimumWidth = policy.resizableH ? 1 : r.width;
		const int maximumWidth = policy.resizableH ? kLargestWindow : r.width;
		const int minimumHeight = policy.resizableV ? 1 : r.height;
		const int maximumHeight = policy.resizableV ? kLargestWindow : r.height;
		SDL_SetWindowMinimumSize(window, minimumWidth, minimumHeight);
		SDL_SetWindowMaximumSize(window, maximumWidth, maximumHeight);
	}
	fWindows[id] = Window{window, policy.closable, nullptr};
	fWindows[id].popup = policy.popup;
	fIds[SDL_GetWindowID(window)] = id;
}

void SdlBackend::DestroyWindow(int32 id)
{
	Window* window = Find(id);
	if (window == nullptr)
		return;
	Shown(id, *window, false);
	fIds.erase(SDL_GetWindowID(window->window));
	SDL_DestroyWindow(window->window);
	fWindows.erase(id);
}

void SdlBackend::ShowWindow(int32 id)
{
	if (Window* window = Find(id)) {
		SDL_ShowWindow(window->window);
		SDL_RaiseWindow(window->window);
		Shown(id, *window, true);
	}
}

void SdlBackend::HideWindow(int32 id)
{
	if (Window* window = Find(id)) {
		SDL_HideWindow(window->window);
		Shown(id, *window, false);
	}
}

// The first menu shown holds the pointer and the keyboard until it goes.
void SdlBackend::Shown(int32 id, Window& window, bool shown)
{
	if (!window.popup || window.shown == shown)
		return;
	window.shown = shown;
	if (shown)
		fMenuGrab.Take(id, window.window);
	else
		fMenuGrab.Release(id);
}

void SdlBackend::ActivateWindow(int32 id)
{
	if (Window* window = Find(id))
		SDL_RaiseWindow(window->window);
}

void SdlBackend::SetTitle(int32 id, const std::string& title)
{
	if (Window* window = Find(id))
		SDL_SetWindowTitle(window->window, title.c_str());
}

void SdlBackend::SetFrame(int32 id, BRect frame)
{
	Window* window = Find(id);
	if (window == nullptr)
		return;
	const PixelRect r = ToPixels(frame, fScale);
	int x, y, width, height;
	SDL_GetWindowPosition(window->window, &x, &y);
	SDL_GetWindowSize(window->window, &width, &height);
	if (x != r.x || y != r.y)
		SDL_SetWindowPosition(window->window, r.x, r.y);
	if (width != r.width || height != r.height)
		SDL_SetWindowSize(window->window, r.width, r.height);
}

void SdlBackend::UserResize(int32 id, float width, float height)
{
	if (Window* window = Find(id)) {
		SDL_SetWindowSize(
			window->window, ExtentToPixels(width, fScale), ExtentToPixels(height, fScale));
	}
}

void SdlBackend::UserMove(int32 id, BPoint leftTop)
{
	if (Window* window = Find(id)) {
		SDL_SetWindowPosition(
			window->window, UnitToPixel(leftTop.x, fScale), UnitToPixel(leftTop.y, fScale));
	}
}

void SdlBackend::Present(int32 id, std::shared_ptr<const Frame> frame)
{
	Window* window = Find(id);
	if (window == nullptr)
		return;
	window->frame = std::move(frame);
	Blit(*window);
}

// The surface is the window's own and changes with its size; it is asked
// for anew every time.
void SdlBackend::Blit(Window& window)
{
	if (window.frame == nullptr)
		return;
	SDL_Surface* surface = SDL_GetWindowSurface(window.window);
	if (surface == nullptr) {
		Complain("getting a window surface");
		return;
	}
	const Frame& frame = *window.frame;
	SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32*>(frame.Data()),
		frame.width, frame.height, 32, frame.width * 4, SDL_PIXELFORMAT_RGB888);
	if (source == nullptr) {
		Complain("wrapping a frame");
		return;
	}
	// White where the frame does not reach, until the window has drawn at
	// its new size.
	if (frame.width < surface->w || frame.height < surface->h)
		SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xff, 0xff, 0xff));
	SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
	if (SDL_BlitSurface(source, nullptr, surface, nullptr) != 0)
		Complain("copying a frame");
	SDL_FreeSurface(source);
	if (SDL_UpdateWindowSurface(window.window) != 0)
		Complain("updating a window");
}

void SdlBackend::SetBusyCursor(int32 id, bool busy)
{
	if (Window* window = Find(id)) {
		window->busy = busy;
		ShowCursor();
	}
}

void SdlBackend::ShowCursor()
{
	SDL_Window* focus = SDL_GetMouseFocus();
	const Window* window = focus != nullptr ? Find(IdOf(SDL_GetWindowID(focus))) : nullptr;
	if (window == nullptr || !window->busy) {
		SDL_SetCursor(SDL_GetDefaultCursor());
		return;
	}
	if (fBusyCursor == nullptr)
		fBusyCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
	if (fBusyCursor != nullptr)
		SDL_SetCursor(fBusyCursor);
}

void SdlBackend::Handle(const SDL_Event& event)
{
	switch (event.type) {
		case SDL_WINDOWEVENT:
			// Whichever window it is for, SDL let go of the grab for it.
			if (event.window.event == SDL_WINDOWEVENT_ENTER)
				fMenuGrab.PointerLost();
			else if (event.window.event == SDL_WINDOWEVENT_LEAVE)
				fMenuGrab.KeyboardLost();
			if (int32 id = IdOf(event.window.windowID))
				HandleWindowEvent(id, event.window);
			break;
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
			HandleButton(event.button);
			break;
		case SDL_MOUSEMOTION:
		{
			const int32 id = IdOf(event.motion.windowID);
			if (id == 0)
				break;
			InputEvent input;
			input.kind = InputEvent::kMouseMoved;
			input.where =
				BPoint(PixelToUnit(event.motion.x, fScale), PixelToUnit(event.motion.y, fScale));
			input.buttons = Buttons(event.motion.state);
			input.modifiers = Modifiers(SDL_GetModState());
			Send(id, input);
			break;
		}
		case SDL_MOUSEWHEEL:
		{
			const int32 id = IdOf(event.wheel.windowID);
			if (id == 0)
				break;
			// SDL counts up and right positive; the kit, as BeOS, down.
			const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
			int x = 0, y = 0;
			const Uint32 state = SDL_GetMouseState(&x, &y);
			InputEvent input;
			input.kind = InputEvent::kMouseWheel;
			input.where = BPoint(PixelToUnit(x, fScale), PixelToUnit(y, fScale));
			input.wheelX = flip * event.wheel.preciseX;
			input.wheelY = -flip * event.wheel.preciseY;
			input.buttons = Buttons(state);
			input.modifiers = Modifiers(SDL_GetModState());
			Send(id, input);
			break;
		}
		case SDL_KEYDOWN:
		case SDL_KEYUP:
			HandleKey(event.key);
			break;
		default:
			// The wakeup event, SDL_QUIT (windows close one by one) ...
			break;
	}
}

void SdlBackend::HandleWindowEvent(int32 id, const SDL_WindowEvent& event)
{
	Window* window = Find(id);
	if (window == nullptr)
		return;
	InputEvent input;
	switch (event.event) {
		case SDL_WINDOWEVENT_SIZE_CHANGED:
			Blit(*window);
			input.kind = InputEvent::kResized;
			input.width = PixelsToExtent(event.data1, fScale);
			input.height = PixelsToExtent(event.data2, fScale);
			break;
		case SDL_WINDOWEVENT_MOVED:
			input.kind = InputEvent::kMoved;
			input.position =
				BPoint(PixelToUnit(event.data1, fScale), PixelToUnit(event.data2, fScale));
			break;
		case SDL_WINDOWEVENT_EXPOSED:
			Blit(*window);
			input.kind = InputEvent::kExposed;
			break;
		case SDL_WINDOWEVENT_FOCUS_GAINED:
		case SDL_WINDOWEVENT_FOCUS_LOST:
			input.kind = InputEvent::kActivated;
			input.active = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
			break;
		case SDL_WINDOWEVENT_ENTER:
		case SDL_WINDOWEVENT_LEAVE:
			ShowCursor();
			return;
		case SDL_WINDOWEVENT_CLOSE:
			// The window manager offers a close box on every window; one
			// without a close box of its own does not hear of it.
			if (!window->closable)
				return;
			input.kind = InputEvent::kCloseRequested;
			break;
		default:
			return;
	}
	Send(id, input);
}

void SdlBackend::HandleButton(const SDL_MouseButtonEvent& event)
{
	const uint32 button = ButtonOf(event.button);
	if (event.type == SDL_MOUSEBUTTONDOWN) {
		fButtons |= button;
	} else {
		fButtons &= ~button;
		fMenuGrab.PointerLost();
	}
	const int32 id = IdOf(event.windowID);
	if (id == 0 || button == 0)
		return;
	InputEvent input;
	input.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::kMouseDown : InputEvent::kMouseUp;
	input.where = BPoint(PixelToUnit(event.x, fScale), PixelToUnit(event.y, fScale));
	input.buttons = fButtons;
	input.clicks = std::max<int32>(1, event.clicks);
	input.modifiers = Modifiers(SDL_GetModState());
	Send(id, input);
}

void SdlBackend::HandleKey(const SDL_KeyboardEvent& event)
{
	const int32 id = IdOf(event.windowID);
	const uint32 keysym = Keysym(event.keysym);
	const std::string bytes = keys::BytesFor(keysym);
	if (id == 0 || bytes.empty())
		return;
	InputEvent input;
	input.kind = event.type == SDL_KEYDOWN ? InputEvent::kKeyDown : InputEvent::kKeyUp;
	input.bytes = bytes;
	input.key = keys::KeyCodeFor(keysym);
	input.modifiers = Modifiers(event.keysym.mod);
	Send(id, input);
}

} // namespace

} // namespace kit

// The module's one entry, which BackendRegistry.cpp finds by name.
extern "C" __attribute__((visibility("default"))) kit::Backend* kit_make_sdl_backend()
{
	return new kit::SdlBackend();
}
