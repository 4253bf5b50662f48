// SPDX-License-Identifier: MIT
#include <TranslationUtils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <Bitmap.h>

#include "translation/ImageFile.h"
#include "translation/ImageProbe.h"
#include "translation/Translator.h"

namespace {

// Callers of GetBitmap expect silence on failure (a missing image is
// normal), so the reason is only told when KIT_DEBUG=1 asks for it.
void ReportFailure(const char* path, const std::string& error)
{
	const char* debug = std::getenv("KIT_DEBUG");
	if (debug == nullptr || std::strcmp(debug, "1") != 0)
		return;
	std::fprintf(stderr, "GetBitmap(\"%s\"): %s\n", path != nullptr ? path : "", error.c_str());
}

BBitmap* LoadBitmap(const char* path, std::string* error)
{
	std::vector<uint8> bytes;
	if (!kit::ReadImageFile(path, &bytes, error))
		return nullptr;
	kit::ImageHeader header;
	if (!kit::ProbeImage(bytes.data(), bytes.size(), &header, error))
		return nullptr;
	return kit::TranslateImage(bytes, header.format, error);
}

} // namespace

// The roster is not used: the translator is always the kit's own (BMP, PNG,
// JPEG, TGA and GIF's first frame), the format chosen by the file's content.
BBitmap* BTranslationUtils::GetBitmap(const char* path, BTranslatorRoster*)
{
	std::string error;
	BBitmap* bitmap = LoadBitmap(path, &error);
	if (bitmap == nullptr)
		ReportFailure(path, error);
	return bitmap;
}
