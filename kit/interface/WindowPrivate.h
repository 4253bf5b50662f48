// What a BWindow keeps beside its looper: its place on the screen, its views'
// root, focus and mouse tracking, the back buffer its views are drawn into, and
// its link to the display server.
#ifndef KIT_WINDOW_PRIVATE_H
#define KIT_WINDOW_PRIVATE_H

#include <Window.h>

#include <string>
#include <vector>

#include "server/DisplayServer.h"

class BButton;
class BMessage;
class BView;

namespace kit {

class WindowPrivate : public WindowClient {
public:
	WindowPrivate(BWindow* window, BRect frame, const char* title, window_type type,
		uint32 flags, uint32 workspaces);
	~WindowPrivate() override;

	static WindowPrivate* Of(BWindow* window) { return window->fPrivate; }

	// On the server thread: turns the event into a message for the window.
	void ServerEvent(const InputEvent& event) override;

	void InvalidateWindowRect(BRect rect);
	void InvalidateAll();
	// Draws what is invalid and hands the frame to the server.
	void Update();
	void DoShow();
	void DoHide();

	void HandleMouse(BMessage* message);
	void HandleKeyDown(BMessage* message);
	void HandleKeyUp(BMessage* message);
	void HandleResized(float width, float height);

	void SetFocus(BView* view, BView* requester);
	void ViewGoing(BView* view);

	BView* ViewAt(BPoint where) const;
	void PublishTree();

	BWindow* window;
	BView* top;
	DisplayServer* server;
	int32 serverId = -1;
	std::string title;
	BRect frame;
	window_type type;
	uint32 flags;
	uint32 workspaces;

	bool running = false;
	bool hidden = true;
	bool active = false;
	bool quitting = false;

	BView* focus = nullptr;
	BView* mouseView = nullptr;
	BButton* defaultButton = nullptr;

	BRect dirty;
	std::vector<uint32> pixels;
	int32 pixelWidth = 0;
	int32 pixelHeight = 0;

private:
	void DrawView(BView* view, BPoint parentOrigin, BRect parentClip, class Painter& painter);
	void Describe(const BView* view, ViewNode* node) const;
	void CollectNavigable(BView* view, std::vector<BView*>& out) const;
};

// The kit's own messages to a window.
enum {
	kMsgShowWindow = '_SHW',
	kMsgHideWindow = '_HDW'
};

} // namespace kit

#endif
