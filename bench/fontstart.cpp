// SPDX-License-Identifier: MIT
// How long the kit takes to find and open its two faces, as a program's
// first text does it: from its font cache when an earlier start left one
// that still holds, through fontconfig otherwise (XDG_CACHE_HOME=/dev/null
// leaves it no cache). Prints font_start_ms.
#include "render/Font.h"

#include <cstdio>
#include <ctime>

static double Now()
{
	struct timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main()
{
	const double start = Now();
	kit::Font* regular = kit::Font::Get(false);
	kit::Font* bold = kit::Font::Get(true);
	const double done = Now();
	if (regular == nullptr || bold == nullptr)
		return 1;
	printf("font_start_ms=%.3f\n", done - start);
	return 0;
}
