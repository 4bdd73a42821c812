// Threads, teams and the system clock.
#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 port_id;

// Microseconds on a monotonic clock since an arbitrary start.
bigtime_t system_time();

// Sleeps the calling thread for the given number of microseconds.
status_t snooze(bigtime_t microseconds);

thread_id find_thread(const char* name);

#endif
