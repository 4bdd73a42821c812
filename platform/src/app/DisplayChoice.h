// Which display the application opens: the one a test installed, else the kit's Wayland
// display, else SDL's X11.
#ifndef KIT_APP_DISPLAY_CHOICE_H
#define KIT_APP_DISPLAY_CHOICE_H

#include "display/Display.h"

#include <memory>
#include <string>

namespace kit {

// On failure returns null and says why; a display that has not opened within a bounded time
// ends the process with one line on stderr and status 1.
std::shared_ptr<Display> OpenDisplay(std::string* error);
// Whether the Wayland display is tried first: SDL_VIDEODRIVER "wayland" (or a list that starts
// with it) forces it, any other SDL_VIDEODRIVER ("x11") passes it over; unset, a Wayland
// display named by WAYLAND_DISPLAY or WAYLAND_SOCKET is tried before X11.
bool WantsWayland(const char* videoDriver, const char* waylandDisplay, const char* waylandSocket);
// Tests and benchmarks install a display before they construct the application; null
// removes it.
void InstallDisplay(std::shared_ptr<Display> display);

}  // namespace kit

#endif
