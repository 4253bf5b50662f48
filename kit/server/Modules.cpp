// SPDX-License-Identifier: MIT
#include "server/Modules.h"

#include <dlfcn.h>

namespace kit {

// Asks the dynamic linker which file holds KitDirectory's own address, and loads modules from that
// file's directory.
std::string KitDirectory()
{
	Dl_info info;
	if (dladdr(reinterpret_cast<void*>(&KitDirectory), &info) == 0 || info.dli_fname == nullptr)
		return ".";
	const std::string path = info.dli_fname;
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? "." : path.substr(0, slash);
}

void* LoadModuleSymbol(const char* file, const char* symbol, std::string* error)
{
	const std::string path = KitDirectory() + "/" + file;
	// RTLD_NOW makes an unresolved symbol fail here, not at a later call; RTLD_LOCAL keeps the
	// module's symbols from libraries loaded afterwards.
	void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (module == nullptr) {
		const char* why = dlerror();
		*error = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
		return nullptr;
	}
	void* found = dlsym(module, symbol);
	if (found == nullptr) {
		*error = path + " has no " + symbol;
		return nullptr;
	}
	return found;
}

} // namespace kit
