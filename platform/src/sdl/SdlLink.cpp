// What the SDL display shares with its windows' handles and with the threads that wake it.
#include "sdl/SdlLink.h"

#include <SDL_events.h>

#include <cstring>

#include <unistd.h>

namespace kit {

void SdlLink::NudgeLocked()
{
	if (!nudged && sdlOpen) {
		nudged = true;
		if (wakeFd >= 0) {
			const uint64_t one = 1;
			// Cannot fill up: the loop reads the counter before the next nudge writes.
			ssize_t written = write(wakeFd, &one, sizeof(one));
			(void)written;
			condition.notify_all();
			return;
		}
		SDL_Event event;
		std::memset(&event, 0, sizeof(event));
		event.type = eventType;
		// Thread-safe, and it wakes SDL_WaitEvent on the loop thread. A queue full of input
		// refuses it; the loop is busy then and looks at the wake flag each turn, and the
		// next nudge must not think one is still on its way.
		if (SDL_PushEvent(&event) <= 0)
			nudged = false;
	}
	condition.notify_all();
}

}  // namespace kit
