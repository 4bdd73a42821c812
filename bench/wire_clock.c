// wire_clock: preloaded into the game by wlprobe. Notes when the game reads from and writes to
// its compositor's socket (a key's event coming in, the frame that answers it going out) as
// 16-byte records in the file that MORVAX_WIRE_CLOCK names, on the monotonic clock, at the
// cost of a clock read and one write after each call. The protocol log (WAYLAND_DEBUG) tells
// the same, but it writes a line for every message, several microseconds each, inside the very
// span that is timed.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

struct WireRecord {
	uint64_t nanoseconds;  // CLOCK_MONOTONIC
	uint32_t kind;  // 'r' read, 's' sent
	int32_t bytes;
};

static int gOut = -1;
static const char* gPath;
static char gSocket[sizeof(((struct sockaddr_un*)0)->sun_path)];
// What each descriptor was found to be: 0 not yet looked at, 1 the compositor, 2 anything else.
static unsigned char gKnown[1024];

__attribute__((constructor)) static void FindSocket(void)
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	const char* display = getenv("WAYLAND_DISPLAY");
	gPath = getenv("MORVAX_WIRE_CLOCK");
	if (gPath != NULL && runtime != NULL && display != NULL)
		snprintf(gSocket, sizeof(gSocket), "%s/%s", runtime, display);
}

static int IsCompositor(int fd)
{
	if (fd < 0 || fd >= (int)sizeof(gKnown))
		return 0;
	unsigned char known = __atomic_load_n(&gKnown[fd], __ATOMIC_RELAXED);
	if (known == 0) {
		struct sockaddr_un peer;
		socklen_t length = sizeof(peer);
		memset(&peer, 0, sizeof(peer));
		known = getpeername(fd, (struct sockaddr*)&peer, &length) == 0 && peer.sun_family == AF_UNIX
				&& strcmp(peer.sun_path, gSocket) == 0
			? 1
			: 2;
		__atomic_store_n(&gKnown[fd], known, __ATOMIC_RELAXED);
	}
	return known == 1;
}

static void Note(uint32_t kind, ssize_t bytes)
{
	// Opened at the first traffic, by the game itself: a program that starts it as another
	// user (setpriv) runs with the preload too, and must not make the file its own.
	static int opened;
	if (!__atomic_exchange_n(&opened, 1, __ATOMIC_ACQ_REL))
		__atomic_store_n(
			&gOut, open(gPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644), __ATOMIC_RELEASE);
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	struct WireRecord record = {
		(uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec, kind, (int32_t)bytes};
	// One write of a whole record: appends from several threads do not interleave.
	ssize_t written = write(__atomic_load_n(&gOut, __ATOMIC_ACQUIRE), &record, sizeof(record));
	(void)written;
}

ssize_t sendmsg(int fd, const struct msghdr* message, int flags)
{
	static ssize_t (*real)(int, const struct msghdr*, int);
	if (real == NULL)
		*(void**)&real = dlsym(RTLD_NEXT, "sendmsg");  // POSIX's way to a function from dlsym
	const ssize_t sent = real(fd, message, flags);
	if (gSocket[0] != 0 && sent > 0 && IsCompositor(fd))
		Note('s', sent);
	return sent;
}

ssize_t recvmsg(int fd, struct msghdr* message, int flags)
{
	static ssize_t (*real)(int, struct msghdr*, int);
	if (real == NULL)
		*(void**)&real = dlsym(RTLD_NEXT, "recvmsg");
	const ssize_t got = real(fd, message, flags);
	if (gSocket[0] != 0 && got > 0 && IsCompositor(fd))
		Note('r', got);
	return got;
}
