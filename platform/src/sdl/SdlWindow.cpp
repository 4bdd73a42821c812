// A window of the SDL display as the kit holds it: a handle that any thread may use.
#include "sdl/SdlWindow.h"

#include "sdl/SdlDisplay.h"
#include "sdl/SdlPresenter.h"

#include <cstring>

namespace kit {

void SdlWindowState::Close()
{
	std::lock_guard<std::mutex> guard(lock);
	closed = true;
	pixels = nullptr;  // the window, and with it its framebuffer, may be destroyed next
	shower = nullptr;
	presentedCondition.notify_all();
}

SdlWindow::~SdlWindow()
{
	{
		std::lock_guard<std::recursive_mutex> guard(fState->inputLock);
		fState->client = nullptr;
	}
	fState->Close();
	// Not waited for: the loop may itself be waiting for the thread that drops the window.
	uint32_t id = fID;
	fLink->Execute([id](SdlDisplay& display) { display.DestroyNative(id); });
}

uint64_t SdlWindow::Present(const Surface& frame, const std::vector<IntRect>& changed)
{
	uint64_t serial;
	bool first = false;
	bool shown = false;
	{
		std::lock_guard<std::mutex> guard(fState->lock);
		serial = ++fState->lastSerial;
		if (fState->closed)
			return serial;
		if (fState->pixels != nullptr) {
			_CopyToPixels(frame, changed);
			if (fState->shower != nullptr) {
				// Shown here and now, with whatever an earlier hand-over left for the loop.
				fState->shower->Show(fState->damage.Rects());
				fState->damage.Clear();
				fState->hasPending = false;
				fState->presentedSerial = serial;
				shown = true;
			}
		} else if (Surface& kept = fState->kept;
				   kept.Width() != frame.Width() || kept.Height() != frame.Height()) {
			kept = frame;
			fState->damage.SetBounds(kept.Bounds());
			fState->damage.AddAll();
		} else {
			for (const IntRect& rect : changed) {
				const IntRect area = rect.Intersect(kept.Bounds());
				CopyArea(
					kept.Data(), size_t(kept.Width()), frame.Data(), size_t(frame.Width()), area);
				fState->damage.Add(area);
			}
		}
		if (!shown) {
			first = !fState->hasPending;
			fState->hasPending = true;
		}
	}
	if (shown) {
		fState->presentedCondition.notify_all();
		return serial;
	}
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
		CopyArea(state.pixels, state.pitch, frame.Data(), size_t(frame.Width()), area);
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
