// Where a window goes on the screen, and where the pointer went when it left.
#ifndef KIT_SDL_SDL_GEOMETRY_H
#define KIT_SDL_SDL_GEOMETRY_H

#include "display/Scale.h"

#include <SupportDefs.h>

namespace kit {

// True if a window of that size at (left, top) lies wholly inside the usable area, so that the
// asked-for position can be kept; otherwise the window is centred.
bool FitsAt(int32 left, int32 top, int32 width, int32 height, const ScreenRect& usable);

// A pointer that is not captured and leaves the window is reported by SDL clamped onto the
// window's edge, as a position inside it. Moves such a position (in window pixels) just past
// the edge or edges it lies on, where the pointer really went.
void PastTheEdge(int32* x, int32* y, int32 width, int32 height);

}  // namespace kit

#endif
