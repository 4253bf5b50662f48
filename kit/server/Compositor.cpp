// SPDX-License-Identifier: MIT
#include "server/Compositor.h"

#include "look/Look.h"
#include "render/Painter.h"
#include "render/Units.h"

namespace kit {

namespace {

// What shows of a window whose latest frame is smaller than its content
// area, e.g. right after a resize, before the window has drawn again.
const uint32 kUnpaintedContent = 0xffffffffu;

void CopyContent(Frame& screen, const SceneWindow& window, float scale)
{
	const PixelRect r = ToPixels(window.content, scale);
	const Frame* frame = window.frame.get();
	for (int32 y = 0; y < r.height; y++) {
		const int32 sy = r.y + y;
		if (sy < 0 || sy >= screen.height)
			continue;
		uint32* row = &screen.pixels[size_t(sy) * size_t(screen.width)];
		for (int32 x = 0; x < r.width; x++) {
			const int32 sx = r.x + x;
			if (sx < 0 || sx >= screen.width)
				continue;
			row[sx] = frame != nullptr && frame->Contains(x, y) ? frame->At(x, y) | 0xff000000u
																: kUnpaintedContent;
		}
	}
}

} // namespace

Frame ComposeScreen(BRect screen, float scale, const std::vector<SceneWindow>& scene, bool decorate)
{
	Frame result(ExtentToPixels(screen.Width(), scale), ExtentToPixels(screen.Height(), scale),
		PackColor(look::DesktopColor()));
	PixelBuffer buffer{result.pixels.data(), result.width, result.height, result.width};
	for (const SceneWindow& window : scene) {
		if (decorate) {
			Painter painter(buffer, scale);
			look::DrawWindowDecoration(
				painter, window.content, window.title.c_str(), window.decoration, window.active);
		}
		CopyContent(result, window, scale);
	}
	return result;
}

} // namespace kit
