// Puts one window's frames on the screen: through the window's own framebuffer without GL,
// where the platform has one (X11: the kit's shared-memory image, else SDL's window surface),
// else through a renderer and the texture the frames go into. Either way only the changed
// rectangles are copied.
#ifndef KIT_SDL_SDL_PRESENTER_H
#define KIT_SDL_SDL_PRESENTER_H

#include "render/Surface.h"

#include <SupportDefs.h>

#include <cstddef>
#include <cstdint>

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace kit {

class X11Connection;

enum class PresentPath {
	kAuto,  // the window surface on X11, the renderer elsewhere or where it fails
	kSurface,  // the window surface or nothing (on X11 the kit's own, else SDL's)
	kSdlSurface,  // SDL's window surface or nothing
	kRenderer,  // the renderer or nothing
};

// The path MORVAX_PRESENT asks for: unset, empty or "auto", "surface", "sdl-surface",
// "renderer". False, with the reason, for anything else.
bool ReadPresentPath(const char* value, PresentPath* path, std::string* error);

// Lives on the display's thread, like every SDL object, unless it says otherwise.
class SdlPresenter {
public:
	virtual ~SdlPresenter() = default;

	// Copies the frame's changed rectangles (frame pixels, the window's own) to the window
	// and shows them.
	virtual void Present(const Surface& frame, const std::vector<IntRect>& changed) = 0;
	// Shows the whole frame again (the window was exposed, shown or restored).
	virtual void Repaint(const Surface& frame) = 0;
	// The window's own framebuffer, when the screen shows it as it is (the window surface):
	// the kit's window draws in it, and Show/ShowAll then put it on the screen. Null
	// where there is none, and frames go through Present. *lost: what it held is gone (made
	// anew, white), so the window must hand over its whole frame again.
	virtual uint32_t* Pixels(size_t* pitch, IntRect* bounds, bool* lost)
	{
		(void)pitch;
		(void)bounds;
		(void)lost;
		return nullptr;
	}
	// Puts these rectangles of Pixels() on the screen; all of it.
	virtual void Show(const std::vector<IntRect>& changed) { (void)changed; }
	virtual void ShowAll() {}
	// The window's size changed: what Pixels() held counts as lost.
	virtual void Forget() {}
	// Show() may be called from any thread (one at a time): the window's own thread then
	// shows its frames without waking the display's loop.
	virtual bool ShowsFromAnyThread() const { return false; }
	// "surface", or the renderer's name.
	virtual const char* Name() const = 0;
};

// The presenter for a window of the video driver; null, with the reason, when the path cannot
// be had. On X11 the kit's own framebuffer goes over x11Connection where there is one; SDL's
// window surface needs SDL_HINT_FRAMEBUFFER_ACCELERATION "0" set before SDL makes the first one.
std::unique_ptr<SdlPresenter> OpenPresenter(SDL_Window* window, PresentPath path,
	const char* videoDriver, const std::shared_ptr<X11Connection>& x11Connection,
	std::string* error);

}  // namespace kit

#endif
