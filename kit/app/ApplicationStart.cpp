// SPDX-License-Identifier: MIT
#include "app/ApplicationStart.h"

#include <algorithm>
#include <atomic>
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

StartWork& RegisteredForFirstFrame()
{
	static StartWork* registered = new StartWork;
	return *registered;
}

// Whether this application's first frame has been seen to already.
std::atomic<bool> sFirstFrameDone{false};

void Add(StartWork& registered, void (*work)())
{
	std::lock_guard<std::mutex> lock(registered.mutex);
	if (std::find(registered.work.begin(), registered.work.end(), work) == registered.work.end())
		registered.work.push_back(work);
}

void Run(StartWork& registered)
{
	std::vector<void (*)()> work;
	{
		std::lock_guard<std::mutex> lock(registered.mutex);
		work = registered.work;
	}
	for (void (*each)() : work)
		each();
}

} // namespace

void AtApplicationStart(void (*work)())
{
	Add(Registered(), work);
}

void RunApplicationStart()
{
	sFirstFrameDone = false;
	Run(Registered());
}

void AtFirstFrame(void (*work)())
{
	Add(RegisteredForFirstFrame(), work);
}

void RunFirstFrame()
{
	if (sFirstFrameDone.exchange(true))
		return;
	Run(RegisteredForFirstFrame());
}

} // namespace kit
