// SPDX-License-Identifier: MIT
// Turning the bytes of a probed image file into B_RGB32 pixels: libpng's own
// reader for PNG, giflib for GIF, SDL_image for the rest. Only the translator
// process (and the fuzz targets) link this; programs never decode in their
// own address space.
#ifndef KIT_IMAGE_DECODER_H
#define KIT_IMAGE_DECODER_H

#include <SupportDefs.h>

#include <cstddef>
#include <string>

#include "translation/ImageProbe.h"

namespace kit {

// Where the decoded pixels go. The decoder asks once, when it knows the
// size, and then writes every row: 0xAARRGGBB words in host order, alpha
// always 0xff.
class PixelTarget {
public:
	virtual ~PixelTarget() = default;
	// Memory for height rows of *bytesPerRow bytes (at least width * 4),
	// or nullptr when there is none.
	virtual uint8* Allocate(int32 width, int32 height, size_t* bytesPerRow) = 0;
};

// Sets up every decoder's libraries and lazily built state, so that
// decoding afterwards needs no new file, library or system facility.
void PrepareDecoders();

// Decodes data as the given format into target. Returns false and says why
// in error when the image cannot be decoded whole.
bool DecodeImage(
	const uint8* data, size_t size, ImageFormat format, PixelTarget* target, std::string* error);

} // namespace kit

#endif
