// A window of the Wayland display as the kit holds it: a handle that any thread may use.
#include "wayland/WaylandWindow.h"

#include "wayland/WaylandDisplay.h"

#include <unistd.h>

namespace kit {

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

bool WaylandLink::Execute(WaylandTask task)
{
	if (OnLoopThread()) {
		if (display == nullptr)
			return false;
		task(*display);
		return true;
	}
	std::lock_guard<RankedMutex> guard(lock);
	if (!accepting)
		return false;
	tasks.push_back(std::move(task));
	NudgeLocked();
	return true;
}

void WaylandWindowState::Close()
{
	std::lock_guard<std::mutex> guard(lock);
	closed = true;
	presentedCondition.notify_all();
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

uint64_t WaylandWindow::Present(const Surface& frame, const std::vector<IntRect>& changed)
{
	uint64_t serial;
	bool post = false;
	{
		std::lock_guard<std::mutex> guard(fState->lock);
		serial = ++fState->lastSerial;
		if (fState->closed)
			return serial;
		const bool resized =
			frame.Width() != fState->buffers.Width() || frame.Height() != fState->buffers.Height();
		if (resized) {
			fState->wantedWidth = frame.Width();
			fState->wantedHeight = frame.Height();
		} else if (fState->buffers.Write(frame, changed)) {
			fState->readySerial = serial;
		} else {
			fState->keptSerial = serial;
		}
		if ((resized || fState->buffers.HasReady()) && !fState->commitPosted) {
			fState->commitPosted = true;
			post = true;
		}
	}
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
