// SPDX-License-Identifier: MIT
#include "translation/translator/Sandbox.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kit {

namespace {

// Enough address space for the largest image the kit makes decoded twice
// (the decoder's own surface and the pixels sent back, 256 MiB each), its
// file mapped in, and the libraries.
constexpr rlim_t kAddressSpaceBytes = rlim_t(1280) << 20;
// The program gives up after its own, shorter timeout; this only ends a
// translator whose program is no longer waiting for it.
constexpr rlim_t kCpuSeconds = 20;
constexpr rlim_t kOpenFiles = 16;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

void SetLimit(int resource, rlim_t value)
{
	struct rlimit limit = {value, value};
	setrlimit(resource, &limit);
}

void LimitResources()
{
	// A crash leaves no core file behind in the program's directory.
	SetLimit(RLIMIT_CORE, 0);
	prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
	// The sanitizers reserve terabytes of address space for their shadow.
	if (!kSanitized)
		SetLimit(RLIMIT_AS, kAddressSpaceBytes);
	struct rlimit cpu = {kCpuSeconds, kCpuSeconds + 1};
	setrlimit(RLIMIT_CPU, &cpu);
	SetLimit(RLIMIT_NOFILE, kOpenFiles);
	SetLimit(RLIMIT_NPROC, 0);
}

// An empty tmpfs, read-only, becomes the root of the translator's own
// mount namespace, and the old root is let go: no path names anything of
// the system's any more, whatever the call that takes it (the filter can
// tell a call's flags, never the path it points at).
bool EnterEmptyRoot()
{
	if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
		return false;
	int fs = fsopen("tmpfs", FSOPEN_CLOEXEC);
	if (fs < 0)
		return false;
	const unsigned int attributes =
		MOUNT_ATTR_RDONLY | MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV | MOUNT_ATTR_NOEXEC;
	bool made = fsconfig(fs, FSCONFIG_SET_STRING, "size", "4k", 0) == 0
		&& fsconfig(fs, FSCONFIG_SET_STRING, "nr_inodes", "2", 0) == 0
		&& fsconfig(fs, FSCONFIG_SET_STRING, "mode", "0555", 0) == 0
		&& fsconfig(fs, FSCONFIG_CMD_CREATE, nullptr, nullptr, 0) == 0;
	int root = made ? fsmount(fs, FSMOUNT_CLOEXEC, attributes) : -1;
	close(fs);
	if (root < 0)
		return false;
	// Mounted over the old root, and entered through its own descriptor
	// (a lookup of "/" would still find the old one): pivoting puts the
	// old root under the new, at the same place, whence it is detached.
	bool entered = move_mount(root, "", AT_FDCWD, "/", MOVE_MOUNT_F_EMPTY_PATH) == 0
		&& fchdir(root) == 0 && syscall(SYS_pivot_root, ".", ".") == 0
		&& umount2(".", MNT_DETACH) == 0 && chdir("/") == 0;
	close(root);
	return entered;
}

// Fresh namespaces leave the translator no network, no view of the
// program's IPC objects and no file system even if the filter had a hole.
// Unprivileged user namespaces may be disabled, and root may make the
// others without one.
void EnterNamespaces()
{
	const int others = CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWIPC | CLONE_NEWUTS;
	if (unshare(CLONE_NEWUSER | others) == 0 || unshare(others) == 0)
		EnterEmptyRoot();
}

// The file system rights Landlock knows at each version of its interface:
// the first thirteen, then linking across folders (2), truncating (3) and
// device ioctls (5). Every one is handled and none granted.
uint64_t LandlockRights(long version)
{
	uint64_t rights = (uint64_t(1) << 13) - 1;
	if (version >= 2)
		rights |= uint64_t(1) << 13;
	if (version >= 3)
		rights |= uint64_t(1) << 14;
	if (version >= 5)
		rights |= uint64_t(1) << 15;
	return rights;
}

// A Landlock ruleset that grants nothing: no file or folder can be opened,
// made or removed, not even the empty root; and where the namespaces could
// not be made, none of the system's either. Kernels without Landlock go on
// without it.
void EnterLandlock()
{
	long version =
		syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
	if (version < 1)
		return;
	struct landlock_ruleset_attr attributes = {};
	attributes.handled_access_fs = LandlockRights(version);
	long ruleset = syscall(SYS_landlock_create_ruleset, &attributes, sizeof(attributes), 0);
	if (ruleset < 0)
		return;
	syscall(SYS_landlock_restrict_self, int(ruleset), 0);
	close(int(ruleset));
}

// What decoding needs once the libraries are loaded, whatever the
// arguments: memory, the socket it was given and the image that comes on
// it, the memfd it answers with, and its end.
const int kDecodingCalls[] = {
	SCMP_SYS(read),
	SCMP_SYS(pread64),
	SCMP_SYS(write),
	SCMP_SYS(writev),
	SCMP_SYS(lseek),
	SCMP_SYS(close),
	SCMP_SYS(fstat),
	SCMP_SYS(sendmsg),
	SCMP_SYS(sendto),
	SCMP_SYS(recvmsg),
	SCMP_SYS(recvfrom),
	SCMP_SYS(brk),
	SCMP_SYS(munmap),
	SCMP_SYS(mremap),
	SCMP_SYS(madvise),
	SCMP_SYS(memfd_create),
	SCMP_SYS(ftruncate),
	SCMP_SYS(futex),
	SCMP_SYS(clock_gettime),
	SCMP_SYS(gettimeofday),
	SCMP_SYS(getpid),
	SCMP_SYS(gettid),
	SCMP_SYS(rt_sigreturn),
	SCMP_SYS(rt_sigprocmask),
	SCMP_SYS(exit),
	SCMP_SYS(exit_group),
};

// The sanitizers' runtime checks whether memory is readable by writing
// it into a pipe, and its threads yield and sleep.
const int kSanitizerCalls[] = {
	SCMP_SYS(pipe2),
	SCMP_SYS(pipe),
	SCMP_SYS(sched_yield),
	SCMP_SYS(nanosleep),
	SCMP_SYS(clock_nanosleep),
	SCMP_SYS(getrusage),
	SCMP_SYS(sigaltstack),
};

// Every call but those kills the process; a few more are allowed with
// some arguments only.
bool LoadFilter(std::string* error)
{
	scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
	if (filter == nullptr) {
		*error = "cannot make the system call filter";
		return false;
	}
	int result = 0;
	for (int call : kDecodingCalls)
		result = result != 0 ? result : seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
	for (int call : kSanitizerCalls) {
		if (kSanitized && result == 0)
			result = seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
	}
	// fcntl only to seal the answer and read its seals back; fstat through
	// fstatat only on a descriptor, never a path.
	for (int command : {F_ADD_SEALS, F_GET_SEALS, F_GETFL, F_GETFD}) {
		if (result == 0) {
			result = seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(fcntl), 1,
				SCMP_A1(SCMP_CMP_EQ, scmp_datum_t(command)));
		}
	}
	// Memory, but never executable: every library is loaded already, so
	// code that turns bytes into instructions is an image taking over.
	for (int call : {SCMP_SYS(mmap), SCMP_SYS(mprotect)}) {
		if (result == 0) {
			result = seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1,
				SCMP_A2(SCMP_CMP_MASKED_EQ, scmp_datum_t(PROT_EXEC), 0));
		}
	}
	if (result == 0) {
		result = seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1,
			SCMP_A3(SCMP_CMP_EQ, scmp_datum_t(AT_EMPTY_PATH)));
	}
	if (result == 0)
		result = seccomp_load(filter);
	seccomp_release(filter);
	if (result != 0) {
		*error = std::string("cannot load the system call filter: ") + std::strerror(-result);
		return false;
	}
	return true;
}

} // namespace

bool EnterWalls(std::string* error)
{
	// Namespaces first: a process limit of none may keep the kernel from
	// making them.
	EnterNamespaces();
	LimitResources();
	if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
		*error = std::string("cannot give up new privileges: ") + std::strerror(errno);
		return false;
	}
	EnterLandlock();
	return true;
}

bool EnterSandbox(std::string* error)
{
	return EnterWalls(error) && LoadFilter(error);
}

} // namespace kit
