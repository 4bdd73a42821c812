// The window's loop and state behind WindowPort, shared by Window.cpp and WindowPort.cpp.
#ifndef KIT_INTERFACE_WINDOW_PORT_IMPL_H
#define KIT_INTERFACE_WINDOW_PORT_IMPL_H

#include "interface/WindowPort.h"

#include "app/LooperQueue.h"
#include "render/Damage.h"

#include <OS.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

class BMenuBar;

namespace kit {

struct WindowPort::Impl {
	BWindow* window = nullptr;
	LooperQueue* queue = nullptr;  // the window's own, as a BLooper
	std::shared_ptr<Display> display;
	std::unique_ptr<DisplayWindow> displayWindow;
	Surface frameBuffer;
	Surface composed;  // frame buffer + overlays, while there are overlays
	bool composedCurrent = false;  // composed matches the frame buffer outside the damage
	BRect frame;
	std::string title;
	window_type type = B_TITLED_WINDOW;
	uint32 flags = 0;

	// Window thread (or the builder, before Show()).
	std::vector<BView*> children;
	BView* focus = nullptr;
	BView* lastMouseView = nullptr;
	BMenuBar* keyMenuBar = nullptr;
	std::vector<InputFilter*> filters;
	struct ShownOverlay {
		const Overlay* overlay = nullptr;
		IntRect at;  // where it was composed last, in window pixels
	};
	std::vector<ShownOverlay> overlays;
	// What drawing touched since the last hand-over, in window pixels.
	Damage damage;
	std::vector<IntRect> handed;  // kept, so that a hand-over does not allocate
	uint64_t lastSerial = 0;
	std::atomic<int32> hideLevel{1};

	// Guarded by queue->Mutex().
	bool started = false;
	bool waiting = false;
	bool updatePending = false;
	bool quitting = false;    // Quit() from its own thread: ends after the current message
	bool forceQuit = false;   // Quit() from elsewhere: ends as soon as the thread looks
	bigtime_t pulseRate = 500000;
	bigtime_t pulseDeadline = 0;

	std::atomic<int32> modalDepth{0};
	std::atomic<thread_id> threadId{-1};
	std::thread thread;

	// With queue->Mutex() held.
	bool PulseDueLocked(bigtime_t now) const;
	bool IdleLocked() const;

	void Start();
	void Loop();
	void HandleUpdates();
	void Pulse();
	void Present();
	void ComposeOverlays(const IntRect& rect);
	IntRect OverlayArea(const Overlay& overlay) const;
	void HandleItem(LooperQueue::Item& item);
	void Teardown();
	void RequestUpdate(BView* view);
	// Window thread: an input message through the filters, then to the views.
	void DispatchInput(BMessage* message);
	void RequestQuit(bool force);
};

// What kMsgRunTask carries in its "task" pointer: the window's thread runs the function and
// fulfils the promise.
struct RunTask {
	const std::function<void()>* function = nullptr;
	std::promise<void> done;
};

}  // namespace kit

#endif
