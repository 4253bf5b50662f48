// SPDX-License-Identifier: MIT
// The display server: one thread that alone talks to the backend (X11,
// Wayland, SDL or the headless screen: BackendRegistry.h). Window threads
// hand it finished frames and view snapshots; it turns host input into
// InputEvents for the window they belong to. It never calls application
// code: WindowClient::ServerEvent only queues.
//
// All methods are safe to call from any thread.
#ifndef KIT_DISPLAY_SERVER_H
#define KIT_DISPLAY_SERVER_H

#include <Rect.h>

#include "server/Backend.h"
#include "server/Frame.h"
#include "server/ServerAdapter.h"
#include "server/ViewNode.h"
#include "server/WindowClient.h"
#include "server/WindowDescription.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {

class Inspector;

class DisplayServer {
public:
	// Starts the server thread with the backend the environment asks for
	// (KIT_BACKEND, else the first of the registry's that the environment
	// offers: BackendRegistry.h). Returns null and a readable message when there is no display.
	// `meanwhile`, when given, runs on the calling thread while the backend
	// opens on the server thread: start-up work that needs no display. It
	// must not throw. A server that is running already is returned at once.
	static DisplayServer* Start(
		std::string* error, const std::function<void()>& meanwhile = nullptr);
	static DisplayServer* Get(); // null before Start / after Shutdown
	static void Shutdown(); // stops the adapters, ends the thread

	float Scale() const; // pixels per unit (KIT_SCALE or the display's)
	BRect ScreenFrame() const; // in units, left-top at (0, 0)
	// Centres the window on the screen, on the monitor the user is at where
	// the display has several, without waiting: the server thread moves it
	// before the requests that follow (a show among them), as it is centred
	// at the size it has now; SettledFrame then says where. A MoveWindow
	// after it wins.
	void CentreWindow(int32 id);
	// The window's frame once every request before this call has run (a
	// centring among them). Waits for the server thread; never call it there.
	BRect SettledFrame(int32 id);

	int32 AddWindow(const WindowSpec& spec, WindowClient* client);
	void RemoveWindow(int32 id); // after it returns, the client is never called again
	void ShowWindow(int32 id);
	void HideWindow(int32 id);
	void SetTitle(int32 id, const std::string& title);
	void MoveWindow(int32 id, BPoint leftTop);
	void ResizeWindow(int32 id, float width, float height); // units, as BRect::Width()
	void ActivateWindow(int32 id);

	// A finished frame of the window's content at the scaled size; copied
	// before it returns. `damage` holds every pixel that changed since the
	// frame before.
	void Present(int32 id, const uint32* pixels, int32 width, int32 height, int32 stride,
		PixelRect damage = kWholeFrame);
	// A frame of the window's, width × height pixels, to draw into and hand
	// over with Present: in memory the display reads without a copy where it
	// has some. Its pixels are left as they were, which is anything. Null
	// when there is no memory for it.
	std::shared_ptr<Frame> NewFrame(int32 id, int32 width, int32 height);
	// The frame from NewFrame, drawn; the caller lets go of its pixels.
	void Present(int32 id, std::shared_ptr<Frame> frame, PixelRect damage);
	// What the screen shows of the window where no frame reaches yet
	// (Backend::SetBackdrop), 0xAARRGGBB.
	void SetBackdrop(int32 id, uint32 colour);
	// The view tree after the latest layout, for the adapters; worth
	// making only while PublishesTrees().
	void PublishTree(int32 id, const ViewNode& root);
	bool PublishesTrees() const;
	// A window thread is busy from taking a message until it is back waiting.
	void SetBusy(int32 id, bool busy);
	// The window's thread has handled every input up to this serial
	// (InputEvent::serial) and drawn what came of it.
	void HandledInput(int32 id, uint64 serial);
	// The mouse buttons held over the window as the latest mouse event
	// delivered to it says, whether or not its thread has taken it yet.
	uint32 HeldButtons(int32 id) const;

	// The desktop's clipboard (Backend::OwnClipboard): the program copied
	// this text. Does not wait.
	void OwnClipboard(const std::string& text);
	// What the desktop's clipboard holds as text, waiting at most `timeout`
	// for its owner; kOurs when the program's own copy stands. Never call it
	// on the server thread.
	ClipboardAnswer ClipboardText(std::string* text, int32 timeoutMs);

	// For adapters: what they may see and do of the windows.
	Inspector& Inspect();
	// The adapter serves until the server shuts down, which stops it first.
	void Attach(std::unique_ptr<ServerAdapter> adapter);

	class Impl;

private:
	explicit DisplayServer(Impl* impl);
	~DisplayServer();
	Impl* fImpl;
};

} // namespace kit

#endif
