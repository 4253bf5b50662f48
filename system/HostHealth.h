// SPDX-License-Identifier: MIT
// What the host's file system under a volume says of its own health: room
// left, inodes left, and the errors its kernel driver has counted. Read
// only; what cannot be read is told as unknown, with the reason.
#ifndef TVK_SYSTEM_HOST_HEALTH_H
#define TVK_SYSTEM_HOST_HEALTH_H

#include <string>
#include <vector>

namespace tvk {

// The report's lines about the file system that holds the open folder `fd`,
// each without its indentation.
std::vector<std::string> DescribeHostFileSystem(int fd);

// "2.0 KB (2005 bytes)", or "12 bytes" below a kilobyte.
std::string HumanSize(unsigned long long bytes);

} // namespace tvk

#endif
