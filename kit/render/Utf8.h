// SPDX-License-Identifier: MIT
// UTF-8 as the kit's texts are: how long the sequence a lead byte starts is.
#ifndef KIT_RENDER_UTF8_H
#define KIT_RENDER_UTF8_H

#include <cstddef>

namespace kit {

// 1 to 4, or 0 for a byte that starts no sequence (a continuation byte, or
// one UTF-8 never uses).
inline size_t Utf8SequenceLength(unsigned char lead)
{
	if (lead < 0x80)
		return 1;
	if ((lead & 0xe0) == 0xc0)
		return 2;
	if ((lead & 0xf0) == 0xe0)
		return 3;
	if ((lead & 0xf8) == 0xf0)
		return 4;
	return 0;
}

} // namespace kit

#endif
