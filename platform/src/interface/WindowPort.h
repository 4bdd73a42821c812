// The kit's inside of a BWindow, and the one holder of a window's state: its views and focus,
// its thread and loop, its pulse, its link to the display, and the way it starts, quits and is
// torn down. Its picture is its WindowSurface's (interface/WindowSurface.h). BWindow, BView,
// menus, alerts and the test driver reach the window through the operations here.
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
#include "interface/WindowSurface.h"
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
	bool IsHidden() const override;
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
	// The window's picture: everything drawn on the window goes through it.
	WindowSurface& Picture() { return fSurface; }
	const WindowSurface& Picture() const { return fSurface; }
	// The frame as the screen is to show it, overlays and all (for tests).
	Surface CopyFrame() { return fSurface.Copy(); }
	// How often a patch was copied instead of drawn, and drawn (for the benchmarks).
	const Patches& DrawnPatches() const { return fSurface.DrawnPatches(); }

	// Filters are asked in the order added; the first that consumes an event ends its way.
	void AddInputFilter(InputFilter* filter);
	void RemoveInputFilter(InputFilter* filter);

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
	bool AskToQuit() override;
	bool QuitIfAgreed() override;
	void QuitUnstarted() override;

	// Any thread: when the next pulse is due on the display's clock (B_INFINITE_TIMEOUT for
	// none), whether the window's thread has nothing left to do, and whether it can run a
	// task now (started, and not held in an alert's Go()).
	bigtime_t NextPulse() const;
	bool IsIdle() const;
	bool TakesTasks() const;

private:
	// The views over that frame area draw again.
	void _RepaintViews(const IntRect& area);

	bool _PulseDueLocked(bigtime_t now) const;
	bool _IdleLocked() const;

	void _Start();
	void _Loop();
	void _HandleUpdates();
	void _Present();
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
	WindowSurface fSurface;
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
