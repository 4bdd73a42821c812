// The lock order's checks: a per-thread list of the ranks held, kept only when asked for.
#include "support/LockOrder.h"

#include <cstdio>
#include <cstdlib>

namespace kit {

#ifdef KIT_CHECK_LOCK_ORDER

namespace {

// Enough for the deepest nesting the order allows, with looper locks nested a few times.
constexpr int kMaxHeld = 16;

struct HeldLocks {
	LockRank ranks[kMaxHeld];
	int count = 0;
};

thread_local HeldLocks tHeld;

const char* RankName(LockRank rank)
{
	switch (rank) {
		case LockRank::kLooper: return "a looper's lock";
		case LockRank::kRegistry: return "the window registry";
		case LockRank::kSteppedClock: return "the stepped clock";
		case LockRank::kQueue: return "a looper's queue";
		case LockRank::kDisplayQueue: return "the display's task queue";
	}
	return "an unknown lock";
}

}  // namespace

bool LockOrderChecked()
{
	return true;
}

void NoteLockTaken(LockRank rank)
{
	HeldLocks& held = tHeld;
	for (int i = 0; i < held.count; i++) {
		LockRank other = held.ranks[i];
		bool nestedLoopers = rank == LockRank::kLooper && other == LockRank::kLooper;
		if (other >= rank && !nestedLoopers) {
			fprintf(
				stderr, "lock order: %s taken while holding %s\n", RankName(rank), RankName(other));
			abort();
		}
	}
	if (held.count == kMaxHeld) {
		fprintf(stderr, "lock order: more than %d locks held\n", kMaxHeld);
		abort();
	}
	held.ranks[held.count++] = rank;
}

void NoteLockReleased(LockRank rank)
{
	// The latest of that rank; a looper's lock given up on another thread than the one that
	// took it (Show() unlocks what the window's builder locked) is simply not there.
	HeldLocks& held = tHeld;
	for (int i = held.count - 1; i >= 0; i--) {
		if (held.ranks[i] == rank) {
			for (int j = i; j + 1 < held.count; j++)
				held.ranks[j] = held.ranks[j + 1];
			held.count--;
			return;
		}
	}
}

#else

bool LockOrderChecked()
{
	return false;
}

void NoteLockTaken(LockRank rank)
{
	(void)rank;
}

void NoteLockReleased(LockRank rank)
{
	(void)rank;
}

#endif

void RankedMutex::lock()
{
	NoteLockTaken(fRank);
	fMutex.lock();
}

void RankedMutex::unlock()
{
	// Read first: once it is unlocked its owner may be gone (a looper that quits takes its
	// queue with it).
	LockRank rank = fRank;
	fMutex.unlock();
	NoteLockReleased(rank);
}

RankedLock::RankedLock(RankedMutex& mutex)
	: std::unique_lock<std::mutex>(mutex.Native(), std::defer_lock), fRank(mutex.Rank())
{
	lock();
}

RankedLock::~RankedLock()
{
	if (owns_lock())
		unlock();
}

void RankedLock::lock()
{
	NoteLockTaken(fRank);
	std::unique_lock<std::mutex>::lock();
}

void RankedLock::unlock()
{
	std::unique_lock<std::mutex>::unlock();
	NoteLockReleased(fRank);
}

}  // namespace kit
