// What a program and its image translator say to each other. The program
// starts kit-translator with the format's name as its only argument, the
// image's bytes as standard input (a sealed memfd) and one end of a
// SOCK_SEQPACKET socket pair as kTranslatorSocketFd. The translator answers
// with a single TranslatorReply; when it decoded the image, the reply carries
// one descriptor: a memfd sealed against writing, growing and shrinking that
// holds height rows of bytesPerRow bytes of B_RGB32 pixels.
//
// The program trusts none of it: a translator decodes hostile bytes and may
// have been taken over by them.
#ifndef KIT_TRANSLATOR_PROTOCOL_H
#define KIT_TRANSLATOR_PROTOCOL_H

#include <SupportDefs.h>

namespace kit {

constexpr int kTranslatorSocketFd = 3;
constexpr uint32 kTranslatorReplyMagic = 0x4b545231;  // "KTR1"
// A row may be longer than its pixels by less than this, for alignment.
constexpr uint64 kMaxRowPadding = 64;

enum TranslatorStatus : uint32 {
	kTranslatorDecoded = 0,
	kTranslatorRefused = 1,
};

struct TranslatorReply {
	uint32 magic;
	uint32 status;
	uint32 width;
	uint32 height;
	uint64 bytesPerRow;
	char message[112];  // why the image was refused, NUL-terminated
};

static_assert(sizeof(TranslatorReply) == 136, "the reply's layout is fixed");

} // namespace kit

#endif
