// SPDX-License-Identifier: MIT
// The translator's confinement, entered once its libraries are loaded and
// before it reads a byte of the image: from then on a decoder taken over by
// a hostile file can compute, allocate and answer on the descriptors it was
// given, and nothing else.
#ifndef KIT_TRANSLATOR_SANDBOX_H
#define KIT_TRANSLATOR_SANDBOX_H

#include <string>

namespace kit {

// Moves into fresh user, mount, network, IPC and UTS namespaces with an
// empty root where the kernel allows it, limits memory and CPU time, and
// gives up every file system right through Landlock where the kernel has
// it (going on without what the kernel does not allow), then loads the
// system call filter. Returns false, saying why, only when the filter could
// not be loaded: the caller must then not decode.
bool EnterSandbox(std::string* error);

// Everything EnterSandbox does but load the filter: for the probes that
// try each wall behind it on its own.
bool EnterWalls(std::string* error);

} // namespace kit

#endif
