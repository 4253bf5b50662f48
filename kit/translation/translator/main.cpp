// SPDX-License-Identifier: MIT
// kit-translator: decodes one image into B_RGB32 pixels for the program
// that started it (TranslatorProtocol.h). Started by the kit, one for each
// image, never by hand.

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interface/BitmapLimits.h"
#include "translation/Descriptors.h"
#include "translation/ImageFile.h"
#include "translation/TranslatorProtocol.h"
#include "translation/translator/ImageDecoder.h"
#include "translation/translator/Sandbox.h"

namespace {

using namespace kit;

// The answer's pixels: a memfd that is mapped while the decoder writes it,
// then unmapped and sealed, so the program may read it knowing that nobody
// can change or shorten it under its feet.
class MemfdTarget : public PixelTarget {
public:
	~MemfdTarget() override
	{
		Unmap();
		if (fFd >= 0)
			close(fFd);
	}

	uint8* Allocate(int32 width, int32 height, size_t* bytesPerRow) override
	{
		if (fFd >= 0 || !BitmapSizeAllowed(width, height))
			return nullptr;
		fFd = memfd_create("kit-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
		if (fFd < 0)
			return nullptr;
		fWidth = uint32(width);
		fHeight = uint32(height);
		fBytesPerRow = size_t(width) * 4;
		fLength = fBytesPerRow * size_t(height);
		if (ftruncate(fFd, off_t(fLength)) != 0)
			return nullptr;
		void* map = mmap(nullptr, fLength, PROT_READ | PROT_WRITE, MAP_SHARED, fFd, 0);
		if (map == MAP_FAILED)
			return nullptr;
		fMap = static_cast<uint8*>(map);
		*bytesPerRow = fBytesPerRow;
		return fMap;
	}

	// A writable mapping would keep F_SEAL_WRITE from being added.
	bool Seal()
	{
		Unmap();
		return fFd >= 0
			&& fcntl(fFd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL)
			== 0;
	}

	int Fd() const { return fFd; }
	uint32 Width() const { return fWidth; }
	uint32 Height() const { return fHeight; }
	size_t BytesPerRow() const { return fBytesPerRow; }

private:
	void Unmap()
	{
		if (fMap != nullptr)
			munmap(fMap, fLength);
		fMap = nullptr;
	}

	int fFd = -1;
	uint8* fMap = nullptr;
	size_t fLength = 0;
	uint32 fWidth = 0;
	uint32 fHeight = 0;
	size_t fBytesPerRow = 0;
};

bool Send(const TranslatorReply& reply, int fd)
{
	return SendWithDescriptor(kTranslatorSocketFd, &reply, sizeof(reply), fd, 0);
}

// _exit, not exit: nothing of the process is worth tearing down, and the
// sanitizers' exit-time work (a leak check from a thread of its own) is
// more than the filter allows.
[[noreturn]] void Refuse(const std::string& why)
{
	TranslatorReply reply = {};
	reply.magic = kTranslatorReplyMagic;
	reply.status = kTranslatorRefused;
	std::strncpy(reply.message, why.c_str(), sizeof(reply.message) - 1);
	Send(reply, -1);
	_exit(1);
}

// Waits for the program's request and maps the image it carries. A closed
// socket (the program ended, or no longer wants this translator) ends the
// translator quietly.
const uint8* ReceiveImage(ImageFormat* format, size_t* size)
{
	TranslatorRequest request;
	ReceivedMessage message =
		ReceiveWithDescriptors(kTranslatorSocketFd, &request, sizeof(request), 1, 0);
	if (message.length <= 0)
		_exit(0);
	if (message.length != ssize_t(sizeof(request))
		|| (message.flags & (MSG_TRUNC | MSG_CTRUNC)) != 0
		|| request.magic != kTranslatorRequestMagic || message.fds.size() != 1)
		Refuse("not a request from the kit");
	request.format[sizeof(request.format) - 1] = '\0';
	*format = FormatFromName(request.format);
	if (*format == ImageFormat::Unknown)
		Refuse("no translator for this format");

	// The image's descriptor closes once it is mapped, as message goes.
	int fd = message.fds[0].Get();
	struct stat info;
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0
		|| info.st_size > kMaxImageFileBytes)
		Refuse("no image in the request");
	*size = size_t(info.st_size);
	void* data = mmap(nullptr, *size, PROT_READ, MAP_PRIVATE, fd, 0);
	if (data == MAP_FAILED)
		Refuse(std::string("cannot map the image: ") + std::strerror(errno));
	return static_cast<const uint8*>(data);
}

} // namespace

int main()
{
	// Everything that reads the system is done before the sandbox: loading
	// the libraries, setting up the decoders. The image comes after.
	PrepareDecoders();
	std::string error;
	if (!EnterSandbox(&error))
		Refuse(error);

	ImageFormat format;
	size_t size;
	const uint8* data = ReceiveImage(&format, &size);
	MemfdTarget target;
	if (!DecodeImage(data, size, format, &target, &error))
		Refuse(error);
	if (!target.Seal())
		Refuse(std::string("cannot seal the pixels: ") + std::strerror(errno));

	TranslatorReply reply = {};
	reply.magic = kTranslatorReplyMagic;
	reply.status = kTranslatorDecoded;
	reply.width = target.Width();
	reply.height = target.Height();
	reply.bytesPerRow = target.BytesPerRow();
	_exit(Send(reply, target.Fd()) ? 0 : 1);
}
