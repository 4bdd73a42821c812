// Drives the kit's headless display from a test: starts the application, injects input,
// steps the pulse clock, waits for the window threads to go idle and reads the pixels back.
#ifndef KIT_TESTING_HEADLESS_DRIVER_H
#define KIT_TESTING_HEADLESS_DRIVER_H

#include "display/Scale.h"
#include "render/Surface.h"

#include <InterfaceDefs.h>
#include <SupportDefs.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BApplication;
class BWindow;

namespace kit {
namespace testing {

class HeadlessDriver {
public:
	// Installs the headless display; make the driver before the application object. The
	// application draws at the scale given (screen pixels per window pixel), whatever the
	// environment says.
	explicit HeadlessDriver(int32 scale = 1);
	// Quits a running application, joins its threads and removes the display.
	~HeadlessDriver();

	// Lets the application choose its scale from what the "screen" says instead (with the
	// environment's MORVAX_SCALE and GDK_SCALE); before Start().
	void SetDesktop(const DesktopFacts& facts);
	// Whether windows made from now on draw in a buffer the display lends them (they do unless
	// told otherwise) or hand over frames of their own.
	void SetLendsPixels(bool lends);
	// The display makes the window's lent buffer anew, white, and tells the window so.
	void ReplaceBuffer(BWindow* window);
	// How often the window's display lent it its buffer.
	uint64_t LoanCount(BWindow* window) const;

	// What app_info.ref names as the executable (default: the test binary itself).
	void SetExecutablePath(const std::string& path);

	// Runs app->Run() on a thread of the driver's; returns once the application's loop is
	// running and every shown window is idle. The test keeps owning the object.
	void Start(BApplication* app);
	// Posts B_QUIT_REQUESTED to the application and waits for Run() to return. False if it did
	// not return in time.
	bool Quit(bigtime_t timeout = 5000000);
	// Waits for Run() to return by itself (after a Quit command or a close box).
	bool WaitForRunToReturn(bigtime_t timeout = 5000000);
	bool IsRunning() const;

	// The shown window with this title, or null.
	BWindow* FindWindow(const char* title) const;
	// Every shown window, oldest first, alerts included.
	std::vector<BWindow*> Windows() const;

	// Input, in the window's content coordinates. Each returns once the window is idle again.
	void MoveMouse(BWindow* window, float x, float y);
	void MouseDown(BWindow* window, float x, float y, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
		int32 clicks = 1);
	void MouseUp(BWindow* window, float x, float y);
	void Click(BWindow* window, float x, float y, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
		int32 clicks = 1);
	// A key's bytes as the display would deliver them, e.g. "\n", "\x1c", "a", "\xc3\xa9".
	void KeyDown(BWindow* window, const std::string& bytes, uint32 modifiers = 0, int32 key = 0,
		int32 repeat = 0);
	void KeyUp(BWindow* window, const std::string& bytes, uint32 modifiers = 0, int32 key = 0);
	void PressKey(BWindow* window, const std::string& bytes, uint32 modifiers = 0, int32 key = 0);
	// The window's close box.
	void CloseWindow(BWindow* window);
	// What a window manager tells a window about itself: it has got the keyboard focus or
	// lost it to another window; the user has minimised it or brought it back.
	void SetActive(BWindow* window, bool active);
	void SetMinimized(BWindow* window, bool minimized);
	// Whether the window has asked the display to minimise it.
	bool IsMinimizedOnScreen(BWindow* window) const;

	// A flood: input handed to the window at once, without waiting for it, faster than any
	// display delivers it. A key goes down and up; a click is a press and a release.
	void PostKey(BWindow* window, const std::string& bytes, uint32 modifiers = 0);
	void PostMotion(BWindow* window, float x, float y);
	void PostClick(BWindow* window, float x, float y);
	// How many messages, input or other, wait in the window's queue.
	size_t QueuedMessages(BWindow* window) const;

	// The pulse clock, in microseconds. AdvanceClock moves through every pulse deadline on the
	// way, letting the windows go idle after each, as a responsive window would see the time
	// pass; JumpClock moves at once, as a window that was busy all that time would.
	bigtime_t Now() const;
	void AdvanceClock(bigtime_t microseconds);
	void JumpClock(bigtime_t microseconds);

	// Returns once every window's queue is empty, its thread waiting and no pulse is due.
	void WaitIdle();

	// Runs fn on the window's thread and waits for it: the race-free way to read or change
	// what the window's hooks own. A window whose thread is held in an alert's Go() (or that
	// was never shown) has fn run on the calling thread instead: its thread touches nothing
	// until the alert ends.
	void RunOnWindow(BWindow* window, const std::function<void()>& fn);

	// Screen pixels per window pixel, as the application chose it (1 before a window opened).
	int32 Scale(BWindow* window) const;
	// What the screen shows of the window: its last presented frame, open menus included, at
	// the screen's pixels (Scale() x Scale() for each of the window's).
	Surface Screenshot(BWindow* window) const;
	// The window pixel (x, y): the top-left screen pixel of its block. 0xAARRGGBB.
	uint32 Pixel(BWindow* window, int32 x, int32 y) const;
	// The screen pixel (x, y) of the window.
	uint32 DevicePixel(BWindow* window, int32 x, int32 y) const;
	bool SavePng(BWindow* window, const std::string& path) const;
	// Number of frames the window has presented so far.
	uint64 FrameCount(BWindow* window) const;
	// The rectangles (screen pixels) its last frame handed over as changed.
	std::vector<IntRect> LastChanged(BWindow* window) const;

	struct Impl;

private:
	std::unique_ptr<Impl> fImpl;
};

}  // namespace testing
}  // namespace kit

#endif
