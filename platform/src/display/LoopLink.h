// The link between a desktop display's loop thread and the other threads: the tasks they hand
// the loop, the application's wake-up, and whether the loop still takes either. Each display
// derives its own, saying how its loop is woken (NudgeLocked).
#ifndef KIT_DISPLAY_LOOP_LINK_H
#define KIT_DISPLAY_LOOP_LINK_H

#include "display/Display.h"
#include "support/LockOrder.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace kit {

// Outlives the display: a window's handle may be dropped after the display has gone.
template <class DisplayType>
struct LoopLink : std::enable_shared_from_this<LoopLink<DisplayType>> {
	// Work for the display's thread, which alone may call the display's system.
	using Task = std::function<void(DisplayType&)>;

	RankedMutex lock{LockRank::kDisplayQueue};
	std::condition_variable condition;  // a task has run, the loop was nudged, or it closed
	std::deque<Task> tasks;
	bool accepting = true;  // false once the loop has ended or the display has gone
	bool wake = false;  // the application has messages to handle
	// An eventfd the loop polls beside its connection, which a nudge writes to; -1 where the
	// loop is woken otherwise. Closed when the display goes.
	int wakeFd = -1;
	std::thread::id loopThread;
	DisplayType* display = nullptr;  // read on the loop thread only

	virtual ~LoopLink() = default;

	bool OnLoopThread() const { return std::this_thread::get_id() == loopThread; }

	// Wakes the loop to look at its tasks and the wake flag; with the lock held.
	virtual void NudgeLocked() = 0;

	// Runs the task at once on the loop thread, else queues it; false if it never will run.
	bool Execute(Task task)
	{
		if (OnLoopThread()) {
			if (display == nullptr)
				return false;
			task(*display);
			return true;
		}
		std::lock_guard<RankedMutex> guard(lock);
		if (!accepting)
			return false;
		tasks.push_back(std::move(task));
		NudgeLocked();
		return true;
	}

	// Runs the call on the loop thread and waits for what it returns; false, with *result as it
	// was, when it never ran (the loop has ended or the display has gone meanwhile).
	template <class Result, class Call>
	bool RunAndWait(Call call, Result* result)
	{
		if (OnLoopThread()) {
			if (display == nullptr)
				return false;
			*result = call(*display);
			return true;
		}
		// Held: the display, and its hold on the link, may go while this thread waits.
		std::shared_ptr<LoopLink> held = this->shared_from_this();
		struct Answer {
			bool done = false;
			Result value{};
		};
		auto answer = std::make_shared<Answer>();
		// The loop that runs the task holds the link.
		LoopLink* link = this;
		bool posted = Execute([call, answer, link](DisplayType& loopDisplay) {
			Result value = call(loopDisplay);
			std::lock_guard<RankedMutex> guard(link->lock);
			answer->value = std::move(value);
			answer->done = true;
			link->condition.notify_all();
		});
		RankedLock waiting(lock);
		condition.wait(waiting, [&] { return answer->done || !accepting; });
		if (!posted || !answer->done)
			return false;
		*result = std::move(answer->value);
		return true;
	}

	// Makes a window on the loop (the display's CreateNative) and waits for its id: 0, with the
	// reason, when it cannot be made or the loop has ended.
	template <class WindowState>
	uint32_t CreateNativeWindow(
		const WindowSpec& spec, std::shared_ptr<WindowState> state, std::string* error)
	{
		struct Made {
			uint32_t id = 0;
			std::string reason;
		};
		Made made;
		bool ran = RunAndWait(
			[spec, state](DisplayType& loopDisplay) {
				Made answer;
				answer.id = loopDisplay.CreateNative(spec, state, &answer.reason);
				return answer;
			},
			&made);
		if (!ran)
			made.reason = "the display has closed";
		if (made.id == 0 && error != nullptr)
			*error = made.reason;
		return made.id;
	}

	// On the loop thread: runs the queued tasks, and those they queue, until none is left.
	void RunTasks(DisplayType& loopDisplay)
	{
		for (;;) {
			Task task;
			{
				std::lock_guard<RankedMutex> guard(lock);
				if (tasks.empty())
					return;
				task = std::move(tasks.front());
				tasks.pop_front();
			}
			task(loopDisplay);
		}
	}

	// Tells the loop that the application has messages to handle.
	void PostWake()
	{
		std::lock_guard<RankedMutex> guard(lock);
		wake = true;
		NudgeLocked();
	}

	// The end of a turn of the loop, on its thread: the tasks, then the application's messages
	// if it was woken, and the tasks those queued. False once the application's loop is done.
	bool FinishTurn(DisplayType& loopDisplay, AppClient& app)
	{
		RunTasks(loopDisplay);
		bool woken;
		{
			std::lock_guard<RankedMutex> guard(lock);
			woken = wake;
			wake = false;
		}
		if (!woken)
			return true;
		bool running = app.HandlePendingMessages();
		RunTasks(loopDisplay);
		return running;
	}

	// The loop has ended: no task is taken or kept any more, and whoever waits for one hears.
	void Close()
	{
		std::lock_guard<RankedMutex> guard(lock);
		_CloseLocked();
	}

	// The display goes (with the lock held): closed as above, and the display and its wake-up
	// fd let go.
	void DetachLocked()
	{
		_CloseLocked();
		display = nullptr;
		if (wakeFd >= 0) {
			::close(wakeFd);
			wakeFd = -1;
		}
	}

private:
	void _CloseLocked()
	{
		accepting = false;
		tasks.clear();
		condition.notify_all();
	}
};

}  // namespace kit

#endif
