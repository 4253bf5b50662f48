// SPDX-License-Identifier: MIT
#ifndef KIT_RESOURCES_RESOURCE_FORMAT_H
#define KIT_RESOURCES_RESOURCE_FORMAT_H

// How an executable carries its resources.
//
// The resources live in an ELF section named "be_resources". The name is a
// C identifier on purpose: the linker then defines __start_be_resources and
// __stop_be_resources, so a program can find its own resources in memory.
//
// The section holds one or more blocks, each starting on a 4-byte boundary;
// zero bytes between and after blocks are padding (the linker aligns what
// different object files put into the section). All numbers are unsigned
// 32-bit little-endian unless said otherwise.
//
//   block header, 16 bytes
//     magic        the bytes "BRSC"
//     version      1
//     count        number of entries that follow
//     size         size of the whole block in bytes, header included
//   entry, count times
//     type         four-character type code as a number, e.g. 'MIMS'
//     id           resource id, signed
//     name size    bytes of the name, no terminating NUL
//     data size    bytes of the data
//     name         name size bytes (UTF-8)
//     data         data size bytes
//     padding      zero bytes up to the next 4-byte boundary
//
// String data ('CSTR', 'MIMS') keeps its terminating NUL, as string
// attributes do on BeOS. Integer data is little-endian.
//
// kit/resources/Resources.cmake writes the blocks; kit/tools/kit-listres.cpp
// reads them.

#include <cstdint>

namespace kit::resources {

inline constexpr char kSectionName[] = "be_resources";
inline constexpr char kMagic[4] = {'B', 'R', 'S', 'C'};
inline constexpr uint32_t kVersion = 1;
inline constexpr uint32_t kBlockHeaderSize = 16;
inline constexpr uint32_t kEntryHeaderSize = 16;
inline constexpr uint32_t kAlignment = 4;

inline constexpr uint32_t kStringType = 0x43535452; // 'CSTR'
inline constexpr uint32_t kMimeStringType = 0x4D494D53; // 'MIMS'
inline constexpr uint32_t kInt32Type = 0x4C4F4E47; // 'LONG'

} // namespace kit::resources

#endif
