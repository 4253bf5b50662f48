// SPDX-License-Identifier: MIT
// The face the rasteriser draws a BFont in.
#ifndef KIT_INTERFACE_FONT_FACE_H
#define KIT_INTERFACE_FONT_FACE_H

#include <Font.h>

namespace kit {

class Font;

// Null when the system has no font at all.
Font* FaceOf(const BFont& font);

} // namespace kit

#endif
