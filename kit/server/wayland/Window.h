// SPDX-License-Identifier: MIT
// One kit window as a Wayland toplevel: its surface, the two buffers it
// draws into in turn, and the decoration it draws itself where the
// compositor draws none. Lives on the server thread.
#ifndef KIT_SERVER_WAYLAND_WINDOW_H
#define KIT_SERVER_WAYLAND_WINDOW_H

#include "server/DecorationLayout.h"
#include "server/Frame.h"
#include "server/WindowDescription.h"
#include "server/wayland/Globals.h"
#include "server/wayland/ShmBuffer.h"

#include <array>
#include <memory>

struct wl_array;
struct wl_callback;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_popup;
struct zxdg_toplevel_decoration_v1;
struct wp_viewport;
struct wp_fractional_scale_v1;

namespace kit {

struct InputEvent;

namespace wayland {

class Window {
public:
	Window(const Globals& globals, int32 id, const WindowSpec& spec);
	~Window();
	Window(const Window&) = delete;
	Window& operator=(const Window&) = delete;

	int32 Id() const { return fId; }
	wl_surface* Surface() const { return fSurface; }
	xdg_toplevel* Toplevel() const { return fToplevel; }
	const WindowPolicy& Policy() const { return fSpec.policy; }
	int32 Parent() const { return fSpec.parent; }
	// Where the program put it: a Wayland window is placed by the
	// compositor, but a pop-up opens where its parent's records say.
	BRect RecordedFrame() const { return fSpec.frame; }
	void SetRecordedFrame(BRect frame) { fSpec.frame = frame; }

	// Gives the surface its role; `parent` is the toplevel of the window a
	// dialog belongs to, or null.
	void Show(xdg_toplevel* parent);
	// A menu's window: an xdg_popup of its parent's surface, at `offset`
	// (units) from the parent's content, holding the seat's grab from the
	// input event `serial` (Popup.cpp).
	void ShowPopup(const Window& parent, BPoint offset, uint32 serial);
	bool Mapped() const { return fToplevel != nullptr || fPopup != nullptr; }
	void Hide();
	void SetTitle(const std::string& title);
	// The content's size in units, as BRect::Width() and Height().
	void SetSize(float width, float height);
	void Present(std::shared_ptr<const Frame> frame);
	void ToggleZoom();

	// The kit draws the tab and border itself.
	bool Decorated() const;
	DecorationLayout Layout() const;
	// A point in surface coordinates, in units of the surface's own space.
	BPoint SurfaceUnits(double x, double y) const;
	// ... and in the content's units.
	BPoint ContentUnits(double x, double y) const;

private:
	static void Configured(void* data, xdg_surface* surface, uint32 serial);
	static void ToplevelConfigured(
		void* data, xdg_toplevel* toplevel, int32 width, int32 height, wl_array* states);
	static void CloseAsked(void* data, xdg_toplevel* toplevel);
	static void DecorationConfigured(
		void* data, zxdg_toplevel_decoration_v1* decoration, uint32 mode);
	static void PopupConfigured(
		void* data, xdg_popup* popup, int32 x, int32 y, int32 width, int32 height);
	static void PopupDone(void* data, xdg_popup* popup);
	void HidePopup();
	static void FrameDone(void* data, wl_callback* callback, uint32 time);
	static void ScalePreferred(void* data, wp_fractional_scale_v1* fractional, uint32 scale);

	void Send(const InputEvent& event) const;
	void SetLimits();
	void SetInputRegion();
	void Draw();
	void Paint(ShmBuffer& buffer, int32* damageX, int32* damageY, int32* damageW, int32* damageH);
	// An extent in units as surface coordinates, and back.
	int32 SurfaceExtent(float units) const;
	float UnitsExtent(int32 surface) const;

	const Globals& fGlobals;
	const int32 fId;
	WindowSpec fSpec;
	float fWidth; // content, units
	float fHeight;
	wl_surface* fSurface = nullptr;
	xdg_surface* fXdgSurface = nullptr;
	xdg_toplevel* fToplevel = nullptr;
	xdg_popup* fPopup = nullptr;
	BPoint fPopupOrigin; // a pop-up's parent's content on the screen, units
	int32 fPopupAnchorX = 0; // ... in the parent's surface coordinates
	int32 fPopupAnchorY = 0;
	zxdg_toplevel_decoration_v1* fDecoration = nullptr;
	wp_viewport* fViewport = nullptr; // null where no viewporter is offered
	wp_fractional_scale_v1* fFractional = nullptr; // null where no fractional scale is
	SurfaceScale fScale; // the output's, until the compositor says this window's
	wl_callback* fFrameCallback = nullptr;
	bool fServerDecorated = false;
	bool fConfigured = false;
	bool fActive = false;
	bool fMaximized = false;
	bool fDirty = false; // a draw waits for the frame callback or a buffer
	bool fLookChanged = true; // the decoration must be drawn again
	int32 fPendingWidth = 0; // the size the compositor asks for, surface coordinates
	int32 fPendingHeight = 0;
	bool fPendingActive = false;
	bool fPendingMaximized = false;
	float fRestoredWidth = 0; // the size before the zoom box maximised it
	float fRestoredHeight = 0;
	std::shared_ptr<const Frame> fFrame;
	std::shared_ptr<const Frame> fShownFrame; // in the buffer last committed
	std::array<ShmBuffer, 2> fBuffers;
	int32 fNext = 0;
};

} // namespace wayland
} // namespace kit

#endif
