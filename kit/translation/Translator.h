// SPDX-License-Identifier: MIT
// The program's side of image decoding: the bytes go to a kit-translator
// process of their own, and what comes back is checked before it becomes a
// bitmap. A translator that crashes, hangs, lies or is missing costs a
// NULL bitmap within the timeout, and nothing else.
#ifndef KIT_TRANSLATOR_H
#define KIT_TRANSLATOR_H

#include <SupportDefs.h>

#include <chrono>
#include <string>
#include <vector>

#include "translation/ImageProbe.h"

class BBitmap;

namespace kit {

// How long a translator may take, from the request to the answer.
constexpr int kTranslatorTimeoutMs = 10000;

// Decodes bytes, already probed as format, in a translator process. Returns
// a new valid B_RGB32 bitmap, or nullptr saying why in error. Safe to call
// from any thread.
BBitmap* TranslateImage(const std::vector<uint8>& bytes, ImageFormat format, std::string* error);

// Keeps a translator started ahead from now on (the first once the
// application's first window has drawn), and replaces it whenever it was
// used (the replacement ends when no image comes for it for a while), so
// that images do not wait for a process to start; and stops doing so,
// ending the spare. Every BApplication starts it and, at its end, stops it.
// Failures are silent: GetBitmap then starts a translator of its own.
void StartSpareTranslator();
void StopSpareTranslator();

// Reads one answer from a translator's socket, waiting until deadline at
// most, and makes the bitmap it describes; nullptr, saying why, for any
// answer that is not exactly what a translator may send. Every descriptor
// the answer carried is closed.
BBitmap* ReceiveBitmap(
	int socket, std::chrono::steady_clock::time_point deadline, std::string* error);

} // namespace kit

#endif
