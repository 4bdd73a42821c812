// One window's picture in the canvas's byte order (R, G, B, A), kept so that a new frame
// hands the page only the pixels that changed.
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
	// Takes the frame's pixels inside the rectangles (the frame has this one's size) and
	// returns where they differed from what it held: bands of rows, each as wide as its
	// changed pixels, within the rectangles. Rows that did not change between changed ones
	// stay inside a band when the gap is short, as one hand-over costs more than a few rows.
	std::vector<IntRect> Take(const Surface& frame, const std::vector<IntRect>& rects);

	// Unchanged rows a band runs across rather than end.
	static constexpr int32_t kBandGap = 8;

private:
	void _TakeRect(const Surface& frame, const IntRect& rect, std::vector<IntRect>* changed);

	int32_t fWidth;
	int32_t fHeight;
	std::vector<uint32_t> fPixels;
	// The frame's own pixels as last taken: comparing them as they are is three times
	// quicker than comparing each new pixel turned into the canvas's order.
	Surface fFrame;
};

}  // namespace kit

#endif
