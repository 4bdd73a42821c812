// A looper's recursive lock. Its own mutex is held only inside these calls.
#include "app/LooperLock.h"

#include "support/LockOrder.h"

namespace kit {

void LooperLock::Lock(int32 thread)
{
	std::unique_lock<std::mutex> lock(fMutex);
	if (fOwner == thread && fDepth > 0) {
		fDepth++;
		return;
	}
	// Noted for the outermost level only, matching Unlock(), which notes the release when the
	// depth is back at 0.
	NoteLockTaken(LockRank::kLooper);
	fReleased.wait(lock, [this] { return fDepth == 0; });
	fOwner = thread;
	fDepth = 1;
}

// Takes no thread id, so a thread other than the owner can release a level; with nothing held it
// does nothing.
void LooperLock::Unlock()
{
	std::lock_guard<std::mutex> lock(fMutex);
	if (fDepth == 0)
		return;
	if (--fDepth == 0) {
		fOwner = -1;
		NoteLockReleased(LockRank::kLooper);
		fReleased.notify_all();
	}
}

bool LooperLock::IsLockedBy(int32 thread) const
{
	std::lock_guard<std::mutex> lock(fMutex);
	return fDepth > 0 && fOwner == thread;
}

int32 LooperLock::ReleaseAll(int32 thread)
{
	std::lock_guard<std::mutex> lock(fMutex);
	if (fDepth == 0 || fOwner != thread)
		return 0;
	// Held three deep, this returns 3, which tells the caller how many Lock() calls restore it.
	int32 depth = fDepth;
	fDepth = 0;
	fOwner = -1;
	NoteLockReleased(LockRank::kLooper);
	fReleased.notify_all();
	return depth;
}

}  // namespace kit
