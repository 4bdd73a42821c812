// The application object: the main thread's loop, the windows' registry and the quit flow.
//
// Quitting: B_QUIT_REQUESTED reaching the application calls QuitRequested(). The default
// asks every window in turn, newest first (an open alert before the window it blocks), each
// on the window's own thread; a window that agrees quits, the first that refuses ends the
// round and the application keeps running. The asking never blocks the application's
// thread: the SDL display puts frames on the screen from this loop, and a window waiting in
// Sync() must see its frame presented before it can answer. So the default QuitRequested()
// returns false while the round runs and the application quits by itself once every
// window has agreed. Once quitting, the loop keeps running until every window's thread has
// ended, then Run() returns.
#include <Application.h>

#include "app/AppState.h"
#include "app/LooperQueue.h"
#include "display/Display.h"
#include "interface/WindowPortImpl.h"
#include "render/FontEngine.h"
#include "storage/ExecutablePath.h"
#include "storage/LaunchResources.h"

#include <Entry.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

BApplication* be_app = NULL;

namespace kit {

namespace {

struct Registry {
	std::mutex lock;
	std::condition_variable changed;
	std::vector<BWindow*> windows;
	std::vector<std::thread> finished;
};

Registry&
TheRegistry()
{
	static Registry registry;
	return registry;
}


struct Activity {
	std::mutex lock;
	std::condition_variable changed;
	uint64_t generation = 0;
};

Activity&
TheActivity()
{
	static Activity activity;
	return activity;
}


// The application's side, valid from its construction to its destruction.
struct AppRuntime {
	std::mutex lock;
	std::shared_ptr<Display> display;
	LooperQueue* queue = nullptr;
	std::string signature;
	std::atomic<bool> loopRunning{false};
	std::atomic<bool> handling{false};
	std::atomic<bool> quitting{false};
	std::atomic<thread_id> thread{-1};

	// The application's thread alone.
	bool roundActive = false;
	std::vector<BWindow*> roundPending;
	BWindow* roundAsked = nullptr;
};

AppRuntime&
TheApp()
{
	static AppRuntime runtime;
	return runtime;
}


// A later start's request to come forward is answered once the application's thread has
// handled it: "came forward" only when a window of ours is on the screen.
struct RelaunchAnswers {
	std::mutex lock;
	std::condition_variable changed;
	uint64_t asked = 0;
	uint64_t answered = 0;
	bool cameForward = false;
	bool closed = false;
};

RelaunchAnswers&
TheRelaunchAnswers()
{
	static RelaunchAnswers answers;
	return answers;
}

const char kRelaunchTicket[] = "_kit:relaunch";
// Below the later start's own patience, so that it hears "no" rather than nothing.
constexpr auto kRelaunchAnswerTimeout = std::chrono::milliseconds(1500);
// A display that accepts the connection and never answers would hold the start forever.
constexpr int kDisplayOpenSeconds = 10;


// On a kit thread: posts the request and waits for the application's thread to answer it.
bool
AskToComeForward(BApplication* app)
{
	if (!TheApp().loopRunning)
		return false;
	RelaunchAnswers& answers = TheRelaunchAnswers();
	uint64_t ticket;
	{
		std::lock_guard<std::mutex> lock(answers.lock);
		if (answers.closed)
			return false;
		ticket = ++answers.asked;
	}
	BMessage request(B_SILENT_RELAUNCH);
	request.AddInt64(kRelaunchTicket, int64(ticket));
	if (app->PostMessage(&request) != B_OK)
		return false;
	std::unique_lock<std::mutex> lock(answers.lock);
	answers.changed.wait_for(lock, kRelaunchAnswerTimeout,
		[&] { return answers.answered >= ticket || answers.closed; });
	return answers.answered >= ticket && answers.cameForward;
}


// A window of ours that the player can see (or restore): alive, not hidden, and on the display.
bool
HasShownWindow()
{
	if (TheApp().quitting)
		return false;
	bool shown = false;
	WithWindowsLocked([&](const std::vector<BWindow*>& windows) {
		for (BWindow* window : windows) {
			if (!window->IsHidden() && window->Port().GetDisplayWindow() != nullptr)
				shown = true;
		}
	});
	return shown;
}


// On the application's thread, once a relaunch request has been dispatched.
void
AnswerRelaunch(const BMessage* message)
{
	int64 ticket = 0;
	if (message->FindInt64(kRelaunchTicket, &ticket) != B_OK)
		return;
	bool shown = HasShownWindow();
	RelaunchAnswers& answers = TheRelaunchAnswers();
	{
		std::lock_guard<std::mutex> lock(answers.lock);
		answers.answered = std::max(answers.answered, uint64_t(ticket));
		answers.cameForward = shown;
	}
	answers.changed.notify_all();
}


void
CloseRelaunchAnswers(bool closed)
{
	RelaunchAnswers& answers = TheRelaunchAnswers();
	{
		std::lock_guard<std::mutex> lock(answers.lock);
		answers.closed = closed;
	}
	answers.changed.notify_all();
}


// Ends the process with one line on stderr unless the display opened in time. Opening can
// only be given up by ending the process: the connection blocks inside the windowing library.
class DisplayOpenWatch {
public:
	DisplayOpenWatch()
		:
		fThread([this] { _Watch(); })
	{
	}

	~DisplayOpenWatch()
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fDone = true;
		}
		fChanged.notify_all();
		fThread.join();
	}

private:
	void _Watch()
	{
		std::unique_lock<std::mutex> lock(fLock);
		if (fChanged.wait_for(lock, std::chrono::seconds(kDisplayOpenSeconds),
				[this] { return fDone; }))
			return;
		const char* name = getenv("DISPLAY");
		if (name == NULL)
			name = getenv("WAYLAND_DISPLAY");
		fprintf(stderr, "%s: cannot open a window: the display %s%s%sdid not answer within %d "
			"seconds\n", ProgramName(), name != NULL ? "\"" : "", name != NULL ? name : "",
			name != NULL ? "\" " : "", kDisplayOpenSeconds);
		_exit(1);
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	bool fDone = false;
	std::thread fThread;
};


std::once_flag sFontsOnce;
std::unique_ptr<FontEngine> sFonts;

void
OpenFonts()
{
	std::call_once(sFontsOnce, [] {
		std::string error;
		sFonts = FontEngine::Open(&error);
		if (!sFonts) {
			fprintf(stderr, "%s: no usable font: %s\n", ProgramName(), error.c_str());
			exit(1);
		}
	});
}


void
JoinFinishedThreads()
{
	std::vector<std::thread> threads;
	{
		std::lock_guard<std::mutex> lock(TheRegistry().lock);
		threads.swap(TheRegistry().finished);
	}
	for (std::thread& thread : threads) {
		if (thread.joinable())
			thread.join();
	}
}


bool
IsStarted(BWindow* window)
{
	WindowPort::Impl& impl = window->Port().Inner();
	std::lock_guard<std::mutex> lock(impl.queue->Mutex());
	return impl.started;
}


// Ends every window without asking: started ones through their threads, hidden ones that
// never ran here and now.
void
ForceQuitWindows()
{
	std::vector<BWindow*> idle;
	WithWindowsLocked([&](const std::vector<BWindow*>& windows) {
		for (BWindow* window : windows) {
			if (IsStarted(window))
				window->Port().Inner().RequestQuit(true);
			else
				idle.push_back(window);
		}
	});
	for (BWindow* window : idle) {
		if (IsWindowAlive(window))
			window->Quit();
	}
}


// Asks the next window of the round; ends the round with the application quitting when
// none is left.
void
AskNextWindow(BApplication* app)
{
	AppRuntime& runtime = TheApp();
	while (!runtime.roundPending.empty()) {
		BWindow* window = runtime.roundPending.front();
		runtime.roundPending.erase(runtime.roundPending.begin());
		bool asked = false;
		bool unstarted = false;
		WithWindowsLocked([&](const std::vector<BWindow*>& windows) {
			if (std::find(windows.begin(), windows.end(), window) == windows.end())
				return;
			WindowPort::Impl& impl = window->Port().Inner();
			{
				std::lock_guard<std::mutex> lock(impl.queue->Mutex());
				if (impl.quitting || impl.forceQuit)
					return;
				unstarted = !impl.started;
			}
			if (!unstarted) {
				asked = window->PostMessage(kMsgAskQuit) == B_OK;
			}
		});
		if (unstarted) {
			// A window never shown has no thread of its own to ask on.
			if (!window->QuitRequested()) {
				runtime.roundActive = false;
				runtime.roundPending.clear();
				return;
			}
			window->Quit();
			continue;
		}
		if (asked) {
			runtime.roundAsked = window;
			return;
		}
	}
	runtime.roundActive = false;
	runtime.roundAsked = nullptr;
	app->Quit();
}

}  // namespace


void
NoteActivity()
{
	Activity& activity = TheActivity();
	{
		std::lock_guard<std::mutex> lock(activity.lock);
		activity.generation++;
	}
	activity.changed.notify_all();
}


uint64_t
ActivityGeneration()
{
	Activity& activity = TheActivity();
	std::lock_guard<std::mutex> lock(activity.lock);
	return activity.generation;
}


void
WaitActivity(uint64_t generation, bigtime_t timeout)
{
	Activity& activity = TheActivity();
	std::unique_lock<std::mutex> lock(activity.lock);
	activity.changed.wait_for(lock, std::chrono::microseconds(timeout),
		[&] { return activity.generation != generation; });
}


void
RegisterWindow(BWindow* window)
{
	std::lock_guard<std::mutex> lock(TheRegistry().lock);
	TheRegistry().windows.push_back(window);
}


void
RetireWindow(BWindow* window, std::thread thread)
{
	Registry& registry = TheRegistry();
	bool wasAlive = false;
	{
		std::lock_guard<std::mutex> lock(registry.lock);
		auto it = std::find(registry.windows.begin(), registry.windows.end(), window);
		if (it != registry.windows.end()) {
			registry.windows.erase(it);
			wasAlive = true;
		}
		if (thread.joinable())
			registry.finished.push_back(std::move(thread));
	}
	registry.changed.notify_all();
	if (wasAlive && be_app != NULL) {
		BMessage gone(kMsgWindowGone);
		gone.AddPointer("window", window);
		be_app->PostMessage(&gone);
	}
	NoteActivity();
}


std::vector<BWindow*>
LiveWindows()
{
	std::lock_guard<std::mutex> lock(TheRegistry().lock);
	return TheRegistry().windows;
}


bool
IsWindowAlive(const BWindow* window)
{
	std::lock_guard<std::mutex> lock(TheRegistry().lock);
	const auto& windows = TheRegistry().windows;
	return std::find(windows.begin(), windows.end(), window) != windows.end();
}


void
WithWindowsLocked(const std::function<void(const std::vector<BWindow*>&)>& fn)
{
	std::lock_guard<std::mutex> lock(TheRegistry().lock);
	fn(TheRegistry().windows);
}


bool
WaitNoWindows(bigtime_t timeout)
{
	Registry& registry = TheRegistry();
	std::unique_lock<std::mutex> lock(registry.lock);
	return registry.changed.wait_for(lock, std::chrono::microseconds(timeout),
		[&] { return registry.windows.empty(); });
}


std::shared_ptr<Display>
AppDisplay()
{
	std::lock_guard<std::mutex> lock(TheApp().lock);
	return TheApp().display;
}


bool
IsAppLoopRunning()
{
	return TheApp().loopRunning;
}


thread_id
AppThread()
{
	return TheApp().thread;
}


bool
IsAppIdle()
{
	AppRuntime& runtime = TheApp();
	if (!runtime.loopRunning)
		return true;
	if (runtime.handling)
		return false;
	std::lock_guard<std::mutex> lock(runtime.queue->Mutex());
	return runtime.queue->EmptyLocked();
}


const char*
ProgramName()
{
	return program_invocation_short_name;
}


FontEngine&
AppFonts()
{
	OpenFonts();
	return *sFonts;
}

}  // namespace kit


BApplication::BApplication(const char* signature)
	: BApplication(signature, NULL)
{
}


BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(signature), fInitError(B_OK)
{
	kit::AppRuntime& runtime = kit::TheApp();
	if (be_app != NULL) {
		// One application per process.
		fInitError = B_ERROR;
		if (error != NULL)
			*error = fInitError;
		return;
	}
	// A single-launch application that already runs is asked to come forward instead, and
	// this start ends quietly, writing nothing. The relaunch request arrives on a kit thread,
	// so it only posts; the destructor stops that thread before the object goes.
	kit::CloseRelaunchAnswers(false);
	kit::LaunchInfo launch;
	if (!kit::ApplyLaunchResources(signature,
			[this] { return kit::AskToComeForward(this); }, &launch)) {
		if (error == NULL)
			exit(0);
		fInitError = B_ALREADY_RUNNING;
		*error = fInitError;
		return;
	}
	kit::OpenFonts();
	std::string reason;
	std::shared_ptr<kit::Display> display;
	{
		kit::DisplayOpenWatch watch;
		display = kit::OpenDisplay(&reason);
	}
	if (!display) {
		fprintf(stderr, "%s: cannot open a window: %s\n", kit::ProgramName(), reason.c_str());
		exit(1);
	}
	{
		std::lock_guard<std::mutex> lock(runtime.lock);
		runtime.display = display;
		runtime.queue = &Queue();
		// The stored signature counts over the constructor's, as on the platform.
		runtime.signature = launch.signature;
	}
	runtime.quitting = false;
	runtime.roundActive = false;
	runtime.roundPending.clear();
	runtime.roundAsked = NULL;
	runtime.thread = find_thread(NULL);
	SetThread(find_thread(NULL));
	Queue().SetWakeHook([display] { display->Wake(); });
	be_app = this;
	if (error != NULL)
		*error = fInitError;
}


BApplication::~BApplication()
{
	if (be_app != this)
		return;
	// A request waiting for an answer hears "no window" now, and no new one comes in.
	kit::CloseRelaunchAnswers(true);
	kit::ReleaseLaunchClaim();
	kit::AppRuntime& runtime = kit::TheApp();
	runtime.quitting = true;
	kit::ForceQuitWindows();
	// A window's thread that is still drawing is let finish; its teardown ends the wait.
	while (!kit::WaitNoWindows(1000000))
		kit::ForceQuitWindows();
	kit::JoinFinishedThreads();
	Queue().SetWakeHook(nullptr);
	be_app = NULL;
	std::lock_guard<std::mutex> lock(runtime.lock);
	runtime.queue = NULL;
	runtime.display.reset();
}


thread_id
BApplication::Run()
{
	if (fInitError != B_OK)
		return fInitError;

	// The display's loop calls this whenever something was posted to the application. As a
	// local class it may reach BApplication's protected parts.
	struct Loop : kit::AppClient {
		BApplication* app;
		bool readySent = false;

		void Handle(kit::LooperQueue::Item& item)
		{
			kit::AppRuntime& runtime = kit::TheApp();
			BMessage* message = item.message.get();
			void* pointer = NULL;
			switch (message->what) {
				case kit::kMsgQuitAnswer: {
					bool agreed = false;
					message->FindPointer("window", &pointer);
					message->FindBool("result", &agreed);
					if (!runtime.roundActive || pointer != runtime.roundAsked)
						return;
					runtime.roundAsked = NULL;
					if (agreed)
						kit::AskNextWindow(app);
					else {
						runtime.roundActive = false;
						runtime.roundPending.clear();
					}
					return;
				}
				case kit::kMsgWindowGone:
					message->FindPointer("window", &pointer);
					if (runtime.roundActive && pointer == runtime.roundAsked) {
						// It quit before it answered (a close box, or it quit itself).
						runtime.roundAsked = NULL;
						kit::AskNextWindow(app);
					}
					return;
				case kit::kMsgQuitNow:
					app->Quit();
					return;
				case B_QUIT_REQUESTED:
					if (runtime.quitting)
						return;
					break;
			}
			app->SetCurrentMessage(message);
			app->Lock();
			app->DispatchMessage(message, item.target);
			app->Unlock();
			app->SetCurrentMessage(NULL);
			if (message->what == B_SILENT_RELAUNCH)
				kit::AnswerRelaunch(message);
		}

		bool HandlePendingMessages() override
		{
			kit::AppRuntime& runtime = kit::TheApp();
			runtime.handling = true;
			if (!readySent) {
				// Before anything posted ahead of Run(), as the platform does.
				readySent = true;
				BMessage ready(B_READY_TO_RUN);
				app->SetCurrentMessage(&ready);
				app->ReadyToRun();
				app->SetCurrentMessage(NULL);
			}
			kit::LooperQueue& queue = app->Queue();
			for (;;) {
				kit::LooperQueue::Item item;
				{
					std::lock_guard<std::mutex> lock(queue.Mutex());
					if (!queue.PopLocked(&item))
						break;
				}
				Handle(item);
			}
			kit::JoinFinishedThreads();
			bool more = !(runtime.quitting && kit::LiveWindows().empty());
			runtime.handling = false;
			kit::NoteActivity();
			return more;
		}
	};

	kit::AppRuntime& runtime = kit::TheApp();
	SetThread(find_thread(NULL));
	runtime.thread = find_thread(NULL);
	Loop loop;
	loop.app = this;
	runtime.loopRunning = true;
	kit::NoteActivity();
	runtime.display->Run(loop);
	runtime.loopRunning = false;
	kit::JoinFinishedThreads();
	kit::NoteActivity();
	return Thread();
}


// From the application's thread the loop ends once every window has gone; from elsewhere
// the request is queued behind what is already there.
void
BApplication::Quit()
{
	kit::AppRuntime& runtime = kit::TheApp();
	if (runtime.loopRunning && find_thread(NULL) != Thread()) {
		PostMessage(kit::kMsgQuitNow);
		return;
	}
	if (runtime.quitting)
		return;
	runtime.quitting = true;
	runtime.roundActive = false;
	runtime.roundPending.clear();
	kit::ForceQuitWindows();
	if (runtime.display)
		runtime.display->Wake();
}


bool
BApplication::QuitRequested()
{
	kit::AppRuntime& runtime = kit::TheApp();
	if (runtime.roundActive)
		return false;
	std::vector<BWindow*> windows = kit::LiveWindows();
	if (windows.empty())
		return true;
	std::reverse(windows.begin(), windows.end());
	runtime.roundActive = true;
	runtime.roundPending = windows;
	runtime.roundAsked = NULL;
	kit::AskNextWindow(this);
	// AskNextWindow() quits the application at once when nobody was left to ask.
	return false;
}


// A later start of a single-launch application asks this one to come forward.
void
BApplication::MessageReceived(BMessage* message)
{
	if (message->what == B_SILENT_RELAUNCH) {
		kit::WithWindowsLocked([](const std::vector<BWindow*>& windows) {
			for (BWindow* window : windows) {
				if (!window->IsHidden())
					window->Port().GetDisplayWindow()->Raise();
			}
		});
		return;
	}
	BLooper::MessageReceived(message);
}


void
BApplication::ReadyToRun()
{
}


status_t
BApplication::GetAppInfo(app_info* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;
	if (be_app != this)
		return B_NO_INIT;
	kit::AppRuntime& runtime = kit::TheApp();
	info->thread = runtime.thread;
	info->team = team_id(getpid());
	info->port = -1;
	std::vector<kit::Resource> resources;
	kit::ReadOwnResources(&resources);
	info->flags = kit::ResourceLaunchFlags(resources);
	memset(info->signature, 0, sizeof(info->signature));
	strncpy(info->signature, runtime.signature.c_str(), sizeof(info->signature) - 1);
	BEntry entry(kit::ExecutablePath().c_str());
	return entry.GetRef(&info->ref);
}


status_t
BApplication::InitCheck() const
{
	return fInitError;
}


int32
BApplication::CountWindows() const
{
	return int32(kit::LiveWindows().size());
}


BWindow*
BApplication::WindowAt(int32 index) const
{
	std::vector<BWindow*> windows = kit::LiveWindows();
	if (index < 0 || size_t(index) >= windows.size())
		return NULL;
	return windows[size_t(index)];
}
