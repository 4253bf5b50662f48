// SPDX-License-Identifier: MIT
// logo_decode [--rounds N] FILE: what decoding an image through the
// kit's translator costs the program, as BTranslationUtils::GetBitmap
// returns. First with no BApplication, so that every call starts a
// translator of its own, then with one, so that each call finds a spare
// started ahead (given time to load, as the launcher's welcome alert gives
// it; a program's first spare comes with its first window, and this one
// shows none, so an image decoded before the timed ones leaves the spare
// the first of them finds). Prints one line: fresh_ms and spare_ms (medians), and
// translator_peak_kb (the largest peak resident memory of any translator).

#include <Application.h>
#include <Bitmap.h>
#include <TranslationUtils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

double TimeOne(const char* path, bool* decoded)
{
	auto start = std::chrono::steady_clock::now();
	BBitmap* bitmap = BTranslationUtils::GetBitmap(path);
	double ms =
		std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
	*decoded = *decoded && bitmap != nullptr;
	delete bitmap;
	return ms;
}

double Median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
	int rounds = 21;
	const char* path = nullptr;
	for (int i = 1; i < argc; i++) {
		if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
			rounds = std::max(1, std::atoi(argv[++i]));
		else
			path = argv[i];
	}
	if (path == nullptr) {
		std::fprintf(stderr, "usage: logo_decode [--rounds N] FILE\n");
		return 2;
	}

	bool decoded = true;
	std::vector<double> fresh;
	for (int i = 0; i < rounds; i++)
		fresh.push_back(TimeOne(path, &decoded));
	std::vector<double> spare;
	{
		BApplication app("application/x-vnd.tvk-logo-decode");
		bool ignored = true;
		TimeOne(path, &ignored);
		for (int i = 0; i < rounds; i++) {
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
			spare.push_back(TimeOne(path, &decoded));
		}
	}
	if (!decoded) {
		std::fprintf(stderr, "logo_decode: %s did not decode\n", path);
		return 1;
	}
	struct rusage children;
	getrusage(RUSAGE_CHILDREN, &children);
	std::printf("fresh_ms=%.3f spare_ms=%.3f translator_peak_kb=%ld\n", Median(fresh),
		Median(spare), children.ru_maxrss);
	return 0;
}
