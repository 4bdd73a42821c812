// A looper's lock: recursive, and owned by a thread id rather than held like a mutex, because
// a window is locked by the thread that builds it and unlocked by Show(), which may be
// called on another thread.
#ifndef KIT_APP_LOOPER_LOCK_H
#define KIT_APP_LOOPER_LOCK_H

#include <SupportDefs.h>

#include "support/Threads.h"
#include <mutex>

namespace kit {

class LooperLock {
public:
	// Waits until no other thread holds it; a thread that holds it already goes one deeper.
	void Lock(int32 thread);
	void Unlock();
	bool IsLockedBy(int32 thread) const;
	// Gives the lock up entirely, returning how deep it was held (for a Quit() that waits).
	int32 ReleaseAll(int32 thread);

private:
	mutable std::mutex fMutex;
	ConditionVariable fReleased;
	int32 fOwner = -1;
	int32 fDepth = 0;
};

}  // namespace kit

#endif
