// SPDX-License-Identifier: MIT
#ifndef _TRANSLATION_UTILS_H
#define _TRANSLATION_UTILS_H

#include <SupportDefs.h>

class BBitmap;
class BTranslatorRoster;

class BTranslationUtils {
public:
	// Decodes the image file at path into a new B_RGB32 bitmap that the caller
	// owns, or returns NULL. A roster of NULL means the default decoders.
	static BBitmap* GetBitmap(const char* path, BTranslatorRoster* roster = NULL);

private:
	BTranslationUtils() = delete;
};

#endif
