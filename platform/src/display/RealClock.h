// The real clock that pulses and timeouts run on, under SDL and in the headless display's
// real-time mode: monotonic microseconds.
#ifndef KIT_DISPLAY_REAL_CLOCK_H
#define KIT_DISPLAY_REAL_CLOCK_H

#include "display/Display.h"

namespace kit {

class RealClock : public Clock {
public:
	// The same clock as system_time(): steady_clock is CLOCK_MONOTONIC here.
	static bigtime_t SteadyNow();

	bigtime_t Now() const override { return SteadyNow(); }
	void WaitUntil(
		ConditionVariable& cv, std::unique_lock<std::mutex>& lock, bigtime_t deadline) override;
};

}  // namespace kit

#endif
