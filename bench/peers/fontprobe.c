// SPDX-License-Identifier: MIT
/* How long font discovery takes: fontconfig's start (configuration and font
 * caches) and the two matches the kit asks for, as the kit makes them. */
#include <fontconfig/fontconfig.h>

#include <stdio.h>
#include <time.h>

static double Now(void)
{
	struct timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int Match(FcConfig* config, const char* name)
{
	FcPattern* pattern = FcNameParse((const FcChar8*)name);
	FcConfigSubstitute(config, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result;
	FcPattern* match = FcFontMatch(config, pattern, &result);
	FcPatternDestroy(pattern);
	if (match == NULL)
		return 0;
	FcPatternDestroy(match);
	return 1;
}

int main(void)
{
	double start = Now();
	FcConfig* config = FcInitLoadConfigAndFonts();
	double loaded = Now();
	if (config == NULL || !Match(config, "Helvetica") || !Match(config, "Helvetica:bold"))
		return 1;
	double matched = Now();
	printf("fc_init_ms=%.3f fc_match_ms=%.3f\n", loaded - start, matched - loaded);
	return 0;
}
