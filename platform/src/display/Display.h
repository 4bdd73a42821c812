// The contract between the kit and a display backend (SDL for people, headless for tests).
//
// The kit's windows never talk to SDL: each gets a DisplayWindow from the Display and hands it
// finished frames; the display turns the user's input into InputEvents and gives them to the
// window's WindowClient. The application's loop is the display's Run().
#ifndef KIT_DISPLAY_DISPLAY_H
#define KIT_DISPLAY_DISPLAY_H

#include "display/Scale.h"
#include "render/Surface.h"
#include "support/LockOrder.h"

#include <InterfaceDefs.h>
#include <SupportDefs.h>

#include "support/Threads.h"
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

// One piece of user input, in the window's content coordinates: the pointer at the pixel of the
// application's under it, whatever the scale.
struct InputEvent {
	enum Kind {
		kMouseMoved,
		kMouseDown,
		kMouseUp,
		kKeyDown,
		kKeyUp,
		kCloseRequested,  // the window's close box
		kActivated,  // the window came to the front (or lost it: active == false)
		kMinimized,  // the system minimised or hid the window (or restored it)
		// The screen lost what it showed: hand the whole frame over again. From a display that
		// lends its buffer: the buffer was replaced, and the next loan is fresh.
		kFrameLost,
	};

	Kind kind = kMouseMoved;
	float x = 0;
	float y = 0;
	uint32 buttons = 0;  // B_PRIMARY_MOUSE_BUTTON, ... held after the event
	int32 clicks = 0;  // 1, 2, ... on kMouseDown
	uint32 modifiers = 0;  // B_SHIFT_KEY, B_COMMAND_KEY, B_CONTROL_KEY, B_OPTION_KEY, ...
	char bytes[8] = {};  // the key's UTF-8 bytes, not NUL-terminated
	int32 numBytes = 0;
	int32 key = 0;  // physical key code (tells function keys apart)
	int32 repeat = 0;  // 0 for a fresh press, 1, 2, ... while the key is held
	bool active = true;
	bool minimized = false;
	bigtime_t when = 0;
};

// The kit's side of a window, as a display sees it. Called on the display's thread; must not
// block on the window's thread.
class WindowClient {
public:
	virtual ~WindowClient() = default;
	virtual void HandleInput(const InputEvent& event) = 0;
};

struct WindowSpec {
	std::string title;
	int32 left = 0;  // screen position of the content area
	int32 top = 0;
	int32 width = 0;  // content size in the application's pixels
	int32 height = 0;
	// Screen pixels per application pixel: the frames handed over are width x height times
	// this, and the pointer comes back divided by it.
	int32 scale = 1;
	window_type type = B_TITLED_WINDOW;
	uint32 flags = 0;
	bool modal = false;  // an alert: in front of, and blocking input to, the other windows
	WindowClient* client = nullptr;
};

// A display's own buffer for a window's frame (a shared-memory image, a window surface), lent
// to the window so that it draws there and the display shows it as it is: no second frame, and
// nothing copied on the way. Pixels are 0xAARRGGBB; the display never shows the alpha byte.
struct LentPixels {
	uint32_t* pixels = nullptr;
	size_t pitch = 0;  // pixels from one row to the next
	int32_t width = 0;  // at the screen's pixels, as a frame handed over is
	int32_t height = 0;
	// The buffer is new (white): nothing the window drew before is there any more. Otherwise
	// it holds the frame last handed over, even where it is another buffer than the last loan's
	// (a display that takes turns between buffers brings the one it lends up to date).
	bool fresh = false;
};

class DisplayWindow {
public:
	virtual ~DisplayWindow() = default;

	// Optional: lends the display's buffer until ReturnPixels(). False where the display has
	// none to lend (or has closed): the window then keeps a frame of its own and hands it over
	// through Present(). While lent, the display neither frees, replaces nor writes the buffer,
	// and never waits for it to come back: what it must do to it waits for the return, and a
	// buffer it had to replace comes back fresh at the next loan (the display says so first
	// with kFrameLost). One thread at a time borrows (the window's, or whoever holds its lock).
	virtual bool BorrowPixels(LentPixels* loan)
	{
		(void)loan;
		return false;
	}
	// Gives the buffer back and puts the rectangles drawn in it since it was lent (frame
	// pixels) on the screen, as Present() does with a frame's; returns the serial.
	virtual uint64_t ReturnPixels(const std::vector<IntRect>& changed)
	{
		(void)changed;
		return 0;
	}

	// Hands a finished frame to the screen and returns its serial. Any thread. Only the
	// rectangles given (frame pixels) changed since the frame handed over before it; the
	// display copies those and keeps the rest of what it shows. A frame of another size than
	// the last one is taken whole. An empty list changes nothing but still counts as a frame.
	virtual uint64_t Present(const Surface& frame, const std::vector<IntRect>& changed) = 0;
	// The whole frame.
	uint64_t PresentAll(const Surface& frame) { return Present(frame, {frame.Bounds()}); }
	// Returns once the frame of that serial is on the screen, or the display has closed.
	virtual void WaitPresented(uint64_t serial) = 0;

	virtual void Show() = 0;
	virtual void Hide() = 0;
	// Brings the window to the front, restoring it first when it is minimised.
	virtual void Raise() = 0;
	// Asks the system to minimise the window, or to bring it back.
	virtual void Minimize(bool minimize) = 0;
	// The application's icon in every size it has (0xAARRGGBB, transparent where alpha is
	// 0), largest first: the desktop picks the one that fits where it shows it.
	virtual void SetIcons(const std::vector<Surface>& icons) = 0;
	void SetIcon(const Surface& icon) { SetIcons({icon}); }
};

// The clock that pulses and timeouts run on: monotonic microseconds. The headless display's
// clock only moves when a test steps it.
class Clock {
public:
	virtual ~Clock() = default;
	virtual bigtime_t Now() const = 0;
	// Waits on cv (lock held) until Now() >= deadline or cv is notified; spurious returns are
	// allowed, callers loop. A deadline of B_INFINITE_TIMEOUT waits for a notification only.
	virtual void WaitUntil(
		ConditionVariable& cv, std::unique_lock<std::mutex>& lock, bigtime_t deadline) = 0;
	// Waiters to notify when a stepped clock moves; a real clock ignores them.
	virtual void AddWaiter(ConditionVariable* cv, RankedMutex* mutex)
	{
		(void)cv;
		(void)mutex;
	}
	virtual void RemoveWaiter(ConditionVariable* cv) { (void)cv; }
};

constexpr bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;

// The application's side, as the display's loop sees it.
class AppClient {
public:
	virtual ~AppClient() = default;
	// Handles every message posted to the application so far; false once it has quit.
	virtual bool HandlePendingMessages() = 0;
};

class Display {
public:
	virtual ~Display() = default;

	// Any thread. A display whose loop runs on another thread does the work there and waits.
	virtual std::unique_ptr<DisplayWindow> CreateWindow(
		const WindowSpec& spec, std::string* error) = 0;
	// Any thread: what the display knows of the screen that holds (left, top), for choosing
	// the application's scale.
	virtual DesktopFacts Desktop(int32 left, int32 top) const = 0;
	// The application's loop on the calling thread: display events and app messages, until
	// app.HandlePendingMessages() returns false. Sleeps while nothing happens.
	virtual void Run(AppClient& app) = 0;
	// Any thread: makes Run() call HandlePendingMessages() soon.
	virtual void Wake() = 0;
	virtual Clock& GetClock() = 0;
	virtual const char* Name() const = 0;
	// Any thread: a looper may just have settled (its thread about to sleep, its loop done,
	// held by a modal window or let go). The headless display tells its test driver, which
	// waits for every looper to settle; the others need not know.
	virtual void LooperSettled() {}
};

}  // namespace kit

#endif
