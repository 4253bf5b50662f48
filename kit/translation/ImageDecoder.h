// Turning the bytes of a probed image file into a B_RGB32 bitmap through
// SDL_image's decoders (libpng's own reader for PNG).
#ifndef KIT_IMAGE_DECODER_H
#define KIT_IMAGE_DECODER_H

#include <SupportDefs.h>

#include <string>
#include <vector>

#include "translation/ImageProbe.h"

class BBitmap;

namespace kit {

// Decodes bytes as the given format into a new, valid B_RGB32 bitmap, or
// returns nullptr and says why in error. Safe to call from any thread.
BBitmap* DecodeImage(const std::vector<uint8>& bytes, ImageFormat format,
	std::string* error);

} // namespace kit

#endif
