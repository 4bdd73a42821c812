// The SDL2 display: real windows for people, their input, and the frames put on the screen.
#ifndef KIT_SDL_SDL_DISPLAY_H
#define KIT_SDL_SDL_DISPLAY_H

#include "display/Display.h"

#include <memory>
#include <string>

namespace kit {

// Opens SDL's video; null, with the reason, when no display can be reached (an off-screen or
// dummy video driver counts as none). Only one can be open at a time.
//
// The calling thread becomes the display's thread: Run() and the display's destruction belong
// on it. Windows may be made, fed frames, shown and dropped from any thread; off that thread the
// work is handed to the loop, and CreateWindow() waits for it (before Run() starts, until it
// does; after Run() has returned it fails). Dropping a window does not wait: the loop takes it
// off the screen soon after, and hands its client no more input from the moment the handle goes.
std::shared_ptr<Display> CreateSdlDisplay(std::string* error);

}  // namespace kit

#endif
