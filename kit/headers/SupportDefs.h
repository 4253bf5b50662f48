// SPDX-License-Identifier: MIT
#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

#include <cstddef>
#include <cstdint>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;
typedef int32 thread_id;

#ifndef NULL
// Only a fallback, since <cstddef> already defines NULL.
#define NULL nullptr
#endif

enum {
	B_OK = 0,
	B_ERROR = -1,
	// The codes from here on have the top bit set, and the cast to int32 makes them negative:
	// 0x80000005 becomes -2147483643. With B_ERROR at -1 and B_OK at 0, a test for less than zero
	// catches every failure listed here.
	B_NO_MEMORY = (int32)0x80000000,
	B_BAD_VALUE = (int32)0x80000005,
	B_NAME_NOT_FOUND = (int32)0x8000000b,
	B_BAD_INDEX = (int32)0x80001009,
	B_BAD_TYPE = (int32)0x80001001,
	B_MISMATCHED_VALUES = (int32)0x80001008,
	B_BAD_HANDLER = (int32)0x80001004,
	B_BAD_PORT_ID = (int32)0x80000f02,
	B_TIMED_OUT = (int32)0x80000009,
	B_INTERRUPTED = (int32)0x8000000a,
	B_NOT_ALLOWED = (int32)0x8000000f,
	B_ENTRY_NOT_FOUND = (int32)0x80006003,
	B_NOT_INITIALIZED = (int32)0x8000000c
};

// Microseconds since an arbitrary, monotonic start.
bigtime_t system_time();

#endif
