// What one application owns from its construction to its destruction: the display, the font
// engine, what the executable's resources say about this start (read once), the single-launch
// claim, the window registry and the state of its loop and of a quit round.
//
// BApplication's constructor makes it and its destructor destroys it; the kit's other parts
// reach it through AppContext::Current(), which is null without an application.
#ifndef KIT_APP_APP_CONTEXT_H
#define KIT_APP_APP_CONTEXT_H

#include "app/WindowRegistry.h"
#include "app/LaunchResources.h"

#include <OS.h>
#include <SupportDefs.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include "support/Threads.h"
#include <vector>

class BApplication;
class BWindow;

namespace kit {

class Display;
class FontEngine;
class LooperQueue;
class RelaunchAnswers;
class SingleLaunch;

// Private message codes between the application and its windows.
enum {
	kMsgAskQuit = '_kAQ',  // app -> window: run QuitRequested(), answer with kMsgQuitAnswer
	kMsgQuitAnswer = '_kQA',  // window -> app: "window" pointer, "result" bool
	kMsgWindowGone = '_kWG',  // window -> app: its thread has ended
	kMsgResendFrame = '_kRF',  // display -> window: hand the whole frame over again, undrawn
	kMsgQuitNow = '_kQN',  // any thread -> app: Quit() asked from another thread
	kMsgRunTask = '_kRT'  // driver -> window: run a function on the window's thread
};

class AppContext {
public:
	// Opens the display, and the fonts beside the first window's making; a program that has
	// either not cannot run, so it says why on stderr and exits with status 1 (for the fonts,
	// when they are first needed).
	AppContext(BApplication* app, LooperQueue& queue, LaunchInfo launch,
		std::unique_ptr<SingleLaunch> claim);
	~AppContext();

	// The application's context, or null when there is no application.
	static AppContext* Current();

	BApplication* App() const { return fApp; }
	Display& GetDisplay() const { return *fDisplay; }
	std::shared_ptr<Display> DisplayRef() const { return fDisplay; }
	// Waits for the fonts the first time. Any thread.
	FontEngine& Fonts() const;
	const LaunchInfo& Launch() const { return fLaunch; }
	WindowRegistry& Windows() { return fWindows; }

	// The application's scale: chosen when its first window opens (a window of that size at
	// that place), then the same for every window. Any thread.
	int32 ScaleForWindow(int32 left, int32 top, int32 width, int32 height);
	// The scale chosen, or 1 before any window opened. Any thread.
	int32 Scale() const { return fScale > 0 ? fScale.load() : 1; }

	// Takes the window out of the registry and keeps its thread for the application to
	// join; the application hears of it through kMsgWindowGone.
	void RetireWindow(RegisteredWindow* window, kit::Thread thread);
	void JoinFinishedThreads();
	// Gives up the single-launch claim and stops its thread, so that no relaunch request
	// reaches an application that is going.
	void ReleaseLaunchClaim();

	// The application's loop: whether it runs, its thread, and whether it has nothing to do
	// (its queue empty and its loop waiting). Any thread.
	void SetLoopRunning(bool running) { fLoopRunning = running; }
	bool IsLoopRunning() const { return fLoopRunning; }
	void SetThread(thread_id thread) { fThread = thread; }
	thread_id Thread() const { return fThread; }
	void SetHandling(bool handling) { fHandling = handling; }
	bool IsIdle() const;

	// Once the application quits, its loop ends as soon as every window has gone.
	// BeginQuitting() says whether it was not quitting yet. Any thread.
	bool BeginQuitting() { return !fQuitting.exchange(true); }
	bool IsQuitting() const { return fQuitting; }

	// Later starts' requests to come forward, made before the context (the claim comes
	// first) and shared with the single-launch thread.
	void SetRelaunches(std::shared_ptr<RelaunchAnswers> relaunches)
	{
		fRelaunches = std::move(relaunches);
	}
	RelaunchAnswers& Relaunches() const { return *fRelaunches; }

	// A quit round: the windows still to ask, newest first, and the one asked now. The
	// application's thread alone.
	struct QuitRound {
		bool active = false;
		std::vector<BWindow*> pending;
		BWindow* asked = nullptr;
	};
	QuitRound& Round() { return fRound; }

private:
	std::atomic<bool> fQuitting{false};
	std::shared_ptr<RelaunchAnswers> fRelaunches;
	QuitRound fRound;
	BApplication* fApp;
	LooperQueue& fQueue;
	LaunchInfo fLaunch;
	std::unique_ptr<SingleLaunch> fClaim;
	std::unique_ptr<FontEngine> fFonts;
	std::string fFontsError;
	mutable kit::Thread fFontsOpening;  // joined by the first Fonts()
	mutable std::once_flag fFontsOpened;
	std::shared_ptr<Display> fDisplay;
	WindowRegistry fWindows;
	std::atomic<bool> fLoopRunning{false};
	std::atomic<bool> fHandling{false};
	std::atomic<thread_id> fThread{-1};
	std::mutex fScaleLock;
	std::atomic<int32> fScale{0};
};

// The program's name for messages to stderr.
const char* ProgramName();
// The application's font engine (there must be an application).
FontEngine& AppFonts();

}  // namespace kit

#endif
