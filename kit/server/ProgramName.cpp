// SPDX-License-Identifier: MIT
#include "server/ProgramName.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace kit {

// Takes what follows the last slash of the executable's path, else the kernel's comm name without
// its newline, else "kit".
std::string ProgramName()
{
	char path[4096];
	// readlink writes no terminator, so one byte is kept back for it.
	const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length > 0) {
		path[length] = '\0';
		const char* slash = strrchr(path, '/');
		return slash != nullptr ? slash + 1 : path;
	}
	std::string name;
	if (FILE* comm = fopen("/proc/self/comm", "r")) {
		char line[64] = {};
		if (fgets(line, sizeof(line), comm) != nullptr)
			name = line;
		fclose(comm);
	}
	while (!name.empty() && name.back() == '\n')
		name.pop_back();
	return name.empty() ? std::string("kit") : name;
}

} // namespace kit
