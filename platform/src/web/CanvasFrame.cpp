// One window's picture in the canvas's byte order, and what a new frame changed of it.
#include "web/CanvasFrame.h"

#include <algorithm>

#include <cstring>

namespace kit {

namespace {

// The row's pixels first to end in the canvas's order. Two pixels a step, as one word:
// WebAssembly has no wider registers without its vector extension.
inline void ConvertRun(const uint32_t* source, uint32_t* canvas, int32_t first, int32_t end)
{
	int32_t x = first;
	for (; x + 1 <= end; x += 2) {
		uint64_t two;
		std::memcpy(&two, source + x, sizeof(two));
		two = 0xff000000ff000000ull | (two & 0x0000ff000000ff00ull)
			| ((two >> 16) & 0x000000ff000000ffull) | ((two & 0x000000ff000000ffull) << 16);
		std::memcpy(canvas + x, &two, sizeof(two));
	}
	if (x <= end)
		canvas[x] = CanvasPixel(source[x]);
}

}  // namespace

CanvasFrame::CanvasFrame(int32_t width, int32_t height)
	: fWidth(std::max(width, int32_t(0))),
	  fHeight(std::max(height, int32_t(0))),
	  fPixels(size_t(fWidth) * size_t(fHeight), CanvasPixel(0xffffffffu))
{}

void CanvasFrame::TakeAll(const Surface& frame)
{
	fWidth = frame.Width();
	fHeight = frame.Height();
	fPixels.resize(size_t(fWidth) * size_t(fHeight));
	for (int32_t y = 0; y < fHeight; y++)
		ConvertRun(frame.Row(y), fPixels.data() + size_t(y) * size_t(fWidth), 0, fWidth - 1);
}

std::vector<IntRect> CanvasFrame::Take(const Surface& frame, const std::vector<IntRect>& rects)
{
	std::vector<IntRect> taken;
	if (frame.Width() != fWidth || frame.Height() != fHeight)
		return taken;
	for (const IntRect& given : rects) {
		const IntRect rect = given.Intersect(Bounds());
		if (rect.IsEmpty())
			continue;
		for (int32_t y = rect.top; y <= rect.bottom; y++) {
			ConvertRun(
				frame.Row(y), fPixels.data() + size_t(y) * size_t(fWidth), rect.left, rect.right);
		}
		taken.push_back(rect);
	}
	return taken;
}

}  // namespace kit
