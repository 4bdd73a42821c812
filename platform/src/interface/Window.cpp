// A window: its views, its pulse rate and the way it shows and quits.
//
// A new window is hidden and locked by the thread that builds it; the first Show() starts
// its thread (see WindowPort) and unlocks it. Quitting hides it, detaches and deletes its
// views, ends its thread and deletes the window.
#include <Window.h>

#include "app/AppState.h"
#include "interface/ViewState.h"
#include "interface/WindowPortImpl.h"

#include <Application.h>
#include <MenuBar.h>
#include <Message.h>
#include <View.h>

#include <algorithm>
#include <cstring>

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	: BLooper(title != NULL ? title : ""), fPort(NULL)
{
	(void)workspace;
	Lock();
	fPort = new kit::WindowPort(this, frame, type, flags);
	kit::RegisterWindow(this);
}


BWindow::~BWindow()
{
	// Teardown has unregistered it already; a window deleted by hand is taken out here.
	kit::RetireWindow(this, std::thread());
	delete fPort;
}


void
BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}


bool
BWindow::QuitRequested()
{
	return true;
}


void
BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
		case B_MOUSE_MOVED:
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_KEY_DOWN:
		case B_KEY_UP:
			if (!fPort->IsBlockedByModal())
				fPort->Inner().DispatchInput(message);
			return;
		case B_WINDOW_ACTIVATED: {
			// Told once per change: the display may repeat itself.
			bool active = false;
			if (message->FindBool("active", &active) != B_OK || active == fPort->Inner().active)
				return;
			fPort->Inner().active = active;
			// An open menu closes when the window loses the keyboard.
			fPort->Inner().DispatchInput(message);
			WindowActivated(active);
			return;
		}
		case B_MINIMIZE: {
			bool minimize = false;
			if (message->FindBool("minimize", &minimize) != B_OK)
				return;
			fPort->Inner().displayMinimized = minimize;
			Minimize(minimize);
			return;
		}
		case B_PULSE:
			fPort->Inner().Pulse();
			return;
	}
	if (handler == NULL || handler == this) {
		BLooper::DispatchMessage(message, this);
		return;
	}
	handler->MessageReceived(message);
}


void
BWindow::Show()
{
	kit::WindowPort::Impl& impl = fPort->Inner();
	if (--impl.hideLevel != 0)
		return;
	impl.displayWindow->Show();
	// Shown is put in front with the keyboard, as far as the window knows until the display
	// says otherwise.
	impl.active = true;
	bool first = false;
	{
		std::lock_guard<std::mutex> lock(Queue().Mutex());
		first = !impl.started;
	}
	if (!first)
		return;
	// The platform paints a window when it first appears.
	for (BView* view : impl.children)
		impl.RequestUpdate(view);
	impl.Start();
	Unlock();
}


void
BWindow::Hide()
{
	kit::WindowPort::Impl& impl = fPort->Inner();
	if (impl.hideLevel++ == 0)
		impl.displayWindow->Hide();
}


bool
BWindow::IsHidden() const
{
	return fPort->Inner().hideLevel > 0;
}


void
BWindow::Quit()
{
	kit::WindowPort::Impl& impl = fPort->Inner();
	thread_id caller = find_thread(NULL);
	bool started = false;
	{
		std::lock_guard<std::mutex> lock(Queue().Mutex());
		started = impl.started;
	}

	if (started && caller == impl.threadId) {
		// From the window's own thread: the platform's Quit() never returns there; the loop
		// ends after the current message instead.
		impl.RequestQuit(false);
		return;
	}

	if (!started) {
		// No thread to end: the caller tears the window down itself.
		if (!IsLocked())
			Lock();
		std::vector<BView*> views = impl.children;
		for (BView* view : views)
			RemoveChild(view);
		for (BView* view : views)
			delete view;
		{
			std::lock_guard<std::mutex> lock(Queue().Mutex());
			Queue().CloseLocked();
		}
		kit::RetireWindow(this, std::thread());
		delete this;
		kit::NoteActivity();
		return;
	}

	// From another thread: let the window's thread finish what it does and end; the caller
	// gives up its lock, which the thread needs for its teardown. The application's own quit
	// never waits here (the window might be waiting in Sync() for the application's loop).
	// A caller on the application's thread must know the window is not in Sync() meanwhile.
	Queue().ReleaseAll(caller);
	impl.RequestQuit(true);
	while (kit::IsWindowAlive(this)) {
		uint64_t generation = kit::ActivityGeneration();
		if (!kit::IsWindowAlive(this))
			break;
		kit::WaitActivity(generation, 100000);
	}
}


void
BWindow::WindowActivated(bool active)
{
	(void)active;
}


bool
BWindow::IsActive() const
{
	return fPort->Inner().active;
}


// The display is asked only when it is not already there, so the hook called for what the
// user did does not ask for it again.
void
BWindow::Minimize(bool minimize)
{
	kit::WindowPort::Impl& impl = fPort->Inner();
	if (impl.minimized == minimize)
		return;
	impl.minimized = minimize;
	if (impl.displayMinimized != minimize && impl.displayWindow) {
		impl.displayMinimized = minimize;
		impl.displayWindow->Minimize(minimize);
	}
}


bool
BWindow::IsMinimized() const
{
	return fPort->Inner().minimized;
}


void
BWindow::AddChild(BView* view)
{
	if (view == NULL || view->State().window != NULL)
		return;
	kit::WindowPort::Impl& impl = fPort->Inner();
	view->State().window = this;
	impl.children.push_back(view);
	AdoptHandler(view, true);
	view->AttachedToWindow();
	bool started = false;
	{
		std::lock_guard<std::mutex> lock(Queue().Mutex());
		started = impl.started;
	}
	if (started)
		impl.RequestUpdate(view);
}


bool
BWindow::RemoveChild(BView* view)
{
	kit::WindowPort::Impl& impl = fPort->Inner();
	auto it = std::find(impl.children.begin(), impl.children.end(), view);
	if (it == impl.children.end())
		return false;
	view->DetachedFromWindow();
	{
		std::lock_guard<std::mutex> lock(Queue().Mutex());
		impl.children.erase(std::find(impl.children.begin(), impl.children.end(), view));
		view->State().needsUpdate = false;
	}
	if (impl.focus == view)
		impl.focus = NULL;
	if (impl.lastMouseView == view)
		impl.lastMouseView = NULL;
	if (impl.keyMenuBar != NULL && static_cast<BView*>(impl.keyMenuBar) == view)
		impl.keyMenuBar = NULL;
	view->State().window = NULL;
	AdoptHandler(view, false);
	return true;
}


int32
BWindow::CountChildren() const
{
	return int32(fPort->Inner().children.size());
}


BView*
BWindow::ChildAt(int32 index) const
{
	const auto& children = fPort->Inner().children;
	if (index < 0 || size_t(index) >= children.size())
		return NULL;
	return children[size_t(index)];
}


BView*
BWindow::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	for (BView* view : fPort->Inner().children) {
		if (view->Name() != NULL && strcmp(view->Name(), name) == 0)
			return view;
	}
	return NULL;
}


BView*
BWindow::CurrentFocus() const
{
	return fPort->Inner().focus;
}


BRect
BWindow::Frame() const
{
	return fPort->Inner().frame;
}


BRect
BWindow::Bounds() const
{
	BRect frame = fPort->Inner().frame;
	return BRect(0, 0, frame.Width(), frame.Height());
}


const char*
BWindow::Title() const
{
	return fPort->Inner().title.c_str();
}


window_type
BWindow::Type() const
{
	return fPort->Inner().type;
}


uint32
BWindow::Flags() const
{
	return fPort->Inner().flags;
}


// A different rate restarts the period from now; the same rate again changes nothing; 0
// stops the pulses and a negative rate is ignored.
void
BWindow::SetPulseRate(bigtime_t rate)
{
	if (rate < 0)
		return;
	kit::WindowPort::Impl& impl = fPort->Inner();
	{
		std::lock_guard<std::mutex> lock(Queue().Mutex());
		if (rate == impl.pulseRate)
			return;
		impl.pulseRate = rate;
		impl.pulseDeadline = impl.display->GetClock().Now() + rate;
		Queue().Condition().notify_all();
	}
	kit::NoteActivity();
}


bigtime_t
BWindow::PulseRate() const
{
	std::lock_guard<std::mutex> lock(Queue().Mutex());
	return fPort->Inner().pulseRate;
}


BMenuBar*
BWindow::KeyMenuBar() const
{
	return fPort->Inner().keyMenuBar;
}


void
BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	fPort->Inner().keyMenuBar = bar;
}


void
BWindow::MenusBeginning()
{
}


void
BWindow::MenusEnded()
{
}


void
BWindow::UpdateIfNeeded()
{
	kit::WindowPort::Impl& impl = fPort->Inner();
	if (find_thread(NULL) != impl.threadId)
		return;
	bool pending = false;
	{
		std::lock_guard<std::mutex> lock(Queue().Mutex());
		pending = impl.updatePending;
		impl.updatePending = false;
	}
	if (pending)
		impl.HandleUpdates();
}


kit::WindowPort&
BWindow::Port() const
{
	return *fPort;
}
