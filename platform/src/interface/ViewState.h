// The kit's inside of a BView: where it sits, its flags and its graphics state.
#ifndef KIT_INTERFACE_VIEW_STATE_H
#define KIT_INTERFACE_VIEW_STATE_H

#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>

class BWindow;

namespace kit {

// What Draw() may change and an update puts back afterwards.
struct GraphicsState {
	rgb_color high = {0, 0, 0, 255};
	rgb_color low = {255, 255, 255, 255};
	BPoint pen;
	float fontSize = 12;
};

struct ViewState {
	BRect frame;
	uint32 resizingMode = 0;
	uint32 flags = 0;
	BWindow* window = nullptr;
	rgb_color viewColor = {255, 255, 255, 255};
	GraphicsState graphics;
	// Guarded by the window's queue mutex: an update is waiting for this view.
	bool needsUpdate = false;
};

}  // namespace kit

#endif
