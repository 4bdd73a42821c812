// The SDL2 display: real windows for people, their input, and the frames put on the screen.
#ifndef KIT_SDL_SDL_DISPLAY_H
#define KIT_SDL_SDL_DISPLAY_H

#include "display/Display.h"

#include <memory>
#include <string>

namespace kit {

// Opens SDL's video; null, with the reason, when no display can be reached (an off-screen or
// dummy video driver counts as none).
std::shared_ptr<Display> CreateSdlDisplay(std::string* error);

}  // namespace kit

#endif
