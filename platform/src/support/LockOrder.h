// The kit's lock order, in one place, and the mutex that checks it.
//
// A thread may take a lock only while every lock it holds comes earlier in this list:
//
//   1. a looper's lock (BLooper::Lock): held across hooks. A looper's lock may be taken
//      while holding another's: the application's before a window's, a window's before
//      those of the windows it builds (nobody else can hold those yet).
//   2. the window registry: its callers look at windows (their queues) and post to them.
//   3. the stepped clock's waiters: moving the clock takes every waiting window's queue.
//   4. a looper's queue: its messages and its loop state. Never two at once.
//   5. a desktop display's task queue (display/LoopLink): a post wakes the display from under
//      a queue.
//
// Locks no other lock is taken under (a headless window's frame, the headless display's
// counters, an SDL window's frame hand-over, an alert's answer) are left out. In builds with
// KIT_CHECK_LOCK_ORDER (debug and sanitizer builds) every ranked lock records itself per
// thread, and taking one out of order aborts with both ranks named.
#ifndef KIT_SUPPORT_LOCK_ORDER_H
#define KIT_SUPPORT_LOCK_ORDER_H

#include <mutex>

namespace kit {

enum class LockRank {
	kLooper = 1,
	kRegistry = 2,
	kSteppedClock = 3,
	kQueue = 4,
	kDisplayQueue = 5
};

// Whether this build checks the order (tests of the check skip themselves otherwise).
bool LockOrderChecked();
// Records that the calling thread takes / gave up a lock of this rank; aborts when one of the
// same or a later rank is held already (a looper's lock may nest in another's).
void NoteLockTaken(LockRank rank);
void NoteLockReleased(LockRank rank);

// A std::mutex with its rank: lockable by std::lock_guard and std::unique_lock.
class RankedMutex {
public:
	explicit RankedMutex(LockRank rank) : fRank(rank) {}
	RankedMutex(const RankedMutex&) = delete;
	RankedMutex& operator=(const RankedMutex&) = delete;

	void lock();
	void unlock();
	LockRank Rank() const { return fRank; }
	// For condition variables: wait through a RankedLock, which keeps the record.
	std::mutex& Native() { return fMutex; }

private:
	std::mutex fMutex;
	LockRank fRank;
};

// A std::unique_lock on a ranked mutex, for waiting on a std::condition_variable: while the
// wait has the mutex given up the thread is asleep, so the record stays as it is.
class RankedLock : public std::unique_lock<std::mutex> {
public:
	explicit RankedLock(RankedMutex& mutex);
	~RankedLock();
	RankedLock(const RankedLock&) = delete;
	RankedLock& operator=(const RankedLock&) = delete;

	void lock();
	void unlock();

private:
	LockRank fRank;
};

}  // namespace kit

#endif
