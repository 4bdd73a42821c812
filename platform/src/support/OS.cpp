// The system clock, sleeping and thread ids.
#include <OS.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <time.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include "support/Cooperative.h"
#endif

bigtime_t system_time()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
#ifdef __EMSCRIPTEN__
	// The page has one thread: sleeping lets the kit's other threads and the browser run.
	kit::web::Suspend(kit::web::NowMicros() + microseconds);
	return B_OK;
#endif
	timespec delay = {time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
	while (nanosleep(&delay, &delay) != 0) {
		if (errno != EINTR)
			return B_ERROR;
	}
	return B_OK;
}

// NULL names the calling thread; otherwise a thread of this process by its name, which the
// system keeps to 15 characters.
thread_id find_thread(const char* name)
{
	if (name == NULL) {
#ifdef __EMSCRIPTEN__
		return thread_id(kit::web::CurrentId());
#else
		return thread_id(gettid());
#endif
	}

	std::string wanted(name, strnlen(name, 15));
	DIR* tasks = opendir("/proc/self/task");
	if (tasks == NULL)
		return B_NAME_NOT_FOUND;
	thread_id found = B_NAME_NOT_FOUND;
	while (dirent* entry = readdir(tasks)) {
		if (entry->d_name[0] == '.')
			continue;
		std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
		std::string threadName;
		if (std::getline(comm, threadName) && threadName == wanted) {
			found = thread_id(atoi(entry->d_name));
			break;
		}
	}
	closedir(tasks);
	return found;
}
