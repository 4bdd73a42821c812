// Relaunch answers: a later start's request to come forward waits on a kit thread until the
// application's thread has handled it, and hears "came forward" only when a window of the
// application is on the screen.
#ifndef KIT_APP_RELAUNCH_ANSWERS_H
#define KIT_APP_RELAUNCH_ANSWERS_H

#include "support/Threads.h"
#include <cstdint>
#include <functional>
#include <mutex>

class BMessage;

namespace kit {

class RelaunchAnswers {
public:
	// Whether the application's loop takes requests: not before it runs, not once it ends.
	void SetOpen(bool open);

	// On the single-launch thread: posts a request through post (which stamps it on the
	// message) and waits, bounded, for its answer. False when closed, not answered in time or
	// answered with no window shown.
	bool Ask(const std::function<bool(BMessage* request)>& post);
	// On the application's thread, once the request was handled.
	void Answer(const BMessage* request, bool windowShown);

private:
	std::mutex fLock;
	ConditionVariable fChanged;
	bool fOpen = false;
	uint64_t fAsked = 0;
	uint64_t fAnswered = 0;
	bool fCameForward = false;
};

}  // namespace kit

#endif
