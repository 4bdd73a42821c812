// The window's thread: its loop, updates, pulses, input routing and frame presentation.
//
// One message at a time, in this order of priority: a pending update (queued at the front,
// as the platform does), a due pulse, then the queued messages. The loop sleeps on the
// window's queue until a post or the next pulse deadline on the display's clock.
#include "interface/WindowPort.h"

#include "app/AppContext.h"
#include "app/LooperLock.h"
#include "interface/Inside.h"
#include "interface/ViewState.h"
#include "render/FontEngine.h"
#include "render/Rasterizer.h"

#include <Application.h>
#include <MenuBar.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <pthread.h>
#include <unistd.h>

namespace kit {

namespace {

uint32_t PackOpaque(rgb_color color)
{
	return PackColor(color.red, color.green, color.blue, 255);
}

bool IsInputMessage(uint32 what)
{
	switch (what) {
		case B_MOUSE_MOVED:
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_KEY_DOWN:
		case B_KEY_UP: return true;
		default: return false;
	}
}

std::unique_ptr<BMessage> MessageFromEvent(const InputEvent& event)
{
	uint32 what = 0;
	switch (event.kind) {
		case InputEvent::kMouseMoved: what = B_MOUSE_MOVED; break;
		case InputEvent::kMouseDown: what = B_MOUSE_DOWN; break;
		case InputEvent::kMouseUp: what = B_MOUSE_UP; break;
		case InputEvent::kKeyDown: what = B_KEY_DOWN; break;
		case InputEvent::kKeyUp: what = B_KEY_UP; break;
		case InputEvent::kCloseRequested: what = B_QUIT_REQUESTED; break;
		case InputEvent::kActivated: what = B_WINDOW_ACTIVATED; break;
		case InputEvent::kMinimized: what = B_MINIMIZE; break;
		case InputEvent::kFrameLost: what = kMsgResendFrame; break;
	}
	auto message = std::make_unique<BMessage>(what);
	bigtime_t when = event.when != 0 ? event.when : system_time();
	switch (event.kind) {
		case InputEvent::kMouseMoved:
		case InputEvent::kMouseDown:
		case InputEvent::kMouseUp:
			message->AddInt64("when", when);
			message->AddPoint("where", BPoint(event.x, event.y));
			message->AddInt32("buttons", int32(event.buttons));
			message->AddInt32("modifiers", int32(event.modifiers));
			if (event.kind == InputEvent::kMouseDown)
				message->AddInt32("clicks", event.clicks);
			break;
		case InputEvent::kKeyDown:
		case InputEvent::kKeyUp: {
			int32 count = std::clamp(event.numBytes, int32(0), int32(sizeof(event.bytes) - 1));
			char bytes[sizeof(event.bytes)] = {};
			memcpy(bytes, event.bytes, size_t(count));
			message->AddInt64("when", when);
			message->AddInt32("key", event.key);
			message->AddInt32("modifiers", int32(event.modifiers));
			for (int32 i = 0; i < count && i < 3; i++)
				message->AddInt8("byte", int8(bytes[i]));
			message->AddString("bytes", bytes);
			message->AddInt32("raw_char", count > 0 ? int32(uint8(bytes[0])) : 0);
			if (event.kind == InputEvent::kKeyDown && event.repeat > 0)
				message->AddInt32("be:key_repeat", event.repeat);
			break;
		}
		case InputEvent::kActivated:
			message->AddInt64("when", when);
			message->AddBool("active", event.active);
			break;
		case InputEvent::kMinimized:
			message->AddInt64("when", when);
			message->AddBool("minimize", event.minimized);
			break;
		case InputEvent::kCloseRequested:
		case InputEvent::kFrameLost: break;
	}
	return message;
}

}  // namespace

BPoint InputWhere(const BMessage& message)
{
	BPoint where;
	message.FindPoint("where", &where);
	return where;
}

uint32 InputModifiers(const BMessage& message)
{
	int32 modifiers = 0;
	message.FindInt32("modifiers", &modifiers);
	return uint32(modifiers);
}

const char* InputBytes(const BMessage& message)
{
	const char* bytes = "";
	if (message.FindString("bytes", &bytes) != B_OK)
		return "";
	return bytes;
}

int32 InputKey(const BMessage& message)
{
	int32 key = 0;
	message.FindInt32("key", &key);
	return key;
}

WindowPort::WindowPort(BWindow* window, BRect frame, window_type type, uint32 flags)
	: fWindow(window),
	  fQueue(window->Queue()),
	  fTitle(window->Name() != NULL ? window->Name() : ""),
	  fType(type),
	  fFlags(flags)
{
	fFrame =
		BRect(roundf(frame.left), roundf(frame.top), roundf(frame.right), roundf(frame.bottom));
	int32 width = std::max(int32(fFrame.right - fFrame.left) + 1, int32(1));
	int32 height = std::max(int32(fFrame.bottom - fFrame.top) + 1, int32(1));
	AppContext* context = AppContext::Current();
	// Every window of the application draws at the scale its first window was given.
	if (context != nullptr) {
		fScale = context->ScaleForWindow(int32(fFrame.left), int32(fFrame.top), width, height);
	}
	fSurface.SetSize(width, height, fScale);

	std::string error = "no application object";
	if (context != nullptr) {
		fDisplay = context->DisplayRef();
		WindowSpec spec;
		spec.title = fTitle;
		spec.left = int32(fFrame.left);
		spec.top = int32(fFrame.top);
		spec.width = width;
		spec.height = height;
		spec.scale = fScale;
		spec.type = type;
		spec.flags = flags;
		spec.modal = type == B_MODAL_WINDOW;
		spec.client = this;
		error.clear();
		fDisplayWindow = fDisplay->CreateWindow(spec, &error);
	}
	if (!fDisplayWindow) {
		// Out at once, as for a lost display: the display's loop and the font thread may be
		// running, and exit()'s destructors would pull what they use from under them. What
		// the game keeps on disk was written when it was won, not at exit.
		fprintf(stderr, "%s: cannot open a window: %s\n", ProgramName(), error.c_str());
		fflush(stdout);
		fflush(stderr);
		_exit(1);
	}
	fSurface.SetDisplay(fDisplayWindow.get(), [this](const IntRect& area) { _RepaintViews(area); });
	// The desktop shows the application's own icons for its windows: the large one where it
	// has room, the small one in a title bar or a task bar.
	std::vector<Surface> icons;
	for (const Surface* icon : {&context->Launch().icon, &context->Launch().smallIcon}) {
		if (icon->Width() > 0)
			icons.push_back(*icon);
	}
	if (!icons.empty())
		fDisplayWindow->SetIcons(icons);
	fPulseDeadline = fDisplay->GetClock().Now() + fPulseRate;
}

void WindowPort::Register()
{
	AppContext::Current()->Windows().Add(this);
}

WindowPort::~WindowPort()
{
	// Teardown has unregistered it already; a window deleted by hand is taken out here.
	if (AppContext* context = AppContext::Current())
		context->RetireWindow(this, kit::Thread());
}

BWindow* WindowPort::Window() const
{
	return fWindow;
}

Display& WindowPort::GetDisplay() const
{
	return *fDisplay;
}

DisplayWindow* WindowPort::GetDisplayWindow() const
{
	return fDisplayWindow.get();
}

BRect WindowPort::Frame() const
{
	return fFrame;
}

const char* WindowPort::Title() const
{
	return fTitle.c_str();
}

window_type WindowPort::Type() const
{
	return fType;
}

uint32 WindowPort::Flags() const
{
	return fFlags;
}

// #pragma mark - Showing and quitting

bool WindowPort::Show()
{
	if (--fHideLevel != 0)
		return false;
	fDisplayWindow->Show();
	// Shown is put in front with the keyboard, as far as the window knows until the display
	// says otherwise.
	fActive = true;
	if (IsStarted())
		return false;
	// The platform paints a window when it first appears.
	for (BView* view : fViews)
		RequestUpdate(view);
	_Start();
	return true;
}

void WindowPort::Hide()
{
	if (fHideLevel++ == 0)
		fDisplayWindow->Hide();
}

bool WindowPort::IsHidden() const
{
	return fHideLevel > 0;
}

bool WindowPort::IsShown() const
{
	return fHideLevel <= 0;
}

bool WindowPort::IsStarted() const
{
	std::lock_guard<RankedMutex> lock(fQueue.Mutex());
	return fStarted;
}

void WindowPort::Quit()
{
	thread_id caller = find_thread(NULL);
	bool started = IsStarted();

	if (started && caller == fThreadId) {
		// From the window's own thread: the platform's Quit() never returns there; the loop
		// ends after the current message instead.
		_RequestQuit(false);
		return;
	}

	if (!started) {
		// No thread to end: the caller tears the window down itself.
		_Teardown();
		return;
	}

	// From another thread: let the window's thread finish what it does and end; the caller
	// gives up its lock, which the thread needs for its teardown. The application's own quit
	// never waits here (the window might be waiting in Sync() for the application's loop).
	// A caller on the application's thread must know the window is not in Sync() meanwhile.
	BWindow* window = fWindow;
	fWindow->RecursiveLock().ReleaseAll(caller);
	_RequestQuit(true);
	// This object may be gone from here on.
	if (AppContext* context = AppContext::Current())
		context->Windows().WaitGone(window);
}

RegisteredWindow::Phase WindowPort::CurrentPhase() const
{
	std::lock_guard<RankedMutex> lock(fQueue.Mutex());
	if (fQuitting || fForceQuit)
		return kQuitting;
	return fStarted ? kRunning : kUnstarted;
}

void WindowPort::ForceQuit()
{
	_RequestQuit(true);
}

void WindowPort::Raise()
{
	fDisplayWindow->Raise();
}

thread_id WindowPort::Thread() const
{
	return fThreadId;
}

bool WindowPort::AskToQuit()
{
	return fWindow->PostMessage(kMsgAskQuit) == B_OK;
}

bool WindowPort::QuitIfAgreed()
{
	if (!fWindow->QuitRequested())
		return false;
	fWindow->Quit();
	return true;
}

void WindowPort::QuitUnstarted()
{
	fWindow->Quit();
}

void WindowPort::_RequestQuit(bool force)
{
	std::lock_guard<RankedMutex> lock(fQueue.Mutex());
	if (force)
		fForceQuit = true;
	else
		fQuitting = true;
	fQueue.Condition().notify_all();
}

void WindowPort::_Teardown()
{
	fDisplayWindow->Hide();
	// The lock goes with the window: nobody else may hold it while the window quits.
	fWindow->Lock();
	std::vector<BView*> views = fViews;
	for (BView* view : views)
		fWindow->RemoveChild(view);
	for (BView* view : views)
		delete view;
	{
		std::lock_guard<RankedMutex> lock(fQueue.Mutex());
		fQueue.CloseLocked();
	}
	BWindow* doomed = fWindow;
	std::shared_ptr<Display> display = fDisplay;
	if (AppContext* context = AppContext::Current())
		context->RetireWindow(this, std::move(fThread));
	// The window and this port are gone after this line.
	delete doomed;
	display->LooperSettled();
}

// #pragma mark - Views

void WindowPort::AddView(BView* view)
{
	fViews.push_back(view);
}

bool WindowPort::RemoveView(BView* view)
{
	auto it = std::find(fViews.begin(), fViews.end(), view);
	if (it == fViews.end())
		return false;
	{
		std::lock_guard<RankedMutex> lock(fQueue.Mutex());
		fViews.erase(it);
		StateOf(view).needsUpdate = false;
	}
	if (fFocus == view)
		fFocus = NULL;
	if (fLastMouseView == view)
		fLastMouseView = NULL;
	if (fKeyMenuBar != NULL && static_cast<BView*>(fKeyMenuBar) == view)
		fKeyMenuBar = NULL;
	return true;
}

const std::vector<BView*>& WindowPort::Views() const
{
	return fViews;
}

BView* WindowPort::Focus() const
{
	return fFocus;
}

void WindowPort::SetFocus(BView* view)
{
	fFocus = view;
}

BMenuBar* WindowPort::KeyMenuBar() const
{
	return fKeyMenuBar;
}

void WindowPort::SetKeyMenuBar(BMenuBar* bar)
{
	fKeyMenuBar = bar;
}

void WindowPort::RequestUpdate(BView* view)
{
	{
		std::lock_guard<RankedMutex> lock(fQueue.Mutex());
		StateOf(view).needsUpdate = true;
		fUpdatePending = true;
		fQueue.Condition().notify_all();
	}
}

void WindowPort::SetPulseRate(bigtime_t rate)
{
	if (rate < 0)
		return;
	{
		std::lock_guard<RankedMutex> lock(fQueue.Mutex());
		if (rate == fPulseRate)
			return;
		fPulseRate = rate;
		fPulseDeadline = fDisplay->GetClock().Now() + rate;
		fQueue.Condition().notify_all();
	}
}

bigtime_t WindowPort::PulseRate() const
{
	std::lock_guard<RankedMutex> lock(fQueue.Mutex());
	return fPulseRate;
}

// #pragma mark - The window's thread

bool WindowPort::_PulseDueLocked(bigtime_t now) const
{
	return fPulseRate > 0 && !fPulsesHeld && now >= fPulseDeadline;
}

bool WindowPort::_IdleLocked() const
{
	if (!fStarted)
		return true;
	// A window held by a modal window (its thread inside an alert's Go()) has nothing it
	// may do until the alert ends.
	if (fModalDepth > 0 && !fQuitting && !fForceQuit)
		return true;
	if (!fWaiting || fUpdatePending || fQuitting || fForceQuit)
		return false;
	return fQueue.EmptyLocked() && !_PulseDueLocked(fDisplay->GetClock().Now());
}

void WindowPort::_Start()
{
	{
		std::lock_guard<RankedMutex> lock(fQueue.Mutex());
		if (fStarted)
			return;
		fStarted = true;
	}
	fThread = kit::Thread(&WindowPort::_Loop, this);
}

void WindowPort::_Loop()
{
	fThreadId = find_thread(NULL);
	fWindow->SetThread(fThreadId);
	std::string name = "w>" + fTitle;
	if (name.size() > 15)
		name.resize(15);
#ifndef __EMSCRIPTEN__
	pthread_setname_np(pthread_self(), name.c_str());
#endif

	Clock& clock = fDisplay->GetClock();
	clock.AddWaiter(&fQueue.Condition(), &fQueue.Mutex());

	RankedLock lock(fQueue.Mutex());
	for (;;) {
		if (fQuitting || fForceQuit)
			break;
		if (fUpdatePending) {
			fUpdatePending = false;
			lock.unlock();
			fWindow->Lock();
			_HandleUpdates();
			fWindow->Unlock();
			lock.lock();
			continue;
		}
		bigtime_t now = clock.Now();
		if (_PulseDueLocked(now)) {
			// A late pulse comes once: the missed ticks are skipped and the phase kept.
			bigtime_t missed = (now - fPulseDeadline) / fPulseRate;
			fPulseDeadline += (missed + 1) * fPulseRate;
			lock.unlock();
			// As a message, so that a window's DispatchMessage sees its pulses too.
			BMessage pulse(B_PULSE);
			fWindow->Lock();
			_Dispatch(&pulse, fWindow);
			fWindow->Unlock();
			if (fSurface.HasChanges())
				_Present();
			lock.lock();
			continue;
		}
		LooperQueue::Item item;
		if (fQueue.PopLocked(&item)) {
			lock.unlock();
			_HandleItem(item);
			item.message.reset();
			lock.lock();
			continue;
		}
		fWaiting = true;
		fDisplay->LooperSettled();
		clock.WaitUntil(fQueue.Condition(), lock,
			fPulseRate > 0 && !fPulsesHeld ? fPulseDeadline : B_INFINITE_TIMEOUT);
		fWaiting = false;
	}
	lock.unlock();
	clock.RemoveWaiter(&fQueue.Condition());
	_Teardown();
}

void WindowPort::_HandleItem(LooperQueue::Item& item)
{
	BMessage* message = item.message.get();
	switch (message->what) {
		case kMsgRunTask: {
			void* pointer = NULL;
			message->FindPointer("task", &pointer);
			RunTask* task = static_cast<RunTask*>(pointer);
			fWindow->Lock();
			(*task->function)();
			fWindow->Unlock();
			if (fSurface.HasChanges())
				_Present();
			task->done.set_value();
			return;
		}
		case kMsgResendFrame:
			// The screen lost the window's pixels: handed over whole where the frame still
			// holds them, else (the display's buffer was replaced) the views draw them again.
			fWindow->Lock();
			fSurface.Recover();
			_Present();
			fWindow->Unlock();
			return;
		case kMsgAskQuit: {
			fWindow->Lock();
			bool agreed = fWindow->QuitRequested();
			BMessage answer(kMsgQuitAnswer);
			answer.AddPointer("window", fWindow);
			answer.AddBool("result", agreed);
			if (be_app != NULL)
				be_app->PostMessage(&answer);
			if (agreed)
				fWindow->Quit();
			fWindow->Unlock();
			return;
		}
	}

	fWindow->Lock();
	_Dispatch(message, item.target);
	fWindow->Unlock();
	// An update asked for meanwhile is handled next and hands over with it: what the views
	// draw there (where a menu closed) never shows half done.
	bool updating;
	{
		std::lock_guard<RankedMutex> lock(fQueue.Mutex());
		updating = fUpdatePending;
	}
	if (!updating && fSurface.HasChanges())
		_Present();
}

void WindowPort::_HandleUpdates()
{
	std::vector<BView*> views;
	{
		std::lock_guard<RankedMutex> lock(fQueue.Mutex());
		for (BView* view : fViews) {
			if (StateOf(view).needsUpdate) {
				StateOf(view).needsUpdate = false;
				views.push_back(view);
			}
		}
	}
	for (BView* view : views) {
		if (std::find(fViews.begin(), fViews.end(), view) == fViews.end())
			continue;
		ViewState& state = StateOf(view);
		// An update repaints the whole view, whatever its Draw() touches.
		fSurface.Paint(state, [&](const Canvas& canvas) {
			if (state.viewColor != B_TRANSPARENT_COLOR) {
				BRect bounds = view->Bounds();
				FillRect(canvas, bounds.left, bounds.top, bounds.right, bounds.bottom,
					PackOpaque(state.viewColor));
			}
			return canvas.clip;
		});
		if ((state.flags & B_WILL_DRAW) != 0) {
			// What Draw() sets of the graphics state is thrown away afterwards.
			GraphicsState saved = state.graphics;
			view->Draw(view->Bounds());
			state.graphics = saved;
		}
	}
	_Present();
}

void WindowPort::PulseViews()
{
	std::vector<BView*> views = fViews;
	for (BView* view : views) {
		if (std::find(fViews.begin(), fViews.end(), view) == fViews.end())
			continue;
		if ((view->Flags() & B_PULSE_NEEDED) != 0)
			view->Pulse();
	}
}

void WindowPort::_Dispatch(BMessage* message, BHandler* handler)
{
	BMessage* previous = fWindow->CurrentMessage();
	fWindow->SetCurrentMessage(message);
	if (IsInputMessage(message->what) && IsBlockedByModal()) {
		fWindow->SetCurrentMessage(previous);
		return;
	}
	fWindow->DispatchMessage(message, handler);
	fWindow->SetCurrentMessage(previous);
}

// #pragma mark - Frames

int32 WindowPort::Scale() const
{
	return fScale;
}

void WindowPort::_RepaintViews(const IntRect& area)
{
	for (BView* view : fViews) {
		if (!fSurface.ToFrame(StateOf(view).pixelFrame).Intersect(area).IsEmpty())
			RequestUpdate(view);
	}
}

void WindowPort::AddInputFilter(InputFilter* filter)
{
	fFilters.push_back(filter);
}

void WindowPort::RemoveInputFilter(InputFilter* filter)
{
	std::erase(fFilters, filter);
}

void WindowPort::PresentNow()
{
	_Present();
}

void WindowPort::PresentAndWait()
{
	if (!fDisplayWindow)
		return;
	_Present();
	// The SDL display puts frames on the screen from the application's loop: waiting for it
	// from that thread, or while it does not run, would never end.
	AppContext* context = AppContext::Current();
	if (context == nullptr || !context->IsLoopRunning() || find_thread(NULL) == context->Thread())
		return;
	fDisplayWindow->WaitPresented(fLastSerial);
}

// Hands over what changed since the last time.
void WindowPort::_Present()
{
	fLastSerial = fSurface.Present();
}

// #pragma mark - Focus and minimising

bool WindowPort::SetActive(bool active)
{
	if (fActive == active)
		return false;
	fActive = active;
	return true;
}

bool WindowPort::IsActive() const
{
	return fActive;
}

void WindowPort::NoteDisplayMinimized(bool minimized)
{
	fDisplayMinimized = minimized;
}

// The display is asked only when it is not already there, so the hook called for what the
// user did does not ask for it again.
bool WindowPort::SetMinimized(bool minimize)
{
	if (fMinimized == minimize)
		return false;
	fMinimized = minimize;
	if (fDisplayMinimized != minimize) {
		fDisplayMinimized = minimize;
		fDisplayWindow->Minimize(minimize);
	}
	return true;
}

bool WindowPort::IsMinimized() const
{
	return fMinimized;
}

// #pragma mark - Modal windows

void WindowPort::BeginModal(BWindow* modal)
{
	if (modal != nullptr) {
		std::lock_guard<std::mutex> lock(fModalLock);
		fModalWindows.push_back(modal);
	}
	fModalDepth++;
	fDisplay->LooperSettled();
}

void WindowPort::EndModal(BWindow* modal)
{
	if (modal != nullptr) {
		std::lock_guard<std::mutex> lock(fModalLock);
		std::erase(fModalWindows, modal);
	}
	if (fModalDepth > 0)
		fModalDepth--;
	fDisplay->LooperSettled();
}

void WindowPort::_CloseModalWindows()
{
	std::lock_guard<std::mutex> lock(fModalLock);
	// Each ends modal, and leaves the list, before it goes away.
	for (BWindow* modal : fModalWindows)
		modal->PostMessage(B_QUIT_REQUESTED);
}

// The alert is modal for its window: a key typed while the window has the keyboard (clicked,
// or given it by a window manager before the alert takes it back) is the alert's.
void WindowPort::_HandOnKey(const InputEvent& event)
{
	std::lock_guard<std::mutex> lock(fModalLock);
	if (!fModalWindows.empty())
		PortOf(fModalWindows.back()).HandleInput(event);
}

void WindowPort::HoldPulses(bool hold)
{
	std::lock_guard<RankedMutex> lock(fQueue.Mutex());
	if (fPulsesHeld == hold)
		return;
	fPulsesHeld = hold;
	fQueue.Condition().notify_all();
}

bool WindowPort::IsBlockedByModal() const
{
	return fModalDepth > 0;
}

// #pragma mark - Input

// Input is dropped while a modal window blocks this one: on arrival, and again on the window
// thread for what was queued before the modal window opened; only its keys go on to the modal
// window, and a close request is kept for afterwards. So is the focus moving to and
// fro: the blocked window's own alert takes it and hands it back when it closes, which is not
// the window losing it. Being minimised or restored is kept, as it lasts beyond the alert.
void WindowPort::HandleInput(const InputEvent& event)
{
	if (event.kind == InputEvent::kCloseRequested && IsBlockedByModal()) {
		// A quit asked for is never lost: the alert closes as if cancelled, and the request
		// waits in the queue for the window's thread, which takes it once Go() has returned.
		fQueue.PostInput(MessageFromEvent(event), 0, true);
		_CloseModalWindows();
		return;
	}
	if ((event.kind == InputEvent::kKeyDown || event.kind == InputEvent::kKeyUp)
		&& IsBlockedByModal()) {
		_HandOnKey(event);
		return;
	}
	if (event.kind != InputEvent::kMinimized && event.kind != InputEvent::kFrameLost
		&& IsBlockedByModal()) {
		return;
	}
	// Successive motions with the same buttons held fold into the last; a close request or
	// a change of focus is rare and must not be lost to a flood of other input. The motion
	// that takes the pointer out of the window folds into none inside it: the views must see
	// where it was before it left, even when it left before the window thread looked.
	uint32 fold = 0;
	if (event.kind == InputEvent::kMouseMoved) {
		const bool inside = event.x >= 0 && event.y >= 0 && event.x < fFrame.right - fFrame.left + 1
			&& event.y < fFrame.bottom - fFrame.top + 1;
		fold = (event.buttons + 1) * 2 + (inside ? 1 : 0);
	}
	bool keep = event.kind == InputEvent::kCloseRequested || event.kind == InputEvent::kActivated
		|| event.kind == InputEvent::kMinimized || event.kind == InputEvent::kFrameLost;
	fQueue.PostInput(MessageFromEvent(event), fold, keep);
}

size_t WindowPort::QueuedMessages() const
{
	std::lock_guard<RankedMutex> lock(fQueue.Mutex());
	return fQueue.CountLocked();
}

void WindowPort::DispatchInput(BMessage* message)
{
	std::vector<InputFilter*> asked = fFilters;
	for (InputFilter* filter : asked) {
		if (std::find(fFilters.begin(), fFilters.end(), filter) == fFilters.end())
			continue;
		if (filter->FilterInput(*message))
			return;
	}
	RouteToViews(*message);
}

void WindowPort::RouteToViews(const BMessage& message)
{
	switch (message.what) {
		case B_MOUSE_MOVED:
		case B_MOUSE_DOWN:
		case B_MOUSE_UP: {
			BPoint where = InputWhere(message);
			// The topmost view under the pointer: the last added wins where siblings overlap.
			BView* target = nullptr;
			for (auto it = fViews.rbegin(); it != fViews.rend(); ++it) {
				if ((*it)->Frame().Contains(where)) {
					target = *it;
					break;
				}
			}
			auto local = [&](BView* view) {
				BRect frame = view->Frame();
				return BPoint(where.x - frame.left, where.y - frame.top);
			};
			if (message.what == B_MOUSE_MOVED) {
				BView* last = fLastMouseView;
				fLastMouseView = target;
				if (last != nullptr && last != target)
					last->MouseMoved(local(last), B_EXITED_VIEW, NULL);
				if (target != nullptr) {
					target->MouseMoved(
						local(target), last == target ? B_INSIDE_VIEW : B_ENTERED_VIEW, NULL);
				}
			} else if (target != nullptr) {
				if (message.what == B_MOUSE_DOWN)
					target->MouseDown(local(target));
				else
					target->MouseUp(local(target));
			}
			break;
		}
		case B_KEY_DOWN:
		case B_KEY_UP: {
			// A key held with Command is a shortcut: the menu bar's filter has had its chance,
			// and whatever it did not match is swallowed, never typed.
			if ((InputModifiers(message) & B_COMMAND_KEY) != 0 || fFocus == nullptr)
				break;
			const char* bytes = InputBytes(message);
			int32 numBytes = int32(strlen(bytes));
			if (message.what == B_KEY_DOWN)
				fFocus->KeyDown(bytes, numBytes);
			else
				fFocus->KeyUp(bytes, numBytes);
			break;
		}
		default: break;
	}
}

// #pragma mark - For the test driver

bigtime_t WindowPort::NextPulse() const
{
	std::lock_guard<RankedMutex> lock(fQueue.Mutex());
	if (!fStarted || fPulseRate <= 0 || fPulsesHeld || fModalDepth > 0)
		return B_INFINITE_TIMEOUT;
	return fPulseDeadline;
}

bool WindowPort::IsIdle() const
{
	std::lock_guard<RankedMutex> lock(fQueue.Mutex());
	return _IdleLocked();
}

bool WindowPort::TakesTasks() const
{
	std::lock_guard<RankedMutex> lock(fQueue.Mutex());
	return fStarted && !(fModalDepth > 0 && !fWaiting);
}

}  // namespace kit
