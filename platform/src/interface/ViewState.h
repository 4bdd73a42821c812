// The kit's inside of a BView: where it sits, its flags and its graphics state.
#ifndef KIT_INTERFACE_VIEW_STATE_H
#define KIT_INTERFACE_VIEW_STATE_H

#include "render/Surface.h"

#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>

#include <cmath>

class BWindow;

namespace kit {

// What Draw() may change and an update puts back afterwards.
struct GraphicsState {
	rgb_color high = {0, 0, 0, 255};
	rgb_color low = {255, 255, 255, 255};
	// The same two as opaque pixels, worked out when they are set: every shape needs one.
	uint32_t highPixel = 0xff000000;
	uint32_t lowPixel = 0xffffffff;
	BPoint pen;
	float fontSize = 12;
};

struct ViewState {
	BRect frame;
	// The frame in whole window pixels, worked out once: every drawing call needs it.
	int32_t originX = 0;
	int32_t originY = 0;
	IntRect pixelFrame;
	uint32 resizingMode = 0;
	uint32 flags = 0;
	BWindow* window = nullptr;
	rgb_color viewColor = {255, 255, 255, 255};
	GraphicsState graphics;
	// Guarded by the window's queue mutex: an update is waiting for this view.
	bool needsUpdate = false;

	void SetPixelFrame(const BRect& rect)
	{
		originX = int32_t(std::lround(rect.left));
		originY = int32_t(std::lround(rect.top));
		pixelFrame = IntRect{
			originX, originY, int32_t(std::lround(rect.right)), int32_t(std::lround(rect.bottom))};
	}
};

}  // namespace kit

#endif
