// What the desktop says about the screens: SDL's display bounds, X resources, Wayland scale.
#include "sdl/SdlDesktop.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cstring>

namespace kit {

// Gathers the screen facts that window placement and scaling rest on. Read takes one snapshot from
// SDL and, on X11, from the server's resource text, which ReadXftDpi fetches and FindXftDpi
// searches. At and ScreenAt then answer from that snapshot without calling SDL, so a later change
// of the desktop stays unseen until Read runs again.
std::string FindXftDpi(const char* resources)
{
	if (resources == nullptr)
		return std::string();
	static const char kName[] = "Xft.dpi:";
	const char* line = resources;
	while (line != nullptr && *line != '\0') {
		const char* end = std::strchr(line, '\n');
		size_t length = end != nullptr ? size_t(end - line) : std::strlen(line);
		// sizeof counts the closing zero, hence the - 1: eight characters are compared, and only
		// at the very start of a line.
		if (length >= sizeof(kName) - 1 && std::strncmp(line, kName, sizeof(kName) - 1) == 0) {
			const char* value = line + sizeof(kName) - 1;
			const char* stop = line + length;
			while (value < stop && (*value == ' ' || *value == '\t'))
				value++;
			// "Xft.dpi:\t96\r" gives "96"; a value of blanks alone gives an empty string, as stop
			// halts at value.
			while (stop > value && (stop[-1] == ' ' || stop[-1] == '\t' || stop[-1] == '\r'))
				stop--;
			return std::string(value, size_t(stop - value));
		}
		line = end != nullptr ? end + 1 : nullptr;
	}
	return std::string();
}

std::string ReadXftDpi()
{
	void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
	if (library == nullptr)
		return std::string();
	using OpenDisplay = void* (*)(const char*);
	using CloseDisplay = int (*)(void*);
	using ResourceString = char* (*)(void*);
	auto open = reinterpret_cast<OpenDisplay>(dlsym(library, "XOpenDisplay"));
	auto close = reinterpret_cast<CloseDisplay>(dlsym(library, "XCloseDisplay"));
	auto resources = reinterpret_cast<ResourceString>(dlsym(library, "XResourceManagerString"));
	std::string dpi;
	if (open != nullptr && close != nullptr && resources != nullptr) {
		if (void* display = open(nullptr)) {
			// The text belongs to the display, so it is copied out before the close; it is null
			// when the server holds no resources.
			dpi = FindXftDpi(resources(display));
			close(display);
		}
	}
	dlclose(library);
	return dpi;
}

void SdlScreens::Read(const char* videoDriver)
{
	bounds.clear();
	usable.clear();
	const int screens = SDL_GetNumVideoDisplays();
	for (int i = 0; i < screens; i++) {
		SDL_Rect whole{0, 0, 0, 0};
		SDL_GetDisplayBounds(i, &whole);
		SDL_Rect room = whole;
		if (SDL_GetDisplayUsableBounds(i, &room) != 0)
			room = whole;
		// Both lists get an entry even when SDL's calls fail, so an index here stays SDL's display
		// number.
		bounds.push_back(ScreenRect{whole.x, whole.y, whole.w, whole.h});
		usable.push_back(ScreenRect{room.x, room.y, room.w, room.h});
	}
	const bool x11 = videoDriver != nullptr && std::strcmp(videoDriver, "x11") == 0;
	const bool wayland = videoDriver != nullptr && std::strcmp(videoDriver, "wayland") == 0;
	if (x11)
		xftDpi = ReadXftDpi();
	// On Wayland SDL gives the desktop's mode in the output's pixels and the bounds in the
	// compositor's scaled units: their ratio is the output's scale.
	if (wayland && screens > 0) {
		SDL_DisplayMode mode;
		// A mode 3840 wide over bounds of 1920 gives 2; 2560 over 1707 leaves a remainder, and
		// outputScale keeps its earlier value.
		if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && bounds[0].width > 0
			&& mode.w % bounds[0].width == 0)
			outputScale = mode.w / bounds[0].width;
	}
}

int32 SdlScreens::ScreenAt(int32 left, int32 top) const
{
	for (size_t i = 0; i < bounds.size(); i++) {
		const ScreenRect& r = bounds[i];
		// Right and bottom edges are excluded, so a point on a shared edge belongs to the screen
		// that starts there.
		if (left >= r.x && left < r.x + r.width && top >= r.y && top < r.y + r.height)
			return int32(i);
	}
	return 0;
}

DesktopFacts SdlScreens::At(int32 left, int32 top) const
{
	DesktopFacts facts;
	const int32 screen = ScreenAt(left, top);
	// ScreenAt returns 0 even with no screens, so the index is checked.
	if (size_t(screen) < usable.size()) {
		facts.usable = usable[size_t(screen)];
		// The screen's room in its own pixels, where the compositor counts in scaled units.
		if (outputScale > 1) {
			// Only the size is scaled; x and y stay in the compositor's units.
			facts.usable.width *= outputScale;
			facts.usable.height *= outputScale;
		}
	}
	facts.xftDpi = xftDpi;
	facts.outputScale = outputScale;
	return facts;
}

}  // namespace kit
