// SPDX-License-Identifier: MIT
// The translator's confinement, entered once its libraries are loaded and
// before it reads a byte of the image: from then on a decoder taken over by
// a hostile file can compute, allocate and answer on the descriptors it was
// given, and nothing else.
#ifndef KIT_TRANSLATOR_SANDBOX_H
#define KIT_TRANSLATOR_SANDBOX_H

#include <string>

namespace kit {

// Limits memory and CPU time, moves into fresh user, mount, network, IPC and
// UTS namespaces where the kernel allows it (and goes on without them where
// it does not), then loads the system call filter. Returns false, saying
// why, only when the filter could not be loaded: the caller must then not
// decode.
bool EnterSandbox(std::string* error);

} // namespace kit

#endif
