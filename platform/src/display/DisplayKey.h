// The display a start would open its window on, as its environment names it: single launch
// keeps one instance per user and display, so two displays of one user get a window each.
#ifndef KIT_DISPLAY_DISPLAY_KEY_H
#define KIT_DISPLAY_DISPLAY_KEY_H

#include <string>

namespace kit {

// From DISPLAY, WAYLAND_DISPLAY and XDG_RUNTIME_DIR of this process.
std::string DisplayKey();
// The same from given values (null: unset). Names of one display give one key: ":0", ":0.0"
// and "unix:0" are the same X display, "wayland-0" in /run/user/1000 the same as
// "/run/user/1000/wayland-0".
std::string DisplayKeyFrom(
	const char* x11Display, const char* waylandDisplay, const char* runtimeDir);

}  // namespace kit

#endif
