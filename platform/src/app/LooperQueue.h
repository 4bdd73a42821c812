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
	};

	// The looper's thread waits on Condition() with Mutex() held; the window keeps its own
	// loop state under the same mutex so a post and a state change wake it alike.
	RankedMutex& Mutex() { return fMutex; }
	ConditionVariable& Condition() { return fCondition; }

	// Any thread: appends, wakes the looper's thread and calls the wake hook (the
	// application's display loop). B_ERROR once the queue is closed.
	status_t Post(std::unique_ptr<BMessage> message, BHandler* target = nullptr);

	// With Mutex() held.
	bool PopLocked(Item* item);
	bool EmptyLocked() const { return fItems.empty(); }
	// Drops every queued message and refuses later posts.
	void CloseLocked();

	// Called after each post, outside the lock.
	void SetWakeHook(std::function<void()> hook);

private:
	RankedMutex fMutex{LockRank::kQueue};
	ConditionVariable fCondition;
	std::deque<Item> fItems;
	bool fClosed = false;
	std::function<void()> fWakeHook;
};

}  // namespace kit

#endif
