// The kit's lock order: taken in order the locks nest, out of order a checked build aborts.
#include "app/LooperLock.h"
#include "support/LockOrder.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Takes ranked locks in and out of order and checks that the right order goes through, while a
// wrong one ends the process with a message naming both locks. The order, outermost first, is
// looper lock, registry, queue, display queue. Both tests use the fixture's locks, and both are
// skipped where the build does no checking.
class KitLockOrder : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!kit::LockOrderChecked())
			GTEST_SKIP() << "this build does not check the lock order";
	}

public:
	// Public because the captureless lambdas of the death cases reach these through a KitLockOrder
	// reference, which protected access would forbid.
	kit::LooperLock fLooper;
	kit::RankedMutex fRegistry{kit::LockRank::kRegistry};
	kit::RankedMutex fQueue{kit::LockRank::kQueue};
	kit::RankedMutex fOtherQueue{kit::LockRank::kQueue};
	kit::RankedMutex fDisplay{kit::LockRank::kDisplayQueue};
};

TEST_F(KitLockOrder, LocksTakenInTheirOrderNest)
{
	kit::LooperLock inner;
	fLooper.Lock(1);
	inner.Lock(1);  // a window built while another's lock is held
	{
		std::lock_guard<kit::RankedMutex> registry(fRegistry);
		kit::RankedLock queue(fQueue);
		queue.unlock();
		queue.lock();
		std::lock_guard<kit::RankedMutex> display(fDisplay);
	}
	inner.Unlock();
	fLooper.Unlock();
	// Everything was given back: the earliest rank may be taken again.
	std::lock_guard<kit::RankedMutex> registry(fRegistry);
	SUCCEED();
}

TEST_F(KitLockOrder, ALockTakenOutOfOrderAborts)
{
	const struct {
		const char* name;
		void (*take)(KitLockOrder& test);
		const char* message;
	} cases[] = {
		{"registry under a queue",
			[](KitLockOrder& t) {
				std::lock_guard<kit::RankedMutex> queue(t.fQueue);
				std::lock_guard<kit::RankedMutex> registry(t.fRegistry);
			},
			"the window registry taken while holding a looper's queue"},
		{"two queues",
			[](KitLockOrder& t) {
				std::lock_guard<kit::RankedMutex> queue(t.fQueue);
				// A different mutex from the first, so nothing would block here; the equal rank
				// alone is refused.
				std::lock_guard<kit::RankedMutex> other(t.fOtherQueue);
			},
			"a looper's queue taken while holding a looper's queue"},
		{"looper lock under the registry",
			[](KitLockOrder& t) {
				std::lock_guard<kit::RankedMutex> registry(t.fRegistry);
				t.fLooper.Lock(1);
			},
			"a looper's lock taken while holding the window registry"},
		{"queue under the display",
			[](KitLockOrder& t) {
				std::lock_guard<kit::RankedMutex> display(t.fDisplay);
				kit::RankedLock queue(t.fQueue);
			},
			"a looper's queue taken while holding the display's task queue"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// Each case runs in a child process, so the locks it holds when it dies stay free in this
		// one for the next case.
		EXPECT_DEATH(c.take(*this), c.message);
	}
}

}  // namespace
