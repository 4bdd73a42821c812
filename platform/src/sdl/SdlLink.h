// What the SDL display shares with its windows' handles and with the threads that wake it.
#ifndef KIT_SDL_SDL_LINK_H
#define KIT_SDL_SDL_LINK_H

#include "display/LoopLink.h"

#include <cstdint>

namespace kit {

class SdlDisplay;

// The loop thread alone may call SDL. On X11 it sleeps in poll() on the server's connection
// and the wake-up eventfd, and a nudge is a write to it; elsewhere (no eventfd) a nudge is an
// SDL event, which SDL passes on through the display server.
struct SdlLink final : LoopLink<SdlDisplay> {
	bool nudged = false;  // a wake-up is on its way to the loop
	bool sdlOpen = true;  // SDL_PushEvent may still be called
	uint32_t eventType = 0;

	// Sends one wake-up unless one is on its way; with the lock held.
	void NudgeLocked() override;
};

}  // namespace kit

#endif
