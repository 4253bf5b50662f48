// SPDX-License-Identifier: MIT
// One translator process: which program it is, starting it with its socket,
// handing it the image, and killing and reaping it.
#ifndef KIT_TRANSLATOR_PROCESS_H
#define KIT_TRANSLATOR_PROCESS_H

#include <string>
#include <vector>

#include <sys/types.h>

#include "translation/Descriptors.h"
#include "translation/ImageProbe.h"

namespace kit {

// What a translator is started with, read from the environment on the
// thread that asks for it: the program may change its environment while a
// housekeeper starts the next spare.
struct Launch {
	std::string path;
	bool debug = false; // its complaints go to the program's stderr
	std::vector<std::string> environment;
};

Launch CurrentLaunch();

// A started translator: its process and the program's end of its socket.
struct Running {
	pid_t pid = -1;
	Fd socket;
	std::string path;
};

bool Start(const Launch& launch, Running* translator, std::string* error);

// Kills the translator whatever it is doing and reaps it.
void End(Running* translator);

// Kills the translator and forgets it, leaving the reaping to the caller;
// returns its pid.
pid_t Kill(Running* translator);

bool SendRequest(int socket, int image, ImageFormat format, std::string* error);

std::string SystemError(const char* what);

} // namespace kit

#endif
