// The kit's inside of a BWindow, and the one holder of a window's state: its frame buffer,
// its views and focus, its thread and loop, its pulse, its link to the display, and the way
// it starts, quits and is torn down. BWindow, BView, menus, alerts and the test driver reach
// the window through the operations here.
//
// Threads: the display calls HandleInput() on its own thread; the application calls the
// RegisteredWindow operations from its own; everything else here is called on the window's
// thread (or by a thread that holds the window's lock) unless it says "any thread".
#ifndef KIT_INTERFACE_WINDOW_PORT_H
#define KIT_INTERFACE_WINDOW_PORT_H

#include "app/LooperQueue.h"
#include "app/WindowRegistry.h"
#include "display/Display.h"
#include "interface/Inside.h"
#include "interface/ViewState.h"
#include "render/Damage.h"
#include "render/Patches.h"
#include "render/Surface.h"

#include <Point.h>
#include <Rect.h>

#include <OS.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include "support/Threads.h"
#include <vector>

class BHandler;
class BMenuBar;
class BMessage;
class BView;
class BWindow;

namespace kit {

// Sees the window's input before the views do (an open menu, the menu bar's shortcuts): the
// input message itself, as the window's queue carries it and CurrentMessage() shows it to the
// hooks. Runs on the window's thread. Returns true when it has consumed the message.
class InputFilter {
public:
	virtual ~InputFilter() = default;
	virtual bool FilterInput(const BMessage& message) = 0;
};

// What an input message says, read where it is needed. The bytes of a key: its "bytes"
// string, "" when it has none.
BPoint InputWhere(const BMessage& message);
uint32 InputModifiers(const BMessage& message);
const char* InputBytes(const BMessage& message);
int32 InputKey(const BMessage& message);

// Something drawn over the frame buffer when a frame is presented (an open menu), without
// touching the views' pixels beneath it.
struct Overlay {
	const Surface* surface = nullptr;  // at the window's scale
	int32_t x = 0;  // window content coordinates of its top-left pixel
	int32_t y = 0;
};

// What kMsgRunTask carries in its "task" pointer: the window's thread runs the function and
// fulfils the promise.
struct RunTask {
	const std::function<void()>* function = nullptr;
	std::promise<void> done;
};

class WindowPort : public WindowClient, public RegisteredWindow {
public:
	WindowPort(BWindow* window, BRect frame, window_type type = B_TITLED_WINDOW, uint32 flags = 0);
	~WindowPort() override;
	// Makes the window known to the application; BWindow calls it once the window can be
	// reached through it (from then on other threads may look at it).
	void Register();

	BWindow* Window() const override;
	Display& GetDisplay() const;
	DisplayWindow* GetDisplayWindow() const;

	BRect Frame() const;
	const char* Title() const;
	window_type Type() const;
	uint32 Flags() const;

	// Showing: the first Show() that makes the window visible starts its thread and returns
	// true; the caller then gives up the lock it has held since the window was built.
	bool Show();
	void Hide();
	bool IsHidden() const;
	// Any thread.
	bool IsShown() const;
	bool IsStarted() const;

	// Quit() as BWindow does it, from whichever thread calls it (see Window.cpp).
	void Quit();

	// The views, in the order added (the last added is drawn and hit on top).
	void AddView(BView* view);
	bool RemoveView(BView* view);
	const std::vector<BView*>& Views() const;
	BView* Focus() const;
	void SetFocus(BView* view);
	BMenuBar* KeyMenuBar() const;
	void SetKeyMenuBar(BMenuBar* bar);

	// Any thread: asks for the view's Draw() ahead of everything queued.
	void RequestUpdate(BView* view);

	// Any thread. A different rate restarts the period from now; 0 stops the pulses.
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;

	// Screen pixels per window pixel: the application's scale, the same for all its windows.
	int32 Scale() const;
	// The frame pixels of a rectangle of window pixels.
	IntRect ToFrame(const IntRect& rect) const
	{
		if (rect.IsEmpty())
			return rect;
		return IntRect{rect.left * fScale, rect.top * fScale, rect.right * fScale + fScale - 1,
			rect.bottom * fScale + fScale - 1};
	}
	// The window's frame buffer, at the screen's pixels (Scale() x Scale() for each of the
	// window's), and where a view draws on it (its origin and its clip: its frame within the
	// window). Both first draw the patch still waiting (see DrawShape()), so that what is read
	// or drawn next comes after it; whoever draws with a canvas says where with AddDamage().
	Surface& FrameBuffer();
	Canvas CanvasFor(const BView* view) { return CanvasFor(StateOf(view)); }
	Canvas CanvasFor(const ViewState& state)
	{
		_FlushPatches();
		return _CanvasOf(state);
	}
	// A solid shape drawn by a view, in the rasterizer's arguments: either now or, when it
	// belongs to a patch (see render/Patches.h), with that patch, before anything else reads
	// or draws on the frame buffer. Inline: every drawing call comes here. A view's canvas is
	// fixed once it is built, so its state stands for it.
	void DrawShape(
		const BView* view, Shape shape, float a, float b, float c, float d, uint32_t color)
	{
		const ViewState& state = StateOf(view);
		if (!fPatches.Append(&state, shape, a, b, c, d, color))
			_OfferShape(state, shape, a, b, c, d, color);
	}
	// A view's line of text in the application's fonts, its baseline starting at (x, y) in
	// view coordinates; returns its advance. Text drawn again unchanged on the fill drawn right
	// before it, where both still lie, is not drawn again (see render/Patches.h).
	float DrawText(const BView* view, float x, float y, const char* text, int32_t length,
		float size, uint32_t color);
	// How often a patch was copied instead of drawn, and drawn (for the benchmarks).
	const Patches& DrawnPatches() const { return fPatches; }

	// Filters are asked in the order added; the first that consumes an event ends its way.
	void AddInputFilter(InputFilter* filter);
	void RemoveInputFilter(InputFilter* filter);

	// Overlays are composed, in the order added, into each presented frame. Adding or
	// removing one damages where it lies; DamageOverlay() after its pixels, place or size
	// changed damages where it was and where it is.
	void AddOverlay(const Overlay* overlay);
	void RemoveOverlay(const Overlay* overlay);
	void DamageOverlay(const Overlay* overlay);

	// Marks those frame pixels (at the screen's scale) as drawn; the window hands them over
	// once the current message is done. Every drawing on the frame buffer other than a view's
	// solid shapes says here what it touched.
	void AddDamage(const IntRect& rect)
	{
		fPatches.Forget(rect);
		fDamage.Add(rect);
	}
	// Marks the whole frame as changed.
	void SetDirty();
	// Hands over what changed now and returns once it is on the screen.
	void PresentAndWait();
	// Hands over what changed now without waiting.
	void PresentNow();

	// What the window's hooks were last told of the keyboard focus; SetActive() says whether
	// it changed. Window thread.
	bool SetActive(bool active);
	bool IsActive() const;
	// Minimised by the user (as the display reports it) or by the program; SetMinimized()
	// asks the display only when it is not there already, and says whether it changed.
	void NoteDisplayMinimized(bool minimized);
	bool SetMinimized(bool minimize);
	bool IsMinimized() const;

	// While a modal window (an alert) blocks this one, input to it is dropped, but for its
	// keys, which go to the modal window, and a close request, which is kept for when the
	// modal window has gone and closes that window as if it were cancelled. Any thread.
	void BeginModal(BWindow* modal = nullptr);
	void EndModal(BWindow* modal = nullptr);
	bool IsBlockedByModal() const;

	// While a menu is open the window's pulses wait; a pulse that fell due meanwhile comes
	// once when the menu closes, as after an alert. Window thread.
	void HoldPulses(bool hold);

	// Window thread: an input message through the filters, then to the views. Input from the
	// display becomes a message once, when it arrives (HandleInput()).
	void DispatchInput(BMessage* message);
	// Delivers an input event to the views as if it had passed the filters (used by the menu
	// bar to hand on what it does not want). Window thread.
	void RouteToViews(const BMessage& message);
	// Calls Pulse() of every view that asked for pulses (window thread).
	void PulseViews();

	// WindowClient: queues the event for the window's thread.
	void HandleInput(const InputEvent& event) override;
	// Any thread: the messages waiting in the window's queue, input and any other.
	size_t QueuedMessages() const;

	// RegisteredWindow, for the application.
	Phase CurrentPhase() const override;
	void ForceQuit() override;
	void Raise() override;
	thread_id Thread() const override;

	// Any thread: when the next pulse is due on the display's clock (B_INFINITE_TIMEOUT for
	// none), whether the window's thread has nothing left to do, and whether it can run a
	// task now (started, and not held in an alert's Go()).
	bigtime_t NextPulse() const;
	bool IsIdle() const;
	bool TakesTasks() const;

private:
	Canvas _CanvasOf(const ViewState& state)
	{
		Canvas canvas;
		canvas.surface = &fFrameBuffer;
		canvas.originX = state.originX * fScale;
		canvas.originY = state.originY * fScale;
		canvas.clip = ToFrame(state.pixelFrame).Intersect(fFrameBuffer.Bounds());
		canvas.scale = fScale;
		return canvas;
	}
	void _OfferShape(
		const ViewState& state, Shape shape, float a, float b, float c, float d, uint32_t color);
	void _FlushPatches() { fPatches.Flush(fDamage); }

	bool _PulseDueLocked(bigtime_t now) const;
	bool _IdleLocked() const;

	void _Start();
	void _Loop();
	void _HandleUpdates();
	void _Present();
	IntRect _OverlayArea(const Overlay& overlay) const;
	void _ComposeOverlays(const IntRect& rect);
	void _HandleItem(LooperQueue::Item& item);
	void _RequestQuit(bool force);
	// The one way a window ends, on its own thread or (never started) on the caller's:
	// hidden, its views detached and deleted, its queue closed, out of the registry, deleted.
	void _Teardown();
	// Asks every modal window that blocks this one to close, as if cancelled (any thread).
	void _CloseModalWindows();
	// Gives a key aimed at this window to the newest modal window that blocks it (any thread).
	void _HandOnKey(const InputEvent& event);

	// Dispatches with the window's current message set (BLooper keeps that protected).
	void _Dispatch(BMessage* message, BHandler* handler);

	BWindow* fWindow;
	LooperQueue& fQueue;  // the window's own, as a BLooper
	std::shared_ptr<Display> fDisplay;
	std::unique_ptr<DisplayWindow> fDisplayWindow;
	int32 fScale = 1;
	Surface fFrameBuffer;
	Surface fComposed;  // frame buffer + overlays, while there are overlays
	bool fComposedCurrent = false;  // fComposed matches the frame buffer outside the damage
	BRect fFrame;
	std::string fTitle;
	window_type fType;
	uint32 fFlags;

	// Window thread (or the builder, before Show()).
	std::vector<BView*> fViews;
	BView* fFocus = nullptr;
	BView* fLastMouseView = nullptr;
	BMenuBar* fKeyMenuBar = nullptr;
	std::vector<InputFilter*> fFilters;
	struct ShownOverlay {
		const Overlay* overlay = nullptr;
		IntRect at;  // where it was composed last, in window pixels
	};
	std::vector<ShownOverlay> fOverlays;
	// What drawing touched since the last hand-over, in window pixels.
	Damage fDamage;
	// The views' last patch, kept back until it is complete, and the patches drawn before.
	Patches fPatches;
	std::string fTextKey;  // DrawText()'s, kept for its buffer
	std::vector<IntRect> fHanded;  // kept, so that a hand-over does not allocate
	uint64_t fLastSerial = 0;
	std::atomic<int32> fHideLevel{1};
	bool fActive = false;
	bool fMinimized = false;
	bool fDisplayMinimized = false;

	// Guarded by fQueue.Mutex().
	bool fStarted = false;
	bool fWaiting = false;
	bool fUpdatePending = false;
	bool fQuitting = false;  // Quit() from its own thread: ends after the current message
	bool fForceQuit = false;  // Quit() from elsewhere: ends as soon as the thread looks
	bigtime_t fPulseRate = 500000;
	bigtime_t fPulseDeadline = 0;

	bool fPulsesHeld = false;

	std::atomic<int32> fModalDepth{0};
	// The modal windows that block this one, for a close request to close; taken under no
	// other lock, and never held while waiting for anything.
	std::mutex fModalLock;
	std::vector<BWindow*> fModalWindows;
	std::atomic<thread_id> fThreadId{-1};
	kit::Thread fThread;
};

}  // namespace kit

#endif
