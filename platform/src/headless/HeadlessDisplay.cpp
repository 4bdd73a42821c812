// The headless display: a first-class backend for tests and benchmarks.
//
// Supports: windows whose frames land in snapshots at once (WaitPresented never blocks),
// a stepped or a real clock, a Run() loop that sleeps on a condition variable.
// Not yet: placement and icons are ignored; raising is only counted, minimising only
// recorded.
#include "headless/HeadlessDisplay.h"

#include <OS.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace kit {

bigtime_t SteppedClock::Now() const
{
	return fNow.load();
}

void SteppedClock::WaitUntil(
	ConditionVariable& cv, std::unique_lock<std::mutex>& lock, bigtime_t deadline)
{
	if (Now() >= deadline)
		return;
	cv.wait(lock);
}

void SteppedClock::AddWaiter(ConditionVariable* cv, RankedMutex* mutex)
{
	std::lock_guard<RankedMutex> lock(fWaitersLock);
	fWaiters.emplace_back(cv, mutex);
}

void SteppedClock::RemoveWaiter(ConditionVariable* cv)
{
	std::lock_guard<RankedMutex> lock(fWaitersLock);
	std::erase_if(fWaiters, [cv](const auto& waiter) { return waiter.first == cv; });
}

void SteppedClock::Set(bigtime_t now)
{
	fNow.store(now);
	std::lock_guard<RankedMutex> lock(fWaitersLock);
	for (auto& [cv, mutex] : fWaiters) {
		// Taking the waiter's mutex orders the new time before its next check, so a waiter
		// about to sleep cannot miss it.
		{
			std::lock_guard<RankedMutex> waiterLock(*mutex);
		}
		cv->notify_all();
	}
}

HeadlessWindow::HeadlessWindow(const WindowSpec& spec)
	: fSpec(spec),
	  fSnapshot(std::max(spec.width, 0) * std::max(spec.scale, 1),
		  std::max(spec.height, 0) * std::max(spec.scale, 1))
{}

uint64_t HeadlessWindow::Present(const Surface& frame, const std::vector<IntRect>& changed)
{
	std::lock_guard<std::mutex> lock(fLock);
	fLastChanged = changed;
	if (fSnapshot.Width() != frame.Width() || fSnapshot.Height() != frame.Height()) {
		fSnapshot = frame;
		return ++fSerial;
	}
	// Only what the window says changed, as a real screen gets it: whatever it failed to say
	// shows as stale pixels in the tests' screenshots.
	for (const IntRect& rect : changed) {
		CopyArea(fSnapshot.Data(), size_t(fSnapshot.Width()), frame.Data(), size_t(frame.Width()),
			rect.Intersect(frame.Bounds()));
	}
	return ++fSerial;
}

void HeadlessWindow::WaitPresented(uint64_t serial)
{
	// Present() put the frame on the "screen" already.
	(void)serial;
}

void HeadlessWindow::Show()
{
	std::lock_guard<std::mutex> lock(fLock);
	fShown = true;
}

void HeadlessWindow::Hide()
{
	std::lock_guard<std::mutex> lock(fLock);
	fShown = false;
}

void HeadlessWindow::Raise()
{
	std::lock_guard<std::mutex> lock(fLock);
	fRaises++;
}

void HeadlessWindow::Minimize(bool minimize)
{
	std::lock_guard<std::mutex> lock(fLock);
	fMinimized = minimize;
}

bool HeadlessWindow::IsMinimized() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fMinimized;
}

int32 HeadlessWindow::RaiseCount() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fRaises;
}

void HeadlessWindow::SetIcons(const std::vector<Surface>& icons)
{
	(void)icons;
}

Surface HeadlessWindow::Snapshot() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fSnapshot;
}

uint32_t HeadlessWindow::SnapshotPixel(int32 x, int32 y) const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (x < 0 || y < 0 || x >= fSnapshot.Width() || y >= fSnapshot.Height())
		return 0;
	return fSnapshot.Pixel(x, y);
}

std::vector<IntRect> HeadlessWindow::LastChanged() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fLastChanged;
}

uint64_t HeadlessWindow::FrameCount() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fSerial;
}

bool HeadlessWindow::IsShown() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fShown;
}

HeadlessDisplay::HeadlessDisplay(ClockMode mode) : fMode(mode)
{
	fDesktop.fixedScale = 1;
}

DesktopFacts HeadlessDisplay::Desktop(int32 left, int32 top) const
{
	(void)left;
	(void)top;
	std::lock_guard<std::mutex> lock(fDesktopLock);
	return fDesktop;
}

void HeadlessDisplay::SetDesktop(const DesktopFacts& facts)
{
	std::lock_guard<std::mutex> lock(fDesktopLock);
	fDesktop = facts;
}

HeadlessDisplay::~HeadlessDisplay() {}

std::unique_ptr<DisplayWindow> HeadlessDisplay::CreateWindow(
	const WindowSpec& spec, std::string* error)
{
	if (spec.width <= 0 || spec.height <= 0) {
		if (error != nullptr)
			*error = "empty window frame";
		return nullptr;
	}
	return std::make_unique<HeadlessWindow>(spec);
}

void HeadlessDisplay::Run(AppClient& app)
{
	for (;;) {
		if (!app.HandlePendingMessages())
			return;
		std::unique_lock<std::mutex> lock(fLock);
		fWakeCondition.wait(lock, [this] { return fWoken; });
		fWoken = false;
	}
}

void HeadlessDisplay::Wake()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fWoken = true;
	}
	fWakeCondition.notify_all();
}

Clock& HeadlessDisplay::GetClock()
{
	if (fMode == kSteppedClock)
		return fStepped;
	return fReal;
}

void HeadlessDisplay::LooperSettled()
{
	{
		std::lock_guard<std::mutex> lock(fSettledLock);
		fSettled++;
	}
	fSettledCondition.notify_all();
}

uint64_t HeadlessDisplay::SettledCount()
{
	std::lock_guard<std::mutex> lock(fSettledLock);
	return fSettled;
}

void HeadlessDisplay::WaitSettled(uint64_t count, bigtime_t timeout)
{
	std::unique_lock<std::mutex> lock(fSettledLock);
	fSettledCondition.wait_for(
		lock, std::chrono::microseconds(timeout), [&] { return fSettled != count; });
}

}  // namespace kit
