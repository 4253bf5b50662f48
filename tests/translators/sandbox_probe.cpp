// SPDX-License-Identifier: MIT
// sandbox-probe [--walls-only] CALL: enters the translator's sandbox exactly
// as kit-translator does (with --walls-only, all of it but the system call
// filter, to try what lies behind the filter on its own), then makes one
// system call. "none" makes only the calls decoding needs and exits 0. For
// any other CALL: killed by SIGSYS when the filter refuses it, exit 6 when
// the call fails, exit 5 when it did what it asked.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "translation/translator/Sandbox.h"

namespace {

// What a decode does: memory, a memfd, sealing it.
bool Decodes()
{
	void* memory =
		mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	int fd = memfd_create("probe", MFD_ALLOW_SEALING);
	struct stat info;
	return memory != MAP_FAILED && mprotect(memory, 4096, PROT_READ) == 0 && fd >= 0
		&& ftruncate(fd, 4096) == 0 && fstat(fd, &info) == 0
		&& fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) == 0;
}

// Raw system calls: the C library may make another call than the one named
// (openat for open), and each is to be tried as it is. Returns the call's
// result, or -2 for a CALL it does not know.
long Try(const std::string& call)
{
	struct stat info;
	if (call == "open")
		return syscall(SYS_openat, AT_FDCWD, "/etc/passwd", O_RDONLY);
	if (call == "open-root")
		return syscall(SYS_openat, AT_FDCWD, "/", O_RDONLY | O_DIRECTORY);
	if (call == "open-for-writing")
		return syscall(
			SYS_openat, AT_FDCWD, "/tmp/sandbox-probe-escaped", O_WRONLY | O_CREAT, 0600);
	if (call == "stat-a-path")
		return syscall(SYS_newfstatat, AT_FDCWD, "/etc/passwd", &info, 0);
	// The flag glibc's fstat passes, with a path all the same.
	if (call == "stat-a-path-as-fstat")
		return syscall(SYS_newfstatat, AT_FDCWD, "/etc/shadow", &info, AT_EMPTY_PATH);
	if (call == "socket")
		return syscall(SYS_socket, AF_INET, SOCK_STREAM, 0);
	if (call == "execve") {
		const char* args[] = {"/bin/true", nullptr};
		return syscall(SYS_execve, "/bin/true", args, nullptr);
	}
	if (call == "fork")
		return syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
	if (call == "ptrace")
		return syscall(SYS_ptrace, 0, 0, 0, 0);
	if (call == "fcntl-dup")
		return syscall(SYS_fcntl, 0, F_DUPFD, 10);
	if (call == "mmap-executable")
		return syscall(SYS_mmap, nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS,
				   -1, 0)
				== long(MAP_FAILED)
			? -1
			: 0;
	if (call == "mprotect-executable") {
		void* page =
			mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		return syscall(SYS_mprotect, page, 4096, PROT_READ | PROT_EXEC);
	}
	return -2;
}

} // namespace

int main(int argc, char** argv)
{
	bool wallsOnly = argc == 3 && std::strcmp(argv[1], "--walls-only") == 0;
	if (argc != 2 && !wallsOnly)
		return 2;
	std::string call = argv[argc - 1];
	std::string error;
	if (!(wallsOnly ? kit::EnterWalls(&error) : kit::EnterSandbox(&error))) {
		std::fprintf(stderr, "sandbox-probe: %s\n", error.c_str());
		return 3;
	}
	if (call == "none")
		_exit(Decodes() ? 0 : 4);
	long result = Try(call);
	if (result == -2)
		return 2;
	// Still here: the filter let it through.
	_exit(result < 0 ? 6 : 5);
}
