// Cooperative threads for the single-threaded web build: each kit thread is a fiber with its
// own stack, switched only where a thread would wait (a condition variable, a join, a
// sleep). The page's main context schedules them and gives the browser its turn when every
// thread waits, so mutexes are never contended and need no locking of their own.
#ifndef KIT_WEB_COOPERATIVE_H
#define KIT_WEB_COOPERATIVE_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace kit::web {

struct CoTask;

// Microseconds on the page's monotonic clock (performance.now()).
int64_t NowMicros();
// The calling cooperative thread's id (the page's main context is 1).
int32_t CurrentId();
// Starts body on a new cooperative thread; it first runs when the current one waits.
std::shared_ptr<CoTask> Spawn(std::function<void()> body);
bool IsDone(const CoTask& task);
// Waits, letting the others run, until woken by a condition variable or the deadline
// (microseconds on NowMicros(); INT64_MAX for none) has passed.
void Suspend(int64_t deadline);
// Waits until the task has finished.
void Join(const std::shared_ptr<CoTask>& task);
// Called from a browser callback: the main context's wait for the browser ends soon.
void WakeFromBrowser();

class CoCondition {
public:
	CoCondition() = default;
	CoCondition(const CoCondition&) = delete;
	CoCondition& operator=(const CoCondition&) = delete;
	~CoCondition();

	void notify_one();
	void notify_all();

	template <typename Lock>
	void wait(Lock& lock)
	{
		_Wait(lock, INT64_MAX);
	}

	template <typename Lock, typename Predicate>
	void wait(Lock& lock, Predicate pred)
	{
		while (!pred())
			_Wait(lock, INT64_MAX);
	}

	template <typename Lock, typename Clock, typename Duration>
	std::cv_status wait_until(Lock& lock, const std::chrono::time_point<Clock, Duration>& when)
	{
		auto left = std::chrono::duration_cast<std::chrono::microseconds>(when - Clock::now());
		int64_t deadline = NowMicros() + left.count();
		_Wait(lock, deadline);
		return NowMicros() >= deadline ? std::cv_status::timeout : std::cv_status::no_timeout;
	}

	template <typename Lock, typename Rep, typename Period, typename Predicate>
	bool wait_for(Lock& lock, const std::chrono::duration<Rep, Period>& time, Predicate pred)
	{
		int64_t deadline =
			NowMicros() + std::chrono::duration_cast<std::chrono::microseconds>(time).count();
		while (!pred()) {
			if (NowMicros() >= deadline)
				return pred();
			_Wait(lock, deadline);
		}
		return true;
	}

	template <typename Lock, typename Rep, typename Period>
	std::cv_status wait_for(Lock& lock, const std::chrono::duration<Rep, Period>& time)
	{
		int64_t deadline =
			NowMicros() + std::chrono::duration_cast<std::chrono::microseconds>(time).count();
		_Wait(lock, deadline);
		return NowMicros() >= deadline ? std::cv_status::timeout : std::cv_status::no_timeout;
	}

	// Waits until notified or deadline (NowMicros(); INT64_MAX for none).
	template <typename Lock>
	void WaitMicros(Lock& lock, int64_t deadline)
	{
		_Wait(lock, deadline);
	}

private:
	template <typename Lock>
	void _Wait(Lock& lock, int64_t deadline)
	{
		_Enter();
		lock.unlock();
		Suspend(deadline);
		lock.lock();
		_Leave();
	}

	void _Enter();
	void _Leave();

	std::vector<CoTask*> fWaiters;
};

// std::thread's shape, on a cooperative thread.
class CoThread {
public:
	CoThread() = default;
	template <typename Function, typename... Args>
	explicit CoThread(Function&& function, Args&&... args)
	{
		fTask = Spawn([call = std::bind(std::forward<Function>(function),
						   std::forward<Args>(args)...)]() mutable { call(); });
	}
	CoThread(CoThread&&) = default;
	CoThread& operator=(CoThread&&) = default;
	~CoThread() = default;

	bool joinable() const { return fTask != nullptr; }
	void join()
	{
		Join(fTask);
		fTask.reset();
	}
	void detach() { fTask.reset(); }

private:
	std::shared_ptr<CoTask> fTask;
};

}  // namespace kit::web

#endif
