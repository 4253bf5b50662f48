// The display server: one thread that alone talks to the backend (SDL or the
// headless virtual screen). Window threads hand it finished frames and view
// snapshots; it turns host input into InputEvents for the window they belong
// to. It never calls application code: WindowClient::ServerEvent only queues.
//
// All methods are safe to call from any thread.
#ifndef KIT_DISPLAY_SERVER_H
#define KIT_DISPLAY_SERVER_H

#include <GraphicsDefs.h>
#include <Rect.h>

#include <functional>
#include <string>
#include <vector>

namespace kit {

struct WindowSpec {
	std::string title;
	BRect frame;        // content area in screen units
	int32 type = 0;     // window_type (B_TITLED_WINDOW, B_DOCUMENT_WINDOW, B_MODAL_WINDOW ...)
	uint32 flags = 0;   // B_NOT_RESIZABLE ...
};

struct InputEvent {
	enum Kind {
		kMouseDown,
		kMouseUp,
		kMouseMoved,
		kKeyDown,
		kKeyUp,
		kResized,         // width/height: new content size in units (as BRect::Width())
		kMoved,           // position: new content left-top in screen units
		kCloseRequested,  // the close box, the window manager's close, automation
		kActivated,       // active
		kExposed,         // the host lost the pixels: present again
		kMessage          // automation: a plain message with code `what` for the window
	};
	Kind kind = kMouseMoved;
	BPoint where;          // mouse: in window content units
	uint32 buttons = 0;    // B_PRIMARY_MOUSE_BUTTON ...
	int32 clicks = 1;
	uint32 modifiers = 0;  // B_SHIFT_KEY ...
	std::string bytes;     // keys: the UTF-8 of the key (B_TAB, B_ENTER, B_SPACE, 'a' ...)
	int32 key = 0;         // keys: the host's scan code
	float width = 0;
	float height = 0;
	BPoint position;
	bool active = false;
	uint32 what = 0;
};

class WindowClient {
public:
	virtual ~WindowClient() = default;
	// Called on the server thread; must only queue the event and return.
	virtual void ServerEvent(const InputEvent& event) = 0;
};

// What automation sees of a window's views.
struct ViewNode {
	std::string className;   // "BView", "BButton", "BBox", "BStringView", "BitmapView" ...
	std::string name;        // empty for a null name
	bool hasName = false;
	std::string text;        // a control's label, a string view's text
	BRect frame;             // in the parent's coordinates
	BRect windowFrame;       // in window content coordinates
	uint32 resizingMode = 0;
	uint32 flags = 0;
	rgb_color viewColor = {255, 255, 255, 255};
	rgb_color highColor = {0, 0, 0, 255};
	bool focused = false;
	bool isDefault = false;  // a default button
	std::vector<ViewNode> children;
};

class DisplayServer {
public:
	// Starts the server thread with the backend the environment asks for
	// (KIT_BACKEND=sdl|headless, else sdl when WAYLAND_DISPLAY or DISPLAY is
	// set). Returns null and a readable message when there is no display.
	// `meanwhile`, when given, runs on the calling thread while the backend
	// opens on the server thread: start-up work that needs no display. It
	// must not throw. A server that is running already is returned at once.
	static DisplayServer* Start(std::string* error,
		const std::function<void()>& meanwhile = nullptr);
	static DisplayServer* Get();  // null before Start / after Shutdown
	static void Shutdown();       // removes the automation socket, ends the thread

	float Scale() const;      // pixels per unit (KIT_SCALE or the display's)
	BRect ScreenFrame() const;  // in units, left-top at (0, 0)

	int32 AddWindow(const WindowSpec& spec, WindowClient* client);
	void RemoveWindow(int32 id);  // after it returns, the client is never called again
	void ShowWindow(int32 id);
	void HideWindow(int32 id);
	void SetTitle(int32 id, const std::string& title);
	void MoveWindow(int32 id, BPoint leftTop);
	void ResizeWindow(int32 id, float width, float height);  // units, as BRect::Width()
	void ActivateWindow(int32 id);

	// A finished frame of the window's content at the scaled size; copied
	// before it returns.
	void Present(int32 id, const uint32* pixels, int32 width, int32 height, int32 stride);
	// The view tree after the latest layout, for automation.
	void PublishTree(int32 id, const ViewNode& root);
	// A window thread is busy from taking a message until it is back waiting.
	void SetBusy(int32 id, bool busy);

	class Impl;

private:
	explicit DisplayServer(Impl* impl);
	~DisplayServer();
	Impl* fImpl;
};

} // namespace kit

#endif
