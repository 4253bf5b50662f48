// SPDX-License-Identifier: MIT
// Libraries the kit loads only when a program needs them: its own parts that
// live in files of their own beside libbe (adapters, backends, helpers), and
// system libraries a backend can do without. One way to load them all.
#ifndef KIT_SUPPORT_MODULES_H
#define KIT_SUPPORT_MODULES_H

#include <string>

namespace kit {

// The directory libbe was loaded from, where the kit's modules lie.
std::string KitDirectory();

// A shared library opened for the functions in it. It is never closed, so a
// function found in it stays good until the program ends.
class Library {
public:
	// `path` as dlopen takes it: a file, or a system library's soname.
	explicit Library(const std::string& path);
	// The kit's module `file`, from KitDirectory().
	static Library Module(const char* file);

	bool Loaded() const { return fHandle != nullptr; }
	// Why it did not load, or why the latest Find found nothing.
	const std::string& Error() const { return fError; }

	// The function `name` into `*function` (a pointer to a function of the
	// type it has); false, and *function null, when it is not there.
	template <typename FunctionPointer>
	bool Find(const char* name, FunctionPointer* function)
	{
		*function = reinterpret_cast<FunctionPointer>(Symbol(name));
		return *function != nullptr;
	}

private:
	void* Symbol(const char* name);

	std::string fPath;
	void* fHandle = nullptr;
	std::string fError;
};

// The function `name` of the kit's module `file`; null and why when either
// is missing.
template <typename FunctionPointer>
FunctionPointer ModuleFunction(const char* file, const char* name, std::string* error)
{
	Library module = Library::Module(file);
	FunctionPointer function = nullptr;
	if (!module.Find(name, &function))
		*error = module.Error();
	return function;
}

} // namespace kit

#endif
