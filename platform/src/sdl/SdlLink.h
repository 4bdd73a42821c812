// What the SDL display shares with its windows' handles and with the threads that wake it.
#ifndef KIT_SDL_SDL_LINK_H
#define KIT_SDL_SDL_LINK_H

#include "support/LockOrder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kit {

class SdlDisplay;

// Work for the display's thread, which alone may call SDL.
using SdlTask = std::function<void(SdlDisplay&)>;

// Outlives the display: a window's handle may be dropped after the display has gone.
struct SdlLink {
	RankedMutex lock{LockRank::kDisplayQueue};
	std::condition_variable condition;  // a task has run, the loop was nudged, or it closed
	std::deque<SdlTask> tasks;
	bool accepting = true;  // false once the loop has ended or the display has gone
	bool nudged = false;  // a wake-up event is on its way to the loop
	bool sdlOpen = true;  // SDL_PushEvent may still be called
	bool wake = false;  // the application has messages to handle
	uint32_t eventType = 0;
	// On X11 the loop sleeps in poll() on the server's connection and this eventfd, and a
	// nudge is a write to it; elsewhere (-1) a nudge is an SDL event, which SDL passes on
	// through the display server.
	int wakeFd = -1;
	std::thread::id loopThread;
	SdlDisplay* display = nullptr;  // read on the loop thread only

	bool OnLoopThread() const { return std::this_thread::get_id() == loopThread; }
	// Sends one wake-up unless one is on its way; with the lock held.
	void NudgeLocked();
	// Runs the task at once on the loop thread, else queues it; false if it never will run.
	bool Execute(SdlTask task);
};

}  // namespace kit

#endif
