// The cooperative scheduler of the web build (see Cooperative.h). Only the page's main
// context switches to the other threads and back, and only it waits for the browser: a
// thread that waits hands control to the main context, which runs whichever threads are
// due, and sleeps in the browser (timers and events keep running) when none is.
#include "support/Cooperative.h"

#include <emscripten.h>
#include <emscripten/fiber.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace kit::web {

struct CoTask {
	emscripten_fiber_t fiber;
	std::vector<char> stack;
	std::vector<char> unwindData;
	std::function<void()> body;
	int32_t id = 0;
	bool done = false;
	bool woken = true;  // notified, or newly started
	int64_t deadline = INT64_MAX;
	CoCondition finished;
};

namespace {

// A window's thread runs the game's hooks and the rasterizer; its stack is the one it has on
// the desktop, give or take.
constexpr size_t kStackSize = 512 * 1024;
// What the switch saves of a suspended thread's calls (locals live on its own stack).
constexpr size_t kUnwindSize = 64 * 1024;

struct Scheduler {
	CoTask main;
	CoTask* current = &main;
	std::vector<std::shared_ptr<CoTask>> tasks;
	int32_t nextId = 2;

	Scheduler()
	{
		main.id = 1;
		main.unwindData.resize(kUnwindSize);
		emscripten_fiber_init_from_current_context(
			&main.fiber, main.unwindData.data(), main.unwindData.size());
	}
};

Scheduler& TheScheduler()
{
	static Scheduler* sScheduler = new Scheduler;
	return *sScheduler;
}

void RunTask(void* argument)
{
	CoTask* task = static_cast<CoTask*>(argument);
	task->body();
	task->body = nullptr;
	task->done = true;
	task->finished.notify_all();
	Scheduler& s = TheScheduler();
	s.current = &s.main;
	emscripten_fiber_swap(&task->fiber, &s.main.fiber);
	// A finished thread is never resumed.
	abort();
}

}  // namespace

// The JavaScript inside stays as written: the formatter would split its operators.
// clang-format off
EM_JS(void, kit_web_sleep, (double milliseconds), {
	Asyncify.handleSleep(function(wakeUp) {
		var done = false;
		var timer = 0;
		var finish = function() {
			if (done)
				return;
			done = true;
			clearTimeout(timer);
			Module["kitWake"] = null;
			wakeUp();
		};
		// The browser's scheduler runs a task of the highest priority ahead of the page's
		// other work (pulses stay on time); plain timers where there is none. A task left
		// behind by an earlier wake-up finds its sleep done and returns: cancelling it would
		// cost more than letting it run.
		if (typeof scheduler !== "undefined" && scheduler.postTask)
			scheduler.postTask(finish, {delay: milliseconds, priority: "user-blocking"});
		else
			timer = setTimeout(finish, milliseconds);
		// Called from inside a callback into the program: resume once that has returned.
		Module["kitWake"] = function() { Promise.resolve().then(finish); };
	});
});
// clang-format on

// The JavaScript inside stays as written: the formatter would split its operators.
// clang-format off
EM_JS(void, kit_web_wake, (), {
	if (Module["kitWake"])
		Module["kitWake"]();
});
// clang-format on

int64_t NowMicros()
{
	return int64_t(emscripten_get_now() * 1000.0);
}

int32_t CurrentId()
{
	return TheScheduler().current->id;
}

std::shared_ptr<CoTask> Spawn(std::function<void()> body)
{
	Scheduler& s = TheScheduler();
	auto task = std::make_shared<CoTask>();
	task->id = s.nextId++;
	task->body = std::move(body);
	task->stack.resize(kStackSize);
	task->unwindData.resize(kUnwindSize);
	emscripten_fiber_init(&task->fiber, RunTask, task.get(), task->stack.data(), task->stack.size(),
		task->unwindData.data(), task->unwindData.size());
	s.tasks.push_back(task);
	return task;
}

bool IsDone(const CoTask& task)
{
	return task.done;
}

// The main context's side of a wait: runs every thread that is due until the main context
// itself is, sleeping in the browser in between.
static void RunOthersUntilWoken(CoTask& main)
{
	Scheduler& s = TheScheduler();
	for (;;) {
		if (main.woken || NowMicros() >= main.deadline)
			return;
		bool ran = false;
		// Threads started or woken while this pass runs are picked up by the next.
		std::vector<std::shared_ptr<CoTask>> due;
		int64_t now = NowMicros();
		for (const std::shared_ptr<CoTask>& task : s.tasks) {
			if (!task->done && (task->woken || now >= task->deadline))
				due.push_back(task);
		}
		for (const std::shared_ptr<CoTask>& task : due) {
			if (task->done)
				continue;
			task->woken = false;
			task->deadline = INT64_MAX;
			s.current = task.get();
			emscripten_fiber_swap(&main.fiber, &task->fiber);
			s.current = &main;
			ran = true;
		}
		// A finished thread's stacks are free once it has switched away for good.
		s.tasks.erase(std::remove_if(s.tasks.begin(), s.tasks.end(),
						  [](const std::shared_ptr<CoTask>& task) {
							  if (!task->done)
								  return false;
							  std::vector<char>().swap(task->stack);
							  std::vector<char>().swap(task->unwindData);
							  return true;
						  }),
			s.tasks.end());
		if (ran)
			continue;
		if (main.woken)
			return;
		int64_t next = main.deadline;
		for (const std::shared_ptr<CoTask>& task : s.tasks)
			next = std::min(next, task->deadline);
		now = NowMicros();
		if (next <= now)
			continue;
		// Long waits are cut into pieces of a second: nothing is lost if a wake goes astray.
		int64_t wait = std::min<int64_t>(next - now, 1000000);
		kit_web_sleep(double(wait) / 1000.0);
	}
}

void Suspend(int64_t deadline)
{
	Scheduler& s = TheScheduler();
	CoTask* me = s.current;
	me->woken = false;
	me->deadline = deadline;
	if (me == &s.main) {
		RunOthersUntilWoken(s.main);
		s.main.woken = false;
		s.main.deadline = INT64_MAX;
		return;
	}
	s.current = &s.main;
	emscripten_fiber_swap(&me->fiber, &s.main.fiber);
	// Resumed by the main context, which has set current back to this thread.
}

void Join(const std::shared_ptr<CoTask>& task)
{
	if (!task)
		return;
	std::mutex unused;
	std::unique_lock<std::mutex> lock(unused);
	while (!task->done)
		task->finished.wait(lock);
}

void WakeFromBrowser()
{
	kit_web_wake();
}

CoCondition::~CoCondition() = default;

void CoCondition::_Enter()
{
	fWaiters.push_back(TheScheduler().current);
}

void CoCondition::_Leave()
{
	CoTask* me = TheScheduler().current;
	fWaiters.erase(std::remove(fWaiters.begin(), fWaiters.end(), me), fWaiters.end());
}

void CoCondition::notify_one()
{
	if (fWaiters.empty())
		return;
	fWaiters.front()->woken = true;
	fWaiters.erase(fWaiters.begin());
	kit_web_wake();
}

void CoCondition::notify_all()
{
	for (CoTask* task : fWaiters)
		task->woken = true;
	fWaiters.clear();
	kit_web_wake();
}

}  // namespace kit::web
