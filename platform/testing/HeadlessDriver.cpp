// Drives the headless display from a test: the application on a thread of its own, input
// through the windows' ports as a display would give it, the stepped clock, idle waits.
#include "HeadlessDriver.h"

#include "app/AppContext.h"
#include "app/DisplayChoice.h"
#include "headless/HeadlessDisplay.h"
#include "interface/Inside.h"
#include "interface/WindowPort.h"
#include "render/PngWriter.h"
#include "storage/ExecutablePath.h"

#include <Application.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kit {
namespace testing {

namespace {

// How long a wait for idleness may take before the driver gives up and says so; a test
// that gets there has a window stuck in a hook.
const bigtime_t kIdleLimit = 20000000;

// Null in gives null out, and so does a window whose display side is of another type or absent, so
// callers test the result and answer with a neutral value. No lock is taken here: the window must
// stay alive for as long as the result is used.
HeadlessWindow* HeadlessWindowOf(BWindow* window)
{
	if (window == nullptr)
		return nullptr;
	return dynamic_cast<HeadlessWindow*>(PortOf(window).GetDisplayWindow());
}

InputEvent PointerEvent(InputEvent::Kind kind, float x, float y)
{
	// Buttons, clicks and modifiers keep their InputEvent defaults; a press has to fill in its own
	// before it is sent.
	InputEvent event;
	event.kind = kind;
	event.x = x;
	event.y = y;
	return event;
}

// The bytes are cut to what the event holds.
InputEvent KeyEvent(InputEvent::Kind kind, const std::string& bytes, uint32 modifiers, int32 key)
{
	InputEvent event;
	event.kind = kind;
	event.numBytes = int32(std::min(bytes.size(), sizeof(event.bytes)));
	memcpy(event.bytes, bytes.data(), size_t(event.numBytes));
	event.modifiers = modifiers;
	event.key = key;
	return event;
}

// The running application's windows, with its registry locked; none without one.
void WithWindowsLocked(const std::function<void(const std::vector<RegisteredWindow*>&)>& fn)
{
	// Without an application fn is not called at all, so callers set their result beforehand: a
	// count stays 0, a flag stays false.
	if (AppContext* context = AppContext::Current())
		context->Windows().WithLocked(fn);
}

bool IsWindowAlive(const BWindow* window)
{
	// The answer holds only at the moment of asking, as the window may quit right after. Code that
	// goes on to send something looks again inside the registry's lock.
	AppContext* context = AppContext::Current();
	return context != nullptr && context->Windows().Contains(window);
}

bool Registered(const std::vector<RegisteredWindow*>& windows, const BWindow* window)
{
	// Only addresses are compared and the window is never dereferenced, so a pointer to a window
	// already gone is a valid argument. The list has to come from WithWindowsLocked for the answer
	// to stay true while it is used.
	return std::any_of(windows.begin(), windows.end(),
		[window](RegisteredWindow* registered) { return registered->Window() == window; });
}

}  // namespace

// The state shared by the test's thread and the one that runs the application. The lock guards the
// two flags, running and returned; the condition is signalled once Run() has come back.
struct HeadlessDriver::Impl {
	std::shared_ptr<HeadlessDisplay> display;
	BApplication* app = nullptr;
	std::thread runThread;
	std::mutex lock;
	std::condition_variable changed;
	bool running = false;
	bool returned = false;

	void Post(BWindow* window, const InputEvent& event)
	{
		InputEvent stamped = event;
		// The time comes from the stepped clock, which stands still between advances: two presses
		// sent without moving it carry the same time.
		stamped.when = display->GetClock().Now();
		// Under the registry's lock the window cannot finish quitting meanwhile.
		WithWindowsLocked([&](const std::vector<RegisteredWindow*>& windows) {
			// An event for a window no longer registered is dropped without a word, before its
			// port is touched.
			if (Registered(windows, window))
				PortOf(window).HandleInput(stamped);
		});
	}

	void Inject(BWindow* window, const InputEvent& event, HeadlessDriver& driver)
	{
		// The wait makes the event's effects visible to the test's next line. Post() alone leaves
		// events queued behind one another.
		Post(window, event);
		driver.WaitIdle();
	}
};

HeadlessDriver::HeadlessDriver(int32 scale) : fImpl(std::make_unique<Impl>())
{
	fImpl->display = std::make_shared<HeadlessDisplay>(HeadlessDisplay::kSteppedClock);
	DesktopFacts facts;
	// A scale below 1 counts as 1: 0 and -2 both give 1, while 3 stays 3.
	facts.fixedScale = scale < 1 ? 1 : scale;
	fImpl->display->SetDesktop(facts);
	InstallDisplay(fImpl->display);
}

void HeadlessDriver::SetDesktop(const DesktopFacts& facts)
{
	fImpl->display->SetDesktop(facts);
}

void HeadlessDriver::SetLendsPixels(bool lends)
{
	fImpl->display->SetLendsPixels(lends);
}

void HeadlessDriver::ReplaceBuffer(BWindow* window)
{
	if (HeadlessWindow* screen = HeadlessWindowOf(window))
		screen->ReplaceBuffer();
}

uint64_t HeadlessDriver::LoanCount(BWindow* window) const
{
	HeadlessWindow* screen = HeadlessWindowOf(window);
	return screen != nullptr ? screen->LoanCount() : 0;
}

HeadlessDriver::~HeadlessDriver()
{
	// A thread still inside Run() goes on using fImpl, so the driver cannot be torn down around
	// it; the test program ends here instead.
	if (IsRunning() && !Quit()) {
		fprintf(stderr, "HeadlessDriver: the application did not quit\n");
		abort();
	}
	// Quit() returns at once when Run() has already come back by itself, which leaves the thread
	// unjoined, and destroying a joinable std::thread terminates the program.
	if (fImpl->runThread.joinable())
		fImpl->runThread.join();
	InstallDisplay(nullptr);
	SetExecutablePathOverride("");
}

void HeadlessDriver::SetExecutablePath(const std::string& path)
{
	SetExecutablePathOverride(path);
}

void HeadlessDriver::Start(BApplication* app)
{
	fImpl->app = app;
	{
		// Set before the thread exists: set later, these could overwrite what a Run() that returns
		// quickly has already written.
		std::lock_guard<std::mutex> lock(fImpl->lock);
		fImpl->running = true;
		fImpl->returned = false;
	}
	// The thread holds a plain pointer to the state and owns nothing; the join in the destructor
	// keeps that pointer valid.
	Impl* impl = fImpl.get();
	fImpl->runThread = std::thread([impl, app] {
		app->Run();
		{
			std::lock_guard<std::mutex> lock(impl->lock);
			impl->running = false;
			impl->returned = true;
		}
		// Two kinds of waiter need waking: WaitForRunToReturn() sleeps on the condition, while
		// Start() and WaitIdle() sleep on the display's settled count.
		impl->changed.notify_all();
		impl->display->LooperSettled();
	});
	for (;;) {
		// The count is read before the state is looked at, so a change that falls between the look
		// and the wait is noticed rather than slept through.
		uint64_t generation = fImpl->display->SettledCount();
		AppContext* context = AppContext::Current();
		if (context != nullptr && context->IsLoopRunning())
			break;
		{
			std::lock_guard<std::mutex> lock(fImpl->lock);
			// Run() may end before its loop was ever seen running; without this way out the loop
			// would wait for good.
			if (fImpl->returned)
				return;
		}
		fImpl->display->WaitSettled(generation, 100000);
	}
	WaitIdle();
}

bool HeadlessDriver::Quit(bigtime_t timeout)
{
	if (!IsRunning())
		return true;
	// The request is only posted. An application that does not act on it in time keeps running,
	// and the wait below ends with false.
	if (be_app != nullptr)
		be_app->PostMessage(B_QUIT_REQUESTED);
	return WaitForRunToReturn(timeout);
}

bool HeadlessDriver::WaitForRunToReturn(bigtime_t timeout)
{
	{
		std::unique_lock<std::mutex> lock(fImpl->lock);
		// With no thread to wait for, either before Start() or after an earlier join, the
		// condition holds at once and the result is true.
		if (!fImpl->changed.wait_for(lock, std::chrono::microseconds(timeout),
				[this] { return fImpl->returned || !fImpl->runThread.joinable(); }))
			return false;
	}
	if (fImpl->runThread.joinable())
		fImpl->runThread.join();
	return true;
}

bool HeadlessDriver::IsRunning() const
{
	std::lock_guard<std::mutex> lock(fImpl->lock);
	return fImpl->running;
}

BWindow* HeadlessDriver::FindWindow(const char* title) const
{
	// Of several windows with the same title the oldest shown one is found; a null title matches
	// none.
	for (BWindow* window : Windows()) {
		if (title != nullptr && strcmp(window->Title(), title) == 0)
			return window;
	}
	return nullptr;
}

// Every shown window, alerts included, oldest first.
std::vector<BWindow*> HeadlessDriver::Windows() const
{
	std::vector<BWindow*> shown;
	WithWindowsLocked([&](const std::vector<RegisteredWindow*>& windows) {
		for (RegisteredWindow* window : windows) {
			if (PortOf(window->Window()).IsShown())
				shown.push_back(window->Window());
		}
	});
	return shown;
}

void HeadlessDriver::MoveMouse(BWindow* window, float x, float y)
{
	fImpl->Inject(window, PointerEvent(InputEvent::kMouseMoved, x, y), *this);
}

void HeadlessDriver::MouseDown(BWindow* window, float x, float y, uint32 buttons, int32 clicks)
{
	InputEvent event = PointerEvent(InputEvent::kMouseDown, x, y);
	event.buttons = buttons;
	event.clicks = clicks;
	fImpl->Inject(window, event, *this);
}

void HeadlessDriver::MouseUp(BWindow* window, float x, float y)
{
	fImpl->Inject(window, PointerEvent(InputEvent::kMouseUp, x, y), *this);
}

void HeadlessDriver::Click(BWindow* window, float x, float y, uint32 buttons, int32 clicks)
{
	// The press is fully handled before the release is sent. If handling it closes the window, the
	// release finds no registered window and is dropped.
	MouseDown(window, x, y, buttons, clicks);
	MouseUp(window, x, y);
}

void HeadlessDriver::KeyDown(
	BWindow* window, const std::string& bytes, uint32 modifiers, int32 key, int32 repeat)
{
	InputEvent event = KeyEvent(InputEvent::kKeyDown, bytes, modifiers, key);
	event.repeat = repeat;
	fImpl->Inject(window, event, *this);
}

void HeadlessDriver::KeyUp(BWindow* window, const std::string& bytes, uint32 modifiers, int32 key)
{
	fImpl->Inject(window, KeyEvent(InputEvent::kKeyUp, bytes, modifiers, key), *this);
}

void HeadlessDriver::PressKey(
	BWindow* window, const std::string& bytes, uint32 modifiers, int32 key)
{
	KeyDown(window, bytes, modifiers, key);
	KeyUp(window, bytes, modifiers, key);
}

void HeadlessDriver::CloseWindow(BWindow* window)
{
	InputEvent event;
	event.kind = InputEvent::kCloseRequested;
	fImpl->Inject(window, event, *this);
}

void HeadlessDriver::SetActive(BWindow* window, bool active)
{
	InputEvent event;
	event.kind = InputEvent::kActivated;
	event.active = active;
	fImpl->Inject(window, event, *this);
}

void HeadlessDriver::SetMinimized(BWindow* window, bool minimized)
{
	InputEvent event;
	event.kind = InputEvent::kMinimized;
	event.minimized = minimized;
	fImpl->Inject(window, event, *this);
}

bool HeadlessDriver::IsMinimizedOnScreen(BWindow* window) const
{
	// This reads the headless window's own state, whereas SetMinimized() only sends the window an
	// event.
	HeadlessWindow* headless = HeadlessWindowOf(window);
	return headless != nullptr && headless->IsMinimized();
}

void HeadlessDriver::PostKey(BWindow* window, const std::string& bytes, uint32 modifiers)
{
	// Neither event is waited for, so repeated calls can pile up in the window's queue, where
	// QueuedMessages() can count them.
	fImpl->Post(window, KeyEvent(InputEvent::kKeyDown, bytes, modifiers, 0));
	fImpl->Post(window, KeyEvent(InputEvent::kKeyUp, bytes, modifiers, 0));
}

void HeadlessDriver::PostMotion(BWindow* window, float x, float y)
{
	fImpl->Post(window, PointerEvent(InputEvent::kMouseMoved, x, y));
}

void HeadlessDriver::PostClick(BWindow* window, float x, float y)
{
	InputEvent down = PointerEvent(InputEvent::kMouseDown, x, y);
	down.buttons = B_PRIMARY_MOUSE_BUTTON;
	down.clicks = 1;
	fImpl->Post(window, down);
	fImpl->Post(window, PointerEvent(InputEvent::kMouseUp, x, y));
}

size_t HeadlessDriver::QueuedMessages(BWindow* window) const
{
	size_t count = 0;
	WithWindowsLocked([&](const std::vector<RegisteredWindow*>& windows) {
		if (Registered(windows, window))
			count = PortOf(window).QueuedMessages();
	});
	return count;
}

bigtime_t HeadlessDriver::Now() const
{
	return fImpl->display->GetClock().Now();
}

void HeadlessDriver::AdvanceClock(bigtime_t microseconds)
{
	SteppedClock* clock = fImpl->display->Stepped();
	// Time moves from pulse to pulse, not in one leap. From 0, an advance of 1200000 with pulses
	// due at 500000, 1000000 and 1500000 stops at the first two, then ends at 1200000.
	bigtime_t target = clock->Now() + microseconds;
	for (;;) {
		bigtime_t now = clock->Now();
		bigtime_t next = B_INFINITE_TIMEOUT;
		WithWindowsLocked([&](const std::vector<RegisteredWindow*>& windows) {
			for (RegisteredWindow* window : windows) {
				bigtime_t deadline = PortOf(window->Window()).NextPulse();
				// Deadlines not later than now are passed over, since stopping at one would not
				// move the clock and the loop might never end. With no pulse pending, next stays
				// infinite and the loop ends.
				if (deadline > now && deadline < next)
					next = deadline;
			}
		});
		if (next > target)
			break;
		clock->Set(next);
		// The windows handle this pulse and set their next deadline before the deadlines are read
		// again.
		WaitIdle();
	}
	clock->Set(target);
	WaitIdle();
}

void HeadlessDriver::JumpClock(bigtime_t microseconds)
{
	SteppedClock* clock = fImpl->display->Stepped();
	// One leap, unlike AdvanceClock(): the windows get no stop at the deadlines in between and see
	// only the final time.
	clock->Set(clock->Now() + microseconds);
	WaitIdle();
}

void HeadlessDriver::WaitIdle()
{
	// The limit is measured in real time, 20 seconds, because the stepped clock does not move
	// during the wait.
	bigtime_t giveUp = system_time() + kIdleLimit;
	for (;;) {
		uint64_t generation = fImpl->display->SettledCount();
		AppContext* context = AppContext::Current();
		bool idle = context == nullptr || context->IsIdle();
		if (idle) {
			WithWindowsLocked([&](const std::vector<RegisteredWindow*>& windows) {
				for (RegisteredWindow* window : windows) {
					if (!PortOf(window->Window()).IsIdle()) {
						idle = false;
						break;
					}
				}
			});
		}
		// Idle only counts when nothing moved while it was looked at.
		if (idle && generation == fImpl->display->SettledCount())
			return;
		if (system_time() > giveUp) {
			fprintf(stderr, "HeadlessDriver: the windows did not go idle\n");
			// Giving up is reported but does not stop the test, whose own checks then run against
			// whatever state the windows are in.
			return;
		}
		fImpl->display->WaitSettled(generation, 100000);
	}
}

void HeadlessDriver::RunOnWindow(BWindow* window, const std::function<void()>& fn)
{
	if (window == nullptr || !IsWindowAlive(window))
		return;
	// Input posted earlier is handled first, so fn sees its results.
	WaitIdle();
	// A window never shown has no thread; one held in an alert's Go() cannot run anything
	// until the alert ends, and touches nothing meanwhile, so fn runs here.
	if (!PortOf(window).TakesTasks()) {
		fn();
		WaitIdle();
		return;
	}
	// The message carries only the task's address, and the task only fn's. Both belong to this
	// call, which therefore stays until the task has run or the window is gone.
	auto task = std::make_unique<RunTask>();
	task->function = &fn;
	std::future<void> done = task->done.get_future();
	BMessage message(kMsgRunTask);
	message.AddPointer("task", task.get());
	bool posted = false;
	WithWindowsLocked([&](const std::vector<RegisteredWindow*>& windows) {
		if (Registered(windows, window))
			posted = window->PostMessage(&message) == B_OK;
	});
	// A message that could not be posted means fn does not run; the caller is not told.
	if (!posted)
		return;
	// A window that quits first drops the task unrun; the wait must not outlive it.
	while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
		if (!IsWindowAlive(window))
			return;
	}
	// Besides collecting the result, get() rethrows an exception if one was stored in the task's
	// promise.
	done.get();
	WaitIdle();
}

Surface HeadlessDriver::Screenshot(BWindow* window) const
{
	HeadlessWindow* headless = HeadlessWindowOf(window);
	return headless != nullptr ? headless->Snapshot() : Surface();
}

int32 HeadlessDriver::Scale(BWindow* window) const
{
	// The window's own scale comes first, then the application's, and 1 when there is neither.
	if (window != nullptr && IsWindowAlive(window))
		return PortOf(window).Scale();
	AppContext* context = AppContext::Current();
	return context != nullptr ? context->Scale() : 1;
}

uint32 HeadlessDriver::Pixel(BWindow* window, int32 x, int32 y) const
{
	const int32 scale = Scale(window);
	// The top-left device pixel stands for the whole logical one: at scale 3, (10, 4) reads device
	// pixel (30, 12).
	return DevicePixel(window, x * scale, y * scale);
}

uint32 HeadlessDriver::DevicePixel(BWindow* window, int32 x, int32 y) const
{
	// Read in place: a test that reads many pixels must not copy the frame for each.
	HeadlessWindow* headless = HeadlessWindowOf(window);
	return headless != nullptr ? headless->SnapshotPixel(x, y) : 0;
}

bool HeadlessDriver::SavePng(BWindow* window, const std::string& path) const
{
	Surface shot = Screenshot(window);
	// A width of 0 is what Screenshot() gives for a window without a headless side, so no file is
	// written.
	if (shot.Width() == 0)
		return false;
	return WritePng(shot, path);
}

std::vector<IntRect> HeadlessDriver::LastChanged(BWindow* window) const
{
	HeadlessWindow* headless = HeadlessWindowOf(window);
	return headless != nullptr ? headless->LastChanged() : std::vector<IntRect>();
}

uint64 HeadlessDriver::FrameCount(BWindow* window) const
{
	HeadlessWindow* headless = HeadlessWindowOf(window);
	return headless != nullptr ? headless->FrameCount() : 0;
}

}  // namespace testing
}  // namespace kit
