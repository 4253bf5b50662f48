// SPDX-License-Identifier: MIT
#include <OS.h>

#include <chrono>
#include <thread>
#include <unistd.h>

bigtime_t system_time()
{
	using namespace std::chrono;
	return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

thread_id find_thread(const char* name)
{
	if (name != NULL)
		return B_NAME_NOT_FOUND;
	// Not cached: a forked child must not see its parent's thread id.
	return (thread_id)gettid();
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds > 0)
		std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
	return B_OK;
}
