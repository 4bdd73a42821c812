// Every window from its construction until its teardown ends, as the application sees it.
//
// The application knows windows only through this: they register themselves and say what
// the application may ask of them (RegisteredWindow); nothing here knows how a window works.
#ifndef KIT_APP_WINDOW_REGISTRY_H
#define KIT_APP_WINDOW_REGISTRY_H

#include "support/LockOrder.h"

#include <OS.h>

#include "support/Threads.h"
#include <functional>
#include <mutex>
#include <vector>

class BWindow;

namespace kit {

// The application's side of a window. Any thread; none of these waits for the window.
class RegisteredWindow {
public:
	enum Phase {
		kUnstarted,  // never shown: it has no thread yet
		kRunning,  // its thread handles messages
		kQuitting  // asked to quit; its thread ends soon
	};

	virtual ~RegisteredWindow() = default;
	virtual BWindow* Window() const = 0;
	virtual Phase CurrentPhase() const = 0;
	// Ends a running window's thread as soon as it looks, without asking and without
	// waiting for it.
	virtual void ForceQuit() = 0;
	// Brings a shown window to the front of the screen.
	virtual void Raise() = 0;
	// Hidden (never shown, or hidden again) rather than on the screen.
	virtual bool IsHidden() const = 0;
	// A running window: asks it on its own thread whether it agrees to quit (the application
	// hears its answer as kMsgQuitAnswer). False when the question could not be posted.
	virtual bool AskToQuit() = 0;
	// A window never shown, on the caller's thread: asks it, and quits it when it agrees;
	// returns its answer.
	virtual bool QuitIfAgreed() = 0;
	// A window never shown, on the caller's thread: quits it without asking.
	virtual void QuitUnstarted() = 0;
	// The thread its hooks run on, or -1 before it started.
	virtual thread_id Thread() const = 0;
};

class WindowRegistry {
public:
	void Add(RegisteredWindow* window);
	// Takes the window out and keeps its thread for the application to join. False when it
	// was not registered (any more).
	bool Remove(RegisteredWindow* window, kit::Thread thread);

	// The windows now, oldest first.
	std::vector<BWindow*> Snapshot() const;
	bool Contains(const BWindow* window) const;
	// The window whose hooks run on this thread, or null.
	BWindow* FindByThread(thread_id thread) const;
	// Runs fn with the registry locked, so the windows it sees cannot go away meanwhile. fn
	// may take a window's queue lock, never the registry's again.
	void WithLocked(const std::function<void(const std::vector<RegisteredWindow*>&)>& fn) const;

	// Waits in real time; false on timeout.
	bool WaitEmpty(bigtime_t timeout) const;
	// Returns once the window has left the registry.
	void WaitGone(const BWindow* window) const;

	// The threads of windows that have gone, for the caller to join.
	std::vector<kit::Thread> TakeFinished();

private:
	bool _ContainsLocked(const BWindow* window) const;

	mutable RankedMutex fLock{LockRank::kRegistry};
	mutable ConditionVariable fChanged;
	std::vector<RegisteredWindow*> fWindows;
	std::vector<kit::Thread> fFinished;
};

}  // namespace kit

#endif
