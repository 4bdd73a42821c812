// A window of the SDL display as the kit holds it: a handle that any thread may use.
#ifndef KIT_SDL_SDL_WINDOW_H
#define KIT_SDL_SDL_WINDOW_H

#include "display/Display.h"
#include "render/Damage.h"
#include "sdl/SdlLink.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kit {

class SdlPresenter;

// What a handle shares with the loop; it outlives both the window and the loop.
struct SdlWindowState {
	std::mutex lock;
	std::condition_variable presentedCondition;
	// The window's own framebuffer where the screen shows it as it is (the window surface):
	// frames are copied straight into it, and it is what an expose repaints from. Null
	// otherwise, or while there is none. Set by the loop.
	uint32_t* pixels = nullptr;
	size_t pitch = 0;  // in pixels
	IntRect pixelBounds;
	// Where the framebuffer may be shown from any thread (sdl/X11Framebuffer), the presenter
	// that does it: the handle then shows each frame itself. Set by the loop with pixels.
	SdlPresenter* shower = nullptr;
	int32_t frameWidth = 0;  // of the last frame copied there; 0: the next is taken whole
	int32_t frameHeight = 0;
	// Without such a framebuffer (the renderer), the newest frame handed over, whole: what the
	// screen shows once the loop has put the damage on it, and what an expose repaints from.
	Surface kept;
	// What changed in pixels or kept since the loop last put it on the screen.
	Damage damage;
	bool hasPending = false;
	uint64_t lastSerial = 0;
	uint64_t presentedSerial = 0;
	bool closed = false;  // the window or the display's loop has gone: nothing more is shown

	// Held while input is handed to the client, so that once the handle has cleared it no
	// event reaches a client that is being destroyed. Recursive: a client may drop its window
	// from inside HandleInput.
	std::recursive_mutex inputLock;
	WindowClient* client = nullptr;

	// Marks the window closed and lets every WaitPresented() return.
	void Close();
};

class SdlWindow : public DisplayWindow {
public:
	SdlWindow(std::shared_ptr<SdlLink> link, std::shared_ptr<SdlWindowState> state, uint32_t id)
		: fLink(std::move(link)), fState(std::move(state)), fID(id)
	{}
	~SdlWindow() override;

	uint64_t Present(const Surface& frame, const std::vector<IntRect>& changed) override;
	void WaitPresented(uint64_t serial) override;
	void Show() override;
	void Hide() override;
	void Raise() override;
	void Minimize(bool minimize) override;
	void SetIcons(const std::vector<Surface>& icons) override;

private:
	void _CopyToPixels(const Surface& frame, const std::vector<IntRect>& changed);

	std::shared_ptr<SdlLink> fLink;
	std::shared_ptr<SdlWindowState> fState;
	uint32_t fID;
};

}  // namespace kit

#endif
