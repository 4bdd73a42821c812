// A window of the SDL display as the kit holds it: a handle that any thread may use.
#include "sdl/SdlWindow.h"

#include "sdl/SdlDisplay.h"
#include "sdl/SdlPresenter.h"

#include <cstring>

namespace kit {

void SdlWindowState::Close(bool waitForLoan)
{
	std::unique_lock<std::mutex> guard(lock);
	closed = true;
	if (waitForLoan)
		presentedCondition.wait(guard, [&] { return !lent; });
	// The window, and with it its framebuffer, may be destroyed next.
	lent = false;
	pixels = nullptr;
	shower = nullptr;
	presentedCondition.notify_all();
}

SdlWindow::~SdlWindow()
{
	{
		std::lock_guard<std::recursive_mutex> guard(fState->inputLock);
		fState->client = nullptr;
	}
	// Whatever the kit's window held of the frame it holds no more.
	fState->Close();
	// Not waited for: the loop may itself be waiting for the thread that drops the window.
	uint32_t id = fID;
	fLink->Execute([id](SdlDisplay& display) { display.DestroyNative(id); });
}

bool SdlWindow::BorrowPixels(LentPixels* loan)
{
	std::lock_guard<std::mutex> guard(fState->lock);
	SdlWindowState& state = *fState;
	if (state.closed)
		return false;
	if (state.pixels != nullptr) {
		loan->pixels = state.pixels;
		loan->pitch = state.pitch;
		loan->width = state.pixelBounds.Width();
		loan->height = state.pixelBounds.Height();
	} else if (state.kept.Width() > 0) {
		loan->pixels = state.kept.Data();
		loan->pitch = state.kept.Pitch();
		loan->width = state.kept.Width();
		loan->height = state.kept.Height();
	} else {
		return false;
	}
	loan->fresh = state.fresh;
	state.fresh = false;
	state.lent = true;
	return true;
}

uint64_t SdlWindow::ReturnPixels(const std::vector<IntRect>& changed)
{
	std::unique_lock<std::mutex> lock(fState->lock);
	fState->lent = false;
	for (const IntRect& rect : changed)
		fState->damage.Add(rect);
	return _Handed(lock);
}

uint64_t SdlWindow::Present(const Surface& frame, const std::vector<IntRect>& changed)
{
	std::unique_lock<std::mutex> lock(fState->lock);
	SdlWindowState& state = *fState;
	if (state.pixels != nullptr) {
		_CopyToPixels(frame, changed);
	} else if (Surface& kept = state.kept;
			   kept.Width() != frame.Width() || kept.Height() != frame.Height()) {
		kept = frame;
		state.damage.SetBounds(kept.Bounds());
		state.damage.AddAll();
	} else {
		for (const IntRect& rect : changed) {
			const IntRect area = rect.Intersect(kept.Bounds());
			CopyArea(kept.Data(), kept.Pitch(), frame.Data(), frame.Pitch(), area);
			state.damage.Add(area);
		}
	}
	return _Handed(lock);
}

uint64_t SdlWindow::_Handed(std::unique_lock<std::mutex>& lock)
{
	SdlWindowState& state = *fState;
	const uint64_t serial = ++state.lastSerial;
	if (state.closed) {
		lock.unlock();
		state.presentedCondition.notify_all();
		return serial;
	}
	if (state.damage.IsEmpty() && !state.waiting) {
		// Nothing to show: no frame for the loop to wake up for.
		if (!state.hasPending)
			state.presentedSerial = serial;
		lock.unlock();
		state.presentedCondition.notify_all();
		return serial;
	}
	if (state.shower != nullptr && !state.waiting) {
		// Shown here and now, with whatever an earlier hand-over left for the loop.
		state.shower->Show(state.damage.Rects());
		state.damage.Clear();
		state.hasPending = false;
		state.presentedSerial = serial;
		lock.unlock();
		state.presentedCondition.notify_all();
		return serial;
	}
	const bool first = !state.hasPending;
	state.hasPending = true;
	lock.unlock();
	// Whoever waits for the frame to come back (the display closing) may go on.
	state.presentedCondition.notify_all();
	// One task carries every frame handed over before it runs, with their damage together.
	if (first || fLink->OnLoopThread()) {
		uint32_t id = fID;
		if (!fLink->Execute([id](SdlDisplay& display) { display.PresentNative(id); }))
			fState->Close();
	}
	return serial;
}

// The state is locked.
void SdlWindow::_CopyToPixels(const Surface& frame, const std::vector<IntRect>& changed)
{
	SdlWindowState& state = *fState;
	const IntRect reach = frame.Bounds().Intersect(state.pixelBounds);
	auto copy = [&](const IntRect& rect) {
		const IntRect area = rect.Intersect(reach);
		CopyArea(state.pixels, state.pitch, frame.Data(), frame.Pitch(), area);
		return area;
	};
	if (state.frameWidth != frame.Width() || state.frameHeight != frame.Height()) {
		state.frameWidth = frame.Width();
		state.frameHeight = frame.Height();
		copy(reach);
		state.damage.SetBounds(reach);
		state.damage.AddAll();
		return;
	}
	for (const IntRect& rect : changed)
		state.damage.Add(copy(rect));
}

void SdlWindow::WaitPresented(uint64_t serial)
{
	std::unique_lock<std::mutex> lock(fState->lock);
	if (fLink->OnLoopThread()) {
		// Nothing else would present it while this thread waits.
		bool pending = fState->hasPending && fState->presentedSerial < serial;
		lock.unlock();
		if (pending) {
			uint32_t id = fID;
			fLink->Execute([id](SdlDisplay& display) { display.PresentNative(id); });
		}
		return;
	}
	fState->presentedCondition.wait(
		lock, [&] { return fState->closed || fState->presentedSerial >= serial; });
}

void SdlWindow::Show()
{
	uint32_t id = fID;
	fLink->Execute([id](SdlDisplay& display) { display.ShowNative(id, true); });
}

void SdlWindow::Hide()
{
	uint32_t id = fID;
	fLink->Execute([id](SdlDisplay& display) { display.ShowNative(id, false); });
}

void SdlWindow::Raise()
{
	uint32_t id = fID;
	fLink->Execute([id](SdlDisplay& display) { display.RaiseNative(id); });
}

void SdlWindow::Minimize(bool minimize)
{
	uint32_t id = fID;
	fLink->Execute([id, minimize](SdlDisplay& display) { display.MinimizeNative(id, minimize); });
}

void SdlWindow::SetIcons(const std::vector<Surface>& icons)
{
	uint32_t id = fID;
	auto copy = std::make_shared<std::vector<Surface>>(icons);
	fLink->Execute([id, copy](SdlDisplay& display) { display.SetIconsNative(id, *copy); });
}

}  // namespace kit
