// SPDX-License-Identifier: MIT
// sandbox-probe CALL: enters the translator's sandbox exactly as
// kit-translator does, then makes one system call. "none" makes only the
// calls decoding needs and exits 0; any other CALL is one the sandbox must
// end the process for (SIGSYS).

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "translation/translator/Sandbox.h"

int main(int argc, char** argv)
{
	if (argc != 2)
		return 2;
	std::string call = argv[1];
	std::string error;
	if (!kit::EnterSandbox(&error)) {
		std::fprintf(stderr, "sandbox-probe: %s\n", error.c_str());
		return 3;
	}
	if (call == "none") {
		// What a decode does: memory, a memfd, sealing it.
		void* memory =
			mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		int fd = memfd_create("probe", MFD_ALLOW_SEALING);
		bool good = memory != MAP_FAILED && fd >= 0 && ftruncate(fd, 4096) == 0
			&& fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) == 0;
		_exit(good ? 0 : 4);
	}
	// Raw system calls: the C library may make another call than the one
	// named (openat for open), and each is to be tried as it is.
	if (call == "open")
		syscall(SYS_openat, AT_FDCWD, "/etc/passwd", O_RDONLY);
	else if (call == "open-for-writing")
		syscall(SYS_openat, AT_FDCWD, "/tmp/sandbox-probe-escaped", O_WRONLY | O_CREAT, 0600);
	else if (call == "stat-a-path")
		syscall(SYS_newfstatat, AT_FDCWD, "/etc/passwd", nullptr, 0);
	else if (call == "socket")
		syscall(SYS_socket, AF_INET, SOCK_STREAM, 0);
	else if (call == "execve") {
		const char* args[] = {"/bin/true", nullptr};
		syscall(SYS_execve, "/bin/true", args, nullptr);
	} else if (call == "fork")
		syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
	else if (call == "ptrace")
		syscall(SYS_ptrace, 0, 0, 0, 0);
	else if (call == "fcntl-dup")
		syscall(SYS_fcntl, 0, F_DUPFD, 10);
	else
		return 2;
	// Still here: the call was allowed.
	_exit(5);
}
