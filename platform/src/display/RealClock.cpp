// The real clock: monotonic microseconds, waited on in steps that cannot overflow.
#include "display/RealClock.h"

#include <chrono>

namespace kit {

bigtime_t RealClock::SteadyNow()
{
	return std::chrono::duration_cast<std::chrono::microseconds>(
		std::chrono::steady_clock::now().time_since_epoch())
		.count();
}

void RealClock::WaitUntil(
	ConditionVariable& cv, std::unique_lock<std::mutex>& lock, bigtime_t deadline)
{
	if (deadline == B_INFINITE_TIMEOUT) {
		cv.wait(lock);
		return;
	}
	bigtime_t wait = deadline - SteadyNow();
	if (wait <= 0)
		return;
	// Waited in steps of at most a day: steady_clock's time points overflow far sooner than
	// bigtime_t does, and callers loop anyway.
	constexpr bigtime_t kDay = 86400LL * 1000000;
	cv.wait_for(lock, std::chrono::microseconds(wait < kDay ? wait : kDay));
}

}  // namespace kit
