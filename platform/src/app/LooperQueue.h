// A looper's message queue: one mutex guards the messages and the state its thread waits on.
// The looper's lock is another thing (LooperLock).
#ifndef KIT_APP_LOOPER_QUEUE_H
#define KIT_APP_LOOPER_QUEUE_H

#include "support/LockOrder.h"

#include <SupportDefs.h>

#include "support/Threads.h"
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class BHandler;
class BMessage;

namespace kit {

class LooperQueue {
public:
	struct Item {
		std::unique_ptr<BMessage> message;
		BHandler* target = nullptr;
		bool input = false;  // counted against the input bound
		bool keep = false;  // input that is never dropped
		uint32 fold = 0;  // not 0: replaced by a later input of the same fold at the tail
	};

	// The most input messages a queue holds at a time. Beyond it the oldest waiting input
	// makes room for the newest, so a flood costs neither memory nor the looper's time, what
	// is queued after it (a quit request, a command) waits for this many at most, and the
	// key the player presses once the flood is over is never the one lost.
	static constexpr size_t kMaxInput = 128;

	// The looper's thread waits on Condition() with Mutex() held; the window keeps its own
	// loop state under the same mutex so a post and a state change wake it alike.
	RankedMutex& Mutex() { return fMutex; }
	ConditionVariable& Condition() { return fCondition; }

	// Any thread: appends, wakes the looper's thread and calls the wake hook (the
	// application's display loop). B_ERROR once the queue is closed.
	status_t Post(std::unique_ptr<BMessage> message, BHandler* target = nullptr);

	// Any thread: input from the display, which the bound above applies to. An input with a
	// fold key (a pointer motion with its buttons) takes the place of one with the same key
	// still waiting at the tail, so successive motions become one. An input that must not be
	// lost (a close request) is posted with keep: it is never dropped to make room. B_ERROR
	// when closed.
	status_t PostInput(std::unique_ptr<BMessage> message, uint32 fold, bool keep);

	// With Mutex() held.
	bool PopLocked(Item* item);
	bool EmptyLocked() const { return fItems.empty(); }
	size_t CountLocked() const { return fItems.size(); }
	// Drops every queued message and refuses later posts.
	void CloseLocked();

	// Called after each post, outside the lock.
	void SetWakeHook(std::function<void()> hook);

private:
	RankedMutex fMutex{LockRank::kQueue};
	ConditionVariable fCondition;
	std::deque<Item> fItems;
	size_t fInputCount = 0;
	bool fClosed = false;
	std::function<void()> fWakeHook;
};

}  // namespace kit

#endif
