// SPDX-License-Identifier: MIT
// Screenshots as PNG files.
#ifndef KIT_AUTOMATION_PNG_WRITER_H
#define KIT_AUTOMATION_PNG_WRITER_H

#include "server/Frame.h"

#include <string>

namespace kit {
namespace automation {

// 8-bit RGB; the frame's alpha is dropped. The file at `path` is replaced
// whole once the picture is written, and only when it is absent or a
// regular file; on failure it is left as it was.
bool WritePng(const std::string& path, const Frame& frame, std::string* error);

} // namespace automation
} // namespace kit

#endif
