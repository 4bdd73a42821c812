// Basic integer types, status codes and small helpers shared by every kit header.
#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef unsigned char uchar;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;

// Error codes: negative, as on the platform; B_OK is 0.
enum {
	B_OK = 0,
	B_ERROR = -1,
	B_NO_MEMORY = -2147483647 - 1,
	B_BAD_VALUE = B_NO_MEMORY + 5,
	B_NO_INIT = B_NO_MEMORY + 13,
	B_NAME_NOT_FOUND = B_NO_MEMORY + 11,
	B_BAD_INDEX = B_NO_MEMORY + 10,
	B_BAD_TYPE = B_NO_MEMORY + 9,
	B_ENTRY_NOT_FOUND = B_NO_MEMORY + 0x6003,
	B_ALREADY_RUNNING = B_NO_MEMORY + 0x1009,
	B_TIMED_OUT = B_NO_MEMORY + 0x7009
};

#endif
