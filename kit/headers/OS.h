// SPDX-License-Identifier: MIT
// Threads and time, the few calls of the kernel kit that the kit and its
// applications use. Thread ids are the host's (Linux) thread ids.
#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

// Scheduling priorities. The kit's threads run at the host's normal priority;
// the values are kept so that code written against them compiles and reads
// as it should.
enum {
	B_IDLE_PRIORITY = 0,
	B_LOWEST_ACTIVE_PRIORITY = 1,
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120
};

const bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;

// The calling thread's id when name is NULL. Threads are not looked up by
// name: any other name gives B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);

// Sleeps the calling thread for at least the given microseconds.
status_t snooze(bigtime_t microseconds);

#endif
