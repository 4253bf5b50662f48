// SPDX-License-Identifier: MIT
// An image's way through a translator: into a sealed memfd, to the spare
// or a translator of its own, and back as a checked bitmap.
#include "translation/Translator.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <Bitmap.h>

#include "translation/SpareTranslator.h"
#include "translation/TranslatorProcess.h"

namespace kit {

namespace {

int TimeoutMs()
{
	const char* chosen = std::getenv("KIT_TRANSLATOR_TIMEOUT_MS");
	int ms = chosen != nullptr ? std::atoi(chosen) : 0;
	return ms > 0 ? ms : kTranslatorTimeoutMs;
}

// The image as a memfd sealed against change: the translator maps it, and
// nothing it does can change the bytes under the program.
Fd ImageMemfd(const std::vector<uint8>& bytes, std::string* error)
{
	Fd fd(memfd_create("kit-image", MFD_CLOEXEC | MFD_ALLOW_SEALING));
	if (fd.Get() < 0) {
		*error = SystemError("cannot make memory for the image");
		return Fd();
	}
	size_t done = 0;
	while (done < bytes.size()) {
		ssize_t wrote = write(fd.Get(), bytes.data() + done, bytes.size() - done);
		if (wrote < 0 && errno == EINTR)
			continue;
		if (wrote <= 0) {
			*error = SystemError("cannot copy the image for the translator");
			return Fd();
		}
		done += size_t(wrote);
	}
	const int seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
	if (fcntl(fd.Get(), F_ADD_SEALS, seals) != 0) {
		*error = SystemError("cannot seal the image");
		return Fd();
	}
	return fd;
}

} // namespace

BBitmap* TranslateImage(const std::vector<uint8>& bytes, ImageFormat format, std::string* error)
{
	Fd image = ImageMemfd(bytes, error);
	if (image.Get() < 0)
		return nullptr;
	Launch launch = CurrentLaunch();
	Running translator;
	bool spare = TakeSpare(launch.path, &translator);
	// A spare that died while it waited is replaced by a fresh translator.
	if (spare && !SendRequest(translator.socket.Get(), image.Get(), format, error)) {
		End(&translator);
		spare = false;
	}
	if (!spare
		&& (!Start(launch, &translator, error)
			|| !SendRequest(translator.socket.Get(), image.Get(), format, error))) {
		End(&translator);
		return nullptr;
	}
	image.Reset();

	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs());
	BBitmap* bitmap = ReceiveBitmap(translator.socket.Get(), deadline, error);
	Finish(&translator, std::move(launch));
	return bitmap;
}

} // namespace kit
