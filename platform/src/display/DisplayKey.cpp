// The display key: the X display without its screen number and with local names made one, and
// the Wayland socket as a full path.
#include "display/DisplayKey.h"

#include <cstdlib>

namespace kit {

namespace {

std::string X11Key(const std::string& display)
{
	// [protocol/][host]:[:]number[.screen]; the screen is the same server's.
	std::string::size_type colon = display.rfind(':');
	if (colon == std::string::npos)
		return display;
	std::string host = display.substr(0, colon);
	std::string number = display.substr(colon + 1);
	std::string::size_type dot = number.find('.');
	if (dot != std::string::npos)
		number.erase(dot);
	if (host == "unix" || host == "unix/" || host == "unix/unix")
		host.clear();
	return host + ":" + number;
}

std::string WaylandKey(const std::string& display, const char* runtimeDir)
{
	if (display.empty() || display[0] == '/')
		return display;
	std::string folder = runtimeDir != nullptr ? runtimeDir : "";
	return folder + "/" + display;
}

}  // namespace

std::string DisplayKeyFrom(
	const char* x11Display, const char* waylandDisplay, const char* runtimeDir)
{
	std::string x11 = x11Display != nullptr ? X11Key(x11Display) : std::string();
	std::string wayland =
		waylandDisplay != nullptr ? WaylandKey(waylandDisplay, runtimeDir) : std::string();
	return "x11=" + x11 + ";wayland=" + wayland;
}

std::string DisplayKey()
{
	return DisplayKeyFrom(getenv("DISPLAY"), getenv("WAYLAND_DISPLAY"), getenv("XDG_RUNTIME_DIR"));
}

}  // namespace kit
