// A window's framebuffer in memory shared with the X server, put on the screen over a
// connection of the kit's own: the thread that drew a frame shows it itself, without waking
// the display's loop for it, as a one-thread program would.
//
// Supports: local X servers with the MIT-SHM extension, windows of a 24-bit TrueColor or
// DirectColor visual in the XRGB order of the kit's pixels (what X servers give by
// default). Anything else fails to open, with the reason, and the display uses SDL's window
// surface instead.
// Threads: one connection may serve every window and any thread (XCB locks it); one
// framebuffer is used by one thread at a time (the window's state lock).
#ifndef KIT_SDL_X11_FRAMEBUFFER_H
#define KIT_SDL_X11_FRAMEBUFFER_H

#include "render/Surface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// A connection to the X server that only puts images: it asks for no events, so it takes
// nothing from the display's own connection and needs no loop.
class X11Connection {
public:
	// Null, with the reason, where the server cannot be reached or has no shared memory.
	static std::shared_ptr<X11Connection> Open(const char* displayName, std::string* error);
	~X11Connection();

	X11Connection(const X11Connection&) = delete;
	X11Connection& operator=(const X11Connection&) = delete;

	struct Details;
	Details& Get() { return *fDetails; }

private:
	explicit X11Connection(std::unique_ptr<Details> details);

	std::unique_ptr<Details> fDetails;
};

class X11Framebuffer {
public:
	// A white framebuffer of width x height pixels for the X window; null, with the reason,
	// where the window's format or the shared memory will not do.
	static std::unique_ptr<X11Framebuffer> Open(std::shared_ptr<X11Connection> connection,
		uint32_t window, int32_t width, int32_t height, std::string* error);
	~X11Framebuffer();

	X11Framebuffer(const X11Framebuffer&) = delete;
	X11Framebuffer& operator=(const X11Framebuffer&) = delete;

	uint32_t* Pixels() const { return fPixels; }
	size_t Pitch() const { return size_t(fWidth); }  // in pixels
	int32_t Width() const { return fWidth; }
	int32_t Height() const { return fHeight; }

	// Puts these rectangles (clipped to the framebuffer) on the window and returns once the
	// server has taken them, so that the pixels may be written again at once.
	void Put(const std::vector<IntRect>& rects);

private:
	X11Framebuffer(std::shared_ptr<X11Connection> connection, uint32_t window);
	bool _Attach(int32_t width, int32_t height, std::string* error);

	std::shared_ptr<X11Connection> fConnection;
	uint32_t fWindow;
	uint32_t fContext = 0;  // the graphics context the puts go through
	uint32_t fSegment = 0;  // the server's name for the shared memory
	uint8_t fDepth = 0;
	void* fMemory = nullptr;
	uint32_t* fPixels = nullptr;
	int32_t fWidth = 0;
	int32_t fHeight = 0;
};

}  // namespace kit

#endif
