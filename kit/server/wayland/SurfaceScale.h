// SPDX-License-Identifier: MIT
// How a window's buffer meets the compositor's surface coordinates, so that
// each pixel the kit draws is one pixel of the output. A whole scale is the
// buffer's scale; a fractional one (1.5) needs a viewport: the buffer holds
// the real pixels, and the viewport's destination, in surface coordinates,
// is what the compositor shows them at. Text and lines are then drawn at the
// size they appear, not drawn at 2 and shrunk, nor at 1 and blown up.
//
// Scales are kept in 120ths, as wp_fractional_scale_v1 sends them, so that
// sizes come out exact (1.25 is 150, 1.5 is 180).
#ifndef KIT_SERVER_WAYLAND_SURFACE_SCALE_H
#define KIT_SERVER_WAYLAND_SURFACE_SCALE_H

#include <SupportDefs.h>

namespace kit {
namespace wayland {

constexpr uint32 kScaleDenominator = 120;

// The scale, in 120ths, the compositor wants its clients to draw at: its
// output's whole scale or, where it offers fractional scales, the ratio of
// the output's pixels to its logical size (xdg-output), which is known
// before any window is. `logicalWidth` 0 when unknown.
uint32 PreferredScale(
	int32 outputScale, int32 modeWidth, int32 logicalWidth, bool fractionalOffered);

class SurfaceScale {
public:
	SurfaceScale() = default;
	// `scale` in 120ths; `viewporter` when the compositor offers viewports.
	// Without one a fractional scale cannot be shown pixel for pixel: the
	// whole scale below it is used.
	SurfaceScale(uint32 scale, bool viewporter);

	// Pixels a surface coordinate, in 120ths and as a number.
	uint32 Scale() const { return fScale; }
	float Factor() const { return float(fScale) / float(kScaleDenominator); }
	// For wl_surface.set_buffer_scale: 1 where a viewport scales.
	int32 BufferScale() const { return UsesViewport() ? 1 : int32(fScale / kScaleDenominator); }
	bool UsesViewport() const { return fScale % kScaleDenominator != 0; }
	// The scale for cursor images, which have no viewport: whole, rounded up.
	int32 CursorScale() const;

	// The size in surface coordinates that `pixels` drawn pixels need: the
	// least the compositor shows at no fewer pixels.
	int32 ToSurface(int32 pixels) const;
	// The pixels the compositor shows a surface size at (a toplevel's size
	// rounds half away from zero): the buffer's size for that surface.
	int32 ToPixels(int32 surface) const;
	// The buffer's size for `pixels` drawn pixels, never less than them; what
	// it holds beyond them is clear.
	int32 BufferExtent(int32 pixels) const { return ToPixels(ToSurface(pixels)); }
	// A point of the surface, in pixels of the buffer.
	int32 ToPixel(double surface) const;

private:
	uint32 fScale = kScaleDenominator;
};

} // namespace wayland
} // namespace kit

#endif
