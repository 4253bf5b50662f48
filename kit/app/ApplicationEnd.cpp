// SPDX-License-Identifier: MIT
#include "app/ApplicationEnd.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kit {

namespace {

// Collects functions, each held once, and runs them in reverse order of registration.
std::mutex sMutex;
std::vector<void (*)()> sWork;

} // namespace

void AtApplicationEnd(void (*work)())
{
	std::lock_guard<std::mutex> lock(sMutex);
	if (std::find(sWork.begin(), sWork.end(), work) == sWork.end())
		sWork.push_back(work);
}

void RunApplicationEnd()
{
	std::vector<void (*)()> work;
	{
		std::lock_guard<std::mutex> lock(sMutex);
		// Emptied under the lock but run after it, so work that registers more work does not
		// deadlock.
		work.swap(sWork);
	}
	for (auto it = work.rbegin(); it != work.rend(); ++it)
		(*it)();
}

} // namespace kit
