// A window of the Wayland display as the kit holds it: a handle that any thread may use, and
// what it shares with the display's loop.
#ifndef KIT_WAYLAND_WAYLAND_WINDOW_H
#define KIT_WAYLAND_WAYLAND_WINDOW_H

#include "display/Display.h"
#include "display/LoopLink.h"
#include "wayland/ShmBuffers.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

struct wl_callback;
struct wl_display;
struct wl_surface;

namespace kit {

class WaylandDisplay;

// What the display shares with its windows' handles and the threads that wake it. The loop
// thread alone dispatches the compositor's events and makes and commits surfaces; it polls
// the wake-up eventfd beside the compositor's socket, and a nudge is a write to it.
struct WaylandLink final : LoopLink<WaylandDisplay> {
	void NudgeLocked() override;
};

// The buffers are lent to the kit's window to draw in. While one is lent the loop neither
// frees nor replaces them: buffers at a new scale wait for the return (reallocate), and come
// back fresh at the next loan.
struct WaylandWindowState {
	std::mutex lock;
	std::condition_variable presentedCondition;  // a frame committed, a loan returned
	ShmBuffers buffers;
	// The buffers are new (white) since the window last borrowed one or handed a frame.
	bool fresh = true;
	bool reallocate = false;  // the loop wants new buffers once the loan comes back
	uint64_t lastSerial = 0;
	uint64_t readySerial = 0;  // the newest frame in the ready buffer
	uint64_t presentedSerial = 0;  // the newest frame committed to the compositor
	bool commitPosted = false;  // a task to commit is on its way to the loop
	// The window's thread commits its own frames, as on X11 it puts them itself: no turn of
	// the loop's for each. Set by the loop: the surface once the compositor has configured it
	// (null while not shown), and the callback while the compositor has not asked for the
	// next frame. Every commit of the surface's is made under the lock.
	wl_display* connection = nullptr;
	wl_surface* surface = nullptr;
	wl_callback* frame = nullptr;
	bool damageBuffer = false;  // wl_surface.damage_buffer is offered
	// A frame handed over (not lent) while the compositor held every buffer: copied into the
	// first it lets go of.
	Surface kept;
	bool hasKept = false;
	uint64_t keptSerial = 0;
	// A frame of another size than the buffers': the loop makes new ones and asks for it
	// again whole.
	int32_t wantedWidth = 0;
	int32_t wantedHeight = 0;
	bool closed = false;

	// Held while input is handed to the client, so that once the handle has cleared it no
	// event reaches a client that is being destroyed. Recursive: a client may drop its window
	// from inside HandleInput.
	std::recursive_mutex inputLock;
	WindowClient* client = nullptr;

	// Marks the window closed and lets every WaitPresented() return. From the display, before
	// the buffers go: waits until none is lent.
	void Close(bool waitForLoan = false);
	// Puts the frame kept aside into a buffer the compositor does not hold (locked); false
	// when none was kept or none is free.
	bool WriteKept();
	// Commits the ready buffer, with its damage, where the compositor has asked for a frame
	// (locked); true if it did, the connection then to be flushed. A frame that must wait is as
	// good as shown to whoever waits for it: it goes out at the compositor's next request.
	bool CommitLocked();
	// The compositor asks for the next frame (the loop's thread).
	void FrameDone();
};

class WaylandWindow : public DisplayWindow {
public:
	WaylandWindow(
		std::shared_ptr<WaylandLink> link, std::shared_ptr<WaylandWindowState> state, uint32_t id)
		: fLink(std::move(link)), fState(std::move(state)), fID(id)
	{}
	~WaylandWindow() override;

	bool BorrowPixels(LentPixels* loan) override;
	uint64_t ReturnPixels(const std::vector<IntRect>& changed) override;
	uint64_t Present(const Surface& frame, const std::vector<IntRect>& changed) override;
	void WaitPresented(uint64_t serial) override;
	void Show() override;
	void Hide() override;
	void Raise() override;
	void Minimize(bool minimize) override;
	void SetIcons(const std::vector<Surface>& icons) override;

private:
	// After a frame is in the buffers or kept (the state locked, lock held): a commit posted
	// to the loop where one is due; returns the serial.
	uint64_t _Handed(std::unique_lock<std::mutex>& lock, bool resized);

	std::shared_ptr<WaylandLink> fLink;
	std::shared_ptr<WaylandWindowState> fState;
	uint32_t fID;
};

}  // namespace kit

#endif
