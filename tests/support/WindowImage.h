// SPDX-License-Identifier: MIT
// Whole pictures of one window, to be compared pixel for pixel: the frame a
// kit program drew (its automation screenshot, a PNG) and what a real X
// server holds in the window (GetImage). A shift of one row or column, which
// a few sampled pixels of flat colour never show, shows here.
#ifndef TVK_TESTS_SUPPORT_WINDOW_IMAGE_H
#define TVK_TESTS_SUPPORT_WINDOW_IMAGE_H

#include <png.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace tvk {

// 0xRRGGBB words, rows top to bottom.
struct WindowImage {
	int width = 0;
	int height = 0;
	std::vector<uint32_t> pixels;

	bool Empty() const { return width == 0 || height == 0; }
	uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
	bool operator==(const WindowImage&) const = default;

	// The part at (left, top) of this size, cut to the image.
	WindowImage Crop(int left, int top, int w, int h) const
	{
		WindowImage part;
		if (left < 0 || top < 0 || w <= 0 || h <= 0 || left + w > width || top + h > height)
			return part;
		part.width = w;
		part.height = h;
		part.pixels.resize(size_t(w) * size_t(h));
		for (int y = 0; y < h; y++) {
			for (int x = 0; x < w; x++)
				part.pixels[size_t(y) * size_t(w) + size_t(x)] = At(left + x, top + y);
		}
		return part;
	}
};

// A PNG as the kit's automation writes it; empty with `error` set when it
// cannot be read.
inline WindowImage ReadPngImage(const std::string& path, std::string* error)
{
	WindowImage image;
	png_image png;
	memset(&png, 0, sizeof(png));
	png.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&png, path.c_str())) {
		*error = "cannot read " + path + ": " + png.message;
		return image;
	}
	png.format = PNG_FORMAT_RGB;
	std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
	if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
		*error = "cannot decode " + path + ": " + png.message;
		png_image_free(&png);
		return image;
	}
	image.width = int(png.width);
	image.height = int(png.height);
	image.pixels.resize(size_t(image.width) * size_t(image.height));
	for (size_t i = 0; i < image.pixels.size(); i++)
		image.pixels[i] =
			uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
	png_image_free(&png);
	return image;
}

// What the X server holds in the window, the whole of it (the server's
// screen is 24 bits deep in 32-bit pixels, as the test's Xvfb has it); empty
// with `error` set when it will not say.
inline WindowImage CaptureXWindow(
	xcb_connection_t* connection, xcb_window_t window, std::string* error)
{
	WindowImage image;
	xcb_get_geometry_reply_t* geometry =
		xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
	if (geometry == nullptr) {
		*error = "no such window " + std::to_string(window);
		return image;
	}
	const int width = geometry->width, height = geometry->height;
	free(geometry);
	xcb_generic_error_t* refused = nullptr;
	xcb_get_image_reply_t* reply = xcb_get_image_reply(connection,
		xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width),
			uint16_t(height), ~0u),
		&refused);
	if (reply == nullptr) {
		*error = "GetImage refused (error "
			+ std::to_string(refused != nullptr ? refused->error_code : 0) + ")";
		free(refused);
		return image;
	}
	const size_t count = size_t(width) * size_t(height);
	if (size_t(xcb_get_image_data_length(reply)) < count * 4) {
		*error = "GetImage gave " + std::to_string(xcb_get_image_data_length(reply)) + " bytes for "
			+ std::to_string(width) + "x" + std::to_string(height);
		free(reply);
		return image;
	}
	image.width = width;
	image.height = height;
	image.pixels.resize(count);
	const uint8_t* data = xcb_get_image_data(reply);
	for (size_t i = 0; i < count; i++) {
		uint32_t word;
		memcpy(&word, data + 4 * i, 4);
		image.pixels[i] = word & 0xffffff;
	}
	free(reply);
	return image;
}

// Where two images differ, for a failure message ("" when they do not).
inline std::string Difference(const WindowImage& expected, const WindowImage& actual)
{
	std::ostringstream out;
	if (expected.width != actual.width || expected.height != actual.height) {
		out << "sizes differ: " << expected.width << "x" << expected.height << " against "
			<< actual.width << "x" << actual.height;
		return out.str();
	}
	int differing = 0, firstX = -1, firstY = -1, lastY = -1;
	for (int y = 0; y < expected.height; y++) {
		for (int x = 0; x < expected.width; x++) {
			if (expected.At(x, y) == actual.At(x, y))
				continue;
			if (differing++ == 0) {
				firstX = x;
				firstY = y;
			}
			lastY = y;
		}
	}
	if (differing == 0)
		return std::string();
	out << differing << " pixels differ, in rows " << firstY << " to " << lastY << "; first at ("
		<< firstX << ", " << firstY << "): " << std::hex << expected.At(firstX, firstY)
		<< " expected, " << actual.At(firstX, firstY);
	return out.str();
}

} // namespace tvk

#endif
