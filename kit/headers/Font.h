// SPDX-License-Identifier: MIT
#ifndef _FONT_H
#define _FONT_H

#include <SupportDefs.h>

// In the Be API, the three values add up to the line spacing.
struct font_height {
	float ascent;
	float descent;
	float leading;
};

#endif
