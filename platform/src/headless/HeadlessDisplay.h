// The headless display: windows present into snapshots that tests read back.
//
// Supports: any number of windows, frames kept as the screen would show them, show/hide
// state, a stepped clock (moves only when the test says) or the real monotonic clock, a
// Run() loop that sleeps on a condition variable until woken.
// Not yet: window placement and icons are ignored, raising is only counted and minimising
// only recorded, nothing composes windows into one screen.
#ifndef KIT_HEADLESS_HEADLESS_DISPLAY_H
#define KIT_HEADLESS_HEADLESS_DISPLAY_H

#include "display/Display.h"
#include "display/RealClock.h"

#include <atomic>
#include <vector>

namespace kit {

// Moves only when told; wakes every registered waiter when it does.
class SteppedClock : public Clock {
public:
	bigtime_t Now() const override;
	void WaitUntil(
		ConditionVariable& cv, std::unique_lock<std::mutex>& lock, bigtime_t deadline) override;
	void AddWaiter(ConditionVariable* cv, RankedMutex* mutex) override;
	void RemoveWaiter(ConditionVariable* cv) override;

	void Set(bigtime_t now);

private:
	std::atomic<bigtime_t> fNow{1000000};
	RankedMutex fWaitersLock{LockRank::kSteppedClock};
	std::vector<std::pair<ConditionVariable*, RankedMutex*>> fWaiters;
};

class HeadlessWindow : public DisplayWindow {
public:
	explicit HeadlessWindow(const WindowSpec& spec);

	uint64_t Present(const Surface& frame, const std::vector<IntRect>& changed) override;
	void WaitPresented(uint64_t serial) override;
	void Show() override;
	void Hide() override;
	void Raise() override;
	void Minimize(bool minimize) override;
	void SetIcons(const std::vector<Surface>& icons) override;

	// Any thread. What the "screen" shows, at the window's scale: the frames' changed
	// rectangles, and nothing else of them, copied one over another.
	Surface Snapshot() const;
	// One pixel of the snapshot without copying it; 0 outside it.
	uint32_t SnapshotPixel(int32 x, int32 y) const;
	uint64_t FrameCount() const;
	// The rectangles the last frame said had changed.
	std::vector<IntRect> LastChanged() const;
	bool IsShown() const;
	int32 RaiseCount() const;
	// Whether the window asked to be minimised; nothing on the headless screen changes.
	bool IsMinimized() const;
	const WindowSpec& Spec() const { return fSpec; }

private:
	WindowSpec fSpec;
	mutable std::mutex fLock;
	Surface fSnapshot;
	std::vector<IntRect> fLastChanged;
	uint64_t fSerial = 0;
	bool fShown = false;
	int32 fRaises = 0;
	bool fMinimized = false;
};

class HeadlessDisplay : public Display {
public:
	enum ClockMode {
		kSteppedClock,
		kRealClock
	};
	explicit HeadlessDisplay(ClockMode mode = kSteppedClock);
	~HeadlessDisplay() override;

	std::unique_ptr<DisplayWindow> CreateWindow(
		const WindowSpec& spec, std::string* error) override;
	void Run(AppClient& app) override;
	void Wake() override;
	Clock& GetClock() override;
	const char* Name() const override { return "headless"; }
	DesktopFacts Desktop(int32 left, int32 top) const override;

	// What the "screen" says about itself to the application choosing its scale; by default
	// the scale is fixed at 1, whatever the environment says.
	void SetDesktop(const DesktopFacts& facts);

	// The stepped clock, or null in real-clock mode.
	SteppedClock* Stepped() { return fMode == kSteppedClock ? &fStepped : nullptr; }

	// Counts the moments loopers settle: a waiter reads the count, looks at the loopers and
	// waits for the count to move when it found one busy (or until timeout microseconds of
	// real time have passed).
	void LooperSettled() override;
	uint64_t SettledCount();
	void WaitSettled(uint64_t count, bigtime_t timeout);

private:
	ClockMode fMode;
	mutable std::mutex fDesktopLock;
	DesktopFacts fDesktop;
	SteppedClock fStepped;
	RealClock fReal;
	std::mutex fLock;
	ConditionVariable fWakeCondition;
	bool fWoken = false;

	std::mutex fSettledLock;
	ConditionVariable fSettledCondition;
	uint64_t fSettled = 0;
};

}  // namespace kit

#endif
