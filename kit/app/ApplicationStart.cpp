// SPDX-License-Identifier: MIT
#include "app/ApplicationStart.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kit {

namespace {

// Made on first use: registrations come from other files' static
// initialisers, which may run before this file's.
struct StartWork {
	std::mutex mutex;
	std::vector<void (*)()> work;
};

StartWork& Registered()
{
	static StartWork* registered = new StartWork;
	return *registered;
}

} // namespace

void AtApplicationStart(void (*work)())
{
	StartWork& registered = Registered();
	std::lock_guard<std::mutex> lock(registered.mutex);
	if (std::find(registered.work.begin(), registered.work.end(), work) == registered.work.end())
		registered.work.push_back(work);
}

void RunApplicationStart()
{
	std::vector<void (*)()> work;
	{
		StartWork& registered = Registered();
		std::lock_guard<std::mutex> lock(registered.mutex);
		work = registered.work;
	}
	for (void (*each)() : work)
		each();
}

} // namespace kit
