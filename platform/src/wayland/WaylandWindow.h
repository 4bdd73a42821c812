// A window of the Wayland display as the kit holds it: a handle that any thread may use, and
// what it shares with the display's loop.
#ifndef KIT_WAYLAND_WAYLAND_WINDOW_H
#define KIT_WAYLAND_WAYLAND_WINDOW_H

#include "display/Display.h"
#include "support/LockOrder.h"
#include "wayland/ShmBuffers.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kit {

class WaylandDisplay;

// Work for the display's thread, which alone dispatches the compositor's events and makes and
// commits surfaces.
using WaylandTask = std::function<void(WaylandDisplay&)>;

// What the display shares with its windows' handles and the threads that wake it; outlives
// the display, as a handle may be dropped after it.
struct WaylandLink {
	RankedMutex lock{LockRank::kDisplayQueue};
	std::condition_variable condition;  // a task has run, or the loop closed
	std::deque<WaylandTask> tasks;
	bool accepting = true;  // false once the loop has ended or the display has gone
	bool wake = false;  // the application has messages to handle
	int wakeFd = -1;  // an eventfd the loop polls beside the compositor's socket
	std::thread::id loopThread;
	WaylandDisplay* display = nullptr;  // read on the loop thread only

	bool OnLoopThread() const { return std::this_thread::get_id() == loopThread; }
	void NudgeLocked();
	// Runs the task at once on the loop thread, else queues it; false if it never will run.
	bool Execute(WaylandTask task);
};

struct WaylandWindowState {
	std::mutex lock;
	std::condition_variable presentedCondition;
	ShmBuffers buffers;
	uint64_t lastSerial = 0;
	uint64_t readySerial = 0;  // the newest frame in the ready buffer
	uint64_t keptSerial = 0;  // the frame the buffers keep aside, while both are held
	uint64_t presentedSerial = 0;  // the newest frame committed to the compositor
	bool commitPosted = false;  // a task to commit is on its way to the loop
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

	void Close();
};

class WaylandWindow : public DisplayWindow {
public:
	WaylandWindow(
		std::shared_ptr<WaylandLink> link, std::shared_ptr<WaylandWindowState> state, uint32_t id)
		: fLink(std::move(link)), fState(std::move(state)), fID(id)
	{}
	~WaylandWindow() override;

	uint64_t Present(const Surface& frame, const std::vector<IntRect>& changed) override;
	void WaitPresented(uint64_t serial) override;
	void Show() override;
	void Hide() override;
	void Raise() override;
	void Minimize(bool minimize) override;
	void SetIcons(const std::vector<Surface>& icons) override;

private:
	std::shared_ptr<WaylandLink> fLink;
	std::shared_ptr<WaylandWindowState> fState;
	uint32_t fID;
};

}  // namespace kit

#endif
