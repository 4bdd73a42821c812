// The link between a desktop display's loop and the other threads, without a display server:
// a display of the test's own whose loop thread runs what it is handed.
#include "display/LoopLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace kit {
namespace {

struct LoopDisplay;

struct TestLink final : LoopLink<LoopDisplay> {
	int nudges = 0;
	bool parked = false;  // the loop takes no task until let go

	void NudgeLocked() override
	{
		nudges++;
		condition.notify_all();
	}
};

// Makes a window the way a display's loop does: on its own thread, refusing an empty one.
struct LoopDisplay {
	std::thread::id madeOn;

	uint32_t CreateNative(const WindowSpec& spec, std::shared_ptr<int> state, std::string* error)
	{
		madeOn = std::this_thread::get_id();
		if (spec.width <= 0) {
			*error = "no width";
			return 0;
		}
		return uint32_t(*state);
	}
};

// A display's loop thread: runs the tasks handed to it until the link closes.
class Loop {
public:
	explicit Loop(std::shared_ptr<TestLink> link) : fLink(std::move(link))
	{
		std::atomic<bool> started{false};
		fThread = std::thread([this, &started] {
			fLink->loopThread = std::this_thread::get_id();
			fLink->display = &fDisplay;
			started = true;
			for (;;) {
				{
					RankedLock lock(fLink->lock);
					fLink->condition.wait(lock, [&] {
						return !fLink->accepting || (!fLink->parked && !fLink->tasks.empty());
					});
					if (!fLink->accepting)
						return;
				}
				fLink->RunTasks(fDisplay);
			}
		});
		while (!started)
			std::this_thread::yield();
	}
	~Loop()
	{
		fLink->Close();
		fThread.join();
	}

	std::thread::id Id() const { return fThread.get_id(); }
	LoopDisplay& Display() { return fDisplay; }

private:
	std::shared_ptr<TestLink> fLink;
	LoopDisplay fDisplay;
	std::thread fThread;
};

WindowSpec SpecOfWidth(int32 width)
{
	WindowSpec spec;
	spec.width = width;
	spec.height = 10;
	return spec;
}

TEST(LoopLink, AWindowAskedForFromAnotherThreadIsMadeOnTheLoop)
{
	const struct {
		const char* name;
		int32 width;
		uint32_t id;
		const char* error;
	} cases[] = {
		{"made", 10, 7, ""},
		{"refused, with the loop's reason", 0, 0, "no width"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		auto link = std::make_shared<TestLink>();
		Loop loop(link);
		std::string error;
		uint32_t id =
			link->CreateNativeWindow(SpecOfWidth(c.width), std::make_shared<int>(7), &error);
		EXPECT_EQ(id, c.id);
		EXPECT_EQ(error, c.error);
		EXPECT_EQ(loop.Display().madeOn, loop.Id());
	}
}

TEST(LoopLink, OnTheLoopThreadAWindowIsMadeAtOnce)
{
	auto link = std::make_shared<TestLink>();
	LoopDisplay display;
	link->loopThread = std::this_thread::get_id();
	link->display = &display;
	std::string error;
	EXPECT_EQ(link->CreateNativeWindow(SpecOfWidth(10), std::make_shared<int>(3), &error), 3u);
	EXPECT_EQ(display.madeOn, std::this_thread::get_id());
	EXPECT_EQ(link->nudges, 0);
	EXPECT_TRUE(link->tasks.empty());
}

// A thread waiting for a window is let go when the loop will never make it: the loop ended,
// or the display went and with it the last hold on the link but the waiter's own.
TEST(LoopLink, AWaiterIsLetGoWhenTheLoopWillNotRunItsTask)
{
	const struct {
		const char* name;
		bool displayGoes;
	} cases[] = {
		{"the loop ends", false},
		{"the display goes", true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		auto link = std::make_shared<TestLink>();
		link->parked = true;
		TestLink* raw = link.get();
		uint32_t id = 1;
		std::string error;
		std::thread asker([&] {
			id = raw->CreateNativeWindow(SpecOfWidth(10), std::make_shared<int>(5), &error);
		});
		{
			RankedLock lock(link->lock);
			link->condition.wait(lock, [&] { return !link->tasks.empty(); });
		}
		if (c.displayGoes) {
			// Else the link would be freed under the waiter once the display lets go of it.
			EXPECT_EQ(link.use_count(), 2) << "the waiter does not hold the link";
			{
				std::lock_guard<RankedMutex> guard(link->lock);
				link->DetachLocked();
			}
			link.reset();
		} else {
			link->Close();
		}
		asker.join();
		EXPECT_EQ(id, 0u);
		EXPECT_EQ(error, "the display has closed");
		// The task that will not run is dropped, with what it holds.
		if (link != nullptr) {
			EXPECT_TRUE(link->tasks.empty());
		}
	}
}

TEST(LoopLink, ATaskIsRunAtOnceOnTheLoopQueuedElsewhereAndRefusedOnceTheLoopHasEnded)
{
	auto link = std::make_shared<TestLink>();
	LoopDisplay display;
	link->loopThread = std::this_thread::get_id();
	link->display = &display;
	int ran = 0;
	EXPECT_TRUE(link->Execute([&](LoopDisplay&) { ran++; }));
	EXPECT_EQ(ran, 1);
	EXPECT_EQ(link->nudges, 0);

	bool queued = false;
	std::thread other([&] { queued = link->Execute([&](LoopDisplay&) { ran++; }); });
	other.join();
	EXPECT_TRUE(queued);
	EXPECT_EQ(ran, 1);
	EXPECT_EQ(link->nudges, 1);
	link->RunTasks(display);
	EXPECT_EQ(ran, 2);

	link->Close();
	std::thread late([&] { queued = link->Execute([&](LoopDisplay&) { ran++; }); });
	late.join();
	EXPECT_FALSE(queued);
	EXPECT_TRUE(link->tasks.empty());
	EXPECT_EQ(link->nudges, 1);
}

class CountingApp : public AppClient {
public:
	bool HandlePendingMessages() override
	{
		handled++;
		return !quit;
	}

	int handled = 0;
	bool quit = false;
};

TEST(LoopLink, ATurnHandsTheApplicationItsMessagesOnlyWhenWoken)
{
	auto link = std::make_shared<TestLink>();
	LoopDisplay display;
	link->loopThread = std::this_thread::get_id();
	link->display = &display;
	CountingApp app;
	int ran = 0;
	std::thread other([&] { link->Execute([&](LoopDisplay&) { ran++; }); });
	other.join();

	EXPECT_TRUE(link->FinishTurn(display, app));
	EXPECT_EQ(ran, 1);
	EXPECT_EQ(app.handled, 0);

	link->PostWake();
	EXPECT_EQ(link->nudges, 2);
	app.quit = true;
	EXPECT_FALSE(link->FinishTurn(display, app));
	EXPECT_EQ(app.handled, 1);
	// The wake-up is used up: the next turn hands nothing on.
	EXPECT_TRUE(link->FinishTurn(display, app));
	EXPECT_EQ(app.handled, 1);
}

}  // namespace
}  // namespace kit
