// The window's thread: its loop, updates, pulses, input routing and frame presentation.
//
// One message at a time, in this order of priority: a pending update (queued at the front,
// as the platform does), a due pulse, then the queued messages. The loop sleeps on the
// window's queue until a post or the next pulse deadline on the display's clock.
#include "interface/WindowPortImpl.h"

#include "app/AppState.h"
#include "interface/ViewState.h"
#include "render/Rasterizer.h"
#include "storage/LaunchResources.h"

#include <Application.h>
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

namespace kit {

namespace {

uint32_t
PackOpaque(rgb_color color)
{
	return PackColor(color.red, color.green, color.blue, 255);
}


bool
IsInputMessage(uint32 what)
{
	switch (what) {
		case B_MOUSE_MOVED:
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_KEY_DOWN:
		case B_KEY_UP:
			return true;
		default:
			return false;
	}
}


std::unique_ptr<BMessage>
MessageFromEvent(const InputEvent& event)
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
		case InputEvent::kCloseRequested:
			break;
	}
	return message;
}


// The way back, so that a posted input message and one from the display route alike.
InputEvent
EventFromMessage(const BMessage& message)
{
	InputEvent event;
	switch (message.what) {
		case B_MOUSE_MOVED: event.kind = InputEvent::kMouseMoved; break;
		case B_MOUSE_DOWN: event.kind = InputEvent::kMouseDown; break;
		case B_MOUSE_UP: event.kind = InputEvent::kMouseUp; break;
		case B_KEY_DOWN: event.kind = InputEvent::kKeyDown; break;
		case B_KEY_UP: event.kind = InputEvent::kKeyUp; break;
	}
	BPoint where;
	if (message.FindPoint("where", &where) == B_OK) {
		event.x = where.x;
		event.y = where.y;
	}
	int32 value = 0;
	if (message.FindInt32("buttons", &value) == B_OK)
		event.buttons = uint32(value);
	if (message.FindInt32("clicks", &value) == B_OK)
		event.clicks = value;
	if (message.FindInt32("modifiers", &value) == B_OK)
		event.modifiers = uint32(value);
	if (message.FindInt32("key", &value) == B_OK)
		event.key = value;
	if (message.FindInt32("be:key_repeat", &value) == B_OK)
		event.repeat = value;
	int64 when = 0;
	if (message.FindInt64("when", &when) == B_OK)
		event.when = when;
	const char* bytes = NULL;
	if (message.FindString("bytes", &bytes) == B_OK) {
		size_t length = std::min(strlen(bytes), sizeof(event.bytes));
		memcpy(event.bytes, bytes, length);
		event.numBytes = int32(length);
	}
	return event;
}

}  // namespace


// #pragma mark - Impl


bool
WindowPort::Impl::PulseDueLocked(bigtime_t now) const
{
	return pulseRate > 0 && now >= pulseDeadline;
}


bool
WindowPort::Impl::IdleLocked() const
{
	if (!started)
		return true;
	// A window held by a modal window (its thread inside an alert's Go()) has nothing it
	// may do until the alert ends.
	if (modalDepth > 0 && !quitting && !forceQuit)
		return true;
	if (!waiting || updatePending || quitting || forceQuit)
		return false;
	return queue->EmptyLocked() && !PulseDueLocked(display->GetClock().Now());
}


void
WindowPort::Impl::Start()
{
	{
		std::lock_guard<std::mutex> lock(queue->Mutex());
		if (started)
			return;
		started = true;
	}
	thread = std::thread(&Impl::Loop, this);
}


void
WindowPort::Impl::Loop()
{
	threadId = find_thread(NULL);
	WindowPort::_SetThread(window, threadId);
	std::string name = "w>" + title;
	if (name.size() > 15)
		name.resize(15);
	pthread_setname_np(pthread_self(), name.c_str());

	Clock& clock = display->GetClock();
	clock.AddWaiter(&queue->Condition(), &queue->Mutex());

	std::unique_lock<std::mutex> lock(queue->Mutex());
	for (;;) {
		if (quitting || forceQuit)
			break;
		if (updatePending) {
			updatePending = false;
			lock.unlock();
			window->Lock();
			HandleUpdates();
			window->Unlock();
			lock.lock();
			continue;
		}
		bigtime_t now = clock.Now();
		if (PulseDueLocked(now)) {
			// A late pulse comes once: the missed ticks are skipped and the phase kept.
			bigtime_t missed = (now - pulseDeadline) / pulseRate;
			pulseDeadline += (missed + 1) * pulseRate;
			lock.unlock();
			window->Lock();
			Pulse();
			window->Unlock();
			if (!damage.IsEmpty())
				Present();
			lock.lock();
			continue;
		}
		LooperQueue::Item item;
		if (queue->PopLocked(&item)) {
			lock.unlock();
			HandleItem(item);
			item.message.reset();
			lock.lock();
			continue;
		}
		waiting = true;
		NoteActivity();
		clock.WaitUntil(queue->Condition(), lock,
			pulseRate > 0 ? pulseDeadline : B_INFINITE_TIMEOUT);
		waiting = false;
	}
	lock.unlock();
	clock.RemoveWaiter(&queue->Condition());
	Teardown();
}


void
WindowPort::Impl::HandleItem(LooperQueue::Item& item)
{
	BMessage* message = item.message.get();
	switch (message->what) {
		case kMsgRunTask: {
			void* pointer = NULL;
			message->FindPointer("task", &pointer);
			RunTask* task = static_cast<RunTask*>(pointer);
			window->Lock();
			(*task->function)();
			window->Unlock();
			if (!damage.IsEmpty())
				Present();
			task->done.set_value();
			return;
		}
		case kMsgAskQuit: {
			window->Lock();
			bool agreed = window->QuitRequested();
			BMessage answer(kMsgQuitAnswer);
			answer.AddPointer("window", window);
			answer.AddBool("result", agreed);
			if (be_app != NULL)
				be_app->PostMessage(&answer);
			if (agreed)
				window->Quit();
			window->Unlock();
			return;
		}
	}

	window->Lock();
	WindowPort::_Dispatch(window, message, item.target);
	window->Unlock();
	if (!damage.IsEmpty())
		Present();
}


void
WindowPort::Impl::HandleUpdates()
{
	std::vector<BView*> views;
	{
		std::lock_guard<std::mutex> lock(queue->Mutex());
		for (BView* view : children) {
			if (view->State().needsUpdate) {
				view->State().needsUpdate = false;
				views.push_back(view);
			}
		}
	}
	for (BView* view : views) {
		if (std::find(children.begin(), children.end(), view) == children.end())
			continue;
		ViewState& state = view->State();
		Canvas canvas = window->Port().CanvasFor(view);
		// An update repaints the whole view, whatever its Draw() touches.
		damage.Add(canvas.clip);
		if (state.viewColor != B_TRANSPARENT_COLOR) {
			BRect bounds = view->Bounds();
			FillRect(canvas, bounds.left, bounds.top, bounds.right, bounds.bottom,
				PackOpaque(state.viewColor));
		}
		if ((state.flags & B_WILL_DRAW) != 0) {
			// What Draw() sets of the graphics state is thrown away afterwards.
			GraphicsState saved = state.graphics;
			view->Draw(view->Bounds());
			state.graphics = saved;
		}
	}
	Present();
}


void
WindowPort::Impl::Pulse()
{
	std::vector<BView*> views = children;
	for (BView* view : views) {
		if (std::find(children.begin(), children.end(), view) == children.end())
			continue;
		if ((view->Flags() & B_PULSE_NEEDED) != 0)
			view->Pulse();
	}
}


IntRect
WindowPort::Impl::OverlayArea(const Overlay& overlay) const
{
	if (overlay.surface == nullptr)
		return IntRect{};
	return IntRect{overlay.x, overlay.y, overlay.x + overlay.surface->Width() - 1,
		overlay.y + overlay.surface->Height() - 1}.Intersect(frameBuffer.Bounds());
}


// The frame buffer's pixels of the rectangle with the overlays over them, into composed.
void
WindowPort::Impl::ComposeOverlays(const IntRect& rect)
{
	for (int32_t y = rect.top; y <= rect.bottom; y++) {
		std::memcpy(composed.Row(y) + rect.left, frameBuffer.Row(y) + rect.left,
			size_t(rect.Width()) * sizeof(uint32_t));
	}
	for (const ShownOverlay& shown : overlays) {
		const Overlay& overlay = *shown.overlay;
		const IntRect area = OverlayArea(overlay).Intersect(rect);
		for (int32_t y = area.top; y <= area.bottom; y++) {
			const uint32_t* from = overlay.surface->Row(y - overlay.y);
			uint32_t* to = composed.Row(y);
			for (int32_t x = area.left; x <= area.right; x++) {
				uint32_t pixel = from[x - overlay.x];
				// Overlays are opaque where they draw; alpha 0 leaves the frame beneath.
				if ((pixel >> 24) != 0)
					to[x] = pixel | 0xff000000;
			}
		}
	}
}


void
WindowPort::Impl::Present()
{
	if (!displayWindow) {
		damage.Clear();
		return;
	}
	handed = damage.Rects();
	damage.Clear();
	if (overlays.empty()) {
		composedCurrent = false;
		lastSerial = displayWindow->Present(frameBuffer, handed);
		return;
	}
	if (!composedCurrent) {
		composed = frameBuffer;
		composedCurrent = true;
	}
	for (const IntRect& rect : handed)
		ComposeOverlays(rect);
	lastSerial = displayWindow->Present(composed, handed);
}


void
WindowPort::Impl::Teardown()
{
	if (displayWindow)
		displayWindow->Hide();
	// The lock goes with the window: nobody else may hold it while the window quits.
	window->Lock();
	std::vector<BView*> views = children;
	for (BView* view : views)
		window->RemoveChild(view);
	for (BView* view : views)
		delete view;
	{
		std::lock_guard<std::mutex> lock(queue->Mutex());
		queue->CloseLocked();
	}
	BWindow* doomed = window;
	std::thread self = std::move(thread);
	RetireWindow(doomed, std::move(self));
	// The window and this Impl are gone after this line.
	delete doomed;
	NoteActivity();
}


void
WindowPort::Impl::DispatchInput(BMessage* message)
{
	InputEvent event = EventFromMessage(*message);
	std::vector<InputFilter*> asked = filters;
	for (InputFilter* filter : asked) {
		if (std::find(filters.begin(), filters.end(), filter) == filters.end())
			continue;
		if (filter->FilterInput(event))
			return;
	}
	window->Port().RouteToViews(event);
}


void
WindowPort::Impl::RequestUpdate(BView* view)
{
	{
		std::lock_guard<std::mutex> lock(queue->Mutex());
		view->State().needsUpdate = true;
		updatePending = true;
		queue->Condition().notify_all();
	}
	NoteActivity();
}


void
WindowPort::Impl::RequestQuit(bool force)
{
	{
		std::lock_guard<std::mutex> lock(queue->Mutex());
		if (force)
			forceQuit = true;
		else
			quitting = true;
		queue->Condition().notify_all();
	}
}


// #pragma mark - WindowPort


WindowPort::WindowPort(BWindow* window, BRect frame, window_type type, uint32 flags)
	: fImpl(std::make_unique<Impl>())
{
	Impl& impl = *fImpl;
	impl.window = window;
	impl.queue = &_QueueOf(window);
	impl.title = window->Name() != NULL ? window->Name() : "";
	impl.type = type;
	impl.flags = flags;
	impl.frame = BRect(roundf(frame.left), roundf(frame.top), roundf(frame.right),
		roundf(frame.bottom));
	int32 width = std::max(int32(impl.frame.right - impl.frame.left) + 1, int32(1));
	int32 height = std::max(int32(impl.frame.bottom - impl.frame.top) + 1, int32(1));
	impl.frameBuffer = Surface(width, height, 0xffffffff);
	impl.damage.SetBounds(impl.frameBuffer.Bounds());

	impl.display = AppDisplay();
	std::string error = "no application object";
	if (impl.display) {
		WindowSpec spec;
		spec.title = impl.title;
		spec.left = int32(impl.frame.left);
		spec.top = int32(impl.frame.top);
		spec.width = width;
		spec.height = height;
		spec.type = type;
		spec.flags = flags;
		spec.modal = type == B_MODAL_WINDOW;
		spec.client = this;
		error.clear();
		impl.displayWindow = impl.display->CreateWindow(spec, &error);
	}
	if (!impl.displayWindow) {
		fprintf(stderr, "%s: cannot open a window: %s\n", ProgramName(), error.c_str());
		exit(1);
	}
	// The desktop shows the application's own large icon for its windows.
	Surface icon;
	if (LoadAppIcon(&icon))
		impl.displayWindow->SetIcon(icon);
	impl.pulseDeadline = impl.display->GetClock().Now() + impl.pulseRate;
}


WindowPort::~WindowPort()
{
}


BWindow*
WindowPort::Window() const
{
	return fImpl->window;
}


Display&
WindowPort::GetDisplay() const
{
	return *fImpl->display;
}


Surface&
WindowPort::FrameBuffer()
{
	return fImpl->frameBuffer;
}


Canvas
WindowPort::CanvasFor(const BView* view)
{
	const ViewState& state = view->State();
	Canvas canvas;
	canvas.surface = &fImpl->frameBuffer;
	canvas.originX = state.originX;
	canvas.originY = state.originY;
	canvas.clip = state.pixelFrame.Intersect(fImpl->frameBuffer.Bounds());
	return canvas;
}


void
WindowPort::AddInputFilter(InputFilter* filter)
{
	fImpl->filters.push_back(filter);
}


void
WindowPort::RemoveInputFilter(InputFilter* filter)
{
	std::erase(fImpl->filters, filter);
}


void
WindowPort::AddOverlay(const Overlay* overlay)
{
	Impl::ShownOverlay shown;
	shown.overlay = overlay;
	shown.at = fImpl->OverlayArea(*overlay);
	fImpl->overlays.push_back(shown);
	fImpl->damage.Add(shown.at);
}


void
WindowPort::RemoveOverlay(const Overlay* overlay)
{
	std::vector<Impl::ShownOverlay>& overlays = fImpl->overlays;
	for (auto it = overlays.begin(); it != overlays.end();) {
		if (it->overlay == overlay) {
			fImpl->damage.Add(it->at);
			it = overlays.erase(it);
		} else {
			++it;
		}
	}
}


void
WindowPort::DamageOverlay(const Overlay* overlay)
{
	for (Impl::ShownOverlay& shown : fImpl->overlays) {
		if (shown.overlay != overlay)
			continue;
		fImpl->damage.Add(shown.at);
		shown.at = fImpl->OverlayArea(*overlay);
		fImpl->damage.Add(shown.at);
	}
}


void
WindowPort::AddDamage(const IntRect& rect)
{
	fImpl->damage.Add(rect);
}


void
WindowPort::SetDirty()
{
	fImpl->damage.AddAll();
}


void
WindowPort::PresentNow()
{
	fImpl->Present();
}


void
WindowPort::PresentAndWait()
{
	Impl& impl = *fImpl;
	if (!impl.displayWindow)
		return;
	impl.Present();
	// The SDL display puts frames on the screen from the application's loop: waiting for it
	// from that thread, or while it does not run, would never end.
	if (!IsAppLoopRunning() || find_thread(NULL) == AppThread())
		return;
	impl.displayWindow->WaitPresented(impl.lastSerial);
}


void
WindowPort::BeginModal()
{
	fImpl->modalDepth++;
	NoteActivity();
}


void
WindowPort::EndModal()
{
	if (fImpl->modalDepth > 0)
		fImpl->modalDepth--;
	NoteActivity();
}


bool
WindowPort::IsBlockedByModal() const
{
	return fImpl->modalDepth > 0;
}


// Input is dropped while a modal window blocks this one: on arrival, and again on the window
// thread for what was queued before the modal window opened.
void
WindowPort::HandleInput(const InputEvent& event)
{
	if (event.kind != InputEvent::kActivated && IsBlockedByModal())
		return;
	fImpl->queue->Post(MessageFromEvent(event));
}


void
WindowPort::RouteToViews(const InputEvent& event)
{
	Impl& impl = *fImpl;
	switch (event.kind) {
		case InputEvent::kMouseMoved:
		case InputEvent::kMouseDown:
		case InputEvent::kMouseUp: {
			// The topmost view under the pointer: the last added wins where siblings overlap.
			BView* target = nullptr;
			for (auto it = impl.children.rbegin(); it != impl.children.rend(); ++it) {
				if ((*it)->Frame().Contains(BPoint(event.x, event.y))) {
					target = *it;
					break;
				}
			}
			auto local = [&](BView* view) {
				BRect frame = view->Frame();
				return BPoint(event.x - frame.left, event.y - frame.top);
			};
			if (event.kind == InputEvent::kMouseMoved) {
				BView* last = impl.lastMouseView;
				impl.lastMouseView = target;
				if (last != nullptr && last != target)
					last->MouseMoved(local(last), B_EXITED_VIEW, NULL);
				if (target != nullptr) {
					target->MouseMoved(local(target),
						last == target ? B_INSIDE_VIEW : B_ENTERED_VIEW, NULL);
				}
			} else if (target != nullptr) {
				if (event.kind == InputEvent::kMouseDown)
					target->MouseDown(local(target));
				else
					target->MouseUp(local(target));
			}
			break;
		}
		case InputEvent::kKeyDown:
		case InputEvent::kKeyUp:
			// A key held with Command is a shortcut: the menu bar's filter has had its chance,
			// and whatever it did not match is swallowed, never typed.
			if ((event.modifiers & B_COMMAND_KEY) != 0 || impl.focus == nullptr)
				break;
			if (event.kind == InputEvent::kKeyDown)
				impl.focus->KeyDown(event.bytes, event.numBytes);
			else
				impl.focus->KeyUp(event.bytes, event.numBytes);
			break;
		case InputEvent::kCloseRequested:
		case InputEvent::kActivated:
			break;
	}
}


DisplayWindow*
WindowPort::GetDisplayWindow() const
{
	return fImpl->displayWindow.get();
}


bigtime_t
WindowPort::NextPulse() const
{
	std::lock_guard<std::mutex> lock(fImpl->queue->Mutex());
	if (!fImpl->started || fImpl->pulseRate <= 0 || fImpl->modalDepth > 0)
		return B_INFINITE_TIMEOUT;
	return fImpl->pulseDeadline;
}


bool
WindowPort::IsIdle() const
{
	std::lock_guard<std::mutex> lock(fImpl->queue->Mutex());
	return fImpl->IdleLocked();
}


bool
WindowPort::IsShown() const
{
	return fImpl->hideLevel <= 0;
}


void
WindowPort::_Dispatch(BWindow* window, BMessage* message, BHandler* handler)
{
	BMessage* previous = window->CurrentMessage();
	window->SetCurrentMessage(message);
	if (IsInputMessage(message->what) && window->fPort->IsBlockedByModal()) {
		window->SetCurrentMessage(previous);
		return;
	}
	window->DispatchMessage(message, handler);
	window->SetCurrentMessage(previous);
}


void
WindowPort::_SetThread(BWindow* window, thread_id thread)
{
	window->SetThread(thread);
}


LooperQueue&
WindowPort::_QueueOf(BWindow* window)
{
	return window->Queue();
}

}  // namespace kit
