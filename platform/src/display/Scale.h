// The one scale an application draws at: how many screen pixels make one of its own pixels,
// chosen once from the user's setting, the desktop's, or the screen's room.
#ifndef KIT_DISPLAY_SCALE_H
#define KIT_DISPLAY_SCALE_H

#include <SupportDefs.h>

#include <string>

namespace kit {

// A screen area in screen pixels.
struct ScreenRect {
	int32 x = 0;
	int32 y = 0;
	int32 width = 0;
	int32 height = 0;
};

// Above this a factor is taken for a typing error rather than a wish.
constexpr int32 kMaxScale = 16;

// What the display knows of the screen a window opens on.
struct DesktopFacts {
	// The usable area (without panels); empty when the display has no screen to speak of.
	ScreenRect usable;
	// Xft.dpi from the X resources, as text; empty when not set.
	std::string xftDpi;
	// The scale of the Wayland output, 0 when not on Wayland or unknown.
	int32 outputScale = 0;
	// A test's display fixes the scale; 0 leaves the choice to the rules.
	int32 fixedScale = 0;
};

// Everything the choice depends on, the environment included, so that it can be tried out.
struct ScaleRequest {
	const char* morvaxScale = nullptr;  // MORVAX_SCALE
	const char* gdkScale = nullptr;  // GDK_SCALE
	DesktopFacts desktop;
	int32 width = 0;  // the first window's size, in its own pixels
	int32 height = 0;
};

// Reads a whole factor from 1 to kMaxScale; 0 for anything else (empty, letters, signs,
// trailing text, zero, too large).
int32 ParseScale(const char* text);
// Xft.dpi / 96, rounded; 0 when the text is no sensible resolution.
int32 ScaleFromDpi(const char* text);

// The largest whole factor by which content of that size still sits comfortably in the usable
// area (at most 85% of its height and of its width); at least 1.
int32 ScaleFor(int32 width, int32 height, const ScreenRect& usable);

// In order: a fixed scale; MORVAX_SCALE; the desktop's (GDK_SCALE, then Xft.dpi, then the
// Wayland output's); else ScaleFor. A factor from a setting whose window would not fit the
// usable area is lowered until it does. Bad settings are passed over.
int32 ChooseScale(const ScaleRequest& request);

// The application's pixel under a screen pixel of its window (floor division, so that a
// pointer just left of or above the window stays outside it).
int32 LogicalPixel(int32 device, int32 scale);

}  // namespace kit

#endif
