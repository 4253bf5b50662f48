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
	// Every Lock() asks; a system call each time would be wasted.
	thread_local const thread_id self = (thread_id)gettid();
	return self;
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds > 0)
		std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
	return B_OK;
}
