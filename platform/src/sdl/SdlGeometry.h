// Where a window goes on the screen and by how much its pixels are scaled up.
#ifndef KIT_SDL_SDL_GEOMETRY_H
#define KIT_SDL_SDL_GEOMETRY_H

#include <SupportDefs.h>

namespace kit {

struct ScreenRect {
	int32 x = 0;
	int32 y = 0;
	int32 width = 0;
	int32 height = 0;
};

// The largest whole factor by which content of that size still sits comfortably in the usable
// area (at most 85% of its height and of its width); at least 1.
int32 ScaleFor(int32 width, int32 height, const ScreenRect& usable);

// True if a window of that size at (left, top) lies wholly inside the usable area, so that the
// asked-for position can be kept; otherwise the window is centred.
bool FitsAt(int32 left, int32 top, int32 width, int32 height, const ScreenRect& usable);

// A pointer that is not captured and leaves the window is reported by SDL clamped onto the
// window's edge, as a position inside it. Moves such a position (in window pixels) just past
// the edge or edges it lies on, where the pointer really went.
void PastTheEdge(int32* x, int32* y, int32 width, int32 height);

}  // namespace kit

#endif
