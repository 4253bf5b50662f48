// SPDX-License-Identifier: MIT
// Reading an image file into memory without ever blocking or reading without
// end: only regular files are read, and only up to a size cap.
#ifndef KIT_IMAGE_FILE_H
#define KIT_IMAGE_FILE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace kit {

// Files bigger than this are refused rather than read.
constexpr int64 kMaxImageFileBytes = int64(256) << 20;

// Reads the whole regular file at path into bytes. On failure returns false
// and says why in error; a FIFO, device, directory or socket is refused
// without being read, so a path naming one never blocks the caller.
bool ReadImageFile(const char* path, std::vector<uint8>* bytes, std::string* error);

} // namespace kit

#endif
