// The kit's inside of a BWindow: its frame buffer, its thread's event routing, its link to the
// display. Menus, alerts and the test driver reach the window through this.
//
// Threads: the display calls HandleInput() on its own thread; everything else here is called
// on the window's thread (or by a thread that holds the window's lock) unless it says "any
// thread".
#ifndef KIT_INTERFACE_WINDOW_PORT_H
#define KIT_INTERFACE_WINDOW_PORT_H

#include "display/Display.h"
#include "render/Surface.h"

#include <Rect.h>

#include <OS.h>

#include <memory>
#include <vector>

class BHandler;
class BMessage;
class BView;
class BWindow;

namespace kit {

class FontEngine;
class LooperQueue;

// Sees the window's input before the views do (an open menu, the menu bar's shortcuts).
// Runs on the window's thread. Returns true when it has consumed the event.
class InputFilter {
public:
	virtual ~InputFilter() = default;
	virtual bool FilterInput(const InputEvent& event) = 0;
};

// Something drawn over the frame buffer when a frame is presented (an open menu), without
// touching the views' pixels beneath it.
struct Overlay {
	const Surface* surface = nullptr;
	int32_t x = 0;  // window content coordinates of its top-left pixel
	int32_t y = 0;
};

class WindowPort : public WindowClient {
public:
	WindowPort(BWindow* window, BRect frame, window_type type = B_TITLED_WINDOW,
		uint32 flags = 0);
	~WindowPort() override;

	BWindow* Window() const;
	Display& GetDisplay() const;

	// The window's frame buffer, and where a view draws on it (its origin and its clip: its
	// frame within the window).
	Surface& FrameBuffer();
	Canvas CanvasFor(const BView* view);

	// Filters are asked in the order added; the first that consumes an event ends its way.
	void AddInputFilter(InputFilter* filter);
	void RemoveInputFilter(InputFilter* filter);

	// Overlays are composed, in the order added, into each presented frame. Adding or
	// removing one damages where it lies; DamageOverlay() after its pixels, place or size
	// changed damages where it was and where it is.
	void AddOverlay(const Overlay* overlay);
	void RemoveOverlay(const Overlay* overlay);
	void DamageOverlay(const Overlay* overlay);

	// Marks those frame pixels (window coordinates) as changed; the window hands them over
	// once the current message is done.
	void AddDamage(const IntRect& rect);
	// Marks the whole frame as changed.
	void SetDirty();
	// Hands over what changed now and returns once it is on the screen.
	void PresentAndWait();
	// Hands over what changed now without waiting.
	void PresentNow();

	// While a modal window (an alert) blocks this one, input to it is dropped. Any thread.
	void BeginModal();
	void EndModal();
	bool IsBlockedByModal() const;

	// Delivers an input event to the views as if it had passed the filters (used by the menu
	// bar to hand on what it does not want). Window thread.
	void RouteToViews(const InputEvent& event);

	// WindowClient: queues the event for the window's thread.
	void HandleInput(const InputEvent& event) override;

	DisplayWindow* GetDisplayWindow() const;

	// Any thread: when the next pulse is due on the display's clock (B_INFINITE_TIMEOUT for
	// none), and whether the window's thread has nothing left to do.
	bigtime_t NextPulse() const;
	bool IsIdle() const;
	bool IsShown() const;


	struct Impl;
	Impl& Inner() const { return *fImpl; }

private:
	// Dispatches with the window's current message set (BLooper keeps that protected).
	static void _Dispatch(BWindow* window, BMessage* message, BHandler* handler);
	static void _SetThread(BWindow* window, thread_id thread);
	static LooperQueue& _QueueOf(BWindow* window);

	std::unique_ptr<Impl> fImpl;
};

// The application's font engine, opened when the application is built.
FontEngine& AppFonts();

}  // namespace kit

#endif
