// SPDX-License-Identifier: MIT
#include "support/Modules.h"

#include <dlfcn.h>

namespace kit {

// Finds the directory of the library that holds this code by looking up its own address, and opens
// modules from there, keeping the reason for a failure in fError.
std::string KitDirectory()
{
	Dl_info info;
	if (dladdr(reinterpret_cast<void*>(&KitDirectory), &info) == 0 || info.dli_fname == nullptr)
		return ".";
	const std::string path = info.dli_fname;
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? "." : path.substr(0, slash);
}

Library::Library(const std::string& path)
	: fPath(path),
	  fHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
	if (fHandle != nullptr)
		return;
	// dlerror tells of the latest failure, so it is read before any other dl call.
	const char* why = dlerror();
	fError = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
}

Library Library::Module(const char* file)
{
	return Library(KitDirectory() + "/" + file);
}

void* Library::Symbol(const char* name)
{
	if (fHandle == nullptr)
		return nullptr;
	void* found = dlsym(fHandle, name);
	if (found == nullptr)
		fError = fPath + " has no " + name;
	return found;
}

} // namespace kit
