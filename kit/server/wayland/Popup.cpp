// SPDX-License-Identifier: MIT
// A menu's window as an xdg_popup: placed by an xdg_positioner anchored at
// the point of its parent's content where the program opened it, holding
// the seat's grab, and dismissed by the compositor (popup_done) when the
// user clicks elsewhere, which the kit's menu takes as such a click.
#include "server/wayland/Window.h"

#include "server/Backend.h"
#include "server/InputEvent.h"

#include "xdg-shell-client-protocol.h"
#include <wayland-client.h>

namespace kit {
namespace wayland {

namespace {

// Where the dismissal's press lands: outside every menu.
const BPoint kElsewhere(-100000, -100000);

} // namespace

void Window::ShowPopup(const Window& parent, BPoint offset, uint32 serial)
{
	if (Mapped() || parent.fXdgSurface == nullptr)
		return;
	static const xdg_surface_listener surfaceListener = {&Window::Configured};
	static const xdg_popup_listener popupListener = {
		&Window::PopupConfigured, &Window::PopupDone, nullptr};
	const BRect content = parent.Layout().Content();
	fPopupOrigin = parent.fSpec.frame.LeftTop();
	fPopupAnchorX = parent.SurfaceExtent(content.left) + parent.SurfaceExtent(offset.x);
	fPopupAnchorY = parent.SurfaceExtent(content.top) + parent.SurfaceExtent(offset.y);

	xdg_positioner* positioner = xdg_wm_base_create_positioner(fGlobals.wmBase);
	xdg_positioner_set_size(positioner, std::max(1, SurfaceExtent(fWidth + 1)),
		std::max(1, SurfaceExtent(fHeight + 1)));
	xdg_positioner_set_anchor_rect(positioner, fPopupAnchorX, fPopupAnchorY, 1, 1);
	xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
	xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
	xdg_positioner_set_constraint_adjustment(positioner,
		XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y
			| XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X);

	fXdgSurface = xdg_wm_base_get_xdg_surface(fGlobals.wmBase, fSurface);
	xdg_surface_add_listener(fXdgSurface, &surfaceListener, this);
	fPopup = xdg_surface_get_popup(fXdgSurface, parent.fXdgSurface, positioner);
	xdg_positioner_destroy(positioner);
	xdg_popup_add_listener(fPopup, &popupListener, this);
	// Without an input event to grab from, the compositor dismisses it at
	// once, which closes the menu as a click elsewhere would.
	xdg_popup_grab(fPopup, fGlobals.seat, serial);
	fConfigured = false;
	fLookChanged = true;
	wl_surface_commit(fSurface);
}

void Window::HidePopup()
{
	if (fPopup == nullptr)
		return;
	if (fFrameCallback != nullptr)
		wl_callback_destroy(fFrameCallback);
	fFrameCallback = nullptr;
	xdg_popup_destroy(fPopup);
	fPopup = nullptr;
	xdg_surface_destroy(fXdgSurface);
	fXdgSurface = nullptr;
	wl_surface_attach(fSurface, nullptr, 0, 0);
	wl_surface_commit(fSurface);
	fConfigured = false;
	fDirty = false;
	fShownFrame = nullptr;
}

// The compositor may have moved it to keep it on its output: the menu
// learns where it is, relative to its parent's content as it opened it.
void Window::PopupConfigured(void* data, xdg_popup*, int32 x, int32 y, int32, int32)
{
	Window* self = static_cast<Window*>(data);
	InputEvent event;
	event.kind = InputEvent::kMoved;
	event.position = self->fPopupOrigin
		+ BPoint(self->UnitsExtent(x - self->fPopupAnchorX
					 + self->SurfaceExtent(self->fSpec.frame.left - self->fPopupOrigin.x)),
			self->UnitsExtent(y - self->fPopupAnchorY
				+ self->SurfaceExtent(self->fSpec.frame.top - self->fPopupOrigin.y)));
	self->Send(event);
}

void Window::PopupDone(void* data, xdg_popup*)
{
	Window* self = static_cast<Window*>(data);
	InputEvent press;
	press.kind = InputEvent::kMouseDown;
	press.where = kElsewhere;
	press.buttons = 1;
	self->Send(press);
	press.kind = InputEvent::kMouseUp;
	press.buttons = 0;
	self->Send(press);
}

} // namespace wayland
} // namespace kit
