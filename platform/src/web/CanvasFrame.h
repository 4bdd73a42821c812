// One window's picture in the canvas's byte order (R, G, B, A): what the page puts on its
// canvas, converted from the window's frame where the frame's damage says it changed.
#ifndef KIT_WEB_CANVAS_FRAME_H
#define KIT_WEB_CANVAS_FRAME_H

#include "render/Surface.h"

#include <cstdint>
#include <vector>

namespace kit {

// 0xAARRGGBB to the word whose little-endian bytes are R, G, B, 255.
inline uint32_t CanvasPixel(uint32_t argb)
{
	return 0xff000000u | (argb & 0x0000ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

class CanvasFrame {
public:
	// White, as a new window's frame buffer is.
	CanvasFrame(int32_t width, int32_t height);

	int32_t Width() const { return fWidth; }
	int32_t Height() const { return fHeight; }
	IntRect Bounds() const { return IntRect{0, 0, fWidth - 1, fHeight - 1}; }
	const uint32_t* Data() const { return fPixels.data(); }
	const uint32_t* Row(int32_t y) const { return fPixels.data() + size_t(y) * size_t(fWidth); }

	// Takes the whole frame, at its size.
	void TakeAll(const Surface& frame);
	// Converts the frame's pixels inside the rectangles (the frame has this one's size) and
	// returns the rectangles, clipped to the picture; none for a frame of another size.
	std::vector<IntRect> Take(const Surface& frame, const std::vector<IntRect>& rects);

private:
	int32_t fWidth;
	int32_t fHeight;
	std::vector<uint32_t> fPixels;
};

}  // namespace kit

#endif
