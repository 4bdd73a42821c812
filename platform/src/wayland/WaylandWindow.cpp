// A window of the Wayland display as the kit holds it: a handle that any thread may use.
#include "wayland/WaylandWindow.h"

#include "wayland/WaylandDisplay.h"

#include <wayland-client.h>

#include <unistd.h>

#include <climits>

namespace kit {

namespace {

void FrameDoneEvent(void* data, wl_callback*, uint32_t)
{
	static_cast<WaylandWindowState*>(data)->FrameDone();
}

const wl_callback_listener kFrameListener = {FrameDoneEvent};

}  // namespace

void WaylandLink::NudgeLocked()
{
	if (wakeFd >= 0) {
		const uint64_t one = 1;
		// An eventfd's counter cannot fill up in practice: the loop reads it every turn.
		ssize_t written = write(wakeFd, &one, sizeof(one));
		(void)written;
	}
	condition.notify_all();
}

void WaylandWindowState::Close(bool waitForLoan)
{
	std::unique_lock<std::mutex> guard(lock);
	closed = true;
	if (waitForLoan)
		presentedCondition.wait(guard, [&] { return !buffers.IsLent(); });
	presentedCondition.notify_all();
}

bool WaylandWindowState::CommitLocked()
{
	if (closed || surface == nullptr || frame != nullptr) {
		if (buffers.HasReady() && readySerial > presentedSerial) {
			presentedSerial = readySerial;
			presentedCondition.notify_all();
		}
		return false;
	}
	std::vector<IntRect> damage;
	wl_buffer* buffer = buffers.Take(&damage);
	if (buffer == nullptr)
		return false;
	wl_surface_attach(surface, buffer, 0, 0);
	for (const IntRect& rect : damage) {
		if (damageBuffer)
			wl_surface_damage_buffer(surface, rect.left, rect.top, rect.Width(), rect.Height());
		else
			wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
	}
	// Its answer comes only after the commit below, so the listener is in place by then.
	frame = wl_surface_frame(surface);
	wl_callback_add_listener(frame, &kFrameListener, this);
	wl_surface_commit(surface);
	if (readySerial > presentedSerial)
		presentedSerial = readySerial;
	presentedCondition.notify_all();
	return true;
}

void WaylandWindowState::FrameDone()
{
	bool committed;
	{
		std::lock_guard<std::mutex> guard(lock);
		if (frame != nullptr)
			wl_callback_destroy(frame);
		frame = nullptr;
		committed = CommitLocked();
	}
	if (committed)
		wl_display_flush(connection);
}

bool WaylandWindowState::WriteKept()
{
	if (!hasKept || kept.Width() != buffers.Width() || kept.Height() != buffers.Height()
		|| buffers.IsLent())
		return false;
	uint32_t* pixels = buffers.Lend();
	if (pixels == nullptr)
		return false;
	CopyArea(pixels, size_t(buffers.BufferWidth()), kept.Data(), kept.Pitch(), kept.Bounds());
	buffers.Return({kept.Bounds()});
	hasKept = false;
	kept = Surface();
	readySerial = keptSerial;
	return true;
}

WaylandWindow::~WaylandWindow()
{
	{
		std::lock_guard<std::recursive_mutex> guard(fState->inputLock);
		fState->client = nullptr;
	}
	fState->Close();
	// Not waited for: the loop may itself be waiting for the thread that drops the window.
	uint32_t id = fID;
	fLink->Execute([id](WaylandDisplay& display) { display.DestroyNative(id); });
}

bool WaylandWindow::BorrowPixels(LentPixels* loan)
{
	std::lock_guard<std::mutex> guard(fState->lock);
	WaylandWindowState& state = *fState;
	if (state.closed || state.hasKept)
		return false;
	uint32_t* pixels = state.buffers.Lend();
	if (pixels == nullptr)
		return false;
	loan->pixels = pixels;
	loan->pitch = size_t(state.buffers.BufferWidth());
	loan->width = state.buffers.Width();
	loan->height = state.buffers.Height();
	loan->fresh = state.fresh;
	state.fresh = false;
	return true;
}

uint64_t WaylandWindow::ReturnPixels(const std::vector<IntRect>& changed)
{
	std::unique_lock<std::mutex> lock(fState->lock);
	fState->buffers.Return(changed);
	// Whoever waits for the loan to come back (the display closing) may go on.
	fState->presentedCondition.notify_all();
	if (fState->reallocate && !fState->closed) {
		// What the loop could not do while the buffer was lent: new buffers at its scale.
		uint32_t id = fID;
		fLink->Execute([id](WaylandDisplay& display) { display.ReallocateNative(id); });
	}
	return _Handed(lock, false);
}

uint64_t WaylandWindow::Present(const Surface& frame, const std::vector<IntRect>& changed)
{
	std::unique_lock<std::mutex> lock(fState->lock);
	WaylandWindowState& state = *fState;
	ShmBuffers& buffers = state.buffers;
	const bool resized = frame.Width() != buffers.Width() || frame.Height() != buffers.Height();
	if (state.closed) {
		// Nothing more is shown.
	} else if (resized) {
		state.wantedWidth = frame.Width();
		state.wantedHeight = frame.Height();
	} else if (uint32_t* pixels = state.hasKept ? nullptr : buffers.Lend()) {
		// New buffers hold nothing of the frames before: the whole frame goes in.
		const std::vector<IntRect> all = {frame.Bounds()};
		const std::vector<IntRect>& copied = state.fresh ? all : changed;
		state.fresh = false;
		for (const IntRect& rect : copied) {
			CopyArea(pixels, size_t(buffers.BufferWidth()), frame.Data(), frame.Pitch(),
				rect.Intersect(frame.Bounds()));
		}
		buffers.Return(copied);
	} else {
		// The compositor holds every buffer: the frame waits aside, the newest only.
		state.kept = frame;
		state.hasKept = true;
		state.fresh = false;
	}
	return _Handed(lock, resized);
}

uint64_t WaylandWindow::_Handed(std::unique_lock<std::mutex>& lock, bool resized)
{
	WaylandWindowState& state = *fState;
	const uint64_t serial = ++state.lastSerial;
	bool post = false;
	if (!state.closed) {
		if (state.buffers.HasReady())
			state.readySerial = serial;
		else if (state.hasKept)
			state.keptSerial = serial;
		else if (!resized && state.readySerial <= state.presentedSerial)
			state.presentedSerial = serial;  // nothing changed, nothing waits: as good as shown
		if (resized && !state.commitPosted) {
			state.commitPosted = true;
			post = true;
		} else if (state.buffers.HasReady() && state.CommitLocked()) {
			// Sent under the lock: once the display has closed the window (under the same
			// lock), its connection may go at any time.
			wl_display_flush(state.connection);
		}
	}
	lock.unlock();
	state.presentedCondition.notify_all();
	if (post) {
		uint32_t id = fID;
		if (!fLink->Execute([id](WaylandDisplay& display) { display.CommitNative(id); }))
			fState->Close();
	}
	return serial;
}

void WaylandWindow::WaitPresented(uint64_t serial)
{
	std::unique_lock<std::mutex> lock(fState->lock);
	fState->presentedCondition.wait(
		lock, [&] { return fState->closed || fState->presentedSerial >= serial; });
}

void WaylandWindow::Show()
{
	uint32_t id = fID;
	fLink->Execute([id](WaylandDisplay& display) { display.ShowNative(id, true); });
}

void WaylandWindow::Hide()
{
	uint32_t id = fID;
	fLink->Execute([id](WaylandDisplay& display) { display.ShowNative(id, false); });
}

void WaylandWindow::Raise()
{
	uint32_t id = fID;
	fLink->Execute([id](WaylandDisplay& display) { display.RaiseNative(id); });
}

void WaylandWindow::Minimize(bool minimize)
{
	uint32_t id = fID;
	fLink->Execute(
		[id, minimize](WaylandDisplay& display) { display.MinimizeNative(id, minimize); });
}

void WaylandWindow::SetIcons(const std::vector<Surface>& icons)
{
	// The compositor takes the icon from the desktop entry that the app id names.
	(void)icons;
}

}  // namespace kit
