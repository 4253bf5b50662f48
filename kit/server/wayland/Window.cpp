// SPDX-License-Identifier: MIT
#include "server/wayland/Window.h"

#include "look/Look.h"
#include "render/Painter.h"
#include "render/Units.h"
#include "server/Backend.h"
#include "server/ProgramName.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {
namespace wayland {

namespace {

// Where a window's latest frame does not reach yet, as on the virtual screen.
const uint32 kUnpainted = 0xffffffffu;

// The damage between two frames of one size: the rectangle of the pixels
// that differ, empty (width 0) for none.
void Difference(const Frame& a, const Frame& b, int32* x, int32* y, int32* w, int32* h)
{
	int32 left = a.width, right = -1, top = a.height, bottom = -1;
	for (int32 row = 0; row < a.height; row++) {
		const uint32* pa = &a.Data()[size_t(row) * size_t(a.width)];
		const uint32* pb = &b.Data()[size_t(row) * size_t(b.width)];
		if (std::memcmp(pa, pb, size_t(a.width) * 4) == 0)
			continue;
		top = std::min(top, row);
		bottom = row;
		int32 first = 0;
		while (pa[first] == pb[first])
			first++;
		int32 last = a.width - 1;
		while (pa[last] == pb[last])
			last--;
		left = std::min(left, first);
		right = std::max(right, last);
	}
	*x = right < 0 ? 0 : left;
	*y = bottom < 0 ? 0 : top;
	*w = right < 0 ? 0 : right - left + 1;
	*h = bottom < 0 ? 0 : bottom - top + 1;
}

} // namespace

Window::Window(const Globals& globals, int32 id, const WindowSpec& spec)
	: fGlobals(globals),
	  fId(id),
	  fSpec(spec),
	  fWidth(spec.frame.Width()),
	  fHeight(spec.frame.Height()),
	  fScale(globals.surface)
{
	fSurface = wl_compositor_create_surface(globals.compositor);
	wl_surface_set_user_data(fSurface, this);
	if (globals.viewporter != nullptr)
		fViewport = wp_viewporter_get_viewport(globals.viewporter, fSurface);
	// The output's scale is a guess made before the window was anywhere; the
	// compositor says the one of the output it shows the window on.
	if (globals.fractional != nullptr && fViewport != nullptr) {
		static const wp_fractional_scale_v1_listener listener = {&Window::ScalePreferred};
		fFractional =
			wp_fractional_scale_manager_v1_get_fractional_scale(globals.fractional, fSurface);
		wp_fractional_scale_v1_add_listener(fFractional, &listener, this);
	}
	for (ShmBuffer& buffer : fBuffers)
		buffer.OnRelease([this] {
			if (fDirty && fFrameCallback == nullptr) {
				fDirty = false;
				Draw();
			}
		});
}

Window::~Window()
{
	Hide();
	for (ShmBuffer& buffer : fBuffers)
		buffer.Release();
	if (fFractional != nullptr)
		wp_fractional_scale_v1_destroy(fFractional);
	if (fViewport != nullptr)
		wp_viewport_destroy(fViewport);
	wl_surface_destroy(fSurface);
}

void Window::Show(xdg_toplevel* parent)
{
	if (fToplevel != nullptr)
		return;
	static const xdg_surface_listener surfaceListener = {&Window::Configured};
	static const xdg_toplevel_listener toplevelListener = {
		&Window::ToplevelConfigured, &Window::CloseAsked, nullptr, nullptr};
	fXdgSurface = xdg_wm_base_get_xdg_surface(fGlobals.wmBase, fSurface);
	xdg_surface_add_listener(fXdgSurface, &surfaceListener, this);
	fToplevel = xdg_surface_get_toplevel(fXdgSurface);
	xdg_toplevel_add_listener(fToplevel, &toplevelListener, this);
	xdg_toplevel_set_title(fToplevel, fSpec.title.c_str());
	const std::string program = ProgramName();
	xdg_toplevel_set_app_id(fToplevel, program.c_str());
	if (parent != nullptr)
		xdg_toplevel_set_parent(fToplevel, parent);
	// Only a window with a tab asks for the compositor's title bar: a
	// dialog's and a bordered window's frames stay the kit's.
	const Decoration decoration = fSpec.policy.decoration;
	fServerDecorated = false;
	if (fGlobals.decorations != nullptr
		&& (decoration == Decoration::kTitled || decoration == Decoration::kDocument)) {
		static const zxdg_toplevel_decoration_v1_listener decorationListener = {
			&Window::DecorationConfigured};
		fDecoration =
			zxdg_decoration_manager_v1_get_toplevel_decoration(fGlobals.decorations, fToplevel);
		zxdg_toplevel_decoration_v1_add_listener(fDecoration, &decorationListener, this);
		zxdg_toplevel_decoration_v1_set_mode(
			fDecoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
	}
	SetLimits();
	fConfigured = false;
	fLookChanged = true;
	wl_surface_commit(fSurface);
}

void Window::Hide()
{
	HidePopup();
	if (fToplevel == nullptr)
		return;
	if (fFrameCallback != nullptr)
		wl_callback_destroy(fFrameCallback);
	fFrameCallback = nullptr;
	if (fDecoration != nullptr)
		zxdg_toplevel_decoration_v1_destroy(fDecoration);
	fDecoration = nullptr;
	xdg_toplevel_destroy(fToplevel);
	fToplevel = nullptr;
	xdg_surface_destroy(fXdgSurface);
	fXdgSurface = nullptr;
	wl_surface_attach(fSurface, nullptr, 0, 0);
	wl_surface_commit(fSurface);
	fConfigured = false;
	fDirty = false;
	fShownFrame = nullptr;
	if (fActive) {
		fActive = false;
		InputEvent event;
		event.kind = InputEvent::kActivated;
		event.active = false;
		Send(event);
	}
}

void Window::SetTitle(const std::string& title)
{
	fSpec.title = title;
	if (fToplevel != nullptr)
		xdg_toplevel_set_title(fToplevel, title.c_str());
	fLookChanged = true;
	Draw();
}

void Window::SetSize(float width, float height)
{
	if (width == fWidth && height == fHeight)
		return;
	fWidth = std::max(0.0f, width);
	fHeight = std::max(0.0f, height);
	fLookChanged = true;
	SetLimits();
	if (Mapped())
		wl_surface_commit(fSurface);
	Draw();
}

void Window::Present(std::shared_ptr<const Frame> frame)
{
	fFrame = std::move(frame);
	Draw();
}

void Window::ToggleZoom()
{
	if (fToplevel == nullptr)
		return;
	if (fMaximized)
		xdg_toplevel_unset_maximized(fToplevel);
	else
		xdg_toplevel_set_maximized(fToplevel);
}

bool Window::Decorated() const
{
	return fSpec.policy.decoration != Decoration::kNone && !fServerDecorated;
}

DecorationLayout Window::Layout() const
{
	return DecorationLayout(
		fWidth, fHeight, Decorated() ? fSpec.policy.decoration : Decoration::kNone, fSpec.title);
}

BPoint Window::SurfaceUnits(double x, double y) const
{
	const float scale = fGlobals.scale;
	return BPoint(PixelToUnit(fScale.ToPixel(x), scale), PixelToUnit(fScale.ToPixel(y), scale));
}

BPoint Window::ContentUnits(double x, double y) const
{
	const float scale = fGlobals.scale;
	const PixelRect content = ToPixels(Layout().Content(), scale);
	return BPoint(PixelToUnit(fScale.ToPixel(x) - content.x, scale),
		PixelToUnit(fScale.ToPixel(y) - content.y, scale));
}

int32 Window::SurfaceExtent(float units) const
{
	return fScale.ToSurface(ExtentToPixels(units, fGlobals.scale));
}

float Window::UnitsExtent(int32 surface) const
{
	return PixelsToExtent(fScale.ToPixels(surface), fGlobals.scale);
}

void Window::Send(const InputEvent& event) const
{
	fGlobals.host->HostEvent(fId, event);
}

// A size the user may not change is held by the compositor through equal
// limits, in surface coordinates.
void Window::SetLimits()
{
	if (fToplevel == nullptr)
		return;
	const WindowPolicy& policy = fSpec.policy;
	const BRect surface = Layout().Surface();
	const int32 width = SurfaceExtent(surface.Width());
	const int32 height = SurfaceExtent(surface.Height());
	xdg_toplevel_set_min_size(
		fToplevel, policy.resizableH ? 0 : width, policy.resizableV ? 0 : height);
	xdg_toplevel_set_max_size(
		fToplevel, policy.resizableH ? 0 : width, policy.resizableV ? 0 : height);
}

void Window::Configured(void* data, xdg_surface* surface, uint32 serial)
{
	Window* self = static_cast<Window*>(data);
	xdg_surface_ack_configure(surface, serial);
	const WindowPolicy& policy = self->fSpec.policy;
	if (self->fPendingMaximized && !self->fMaximized) {
		self->fRestoredWidth = self->fWidth;
		self->fRestoredHeight = self->fHeight;
	}
	// Out of the maximised state the compositor may leave the size to the
	// window: it takes back the one it had.
	const bool restored = self->fMaximized && !self->fPendingMaximized;
	self->fMaximized = self->fPendingMaximized;
	if (restored && (self->fPendingWidth <= 0 || self->fPendingHeight <= 0)) {
		const DecorationLayout layout(self->fRestoredWidth, self->fRestoredHeight,
			self->Decorated() ? policy.decoration : Decoration::kNone, self->fSpec.title);
		self->fPendingWidth = self->SurfaceExtent(layout.Surface().Width());
		self->fPendingHeight = self->SurfaceExtent(layout.Surface().Height());
	}
	if (self->fPendingWidth > 0 && self->fPendingHeight > 0) {
		const DecorationLayout layout = self->Layout();
		const float extraWidth = layout.Surface().Width() - self->fWidth;
		const float extraHeight = layout.Surface().Height() - self->fHeight;
		float width = self->UnitsExtent(self->fPendingWidth) - extraWidth;
		float height = self->UnitsExtent(self->fPendingHeight) - extraHeight;
		if (!policy.resizableH)
			width = self->fWidth;
		if (!policy.resizableV)
			height = self->fHeight;
		width = std::max(0.0f, width);
		height = std::max(0.0f, height);
		if (width != self->fWidth || height != self->fHeight) {
			self->fWidth = width;
			self->fHeight = height;
			self->fLookChanged = true;
			InputEvent event;
			event.kind = InputEvent::kResized;
			event.width = width;
			event.height = height;
			self->Send(event);
		}
	}
	if (self->fPendingActive != self->fActive) {
		self->fActive = self->fPendingActive;
		// Only the tab shows whether its window is active: a window without
		// one is not drawn again for it (nor given a second buffer).
		if (self->Layout().Tab().IsValid())
			self->fLookChanged = true;
		InputEvent event;
		event.kind = InputEvent::kActivated;
		event.active = self->fActive;
		self->Send(event);
	}
	const bool first = !self->fConfigured;
	self->fConfigured = true;
	if (first || self->fLookChanged)
		self->Draw();
}

void Window::ToplevelConfigured(
	void* data, xdg_toplevel*, int32 width, int32 height, wl_array* states)
{
	Window* self = static_cast<Window*>(data);
	self->fPendingWidth = width;
	self->fPendingHeight = height;
	self->fPendingActive = false;
	self->fPendingMaximized = false;
	const uint32* state = static_cast<const uint32*>(states->data);
	for (size_t i = 0; i < states->size / sizeof(uint32); i++) {
		if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED)
			self->fPendingActive = true;
		else if (state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED)
			self->fPendingMaximized = true;
	}
}

void Window::CloseAsked(void* data, xdg_toplevel*)
{
	Window* self = static_cast<Window*>(data);
	// A window without a close box does not hear of a close asked for elsewhere.
	if (!self->fSpec.policy.closable)
		return;
	InputEvent event;
	event.kind = InputEvent::kCloseRequested;
	self->Send(event);
}

void Window::DecorationConfigured(void* data, zxdg_toplevel_decoration_v1*, uint32 mode)
{
	Window* self = static_cast<Window*>(data);
	const bool server = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
	if (server == self->fServerDecorated)
		return;
	self->fServerDecorated = server;
	self->fLookChanged = true;
	self->SetLimits();
}

void Window::ScalePreferred(void* data, wp_fractional_scale_v1*, uint32 scale)
{
	Window* self = static_cast<Window*>(data);
	const SurfaceScale preferred(scale, true);
	if (preferred.Scale() == self->fScale.Scale())
		return;
	// The kit keeps drawing at its one scale; the surface is sized anew so
	// that its pixels stay the output's own.
	self->fScale = preferred;
	self->fLookChanged = true;
	self->SetLimits();
	self->Draw();
}

void Window::FrameDone(void* data, wl_callback* callback, uint32)
{
	Window* self = static_cast<Window*>(data);
	wl_callback_destroy(callback);
	self->fFrameCallback = nullptr;
	if (self->fDirty) {
		self->fDirty = false;
		self->Draw();
	}
}

// Draws into a free buffer and commits it, at most once a frame of the
// compositor's: a frame that comes sooner waits for the frame callback, and
// only the latest one is drawn then.
void Window::Draw()
{
	// Until the window's thread has drawn its first frame there is nothing
	// to show: a buffer before it would only flash the unpainted colour, and
	// hold a second buffer's memory once the frame comes.
	if (!fConfigured || !Mapped() || fFrame == nullptr)
		return;
	if (fFrameCallback != nullptr) {
		fDirty = true;
		return;
	}
	ShmBuffer* buffer = nullptr;
	for (int32 i = 0; i < 2 && buffer == nullptr; i++) {
		ShmBuffer& candidate = fBuffers[size_t((fNext + i) % 2)];
		if (!candidate.Busy()) {
			buffer = &candidate;
			fNext = (fNext + i + 1) % 2;
		}
	}
	if (buffer == nullptr) {
		fDirty = true;
		return;
	}
	int32 x, y, w, h;
	Paint(*buffer, &x, &y, &w, &h);
	if (w == 0 || h == 0)
		return;
	static const wl_callback_listener frameListener = {&Window::FrameDone};
	const int32 width = fScale.ToSurface(buffer->Width());
	const int32 height = fScale.ToSurface(buffer->Height());
	if (x == 0 && y == 0 && w == buffer->Width() && h == buffer->Height())
		SetInputRegion();
	wl_surface_set_buffer_scale(fSurface, fScale.BufferScale());
	if (fViewport != nullptr) {
		if (fScale.UsesViewport())
			wp_viewport_set_destination(fViewport, width, height);
		else
			wp_viewport_set_destination(fViewport, -1, -1);
	}
	wl_surface_attach(fSurface, buffer->Buffer(), 0, 0);
	wl_surface_damage_buffer(fSurface, x, y, w, h);
	xdg_surface_set_window_geometry(fXdgSurface, 0, 0, width, height);
	fFrameCallback = wl_surface_frame(fSurface);
	wl_callback_add_listener(fFrameCallback, &frameListener, this);
	buffer->SetBusy();
	wl_surface_commit(fSurface);
	fShownFrame = fFrame;
	fLookChanged = false;
}

// Presses beside the tab, where the surface is clear, go to what lies below.
void Window::SetInputRegion()
{
	const float scale = fGlobals.scale;
	const double factor = fScale.Factor();
	const DecorationLayout layout = Layout();
	wl_region* region = wl_compositor_create_region(fGlobals.compositor);
	for (BRect part : {layout.Frame(), layout.Tab()}) {
		if (!part.IsValid())
			continue;
		const PixelRect r = ToPixels(part, scale);
		const int32 left = int32(std::floor(r.x / factor));
		const int32 top = int32(std::floor(r.y / factor));
		wl_region_add(region, left, top, fScale.ToSurface(r.x + r.width) - left,
			fScale.ToSurface(r.y + r.height) - top);
	}
	wl_surface_set_input_region(fSurface, region);
	wl_region_destroy(region);
}

void Window::Paint(
	ShmBuffer& buffer, int32* damageX, int32* damageY, int32* damageW, int32* damageH)
{
	const float scale = fGlobals.scale;
	const DecorationLayout layout = Layout();
	const int32 width = ExtentToPixels(layout.Surface().Width(), scale);
	const int32 height = ExtentToPixels(layout.Surface().Height(), scale);
	const PixelRect content = ToPixels(layout.Content(), scale);
	// What the surface's whole coordinates hold beyond the drawing is clear.
	const int32 bufferWidth = fScale.BufferExtent(width);
	const int32 bufferHeight = fScale.BufferExtent(height);
	bool whole = fLookChanged || fShownFrame == nullptr || fFrame == nullptr;
	if (buffer.Width() != bufferWidth || buffer.Height() != bufferHeight) {
		if (!buffer.Make(fGlobals.shm, bufferWidth, bufferHeight)) {
			*damageW = *damageH = 0;
			return;
		}
		whole = true;
	}
	uint32* pixels = buffer.Pixels();
	const size_t stride = size_t(bufferWidth);
	// Every pixel is written each time, as the other buffer may have shown
	// another size or look since this one was drawn.
	if (Decorated()) {
		std::fill(pixels, pixels + stride * size_t(bufferHeight), 0u);
	} else {
		for (int32 row = 0; row < height; row++)
			std::fill(pixels + size_t(row) * stride + size_t(width),
				pixels + size_t(row + 1) * stride, 0u);
		std::fill(pixels + size_t(height) * stride, pixels + size_t(bufferHeight) * stride, 0u);
	}
	if (Decorated()) {
		Painter painter(PixelBuffer{pixels, width, height, bufferWidth}, scale);
		look::DrawWindowDecoration(
			painter, layout.Content(), fSpec.title.c_str(), fSpec.policy.decoration, fActive);
	}
	const Frame* frame = fFrame.get();
	for (int32 row = 0; row < content.height; row++) {
		uint32* out = pixels + size_t(row + content.y) * stride + size_t(content.x);
		int32 copied = 0;
		if (frame != nullptr && row < frame->height) {
			copied = std::min(frame->width, content.width);
			const uint32* in = &frame->Data()[size_t(row) * size_t(frame->width)];
			for (int32 column = 0; column < copied; column++)
				out[column] = in[column] | 0xff000000u;
		}
		std::fill(out + copied, out + content.width, kUnpainted);
	}
	if (!whole && fShownFrame->width == frame->width && fShownFrame->height == frame->height) {
		int32 x, y, w, h;
		Difference(*frame, *fShownFrame, &x, &y, &w, &h);
		// Only what shows of the frame counts.
		w = std::max(0, std::min(x + w, content.width) - x);
		h = std::max(0, std::min(y + h, content.height) - y);
		*damageX = content.x + x;
		*damageY = content.y + y;
		*damageW = w;
		*damageH = h;
		return;
	}
	*damageX = 0;
	*damageY = 0;
	*damageW = bufferWidth;
	*damageH = bufferHeight;
}

} // namespace wayland
} // namespace kit
