// SPDX-License-Identifier: MIT
// Recognising an image file by its first bytes and checking the size its
// header declares before any decoder sees it, so that a file claiming to be
// 100000 x 100000 pixels is refused without the decoder allocating for it.
#ifndef KIT_IMAGE_PROBE_H
#define KIT_IMAGE_PROBE_H

#include <SupportDefs.h>

#include <cstddef>
#include <string>

namespace kit {

enum class ImageFormat { Unknown, BMP, PNG, JPEG, TGA, GIF };

struct ImageHeader {
	ImageFormat format = ImageFormat::Unknown;
	int64 width = 0; // as declared, in pixels
	int64 height = 0;
};

// Finds the format from the content (never from a file name) and reads the
// declared size. Returns false, saying why in error, for an unknown format, a
// header too short to hold the size, or a size the kit does not make.
bool ProbeImage(const uint8* data, size_t size, ImageHeader* header, std::string* error);

const char* FormatName(ImageFormat format);

// The format FormatName names, or Unknown.
ImageFormat FormatFromName(const char* name);

} // namespace kit

#endif
