// SPDX-License-Identifier: MIT
// What a program and its image translator say to each other. The program
// starts kit-translator with one end of a SOCK_SEQPACKET socket pair as
// kTranslatorSocketFd (standard input, output and error are /dev/null), and
// may do so before it has an image: the translator loads its libraries,
// enters its sandbox and then waits. The program sends one TranslatorRequest
// carrying one descriptor, a sealed memfd holding the image file's bytes;
// the translator answers with one TranslatorReply and ends. When it decoded
// the image, the reply carries one descriptor: a memfd sealed against
// writing, growing and shrinking that holds height rows of bytesPerRow bytes
// of B_RGB32 pixels. A translator whose socket closes before a request ends.
//
// The program trusts none of the answer: a translator decodes hostile bytes
// and may have been taken over by them.
#ifndef KIT_TRANSLATOR_PROTOCOL_H
#define KIT_TRANSLATOR_PROTOCOL_H

#include <SupportDefs.h>

namespace kit {

constexpr int kTranslatorSocketFd = 3;
constexpr uint32 kTranslatorRequestMagic = 0x4b545131; // "KTQ1"
constexpr uint32 kTranslatorReplyMagic = 0x4b545231; // "KTR1"
// A row may be longer than its pixels by less than this, for alignment.
constexpr uint64 kMaxRowPadding = 64;

enum TranslatorStatus : uint32 {
	kTranslatorDecoded = 0,
	kTranslatorRefused = 1,
};

struct TranslatorRequest {
	uint32 magic;
	char format[12]; // the format's name (FormatName), NUL-terminated
};

struct TranslatorReply {
	uint32 magic;
	uint32 status;
	uint32 width;
	uint32 height;
	uint64 bytesPerRow;
	char message[112]; // why the image was refused, NUL-terminated
};

static_assert(sizeof(TranslatorReply) == 136, "the reply's layout is fixed");

} // namespace kit

#endif
