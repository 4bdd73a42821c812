// What the page's C library lacks of the system calls the game makes.
#include <cerrno>
#include <fcntl.h>
#include <sys/types.h>

// Space for a file in the page's file system is memory: reserving it is posix_fallocate's
// work, and a mode the page cannot honour is refused the way Linux refuses it.
extern "C" int fallocate(int fd, int mode, off_t offset, off_t length)
{
	if (mode != 0) {
		errno = EOPNOTSUPP;
		return -1;
	}
	int error = posix_fallocate(fd, offset, length);
	if (error != 0) {
		errno = error;
		return -1;
	}
	return 0;
}
