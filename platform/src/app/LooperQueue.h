// A looper's message queue: one mutex guards the messages and the state its thread waits on.
#ifndef KIT_APP_LOOPER_QUEUE_H
#define KIT_APP_LOOPER_QUEUE_H

#include <SupportDefs.h>

#include <condition_variable>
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
	std::mutex& Mutex() { return fMutex; }
	std::condition_variable& Condition() { return fCondition; }

	// Any thread: appends, wakes the looper's thread and calls the wake hook (the
	// application's display loop). B_ERROR once the queue is closed.
	status_t Post(std::unique_ptr<BMessage> message, BHandler* target = nullptr);

	// With Mutex() held.
	bool PopLocked(Item* item);
	bool EmptyLocked() const { return fItems.empty(); }
	size_t CountLocked() const { return fItems.size(); }
	// Drops every queued message and refuses later posts.
	void CloseLocked();

	// Called after each post, outside the lock.
	void SetWakeHook(std::function<void()> hook);

	// The looper's lock: recursive, and owned by a thread id rather than a mutex, because a
	// window is locked by the thread that builds it and unlocked by Show(), which may be
	// called elsewhere.
	void Lock(int32 thread);
	void Unlock();
	bool IsLockedBy(int32 thread) const;
	bool IsLocked() const;
	// Gives the lock up entirely, returning how deep it was held (for a Quit() that waits).
	int32 ReleaseAll(int32 thread);

private:
	mutable std::mutex fLockMutex;
	std::condition_variable fLockCondition;
	int32 fLockOwner = -1;
	int32 fLockCount = 0;

	std::mutex fMutex;
	std::condition_variable fCondition;
	std::deque<Item> fItems;
	bool fClosed = false;
	std::function<void()> fWakeHook;
};

}  // namespace kit

#endif
