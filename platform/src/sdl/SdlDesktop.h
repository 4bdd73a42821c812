// What the desktop says about the screens, read once when the SDL display opens: the usable
// areas, the X resources' Xft.dpi and a Wayland output's scale.
#ifndef KIT_SDL_SDL_DESKTOP_H
#define KIT_SDL_SDL_DESKTOP_H

#include "display/Scale.h"

#include <string>
#include <vector>

namespace kit {

// The value of Xft.dpi in the text of the X server's resource database (what xrdb loaded),
// trimmed; empty when it is not there.
std::string FindXftDpi(const char* resources);

// Reads the resource database of the X server DISPLAY names; empty when there is none. libX11
// is opened at run time, as SDL itself does, so that nothing is linked for it.
std::string ReadXftDpi();

struct SdlScreens {
	std::vector<ScreenRect> bounds;
	std::vector<ScreenRect> usable;
	std::string xftDpi;
	int32 outputScale = 0;

	// Reads them from SDL's video subsystem (open, on its thread).
	void Read(const char* videoDriver);
	// Facts for the screen that holds (left, top), else the first.
	DesktopFacts At(int32 left, int32 top) const;
	int32 ScreenAt(int32 left, int32 top) const;
};

}  // namespace kit

#endif
