// SPDX-License-Identifier: MIT
// What a piece of code writes to standard output or error, for tests.
#ifndef TVK_TESTS_CAPTURE_H
#define TVK_TESTS_CAPTURE_H

#include <cstdio>
#include <string>

#include <unistd.h>

namespace tvk {

// Runs fn with `stream` (stdout or stderr) sent to a file, and returns what
// it wrote.
template <typename Fn>
std::string Capture(FILE* stream, Fn fn)
{
	fflush(stream);
	const int target = fileno(stream);
	FILE* file = tmpfile();
	int saved = dup(target);
	dup2(fileno(file), target);
	fn();
	fflush(stream);
	dup2(saved, target);
	close(saved);
	std::string text;
	rewind(file);
	char buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
		text.append(buffer, got);
	fclose(file);
	return text;
}

} // namespace tvk

#endif
