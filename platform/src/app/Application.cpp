// The application object: the main thread's loop and the quit flow.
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

#include "app/AppContext.h"
#include "app/LaunchResources.h"
#include "app/LooperQueue.h"
#include "app/RelaunchAnswers.h"
#include "app/SingleLaunch.h"
#include "display/Display.h"
#include "storage/ExecutablePath.h"

#include <Entry.h>
#include <Message.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

BApplication* be_app = NULL;

namespace kit {

namespace {

// Ends every window without asking: started ones through their threads, hidden ones that
// never ran here and now.
void ForceQuitWindows(AppContext& context)
{
	std::vector<std::pair<BWindow*, RegisteredWindow*>> idle;
	context.Windows().WithLocked([&](const std::vector<RegisteredWindow*>& windows) {
		for (RegisteredWindow* window : windows) {
			if (window->CurrentPhase() == RegisteredWindow::kUnstarted)
				idle.emplace_back(window->Window(), window);
			else
				window->ForceQuit();
		}
	});
	for (auto [window, registered] : idle) {
		if (context.Windows().Contains(window))
			registered->QuitUnstarted();
	}
}

// Asks the next window of the round; ends the round with the application quitting when
// none is left.
void AskNextWindow(AppContext& context)
{
	AppContext::QuitRound& round = context.Round();
	while (!round.pending.empty()) {
		BWindow* window = round.pending.front();
		round.pending.erase(round.pending.begin());
		bool asked = false;
		RegisteredWindow* unstarted = nullptr;
		context.Windows().WithLocked([&](const std::vector<RegisteredWindow*>& windows) {
			auto it = std::find_if(windows.begin(), windows.end(),
				[window](RegisteredWindow* registered) { return registered->Window() == window; });
			if (it == windows.end())
				return;
			RegisteredWindow::Phase phase = (*it)->CurrentPhase();
			if (phase == RegisteredWindow::kQuitting)
				return;
			if (phase == RegisteredWindow::kUnstarted)
				unstarted = *it;
			else
				asked = (*it)->AskToQuit();
		});
		if (unstarted != nullptr) {
			// A window never shown has no thread of its own to ask on.
			if (!unstarted->QuitIfAgreed()) {
				round.active = false;
				round.pending.clear();
				return;
			}
			continue;
		}
		if (asked) {
			round.asked = window;
			return;
		}
	}
	round.active = false;
	round.asked = nullptr;
	context.App()->Quit();
}

// A window the player can see or restore: running, not hidden, and no quit under way.
bool HasShownWindow(AppContext& context)
{
	if (context.IsQuitting())
		return false;
	bool shown = false;
	context.Windows().WithLocked([&shown](const std::vector<RegisteredWindow*>& windows) {
		for (RegisteredWindow* window : windows) {
			if (window->CurrentPhase() == RegisteredWindow::kRunning && !window->IsHidden())
				shown = true;
		}
	});
	return shown;
}

}  // namespace

}  // namespace kit

BApplication::BApplication(const char* signature) : BApplication(signature, NULL) {}

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(signature), fInitError(B_OK), fContext(NULL)
{
	if (be_app != NULL) {
		// One application per process.
		fInitError = B_ERROR;
		if (error != NULL)
			*error = fInitError;
		return;
	}
	// Where the program was started from, read while the folder it was started in is still
	// the current one: a program changes folder, if at all, once it runs.
	kit::ExecutablePath();
	// A single-launch application that already runs is asked to come forward instead, and
	// this start ends quietly, writing nothing. The relaunch request arrives on a kit thread,
	// so it posts and waits for the loop to answer whether a window came forward; the
	// destructor stops that thread before the object goes.
	kit::LaunchInfo launch;
	std::unique_ptr<kit::SingleLaunch> claim;
	auto relaunches = std::make_shared<kit::RelaunchAnswers>();
	auto comeForward = [this, relaunches] {
		return relaunches->Ask([this](BMessage* request) { return PostMessage(request) == B_OK; });
	};
	if (!kit::ApplyLaunchResources(signature, comeForward, &launch, &claim)) {
		if (error == NULL)
			exit(0);
		fInitError = B_ALREADY_RUNNING;
		*error = fInitError;
		return;
	}
	// The stored signature counts over the constructor's, as on the platform.
	fContext = new kit::AppContext(this, Queue(), std::move(launch), std::move(claim));
	fContext->SetRelaunches(relaunches);
	fContext->SetThread(find_thread(NULL));
	SetThread(find_thread(NULL));
	std::shared_ptr<kit::Display> display = fContext->DisplayRef();
	Queue().SetWakeHook([display] { display->Wake(); });
	be_app = this;
	if (error != NULL)
		*error = fInitError;
}

BApplication::~BApplication()
{
	if (be_app != this)
		return;
	kit::AppContext& context = *fContext;
	// A request waiting for its answer hears "no window" now, and no new one is taken.
	context.Relaunches().SetOpen(false);
	context.ReleaseLaunchClaim();
	context.BeginQuitting();
	kit::ForceQuitWindows(context);
	// A window's thread that is still drawing is let finish; its teardown ends the wait.
	while (!context.Windows().WaitEmpty(1000000))
		kit::ForceQuitWindows(context);
	context.JoinFinishedThreads();
	Queue().SetWakeHook(nullptr);
	be_app = NULL;
	delete fContext;
	fContext = NULL;
}

thread_id BApplication::Run()
{
	if (fInitError != B_OK)
		return fInitError;

	// The display's loop calls this whenever something was posted to the application. As a
	// local class it may reach BApplication's protected parts.
	struct Loop : kit::AppClient {
		BApplication* app;
		kit::AppContext* context;
		bool readySent = false;

		void Handle(kit::LooperQueue::Item& item)
		{
			kit::AppContext::QuitRound& round = context->Round();
			BMessage* message = item.message.get();
			void* pointer = NULL;
			switch (message->what) {
				case kit::kMsgQuitAnswer: {
					bool agreed = false;
					message->FindPointer("window", &pointer);
					message->FindBool("result", &agreed);
					if (!round.active || pointer != round.asked)
						return;
					round.asked = NULL;
					if (agreed)
						kit::AskNextWindow(*context);
					else {
						round.active = false;
						round.pending.clear();
					}
					return;
				}
				case kit::kMsgWindowGone:
					message->FindPointer("window", &pointer);
					if (round.active && pointer == round.asked) {
						// It quit before it answered (a close box, or it quit itself).
						round.asked = NULL;
						kit::AskNextWindow(*context);
					}
					return;
				case kit::kMsgQuitNow: app->Quit(); return;
				case B_QUIT_REQUESTED:
					if (context->IsQuitting())
						return;
					break;
			}
			app->SetCurrentMessage(message);
			app->Lock();
			app->DispatchMessage(message, item.target);
			app->Unlock();
			app->SetCurrentMessage(NULL);
			if (message->what == B_SILENT_RELAUNCH)
				context->Relaunches().Answer(message, kit::HasShownWindow(*context));
		}

		bool HandlePendingMessages() override
		{
			context->SetHandling(true);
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
					std::lock_guard<kit::RankedMutex> lock(queue.Mutex());
					if (!queue.PopLocked(&item))
						break;
				}
				Handle(item);
			}
			context->JoinFinishedThreads();
			bool more = !(context->IsQuitting() && context->Windows().Snapshot().empty());
			context->SetHandling(false);
			context->GetDisplay().LooperSettled();
			return more;
		}
	};

	kit::AppContext& context = *fContext;
	SetThread(find_thread(NULL));
	context.SetThread(find_thread(NULL));
	Loop loop;
	loop.app = this;
	loop.context = &context;
	context.SetLoopRunning(true);
	context.Relaunches().SetOpen(true);
	context.GetDisplay().Run(loop);
	context.Relaunches().SetOpen(false);
	context.SetLoopRunning(false);
	context.JoinFinishedThreads();
	context.GetDisplay().LooperSettled();
	return Thread();
}

// From the application's thread the loop ends once every window has gone; from elsewhere
// the request is queued behind what is already there.
void BApplication::Quit()
{
	if (fContext == NULL)
		return;
	kit::AppContext& context = *fContext;
	if (context.IsLoopRunning() && find_thread(NULL) != Thread()) {
		PostMessage(kit::kMsgQuitNow);
		return;
	}
	if (!context.BeginQuitting())
		return;
	context.Round().active = false;
	context.Round().pending.clear();
	kit::ForceQuitWindows(context);
	context.GetDisplay().Wake();
}

bool BApplication::QuitRequested()
{
	if (fContext == NULL)
		return true;
	kit::AppContext::QuitRound& round = fContext->Round();
	if (round.active)
		return false;
	std::vector<BWindow*> windows = fContext->Windows().Snapshot();
	if (windows.empty())
		return true;
	std::reverse(windows.begin(), windows.end());
	round.active = true;
	round.pending = windows;
	round.asked = NULL;
	kit::AskNextWindow(*fContext);
	// AskNextWindow() quits the application at once when nobody was left to ask.
	return false;
}

// A later start of a single-launch application asks this one to come forward.
void BApplication::MessageReceived(BMessage* message)
{
	if (message->what == B_SILENT_RELAUNCH && fContext != NULL) {
		fContext->Windows().WithLocked([](const std::vector<kit::RegisteredWindow*>& windows) {
			for (kit::RegisteredWindow* window : windows) {
				if (!window->IsHidden())
					window->Raise();
			}
		});
		return;
	}
	BLooper::MessageReceived(message);
}

void BApplication::ReadyToRun() {}

status_t BApplication::GetAppInfo(app_info* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;
	if (be_app != this)
		return B_NO_INIT;
	const kit::LaunchInfo& launch = fContext->Launch();
	info->thread = fContext->Thread();
	info->team = team_id(getpid());
	info->port = -1;
	info->flags = launch.flags;
	memset(info->signature, 0, sizeof(info->signature));
	strncpy(info->signature, launch.signature.c_str(), sizeof(info->signature) - 1);
	BEntry entry(kit::ExecutablePath().c_str());
	return entry.GetRef(&info->ref);
}

status_t BApplication::InitCheck() const
{
	return fInitError;
}

int32 BApplication::CountWindows() const
{
	return fContext != NULL ? int32(fContext->Windows().Snapshot().size()) : 0;
}

BWindow* BApplication::WindowAt(int32 index) const
{
	if (fContext == NULL)
		return NULL;
	std::vector<BWindow*> windows = fContext->Windows().Snapshot();
	if (index < 0 || size_t(index) >= windows.size())
		return NULL;
	return windows[size_t(index)];
}
