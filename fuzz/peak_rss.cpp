// SPDX-License-Identifier: MIT
// peak_rss FILE...: loads each image file through BTranslationUtils::GetBitmap,
// each in a child process of its own, and prints the child's peak resident
// memory, the bitmap's size and the time it took. Built without sanitizers,
// so the figures are those of the real kit.

#include <Bitmap.h>
#include <TranslationUtils.h>

#include <chrono>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int LoadOne(const char* path)
{
	auto start = std::chrono::steady_clock::now();
	BBitmap* bitmap = BTranslationUtils::GetBitmap(path);
	double ms =
		std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
	rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	if (bitmap == nullptr) {
		std::printf("%-40s refused          peak %6.1f MiB  %8.1f ms\n", path,
			usage.ru_maxrss / 1024.0, ms);
		return 1;
	}
	BRect b = bitmap->Bounds();
	std::printf("%-40s %5d x %-5d    peak %6.1f MiB  %8.1f ms  (bitmap %.1f MiB)\n", path,
		b.IntegerWidth() + 1, b.IntegerHeight() + 1, usage.ru_maxrss / 1024.0, ms,
		bitmap->BitsLength() / 1048576.0);
	delete bitmap;
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	for (int i = 1; i < argc; i++) {
		std::fflush(stdout);
		pid_t child = fork();
		if (child == 0) {
			int result = LoadOne(argv[i]);
			std::fflush(stdout);
			_exit(result);
		}
		int status;
		waitpid(child, &status, 0);
		if (!WIFEXITED(status))
			std::printf("%-40s died by signal %d\n", argv[i], WTERMSIG(status));
	}
	return 0;
}
